#pragma once
// TUndoHistoryForm: "Undo History", the list of the project's steps with the place the project
// is at. Row 0 is the state before the first step kept; row n is the state after step n. The
// steps after the current place (the ones redo would do again) are shown greyed.
#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

class TUndoHistoryForm final : public QDialog {
  Q_OBJECT
public:
  explicit TUndoHistoryForm(QWidget* parent = nullptr);

  void Fill(const std::vector<std::string>& steps, int current);
  // The place chosen (a row), or -1 when none was.
  int ChosenPlace() const { return FChosen; }

  QListWidget* LB_Steps = nullptr;
  QPushButton* BT_GoTo = nullptr;
  QPushButton* BT_Close = nullptr;

private:
  void Choose();
  int FChosen = -1;
};
