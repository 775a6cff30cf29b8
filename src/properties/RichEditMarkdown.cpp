// Markdown through the clipboard for TRichEditPane: "Paste as Markdown" turns Markdown text into
// formatted text (headings get our heading styles, "- [ ]" items a checklist), and "Copy as
// Markdown" puts the selection on the clipboard as Markdown.
#include "RichEditPane.h"

#include "ParagraphStyle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

void TRichEditPane::CreateMarkdownCommands() {
  connect(NewAction("ActionPasteMarkdown", tr("Paste as &Markdown")), &QAction::triggered, this, [this] {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data && data->hasText())
      PasteMarkdown(data->text());
  });
  connect(NewAction("ActionCopyMarkdown", tr("Copy as Mar&kdown")), &QAction::triggered, this, [this] {
    const QString md = SelectionAsMarkdown();
    if (!md.isEmpty())
      QApplication::clipboard()->setText(md);
  });
}

void TRichEditPane::PasteMarkdown(const QString& markdown) {
  QTextCursor c = Editor()->textCursor();
  const QTextDocumentFragment fragment = QTextDocumentFragment::fromMarkdown(markdown);
  c.beginEditBlock();
  const int start = c.selectionStart();
  c.insertFragment(fragment);
  const int end = c.position();
  // the paragraphs Markdown made headings, quotes or code take those styles' look and spacing
  QTextDocument* doc = Editor()->document();
  const QFont body = doc->defaultFont();
  for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
    const rtf::TParaStyle style = rtf::StyleOf(b.blockFormat());
    if (style == rtf::TParaStyle::Body)
      continue;
    QTextCursor at(b);
    at.setBlockFormat(rtf::StyledBlock(QTextBlockFormat(b.blockFormat()), style));
    at.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    at.mergeCharFormat(rtf::StyleCharFormat(style, body));
  }
  c.endEditBlock();
  ShowLinksAsLinks(*doc);
  Editor()->setTextCursor(c);
}

QString TRichEditPane::SelectionAsMarkdown() const {
  const QTextCursor c = Editor()->textCursor();
  if (!c.hasSelection())
    return {};
  QTextDocument copy;
  copy.setDefaultFont(Editor()->document()->defaultFont());
  QTextCursor(&copy).insertFragment(c.selection());
  return copy.toMarkdown();
}
