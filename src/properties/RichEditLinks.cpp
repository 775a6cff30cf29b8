// The link commands of TRichEditPane: "Insert Link..." (Ctrl+K) makes or edits the link on the
// selection, and link colours that stay readable on the palette's background.
#include "RichEditPane.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <cmath>

namespace {

// Makes, changes and removes links in the editor's text and picks colours that can be read on a
// given background. ChooseLink takes the selection or the link at the caret, asks for an address
// and passes the answer to SetLink, which finds the same range again from the editor's cursor and
// applies or clears the link's format. Link colours rest on the relative luminance computed here,
// from 0 for black to 1 for white, which Contrast turns into a ratio for LinkColor and ReadableOn.
double Luminance(const QColor& c) {
  auto channel = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The address and text are both input and output: they prefill the fields and are written back
// only on OK, so Cancel leaves them as they were. Without askText there is no text field and text
// stays unchanged.
bool LinkDialog(QWidget* parent, QString& address, QString& text, bool askText) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QObject::tr("Insert Link"));
  auto* form = new QFormLayout(&dialog);
  auto* addressEdit = new QLineEdit(address, &dialog);
  addressEdit->setObjectName(QStringLiteral("ED_LinkAddress"));
  addressEdit->setPlaceholderText(QStringLiteral("https://"));
  addressEdit->setMinimumWidth(320);
  form->addRow(QObject::tr("&Address:"), addressEdit);
  QLineEdit* textEdit = nullptr;
  if (askText) {
    textEdit = new QLineEdit(text, &dialog);
    textEdit->setObjectName(QStringLiteral("ED_LinkText"));
    form->addRow(QObject::tr("&Text:"), textEdit);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  address = addressEdit->text();
  if (textEdit)
    text = textEdit->text();
  return true;
}

}  // namespace

// The ratio runs from 1 for equal luminance to 21 for black on white (1.05 / 0.05), whichever
// colour comes first. The added 0.05 also keeps the divisor above zero.
double TRichEditPane::Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor TRichEditPane::LinkColor(const QPalette& palette) {
  const QColor link = palette.color(QPalette::Link);
  const QColor base = palette.color(QPalette::Base);
  // 4.5 is the usual minimum contrast for body text. Below it the palette's colour is dropped for
  // a light blue on dark backgrounds (luminance under 0.2) or a dark blue on others.
  if (Contrast(link, base) >= 4.5)
    return link;
  // the palette's link colour is made for another background
  return Luminance(base) < 0.2 ? QColor(0x8A, 0xB4, 0xF8) : QColor(0x0B, 0x57, 0xD0);
}

// Black wins a tie; the choice changes from white to black at a background luminance of about
// 0.18.
QColor TRichEditPane::ReadableOn(const QColor& background) {
  return Contrast(Qt::black, background) >= Contrast(Qt::white, background) ? QColor(Qt::black) : QColor(Qt::white);
}

void TRichEditPane::CreateLinkCommands() {
  QAction* a = NewAction("ActionInsertLink", tr("Insert &Link..."), QKeySequence(Qt::CTRL | Qt::Key_K));
  connect(a, &QAction::triggered, this, [this] { ChooseLink(); });
}

// Returns a cursor that selects link text, or a null cursor when there is a selection or no link
// touches the caret. Callers test isNull() to tell the cases apart.
QTextCursor TRichEditPane::LinkAtCaret() const {
  QTextCursor c = Editor()->textCursor();
  if (c.hasSelection())
    return {};
  const QTextBlock block = c.block();
  const int at = c.position();
  // Only the caret's own paragraph is searched, from left to right. Both ends of a fragment count,
  // so between two touching links the left one is taken.
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (!f.charFormat().isAnchor() || f.charFormat().anchorHref().isEmpty())
      continue;
    // the caret inside a link or at either end of it
    if (at >= f.position() && at <= f.position() + f.length()) {
      // neighbouring fragments with the same target are the same link
      int from = f.position(), to = f.position() + f.length();
      const QString href = f.charFormat().anchorHref();
      for (auto n = it; !n.atEnd(); ++n) {
        if (n.fragment().charFormat().anchorHref() != href)
          break;
        to = n.fragment().position() + n.fragment().length();
      }
      QTextCursor link(Editor()->document());
      link.setPosition(from);
      link.setPosition(to, QTextCursor::KeepAnchor);
      return link;
    }
  }
  return {};
}

void TRichEditPane::ChooseLink() {
  QTextCursor c = Editor()->textCursor();
  // A selection goes before a link at the caret. If there is neither, link stays null and new text
  // will be inserted.
  QTextCursor link = c.hasSelection() ? c : LinkAtCaret();
  QString address, text;
  if (!link.isNull()) {
    QTextCursor first(Editor()->document());
    // charFormat() describes the character before the cursor, so one step in is needed to read the
    // first selected one: for a selection starting at 10, position 11 gives the format of
    // character 10.
    first.setPosition(link.selectionStart() + 1);
    if (first.charFormat().isAnchor())
      address = first.charFormat().anchorHref();
    else if (link.selectedText().trimmed().contains(u'.') && !link.selectedText().trimmed().contains(u' '))
      address = link.selectedText().trimmed();  // a selected address links to itself
  }
  // The text is asked for only when there is none to put the link on.
  const bool askText = link.isNull();
  // A hook, if set, replaces the dialog and answers in the same way: false means cancelled, and
  // nothing changes.
  const bool ok = DialogHooks().Link ? DialogHooks().Link(address, text)
                                     : LinkDialog(this, address, text, askText);
  if (!ok)
    return;
  // An address left empty or blank is passed on as empty, which makes SetLink remove the link.
  SetLink(address.trimmed(), askText ? text : QString());
}

void TRichEditPane::SetLink(const QString& address, const QString& text) {
  QTextCursor c = Editor()->textCursor();
  QTextCursor link = c.hasSelection() ? c : LinkAtCaret();
  QTextCharFormat look;
  if (address.isEmpty()) {
    // no address: the text stays, the link goes
    if (link.isNull())
      return;
    look.setAnchor(false);
    look.setAnchorHref(QString());
    look.setFontUnderline(false);
    // Merging a format can set properties but not take them away, so the link is removed by
    // clearing properties in each format of the range.
    ChangeFormatsIn(link, [](QTextCharFormat& f) {
      f.clearProperty(QTextFormat::IsAnchor);
      f.clearProperty(QTextFormat::AnchorHref);
      f.clearForeground();
      f.setFontUnderline(false);
    });
    return;
  }
  look.setAnchor(true);
  look.setAnchorHref(address);
  // The colour is worked out now from the editor's palette and stored in the text's format.
  look.setForeground(LinkColor(Editor()->palette()));
  look.setFontUnderline(true);
  if (link.isNull()) {
    // nothing selected: the text (or the address) goes in as a link, and typing on is plain
    QTextCharFormat f = c.charFormat();
    // Starting from the caret's format keeps its font and size, with the link's look laid over it.
    f.merge(look);
    // The edit block makes the insertion a single undo step.
    c.beginEditBlock();
    c.insertText(text.isEmpty() ? address : text, f);
    // The cursor now stands behind the inserted text, so its format is the link's; the link
    // properties are taken out again for what is typed next.
    QTextCharFormat after = c.charFormat();
    after.clearProperty(QTextFormat::IsAnchor);
    after.clearProperty(QTextFormat::AnchorHref);
    after.clearForeground();
    after.setFontUnderline(false);
    c.endEditBlock();
    Editor()->setTextCursor(c);
    // This has to follow setTextCursor, since placing the cursor resets the format for typing.
    Editor()->setCurrentCharFormat(after);
    return;
  }
  // Merging leaves bold, size and other properties of the existing text alone; the text argument
  // is not used in this case.
  link.mergeCharFormat(look);
}

// ChangeSelectedFormats works on the editor's own selection, so the range is selected for the call
// and the user's cursor, with any selection, is put back afterwards.
void TRichEditPane::ChangeFormatsIn(const QTextCursor& range, const std::function<void(QTextCharFormat&)>& change) {
  const QTextCursor keep = Editor()->textCursor();
  Editor()->setTextCursor(range);
  ChangeSelectedFormats(change);
  Editor()->setTextCursor(keep);
}
