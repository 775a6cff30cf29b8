#pragma once
// TAttachPrp: the property window of one attachment, a file or a web address owned by a note.
// The name is edited in place; the file is chosen with a dialog and the address typed in a box.
// Which of the two target fields has the active colour is the window's record of the kind being
// edited, and storing reads the kind back from it. Below the fields, a preview of the file.
#include "PropertyForm.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class TAttachItem;
class TAttachPreview;

class TAttachPrp : public TPropertyFrm {
  Q_OBJECT
public:
  explicit TAttachPrp(QWidget* parent = nullptr);
  ~TAttachPrp() override;

  void* GetItem() const override;
  void DropGoneItem() override { if (FItem && !ItemGone) MembershipLost(FItem); }
  bool UpdateItem(bool Store) override;
  void ShowProjectItem(TContainer* project, TPoolItem* item) override;
  void ShowItem(TAttachItem* attachment);

  // The handlers of the buttons and of the preview's pop-up item.
  void BTN_FileClick();
  void BTN_URLClick();
  void BTN_PreviewClick();
  // True when the file was handed to the desktop; otherwise "No File To Open..." was shown.
  bool BTN_OpenClick();
  // True when the address was handed to the desktop.
  bool BTN_OpenURLClick();

  // How an address typed by the user is opened: the address to hand over, or an invalid one when
  // the text is not a web address. `unusual` tells that its scheme may start another program.
  static QUrl UrlToOpen(const QString& text, bool* unusual = nullptr);

  QLineEdit* ED_AttachFile = nullptr;
  QLineEdit* ED_AttachURL = nullptr;
  QToolButton* BTN_File = nullptr;
  QToolButton* BTN_URL = nullptr;
  QPushButton* BTN_Preview = nullptr;
  QPushButton* BTN_Open = nullptr;
  QPushButton* BTN_OpenURL = nullptr;
  QWidget* PN_AttachWarning = nullptr;
  QSplitter* Splitter = nullptr;
  TAttachPreview* Preview = nullptr;
  QAction* MI_Edit = nullptr;

  // The two colours of the target fields.
  static QColor ActiveColor();
  static QColor InactiveColor();
  bool IsActive(const QLineEdit* field) const;

private:
  void SetActive(QLineEdit* field, bool active);
  void AdjustControls();
  // The target shown now: the active field's text.
  bool IsFileKind() const;

  TAttachItem* FItem = nullptr;
};
