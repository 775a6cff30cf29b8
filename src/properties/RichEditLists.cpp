// The list commands of TRichEditPane: list levels.
#include "RichEditPane.h"

#include <QTextBlock>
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
