// The list commands of TRichEditPane: bulleted, numbered and checklist paragraphs, their levels
// (Tab and Shift+Tab at the start of an item), and ticking a checklist item's box by a click.
#include "RichEditPane.h"

#include <QAction>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

#include <algorithm>

namespace {

// Deeper levels of a list get the next mark, as word processors do.
QTextListFormat::Style StyleForLevel(QTextListFormat::Style top, int indent) {
  static const QTextListFormat::Style bullets[] = {QTextListFormat::ListDisc, QTextListFormat::ListCircle,
                                                   QTextListFormat::ListSquare};
  static const QTextListFormat::Style numbers[] = {QTextListFormat::ListDecimal, QTextListFormat::ListLowerAlpha,
                                                   QTextListFormat::ListLowerRoman};
  const auto* row = std::find(std::begin(bullets), std::end(bullets), top) != std::end(bullets) ? bullets : numbers;
  const auto* at = std::find(row, row + 3, top);
  const int base = at == row + 3 ? 0 : static_cast<int>(at - row);
  return row[(base + indent - 1) % 3];
}

}  // namespace

void TRichEditPane::ChangeListLevel(const QTextBlock& block, int steps) {
  QTextList* list = block.textList();
  if (!list || steps == 0)
    return;
  QTextListFormat lf = list->format();
  const int indent = lf.indent() + steps;
  QTextCursor c(block);
  if (indent < 1) {
    // out of the list's first level: a paragraph of its own
    list->remove(block);
    QTextBlockFormat f = block.blockFormat();
    f.setIndent(0);
    f.clearProperty(QTextFormat::BlockMarker);
    c.setBlockFormat(f);
    return;
  }
  if (indent > 9)
    return;
  // a list at that level just before (within the same run of list items) takes the item
  QTextList* target = nullptr;
  for (QTextBlock b = block.previous(); b.isValid() && b.textList(); b = b.previous()) {
    QTextList* l = b.textList();
    if (l->format().indent() == indent) {
      target = l;
      break;
    }
    if (l->format().indent() < indent)
      break;
  }
  const QTextListFormat::Style top = lf.style();
  list->remove(block);
  QTextBlockFormat f = block.blockFormat();
  f.setIndent(0);
  c.setBlockFormat(f);
  if (target) {
    target->add(block);
  } else {
    QTextListFormat deeper = lf;
    deeper.setIndent(indent);
    deeper.setStyle(StyleForLevel(top, steps > 0 ? 2 : 1));
    if (steps < 0) {
      // back up to a level the run has nothing at: the mark of the level above the old one
      deeper.setStyle(top);
    }
    c.createList(deeper);
  }
}

void TRichEditPane::CreateListCommands() {
  struct TItem {
    const char* name;
    const char* text;
    int kind;
  };
  static const TItem items[] = {{"ActionBulletList", "&Bulleted List", 0},
                                {"ActionNumberList", "&Numbered List", 1},
                                {"ActionCheckList", "Chec&klist", 2}};
  for (const TItem& i : items) {
    QAction* a = NewAction(i.name, tr(i.text));
    a->setCheckable(true);
    const int kind = i.kind;
    connect(a, &QAction::triggered, this, [this, kind] { ToggleList(kind); });
  }
}

int TRichEditPane::ListKindAt(const QTextBlock& block) {
  const QTextList* list = block.textList();
  if (!list)
    return -1;
  if (block.blockFormat().marker() != QTextBlockFormat::MarkerType::NoMarker)
    return 2;
  switch (list->format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare: return 0;
    default: return 1;
  }
}

void TRichEditPane::ToggleList(int kind) {
  QTextCursor c = Editor()->textCursor();
  QTextDocument* doc = Editor()->document();
  const QTextBlock first = doc->findBlock(c.selectionStart());
  const QTextBlock last = doc->findBlock(c.selectionEnd());
  // all of the paragraphs already that kind: the command takes them out of the list
  bool all = true;
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    all = all && ListKindAt(b) == kind;
    if (b == last)
      break;
  }
  c.beginEditBlock();
  QTextList* made = nullptr;
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    const bool end = b == last;
    QTextCursor at(b);
    QTextBlockFormat bf = b.blockFormat();
    if (all) {
      if (QTextList* l = b.textList())
        l->remove(b);
      bf = b.blockFormat();
      bf.setIndent(0);
      bf.clearProperty(QTextFormat::BlockMarker);
      at.setBlockFormat(bf);
    } else {
      QTextList* own = b.textList();
      const int indent = own ? own->format().indent() : 1;
      if (own)
        own->remove(b);
      bf = b.blockFormat();
      bf.setIndent(0);
      if (kind == 2)
        bf.setMarker(bf.marker() == QTextBlockFormat::MarkerType::Checked ? QTextBlockFormat::MarkerType::Checked
                                                                           : QTextBlockFormat::MarkerType::Unchecked);
      else
        bf.clearProperty(QTextFormat::BlockMarker);
      at.setBlockFormat(bf);
      // the paragraphs of the selection become one list, joined to one of the same kind just before
      if (!made && indent == 1) {
        const QTextBlock prev = b.previous();
        if (prev.isValid() && ListKindAt(prev) == kind && prev.textList()->format().indent() == 1)
          made = prev.textList();
      }
      if (made && made->format().indent() == indent) {
        made->add(b);
      } else {
        QTextListFormat lf;
        lf.setStyle(kind == 1 ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        lf.setIndent(indent);
        QTextList* list = at.createList(lf);
        if (indent == 1)
          made = list;
      }
    }
    if (end)
      break;
  }
  c.endEditBlock();
  UpdateListActions();
}

void TRichEditPane::UpdateListActions() {
  const int kind = ListKindAt(Editor()->textCursor().block());
  const char* names[] = {"ActionBulletList", "ActionNumberList", "ActionCheckList"};
  for (int i = 0; i < 3; ++i)
    if (QAction* a = Action(QString::fromLatin1(names[i])))
      a->setChecked(kind == i);
}

bool TRichEditPane::ListKey(int key, Qt::KeyboardModifiers modifiers) {
  QTextCursor c = Editor()->textCursor();
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
    // at the start of a list item (or over several), Tab goes a level deeper and Shift+Tab back
    const bool several = c.hasSelection() && c.document()->findBlock(c.selectionStart()) !=
                                                 c.document()->findBlock(c.selectionEnd());
    if (!c.block().textList() || (!several && (c.hasSelection() || !c.atBlockStart())))
      return false;
    const int steps = key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier) ? -1 : 1;
    ChangeIndent(steps);
    UpdateListActions();
    return true;
  }
  return false;
}

void TRichEditPane::AfterListEnter() {
  // a new item after a ticked one starts open
  QTextCursor c = Editor()->textCursor();
  if (c.block().textList() && c.block().blockFormat().marker() == QTextBlockFormat::MarkerType::Checked &&
      c.block().length() <= 1) {
    QTextBlockFormat bf = c.blockFormat();
    bf.setMarker(QTextBlockFormat::MarkerType::Unchecked);
    c.setBlockFormat(bf);
  }
}

bool TRichEditPane::ToggleCheckAt(const QPoint& viewportPos) {
  QTextEdit* e = Editor();
  const QPointF docPos = viewportPos + QPointF(e->horizontalScrollBar()->value(), e->verticalScrollBar()->value());
  const QTextCursor hit = e->cursorForPosition(viewportPos);
  const QTextBlock block = hit.block();
  if (!block.textList() || block.blockFormat().marker() == QTextBlockFormat::MarkerType::NoMarker)
    return false;
  const QTextLayout* layout = block.layout();
  if (!layout || layout->lineCount() == 0)
    return false;
  const QRectF line = layout->lineAt(0).rect().translated(layout->position());
  // the box is drawn in the indent, left of the item's first line
  if (docPos.y() < line.top() || docPos.y() > line.bottom() || docPos.x() >= line.left() ||
      docPos.x() < line.left() - 2 * line.height())
    return false;
  QTextCursor c(block);
  QTextBlockFormat bf = block.blockFormat();
  bf.setMarker(bf.marker() == QTextBlockFormat::MarkerType::Checked ? QTextBlockFormat::MarkerType::Unchecked
                                                                     : QTextBlockFormat::MarkerType::Checked);
  c.setBlockFormat(bf);
  return true;
}
