#pragma once
// TOverLp: which notes lie on both of two sheets? One is the sheet selected in the navigator,
// the other is picked in this window's sheet list; the notes list shows the note captions found
// below both, and a note can be dragged from it onto a sheet window. The navigator creates the
// window, computes the overlap and serves the drag.
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TContainer;
class TSheetItem;

class TOverLp : public QWidget {
  Q_OBJECT
public:
  // Fills the sheet list from the project (which may be null).
  TOverLp(TContainer* project, QWidget* owner);

  QLabel* Label1 = nullptr;
  QListWidget* OvlpSheet = nullptr;
  QLabel* Label2 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* BitBtn4 = nullptr;

  // The sheet of an entry of the sheet list.
  TSheetItem* EntrySheet(int row) const;
  // Lists the project's sheets afresh, keeping the chosen one when it is still there.
  void FillSheets(TContainer* project);
  // Drops the sheets (the project is going away).
  void ForgetProject();

  // Set by the navigator: a key was released in the sheet list; a drag starts in the notes list.
  std::function<void()> OnSheetKeyUp;
  // The chosen sheet changed, by the mouse or the keyboard.
  std::function<void()> OnSheetChosen;
  std::function<void()> OnStartDrag;

  // Where the window was when it was last closed.
  int FTop = 0, FLeft = 0, FHeight = 0, FWidth = 0;

  void HelpClick();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ArrangeControls();
};
