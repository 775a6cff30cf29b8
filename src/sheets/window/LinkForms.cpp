/*
 * Lets the user choose a relation type, colour and line width for a link, and draws the colour
 * swatch used for that. Prepare stores the notes and the sheet and fills the controls; it must run
 * before the dialog is shown, because OK works on what it stored. OK finds the type again by its
 * caption, refuses a second link of the same type, and leaves the answer in the Chosen fields for
 * the caller, so no link is changed here. The edit dialog reuses the controls and the results but
 * treats the link's present type as a special case.
 */
#include "LinkForms.h"

#include "Container.h"
#include "Prompter.h"
#include "SheetErrors.h"
#include "SheetText.h"
#include "Theme.h"
#include "VCanvas.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

TColorSwatch::TColorSwatch(QWidget* parent) : QFrame(parent) {
  // A plain frame in the frame ink: the palette's sunken shades vanish on a dark window.
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setAutoFillBackground(true);
  // Reached with Tab and opened with Space or Enter; a thicker frame shows the focus.
  setFocusPolicy(Qt::StrongFocus);
  // Runs the whole palette setup once, so a swatch that is given no other colour still has its
  // fill, frame ink and description.
  SetColor(0);
}

void TColorSwatch::keyPressEvent(QKeyEvent* event) {
  // A key handled here stays accepted and goes no further, so Return on the swatch asks for a
  // colour and does not press the dialog's default button. Other keys, such as Escape, pass
  // through the base class to the dialog.
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    emit DoubleClicked();
  else
    QFrame::keyPressEvent(event);
}

void TColorSwatch::changeEvent(QEvent* event) {
  // Must not react to PaletteChange instead: SetColor calls setPalette, which sends that event to
  // this widget, and the two would call each other without end.
  if (event->type() == QEvent::ApplicationPaletteChange)
    SetColor(FColor); // the frame ink of the new theme
  QFrame::changeEvent(event);
}

void TColorSwatch::focusInEvent(QFocusEvent* event) {
  setLineWidth(2);
  QFrame::focusInEvent(event);
}

void TColorSwatch::focusOutEvent(QFocusEvent* event) {
  setLineWidth(1);
  QFrame::focusOutEvent(event);
}

void TColorSwatch::SetColor(TColor color) {
  FColor = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, ColorFromBgr(color));
  // The ink is taken from the application's palette because this widget's own Window colour is now
  // the colour on show, not the theme's.
  p.setColor(QPalette::WindowText, FrameInk(QApplication::palette()));
  setPalette(p);
  // A screen reader tells the colour, as #rrggbb.
  setAccessibleDescription(ColorFromBgr(color).name());
}

void TColorSwatch::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    emit DoubleClicked();
}

namespace {
// The dialog has no layout, so the label has to be sized to its text here. The parent owns it.
QLabel* AddLabel(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* l = new QLabel(QString::fromLatin1(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->move(x, y);
  l->adjustSize();
  return l;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, 75, 25);
  return b;
}
} // namespace

TNewLinkForm::TNewLinkForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NewLinkForm"));
  setWindowTitle(QStringLiteral("New Relation"));
  setFixedSize(265, 145);
  setProperty("helpContext", 2065);

  Label13 = AddLabel(this, "Label13", "Type", 16, 16);
  CB_LinkType = new QComboBox(this);
  CB_LinkType->setObjectName(QStringLiteral("CB_LinkType"));
  CB_LinkType->setGeometry(15, 32, 145, 21);
  CB_LinkType->setEditable(false);
  Label13->setBuddy(CB_LinkType);
  Label15 = AddLabel(this, "Label15", "Color", 16, 56);
  PN_LinkColor = new TColorSwatch(this);
  PN_LinkColor->setObjectName(QStringLiteral("PN_LinkColor"));
  PN_LinkColor->setAccessibleName(QStringLiteral("Link color"));
  PN_LinkColor->setGeometry(15, 72, 145, 17);
  PN_LinkColor->setToolTip(QStringLiteral("Double click to choose the colour"));
  connect(PN_LinkColor, &TColorSwatch::DoubleClicked, this, [this] { PN_LinkColorDblClick(); });
  // Arrow kinds are not offered: every link gets the same one.
  Label17 = AddLabel(this, "Label17", "Arrows", 16, 96);
  Label17->hide();
  CB_ArrowType = new QComboBox(this);
  CB_ArrowType->setObjectName(QStringLiteral("CB_ArrowType"));
  CB_ArrowType->setGeometry(15, 112, 145, 19);
  CB_ArrowType->hide();
  Label19 = AddLabel(this, "Label19", "Line width", 184, 16);
  SP_LinkWidth = new QSpinBox(this);
  SP_LinkWidth->setObjectName(QStringLiteral("SP_LinkWidth"));
  SP_LinkWidth->setGeometry(183, 32, 50, 21);
  SP_LinkWidth->setRange(1, 10);
  Label19->setBuddy(SP_LinkWidth);
  SP_LinkWidth->setValue(1);
  // The spin box makes this line edit itself and owns it; it is looked up only to give it a name
  // and a pointer.
  ED_LinkWidth = SP_LinkWidth->findChild<QLineEdit*>();
  ED_LinkWidth->setObjectName(QStringLiteral("ED_LinkWidth"));
  // Typed or stepped; the box takes no number outside 1 to 10.
  BTN_Ok = AddButton(this, "BTN_Ok", "&Ok", 176, 64);
  BTN_Ok->setDefault(true);
  // The call is virtual and made at click time, so the edit dialog's override runs although the
  // connection is made in the base constructor.
  connect(BTN_Ok, &QPushButton::clicked, this, [this] { BTN_OkClick(); });
  BTN_Cancel = AddButton(this, "BTN_Cancel", "&Cancel", 176, 104);
  connect(BTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The new-link dialog is kept between uses, so each use has to start here. The Chosen fields hold
// the values of the last accepted use until Choose writes them, and count only after the dialog
// returns Accepted.
void TNewLinkForm::Prepare(TContainer* container, TNoteItem* fromNote, TNoteItem* toNote,
                           TSheetItem* sheet) {
  Container = container;
  FromNote = fromNote;
  ToNote = toNote;
  Sheet = sheet;
  FillDialog();
}

void TNewLinkForm::FillDialog() {
  Defaults = TLink();
  PN_LinkColor->SetColor(Defaults.LineColor);
  CB_LinkType->clear();
  QStringList captions;
  if (Container)
    for (int i = 0; i < Container->RelationCount(); ++i)
      captions << FromModelText(Container->Relation(i)->Caption());
  // A sorted list, as the user reads it: alphabetically, ignoring case.
  std::stable_sort(captions.begin(), captions.end(), [](const QString& a, const QString& b) {
    // Captions that differ only in case compare as equal, and the stable sort leaves them in pool
    // order.
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  CB_LinkType->addItems(captions);
  // Without relation types the index is -1, SelectedRelation returns nullptr and OK does nothing.
  CB_LinkType->setCurrentIndex(captions.isEmpty() ? -1 : 0);
  SP_LinkWidth->setValue(Defaults.LineWidth);
  ED_LinkWidth->setText(QString::number(Defaults.LineWidth));
}

TRelationItem* TNewLinkForm::SelectedRelation() const {
  if (!Container || CB_LinkType->currentIndex() < 0)
    return nullptr;
  // The list is sorted, so its index says nothing about the place in the pool; the caption has to
  // be looked up again.
  const QString text = CB_LinkType->currentText();
  for (int i = 0; i < Container->RelationCount(); ++i)
    if (FromModelText(Container->Relation(i)->Caption()) == text)
      return Container->Relation(i);
  return nullptr;
}

void TNewLinkForm::Choose(TRelationItem* relation) {
  ChosenRelation = relation;
  ChosenColor = PN_LinkColor->Color();
  ChosenArrowKind = 2;
  SP_LinkWidth->interpretText(); // a typed width counts before the box leaves its field
  ChosenWidth = SP_LinkWidth->value();
  done(QDialog::Accepted);
}

void TNewLinkForm::BTN_OkClick() {
  // 0 is QDialog::Rejected. The early returns below leave the dialog open with that result; only
  // Choose sets Accepted.
  setResult(0);
  TRelationItem* r = SelectedRelation();
  if (!r)
    return; // an empty list: nothing can be chosen
  if (RefuseDuplicate(r))
    return;
  Choose(r);
}

bool TNewLinkForm::RefuseDuplicate(const TRelationItem* relation) const {
  // Container is not tested here: both callers come with a type from SelectedRelation, which
  // returns one only when there is a container.
  if (!Container->LinkExists(FromNote, ToNote, Sheet, relation) &&
      !Container->LinkExists(ToNote, FromNote, Sheet, relation))
    return false;
  Prompter().Message(QStringLiteral("Notes already have this type of relation..."),
                     TPrompter::Kind::Information, TPrompter::Ok);
  return true;
}

void TNewLinkForm::PN_LinkColorDblClick() {
  QColor c = ColorFromBgr(PN_LinkColor->Color());
  // Colour changes c in place; when it returns false the swatch keeps its colour.
  if (!Prompter().Colour(c))
    return;
  // Red goes into the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, or
  // 0x0080FF.
  PN_LinkColor->SetColor(static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
                         (static_cast<TColor>(c.blue()) << 16));
}

TEditLinkForm::TEditLinkForm(QWidget* parent) : TNewLinkForm(parent) {
  setObjectName(QStringLiteral("EditLinkForm"));
  setWindowTitle(QStringLiteral("Edit Relation"));
}

// The order matters: FillDialog rebuilds the list and puts in the defaults, then LoadLink selects
// OriginalRelation in that list and overwrites the defaults with the link's values.
void TEditLinkForm::Prepare(TContainer* container, TLinkItem* link) {
  Container = container;
  FromNote = link->FromNote();
  ToNote = link->ToNote();
  Sheet = link->Sheet();
  OriginalRelation = ChosenRelation = link->Relation();
  FillDialog();
  LoadLink(link);
}

void TEditLinkForm::LoadLink(TLinkItem* link) {
  PN_LinkColor->SetColor(link->LineColor());
  // The type must still be in the pool before its caption is read below.
  if (!Container || !Container->RelationPool().Contains(OriginalRelation))
    throw EInvalidPointer("TEditLinkForm: Empty List [No Relations]...");
  // Case has to match because "Safety" and "safety" can stand side by side in the list. Of several
  // equal captions the first entry is selected; BTN_OkClick allows for that.
  CB_LinkType->setCurrentIndex(CB_LinkType->findText(FromModelText(OriginalRelation->Caption()),
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive));
  SP_LinkWidth->setValue(link->LineWidth());
  ED_LinkWidth->setText(QString::number(SP_LinkWidth->value()));
}

void TEditLinkForm::BTN_OkClick() {
  setResult(0);
  TRelationItem* r = SelectedRelation();
  if (!r)
    return;
  // The entry of the link's own type names it even when an earlier type has the same caption:
  // OK must not move the link to that other type.
  if (OriginalRelation && CB_LinkType->currentText() == FromModelText(OriginalRelation->Caption()))
    r = OriginalRelation;
  // Keeping the type is never a duplicate.
  if (r != OriginalRelation && RefuseDuplicate(r))
    return;
  Choose(r);
}

namespace {
// The QPointer turns null when an owner destroys the dialog, so the next call makes a new one and
// does not return a dangling pointer.
QPointer<TNewLinkForm>& SharedNewLinkForm() {
  static QPointer<TNewLinkForm> form;
  return form;
}
} // namespace

// The owner counts only in the call that makes the dialog; while one exists it is returned and the
// argument is ignored.
TNewLinkForm* CreateNewLinkForm(QWidget* owner) {
  if (!SharedNewLinkForm())
    SharedNewLinkForm() = new TNewLinkForm(owner);
  return SharedNewLinkForm();
}

TNewLinkForm* NewLinkForm() { return CreateNewLinkForm(nullptr); }
