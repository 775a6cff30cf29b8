/*
 * Lays a project out as worksheet rows in four blocks: attachments, notes, sheets, and the notes
 * placed on each sheet. ProjectCells moves a row counter down the page and TGrid grows to fit, so
 * blank rows need no writing of their own. Texts pass through Cell, which drops what XML cannot
 * carry and then limits the length.
 */
#include "ProjectCells.h"

#include "Container.h"
#include "Items.h"
#include "Rtf.h"

#include <QString>

namespace spreadsheet {

namespace {

// XML 1.0 cannot carry most control characters, nor lone surrogates or U+FFFE/U+FFFF; a
// workbook holding one would not open.
bool Allowed(const QChar* s, qsizetype i, qsizetype n) {
  const char16_t c = s[i].unicode();
  if (c < 0x20)
    return c == '\t' || c == '\n' || c == '\r';
  if (c == 0xFFFE || c == 0xFFFF)
    return false;
  // Both halves of a pair are judged by their neighbour, so a pair is kept or dropped whole. In
  // D83D D83D DE00 the first unit goes and the other two stay.
  if (QChar::isHighSurrogate(c))
    return i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode());
  if (QChar::isLowSurrogate(c))
    return i > 0 && QChar::isHighSurrogate(s[i - 1].unicode());
  return true;
}

std::string Cell(const QString& text) {
  QString clean;
  const QChar* s = text.constData();
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n && Allowed(s, i, n))
    ++i;
  if (i == n) {
    clean = text;
  } else {
    clean.reserve(n);
    for (i = 0; i < n; ++i)
      if (Allowed(s, i, n))
        clean.append(s[i]);
  }
  // Measured after the dropping, so removed characters do not count. The cut keeps 32764 units
  // plus the three dots, or 32763 when the last one kept would be a high surrogate.
  if (clean.size() > MaxCellChars) {
    static const QString More = QStringLiteral("...");
    qsizetype keep = MaxCellChars - More.size();
    // Never half a surrogate pair.
    if (clean.at(keep - 1).isHighSurrogate())
      --keep;
    clean.truncate(keep);
    clean.append(More);
  }
  return clean.toStdString();
}

QString ModelText(const std::string& cp1252) { return rtf::Utf8ToQString(cp1252); }

class TGrid {
public:
  // Row and column count from 1, as on the worksheet: row 1, column 2 is Rows[0][1]. Neither is
  // checked, so row 0 or a column outside 1 to 4 would index out of bounds.
  void Put(std::size_t row, int column, std::string text) {
    if (Rows.size() < row)
      Rows.resize(row);
    Rows[row - 1][static_cast<std::size_t>(column - 1)] = std::move(text);
  }
  std::vector<TRow> Rows;
};

} // namespace

std::string CellText(std::string_view utf8) {
  return Cell(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::vector<TRow> ProjectCells(const TContainer& project, const std::string& caption) {
  const QString c = QString::fromStdString(caption);
  TGrid g;
  g.Rows.reserve(static_cast<std::size_t>(2 * project.AttachmentCount() + 2 * project.NoteCount() +
                                          2 * project.SheetCount() + project.PositionCount() + 16));
  std::size_t r = 1;
  g.Put(r, 1, Cell(QStringLiteral("The following are the Attachments, Notes and Sheets of ") + c));
  // One blank row before the heading. With two attachments the heading is on row 3, they take rows
  // 4 and 5, and the notes heading lands on row 7.
  r += 2;
  g.Put(r, 1, Cell(QStringLiteral("Attachments of ") + c));
  for (int i = 0; i < project.AttachmentCount(); ++i) {
    const TAttachItem* a = project.Attachment(i);
    ++r;
    g.Put(r, 2, Cell(ModelText(a->Caption())));
    g.Put(r, 3, Cell(ModelText(a->Location())));
    g.Put(r, 4, Cell(ModelText(a->Description())));
  }
  r += 2;
  g.Put(r, 1, Cell(QStringLiteral("Notes of ") + c));
  // A note's text beside its name: one row below, it would read as the next note's text.
  for (int i = 0; i < project.NoteCount(); ++i) {
    const TNoteItem* n = project.Note(i);
    ++r;
    g.Put(r, 2, Cell(ModelText(n->Caption())));
    g.Put(r, 3, Cell(rtf::PlainText(n->Text())));
  }
  r += 3;
  g.Put(r, 1, Cell(QStringLiteral("Sheets of ") + c));
  for (int i = 0; i < project.SheetCount(); ++i) {
    const TSheetItem* s = project.Sheet(i);
    ++r;
    g.Put(r, 2, Cell(ModelText(s->Caption())));
    g.Put(r, 3, Cell(rtf::PlainText(s->Description())));
  }
  r += 2;
  g.Put(r, 1, Cell(QStringLiteral("Note per Sheet of ") + c));
  for (int i = 0; i < project.SheetCount(); ++i) {
    const TSheetItem* s = project.Sheet(i);
    ++r;
    g.Put(r, 2, Cell(ModelText(s->Caption())));
    for (const TPoolItem* m : s->Positions()) {
      ++r;
      const TNoteItem* note = static_cast<const TPosItem*>(m)->Note();
      // A position whose note is not placed here keeps its row, empty.
      if (note && note->IsPlacedOn(s))
        g.Put(r, 3, Cell(ModelText(note->Caption())));
    }
  }
  // Trailing positions without a placed note move r on but put nothing. If the last sheet is on
  // row 14 with one such position, r is 15 while the grid has 14 rows.
  if (g.Rows.size() < r)
    g.Rows.resize(r);
  // A member is not moved implicitly on return; without the move all the texts would be copied.
  return std::move(g.Rows);
}

} // namespace spreadsheet
