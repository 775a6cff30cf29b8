/*
 * Carries the behaviour shared by the property windows: showing, storing and letting go of an
 * item. ShowItem clears ItemGone and calls UpdateItem(false) to fill the window; leaving the name
 * field calls UpdateItem(true) to store. When MembershipLost finds that the container no longer
 * holds the item, ItemGone is set first and blocks that store, then the window closes or empties.
 * The name field lies outside the layout, so the resize handlers keep it as wide as the title
 * strip.
 */
#include "PropertyForm.h"

#include "Container.h"
#include "ModelText.h"
#include "PropertyWindows.h"
#include "Prompter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

TPropertyFrm::TPropertyFrm(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("PropertyFrm"));
  resize(475, 146);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  InfoBar = new QStatusBar(this);
  InfoBar->setObjectName(QStringLiteral("InfoBar"));
  InfoBar->setSizeGripEnabled(false);
  InfoBar->setFixedHeight(25);
  // The strip's resize events are the cue to widen the name field, which no layout does.
  InfoBar->installEventFilter(this);
  layout->addWidget(InfoBar);
  // The name field floats over the title strip, outside the layout.
  ED_Caption = new QLineEdit(this);
  ED_Caption->setObjectName(QStringLiteral("ED_Caption"));
  ED_Caption->setAccessibleName(QStringLiteral("Name"));
  // 2 pixels down and 21 high centres the field in the 25 pixel strip.
  ED_Caption->setGeometry(0, 2, InfoBar->width(), 21);
  ED_Caption->hide();
  ED_Caption->installEventFilter(this);
  IL_Property = IL_Nav();
}

TPropertyFrm::~TPropertyFrm() = default;

// The base handles only the store side. Filling is left to the derived windows.
bool TPropertyFrm::UpdateItem(bool Store) {
  if (Store)
    RefreshSheetWindows();
  return true;
}

void TPropertyFrm::ShowProjectItem(TContainer*, TPoolItem*) {}

QString TPropertyFrm::InfoBarText() const {
  return InfoBar->currentMessage();
}

void TPropertyFrm::SetInfoBarText(const QString& text) {
  InfoBar->showMessage(text);
}

void TPropertyFrm::MakeFloating(QWidget* owner, bool systemMenuOnly) {
  // Changing the parent hides the widget, so the caller has to show it afterwards.
  setParent(owner, Qt::Window);
  Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;
  if (!systemMenuOnly)
    flags |= Qt::WindowMinMaxButtonsHint;
  setWindowFlags(flags);
}

void TPropertyFrm::ShowItem() {
  IL_Property = IL_Nav();
  ItemGone = false;
  if (IsFloating() && ED_Caption->isVisible() && ED_Caption->isEnabled())
    ED_Caption->setFocus(); // a window that is not showing yet just does not take it
  UpdateItem(false);
}

void TPropertyFrm::ClearItem() {
  ED_Caption->clear();
  ED_Caption->hide();
  SetInfoBarText(QString());
}

bool TPropertyFrm::LoseItem() {
  // Has to come before close: hiding the window can take the focus from the name field, and its
  // exit would otherwise store into the lost item.
  ItemGone = true;
  if (IsFloating())
    close();
  else
    ClearItem(); // closing would hide the page for good
  return true;
}

// True only when the item was really let go. Without a container nothing can be checked and the
// window stays as it is.
bool TPropertyFrm::MembershipLost(const TSheetItem* item) {
  return FContainer && !FContainer->ContainsSheet(item) && LoseItem();
}

bool TPropertyFrm::MembershipLost(const TNoteItem* item) {
  return FContainer && !FContainer->ContainsNote(item) && LoseItem();
}

bool TPropertyFrm::MembershipLost(const TAttachItem* item) {
  return FContainer && !FContainer->ContainsAttachment(item) && LoseItem();
}

// Spaces count as blank: three spaces typed over "Plan" put "Plan" back and return true.
bool TPropertyFrm::CaptionRefused(const std::string& current) {
  if (!ED_Caption->text().trimmed().isEmpty())
    return false;
  const QString old = jexui::ToQ(current);
  ED_Caption->setText(old);
  // The text is captured by value because the item may be gone when the timer fires. With this
  // window as context, the message is dropped if the window is deleted first.
  QTimer::singleShot(0, this, [old] {
    Prompter().Message(QStringLiteral("A name cannot be empty. The name stays \"") + old + QStringLiteral("\"."),
                       TPrompter::Kind::Error, TPrompter::Ok);
  });
  return true;
}

void TPropertyFrm::FormHide() {
  if (!ItemGone)
    ED_Caption->hide();
}

void TPropertyFrm::FormResize() {
  if (!ItemGone)
    ED_Caption->resize(InfoBar->width(), ED_Caption->height());
}

void TPropertyFrm::InfoBarResize() {
  ED_Caption->resize(InfoBar->width(), ED_Caption->height());
}

void TPropertyFrm::ED_CaptionExit() {
  if (!ItemGone)
    UpdateItem(true);
}

void TPropertyFrm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Only the window itself being hidden counts, not a page of the navigator switching away.
  if (isHidden())
    FormHide();
}

void TPropertyFrm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

bool TPropertyFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == InfoBar && event->type() == QEvent::Resize) {
    InfoBarResize();
  } else if (watched == ED_Caption) {
    // The event is not consumed, so the field still does its own focus handling after the store.
    if (event->type() == QEvent::FocusOut) {
      ED_CaptionExit();
    } else if (event->type() == QEvent::ShortcutOverride) {
      // Copy, paste and cut belong to the name field even where the host window has
      // shortcuts on the same keys.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->modifiers() == Qt::ControlModifier &&
          (key->key() == Qt::Key_C || key->key() == Qt::Key_V || key->key() == Qt::Key_X)) {
        // Accepting the override makes Qt send the key to the field as an ordinary key press
        // instead of triggering the shortcut.
        event->accept();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}
