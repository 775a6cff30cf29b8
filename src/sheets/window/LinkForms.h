#pragma once
// The dialogs that make a link (TNewLinkForm, shared by every sheet window) and edit one
// (TEditLinkForm, one per sheet window): relation type, colour and line width.
#include "Records.h"

#include <QDialog>
#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TContainer;
class TLinkItem;
class TNoteItem;
class TRelationItem;
class TSheetItem;

// A framed panel showing a colour; a double click asks for another.
class TColorSwatch : public QFrame {
  Q_OBJECT
public:
  explicit TColorSwatch(QWidget* parent = nullptr);
  void SetColor(TColor color);
  TColor Color() const { return FColor; }

signals:
  void DoubleClicked();

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  TColor FColor = 0;
};

class TNewLinkForm : public QDialog {
  Q_OBJECT
public:
  explicit TNewLinkForm(QWidget* parent = nullptr);

  QLabel* Label13 = nullptr;
  QComboBox* CB_LinkType = nullptr;
  QLabel* Label15 = nullptr;
  TColorSwatch* PN_LinkColor = nullptr;
  QLabel* Label17 = nullptr;
  QComboBox* CB_ArrowType = nullptr;
  QLabel* Label19 = nullptr;
  QLineEdit* ED_LinkWidth = nullptr; // the text of SP_LinkWidth
  QSpinBox* SP_LinkWidth = nullptr;
  QPushButton* BTN_Ok = nullptr;
  QPushButton* BTN_Cancel = nullptr;

  TContainer* Container = nullptr;
  TNoteItem* FromNote = nullptr;
  TNoteItem* ToNote = nullptr;
  TSheetItem* Sheet = nullptr;
  TLink Defaults;
  TRelationItem* ChosenRelation = nullptr;
  TColor ChosenColor = 0;
  int ChosenArrowKind = 2;
  int ChosenWidth = 1;

  void Prepare(TContainer* container, TNoteItem* fromNote, TNoteItem* toNote, TSheetItem* sheet);
  void FillDialog();
  // The relation type the selected entry names: the first in pool order with exactly that
  // caption; nullptr when none does.
  TRelationItem* SelectedRelation() const;
  virtual void BTN_OkClick();
  void PN_LinkColorDblClick();

protected:
  // Stores the results and closes with OK.
  void Choose(TRelationItem* relation);
  // Whether the two notes already have a link of this type on the sheet, in either direction:
  // two links of one type between the same notes read as one on the sheet. Shows the message.
  bool RefuseDuplicate(const TRelationItem* relation) const;
};

class TEditLinkForm : public TNewLinkForm {
  Q_OBJECT
public:
  explicit TEditLinkForm(QWidget* parent = nullptr);

  TRelationItem* OriginalRelation = nullptr;

  void Prepare(TContainer* container, TLinkItem* link);
  void LoadLink(TLinkItem* link);
  void BTN_OkClick() override;
};

// The one new-link dialog of the program, owned by the main window when CreateNewLinkForm ran
// at start, else made on first use.
TNewLinkForm* CreateNewLinkForm(QWidget* owner);
TNewLinkForm* NewLinkForm();
