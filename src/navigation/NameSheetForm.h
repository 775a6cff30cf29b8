#pragma once
// TNameSheetForm2: the small modal dialog that asks for the name of a new sheet.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TNameSheetForm2 : public QDialog {
  Q_OBJECT
public:
  explicit TNameSheetForm2(QWidget* parent = nullptr);

  QLineEdit* Edit1 = nullptr;
  QPushButton* BitBtn1 = nullptr;

  // Shows the dialog modally and returns the name typed; the field then shows its prompt again.
  QString AskSheetName();

protected:
  void showEvent(QShowEvent* event) override;
};
