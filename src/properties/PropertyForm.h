#pragma once
// TPropertyFrm: the common base of the property windows. A title strip (InfoBar) with an
// in-place name field (ED_Caption) over it, the window's own copy of the navigator images, the
// fill/store rule (UpdateItem) and ItemGone, which stops all writing once the item has left the
// project. Windows are embedded in the navigator's page control or float above the main window.
#include "ImageList.h"

#include <QWidget>

class QLineEdit;
class QStatusBar;
class TContainer;
class TPoolItem;
class TSheetItem;
class TNoteItem;
class TAttachItem;

class TPropertyFrm : public QWidget {
  Q_OBJECT
public:
  explicit TPropertyFrm(QWidget* parent = nullptr);
  ~TPropertyFrm() override;

  // The item shown (a project, a pool or an item); nullptr while there is none.
  virtual void* GetItem() const = 0;
  // Store false fills the controls from the item; true writes them back and refreshes the open
  // sheet windows.
  virtual bool UpdateItem(bool Store);

  // Puts an item of `project` into an item window with whatever else it needs (the note window
  // also takes the project's relation types and links): sets the container and calls the
  // window's own ShowItem. Item windows override it; the others ignore it.
  virtual void ShowProjectItem(TContainer* project, TPoolItem* item);

  TContainer* Container() const { return FContainer; }
  void SetContainer(TContainer* project) { FContainer = project; }

  QStatusBar* InfoBar = nullptr;
  TImageList IL_Property;
  QLineEdit* ED_Caption = nullptr;
  bool ItemGone = false;

  QString InfoBarText() const;
  void SetInfoBarText(const QString& text);

  // Makes the window a floating one: a sizeable top-level window owned by `owner`.
  void MakeFloating(QWidget* owner, bool systemMenuOnly);
  // A floating window stands on its own; an embedded one is a page of the navigator.
  bool IsFloating() const { return isWindow(); }

  // Empties an embedded window whose item left the project, so the page shows nothing of it
  // and stays usable for the next item. Overrides drop their own references to the item and
  // call the base (which clears the name field and the title strip).
  virtual void ClearItem();

  // Lets go of an item that has left the project (a floating window closes, an embedded one
  // empties); a window whose item is still there is left as it is.
  virtual void DropGoneItem() {}

protected:
  // Copies the navigator images, clears ItemGone, focuses ED_Caption when it can take focus
  // and the window is floating (an embedded page never takes the focus from the navigator's
  // tree, whose keys would otherwise edit the name), then fills the window.
  void ShowItem();

  // The membership test of the item windows: when the container is set and no longer holds the
  // item, sets ItemGone and closes a floating window or clears an embedded one. Only addresses
  // are compared, so a deleted item is safe to pass.
  bool MembershipLost(const TSheetItem* item);
  bool MembershipLost(const TNoteItem* item);
  bool MembershipLost(const TAttachItem* item);

  // A blank name in ED_Caption is not stored: the field gets `current` back and the user is told
  // once the event that led to the store is over (a modal box inside a focus change or an
  // editor's commit pulls the ground from under it). True when refused.
  bool CaptionRefused(const std::string& current);

  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Handlers of the base form.
  void FormHide();
  void FormResize();
  void InfoBarResize();
  void ED_CaptionExit();

private:
  bool LoseItem();
  TContainer* FContainer = nullptr;
};
