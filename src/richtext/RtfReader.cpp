// Builds a QTextDocument from what the parser finds.
#include "ParagraphStyle.h"
#include "Rtf.h"
#include "RtfParser.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <array>
#include <atomic>
#include <map>
#include <unordered_map>

namespace rtf {
namespace {

using namespace detail;

constexpr qreal kTwipsPerPixel = 15.0;  // at 96 dots per inch

// Names of pictures are unique across documents so that inserting into one never clashes.
QString NewResourceName(const char* prefix) {
  static std::atomic<quint64> counter{0};
  return QString::fromLatin1(prefix) + QString::number(++counter);
}

const QImage& PlaceholderImage() {
  static const QImage image = [] {
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(QColor(0xD0, 0xD0, 0xD0));
    QPainter p(&img);
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawRect(0, 0, 31, 31);
    return img;
  }();
  return image;
}

QTextListFormat::Style ListStyle(TListKind kind) {
  switch (kind) {
    case TListKind::Circle: return QTextListFormat::ListCircle;
    case TListKind::Square: return QTextListFormat::ListSquare;
    case TListKind::Decimal: return QTextListFormat::ListDecimal;
    case TListKind::LowerAlpha: return QTextListFormat::ListLowerAlpha;
    case TListKind::UpperAlpha: return QTextListFormat::ListUpperAlpha;
    case TListKind::LowerRoman: return QTextListFormat::ListLowerRoman;
    case TListKind::UpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
  }
}

// What a paragraph's block format is made of.
struct TBlockKey {
  std::uint8_t align = 0;
  TParaStyle style = TParaStyle::Body;
  int left = 0, first = 0, right = 0, before = 0, after = 0;
  int outline = -1, checked = -1;
  bool operator==(const TBlockKey&) const = default;
};

TBlockKey BlockKeyOf(const TParaState& pa, bool inList, TParaStyle style) {
  // list paragraphs are indented by their list; their \li and \fi only repeat that
  return {pa.align, style, inList ? 0 : pa.left, inList ? 0 : pa.first, pa.right, pa.before, pa.after, pa.outline, pa.checked};
}

QTextBlockFormat BlockFormat(const TBlockKey& key) {
  // the style's properties; the spacing is the paragraph's own, as written
  QTextBlockFormat bf = StyledBlock(QTextBlockFormat(), key.style);
  for (const int p : {QTextFormat::BlockLeftMargin, QTextFormat::BlockRightMargin, QTextFormat::BlockTopMargin,
                      QTextFormat::BlockBottomMargin})
    bf.clearProperty(p);
  switch (key.align) {
    case 1: bf.setAlignment(Qt::AlignHCenter); break;
    case 2: bf.setAlignment(Qt::AlignRight); break;
    case 3: bf.setAlignment(Qt::AlignJustify); break;
    default: break;
  }
  if (key.left)
    bf.setLeftMargin(key.left / kTwipsPerPixel);
  if (key.first)
    bf.setTextIndent(key.first / kTwipsPerPixel);
  if (key.right)
    bf.setRightMargin(key.right / kTwipsPerPixel);
  if (key.before)
    bf.setTopMargin(key.before / kTwipsPerPixel);
  if (key.after)
    bf.setBottomMargin(key.after / kTwipsPerPixel);
  if (key.outline >= 0)
    bf.setHeadingLevel(key.outline + 1);
  if (key.checked >= 0)
    bf.setMarker(key.checked ? QTextBlockFormat::MarkerType::Checked : QTextBlockFormat::MarkerType::Unchecked);
  return bf;
}

struct TCharStateHash {
  size_t operator()(const TCharState& c) const noexcept {
    size_t h = static_cast<size_t>(c.font) * 0x9E3779B97F4A7C15ull;
    for (int v : {c.halfPoints, c.fg, c.bg, c.href})
      h = (h ^ static_cast<size_t>(v)) * 0x100000001B3ull;
    const unsigned bits = c.underline | c.vertical << 8 | c.bold << 10 | c.italic << 11 | c.strike << 12 |
                          c.caps << 13 | c.hidden << 14;
    return (h ^ bits) * 0x100000001B3ull;
  }
};

class TDocumentSink final : public TRtfSink {
public:
  TDocumentSink(QTextCursor& cursor) : cur_(cursor), doc_(*cursor.document()) {}
  void SetParser(const TRtfParser* parser) { parser_ = parser; }

  void Text(QStringView text, const TCharState& ch, const TParaState& pa) override {
    Position(pa);
    OpenParagraph(&pa);
    if (!pend_.isEmpty() && !(ch == pendState_))
      FlushText();
    pend_ += text;
    pendState_ = ch;
  }

  void ParagraphEnd(const TCharState& ch, const TParaState& pa, const TListRef& list) override {
    Position(pa);
    OpenParagraph(&pa);
    FinishBlock(ch, pa, list);
    parPending_ = true;
    parCh_ = ch;
  }

  void CellEnd(const TCharState& ch, const TParaState& pa, const TListRef& list) override {
    EnsureCell();
    OpenParagraph(&pa);
    FinishBlock(ch, pa, list);
    cellPending_ = true;
  }

  void RowEnd(const TRowDef& row) override {
    if (!table_ || rowPending_)
      return;
    FlushText();
    rows_.push_back(row);
    rowPending_ = true;
    cellPending_ = false;
  }

  void Picture(const TPicture& pic, const TCharState& ch, const TParaState& pa) override {
    Position(pa);
    FlushText();
    QSizeF size(pic.widthTw / kTwipsPerPixel, pic.heightTw / kTwipsPerPixel);
    if (size.width() <= 0 || size.height() <= 0) {
      QByteArray data = pic.data;
      QBuffer buffer(&data);
      QImageReader reader(&buffer);
      const QSize natural = reader.size();
      if (!natural.isValid())
        return;  // not a picture after all
      if (size.width() <= 0)
        size.setWidth(natural.width());
      if (size.height() <= 0)
        size.setHeight(natural.height());
    }
    OpenParagraph(&pa);
    const QString name = NewResourceName("jexpic:");
    doc_.addResource(QTextDocument::ImageResource, QUrl(name), pic.data);
    QTextImageFormat f;
    f.merge(Format(ch));
    f.setName(name);
    f.setWidth(size.width());
    f.setHeight(size.height());
    cur_.insertImage(f);
  }

  void Raw(const TRawGroup& raw, const TCharState& ch, const TParaState& pa) override {
    Position(pa);
    OpenParagraph(&pa);
    FlushText();
    qreal w = raw.widthTw / kTwipsPerPixel, h = raw.heightTw / kTwipsPerPixel;
    if (w <= 0 || h <= 0) {
      // nothing says how big it is: a field gets the width of its text, anything else a square
      w = raw.text.isEmpty() ? 32 : std::min<qreal>(600, 8 + 7 * raw.text.size());
      h = raw.text.isEmpty() ? 32 : 16;
    }
    static const QString placeholder = QStringLiteral("jexraw:placeholder");
    doc_.addResource(QTextDocument::ImageResource, QUrl(placeholder), PlaceholderImage());
    QTextImageFormat f;
    f.merge(Format(ch));
    f.setName(placeholder);
    f.setWidth(w);
    f.setHeight(h);
    f.setProperty(RawGroupProperty, raw.group);
    if (!raw.text.isEmpty()) {
      f.setProperty(RawTextProperty, raw.text);
      f.setToolTip(raw.text);
    }
    cur_.insertImage(f);
  }

  void Finish() override {
    FlushText();
    if (table_)
      LeaveTable();
    // "text\par}" ends with a paragraph mark, not with an empty paragraph; inserted before other
    // text, the mark still ends the paragraph
    if (parPending_ && !cur_.atBlockEnd())
      OpenParagraph(nullptr);
    parPending_ = false;
    LeaveBlock();
  }

private:
  // Documents switch among a few formats, but every hyperlink target makes one more. Handing Qt the
  // same QTextCharFormat for a state spares building it again; the bound only limits memory. A
  // small direct-mapped table in front of the map answers the states a document keeps returning to.
  const QTextCharFormat& Format(const TCharState& ch) {
    if (formatsRevision_ != parser_->TablesRevision()) {
      ForgetFormats();
      formatsRevision_ = parser_->TablesRevision();
    }
    TRecent& recent = recent_[TCharStateHash()(ch) % recent_.size()];
    if (recent.format && recent.state == ch)
      return *recent.format;
    auto it = formats_.find(ch);
    if (it == formats_.end()) {
      if (formats_.size() >= 512)
        ForgetFormats();
      it = formats_.emplace(ch, MakeFormat(ch)).first;
    }
    recent = {ch, &it->second};
    return it->second;
  }

  void ForgetFormats() {
    formats_.clear();
    recent_.fill({});
  }

  QTextCharFormat MakeFormat(const TCharState& ch) const {
    QTextCharFormat f;
    if (const TFont* font = parser_->FontOf(ch); font && !font->name.isEmpty())
      f.setFontFamilies(QStringList{font->name});
    f.setFontPointSize(ch.halfPoints / 2.0);
    if (ch.bold)
      f.setFontWeight(QFont::Bold);
    if (ch.italic)
      f.setFontItalic(true);
    if (ch.underline)
      f.setUnderlineStyle(static_cast<QTextCharFormat::UnderlineStyle>(ch.underline));
    if (ch.strike)
      f.setFontStrikeOut(true);
    if (ch.caps)
      f.setFontCapitalization(QFont::AllUppercase);
    if (ch.vertical)
      f.setVerticalAlignment(ch.vertical == 1 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignSubScript);
    if (const QColor c = Color(ch.fg); c.isValid())
      f.setForeground(c);
    if (const QColor c = Color(ch.bg); c.isValid())
      f.setBackground(c);
    if (ch.href >= 0 && ch.href < static_cast<int>(parser_->Links().size())) {
      f.setAnchor(true);
      f.setAnchorHref(parser_->Links()[ch.href]);
    }
    if (ch.hidden)
      f.setProperty(HiddenProperty, true);
    return f;
  }

  // Our style for a paragraph's \s and \outlinelevel, by the style sheet's names.
  TParaStyle StyleOfPara(const TParaState& pa) {
    if (pa.style == 0 && pa.outline < 0 && parser_->Styles().empty())
      return TParaStyle::Body;
    const long long cacheKey = static_cast<long long>(pa.style) * 16 + pa.outline + 1;
    if (const auto known = styleCache_.find(cacheKey); known != styleCache_.end())
      return known->second;
    const auto& styles = parser_->Styles();
    const auto it = styles.find(pa.style);
    const QString name = it == styles.end() ? QString() : it->second.name;
    const int outline = pa.outline >= 0 ? pa.outline : it == styles.end() ? -1 : it->second.outline;
    const TParaStyle style = StyleFromRtf(name, outline);
    styleCache_[cacheKey] = style;
    return style;
  }

  QColor Color(int index) const {
    const auto& colors = parser_->Colors();
    return index >= 0 && index < static_cast<int>(colors.size()) ? colors[index] : QColor();
  }

  // The paragraph a \par opens goes into the document when its first content or a move of the
  // cursor comes. Content brings the paragraph's properties, which are usually already its final
  // ones, so the block is made with them and its end rarely has to change its format.
  void OpenParagraph(const TParaState* pa) {
    if (!parPending_)
      return;
    parPending_ = false;
    const TBlockKey key =
        pa ? BlockKeyOf(*pa, pa->ls > 0 || pa->pn != TListKind::None, StyleOfPara(*pa)) : TBlockKey{};
    cur_.insertBlock(BlockFormat(key), Format(parCh_));
    blockOurs_ = true;
    blockKey_ = key;
    blockCh_ = parCh_;
    blockRevision_ = parser_->TablesRevision();
  }

  // The cursor leaves a block that no paragraph mark ended: such a block keeps the default
  // paragraph format, as the first block of the document or of a cell does.
  void LeaveBlock() {
    if (blockOurs_ && !(blockKey_ == TBlockKey{}))
      cur_.setBlockFormat(QTextBlockFormat());
    blockOurs_ = false;
  }

  void FlushText() {
    if (pend_.isEmpty())
      return;
    cur_.insertText(pend_, Format(pendState_));
    pend_.resize(0);  // keeps the buffer for the next run
  }

  // Moves into or out of the table as the paragraph's properties say.
  void Position(const TParaState& pa) {
    if (pa.inTable)
      EnsureCell();
    else if (table_)
      LeaveTable();
  }

  void EnsureCell() {
    if (!table_) {
      StartTable();
    } else if (rowPending_) {
      FlushText();
      OpenParagraph(nullptr);
      LeaveBlock();
      table_->appendRows(1);
      ++row_;
      col_ = 0;
      rowPending_ = cellPending_ = false;
      cur_ = table_->cellAt(row_, col_).firstCursorPosition();
    } else if (cellPending_) {
      FlushText();
      OpenParagraph(nullptr);
      LeaveBlock();
      ++col_;
      if (col_ >= table_->columns())
        table_->appendColumns(1);
      cellPending_ = false;
      cur_ = table_->cellAt(row_, col_).firstCursorPosition();
    }
  }

  void StartTable() {
    FlushText();
    // A table right after a paragraph mark follows that paragraph; the empty paragraph the mark
    // opened would otherwise stay as a blank line before the table. After a list item or inside
    // a table, or before text that follows an insertion, it stays.
    if (parPending_) {
      const QTextCursor at(cur_.block());
      parPending_ = !cur_.atBlockEnd() || at.currentTable() || at.currentList();
      OpenParagraph(nullptr);
    }
    LeaveBlock();
    const int columns = std::max<int>(1, static_cast<int>(parser_->Row().cells.size()));
    QTextTableFormat format;
    format.setBorder(0);
    format.setCellSpacing(0);
    table_ = cur_.insertTable(1, columns, format);
    row_ = col_ = 0;
    rows_.clear();
    rowPending_ = cellPending_ = false;
  }

  void LeaveTable() {
    FlushText();
    OpenParagraph(nullptr);
    LeaveBlock();
    QTextTable* table = table_;
    table_ = nullptr;
    if (!rowPending_)
      rows_.push_back(parser_->Row());  // a last row without \row
    rowPending_ = cellPending_ = false;
    ShapeTable(*table);
    cur_.setPosition(table->lastPosition() + 1);
  }

  // Column widths, borders, merged cells and cell shading come from the row definitions.
  void ShapeTable(QTextTable& table) {
    QTextTableFormat format = table.format();
    const TRowDef* widest = nullptr;
    bool borders = false;
    for (const TRowDef& r : rows_) {
      borders = borders || r.borders;
      if (!widest || r.cells.size() > widest->cells.size())
        widest = &r;
    }
    format.setBorder(borders ? 1 : 0);
    format.setBorderCollapse(true);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellSpacing(0);
    if (widest && widest->gap > 0)
      format.setCellPadding(widest->gap / kTwipsPerPixel);
    if (widest && static_cast<int>(widest->cells.size()) == table.columns()) {
      QList<QTextLength> widths;
      int left = widest->left;
      for (const TCellDef& c : widest->cells) {
        widths.append(QTextLength(QTextLength::FixedLength, std::max(0, c.right - left) / kTwipsPerPixel));
        left = c.right;
      }
      format.setColumnWidthConstraints(widths);
    }
    table.setFormat(format);

    const int rows = std::min<int>(table.rows(), static_cast<int>(rows_.size()));
    for (int r = 0; r < rows; ++r) {
      const auto& cells = rows_[r].cells;
      for (int c = 0; c < std::min<int>(table.columns(), static_cast<int>(cells.size())); ++c) {
        if (const QColor bg = Color(cells[c].bg); bg.isValid() && cells[c].bg > 0) {
          QTextTableCell cell = table.cellAt(r, c);
          QTextTableCellFormat cf = cell.format().toTableCellFormat();
          cf.setBackground(bg);
          cell.setFormat(cf);
        }
      }
    }
    // merges, top-left cells first; a cell already covered is left alone
    for (int r = 0; r < rows; ++r) {
      const auto& cells = rows_[r].cells;
      const int n = std::min<int>(table.columns(), static_cast<int>(cells.size()));
      for (int c = 0; c < n; ++c) {
        int colSpan = 1, rowSpan = 1;
        if (cells[c].mergeFirst)
          while (c + colSpan < n && cells[c + colSpan].merged)
            ++colSpan;
        if (cells[c].vMergeFirst)
          while (r + rowSpan < rows && c < static_cast<int>(rows_[r + rowSpan].cells.size()) &&
                 rows_[r + rowSpan].cells[c].vMerged)
            ++rowSpan;
        if (colSpan > 1 || rowSpan > 1) {
          const QTextTableCell cell = table.cellAt(r, c);
          if (cell.row() == r && cell.column() == c && cell.rowSpan() == 1 && cell.columnSpan() == 1)
            table.mergeCells(r, c, rowSpan, colSpan);
        }
      }
    }
  }

  void FinishBlock(const TCharState& ch, const TParaState& pa, const TListRef& list) {
    FlushText();
    const TBlockKey key = BlockKeyOf(pa, list.kind != TListKind::None, StyleOfPara(pa));
    if (!blockOurs_ || !(key == blockKey_))
      cur_.setBlockFormat(BlockFormat(key));
    if (!blockOurs_ || !(ch == blockCh_) || blockRevision_ != parser_->TablesRevision())
      cur_.setBlockCharFormat(Format(ch));
    blockOurs_ = false;

    if (list.kind == TListKind::None) {
      pnLists_.clear();
      for (auto it = lsLists_.begin(); it != lsLists_.end() && it->first.first < 0;)
        it = lsLists_.erase(it);  // a checklist ends with the first paragraph outside it
      return;
    }
    const bool check = list.kind == TListKind::Unchecked || list.kind == TListKind::Checked;
    // a checklist's open and ticked items are one list here, whatever lists they came in
    QPointer<QTextList>& slot = check            ? lsLists_[{-1, list.level}]
                                : list.key > 0 ? lsLists_[{list.key, list.level}]
                                               : pnLists_[list.level];
    if (check && pa.checked < 0) {
      QTextBlockFormat bf = cur_.blockFormat();
      bf.setMarker(list.kind == TListKind::Checked ? QTextBlockFormat::MarkerType::Checked
                                                   : QTextBlockFormat::MarkerType::Unchecked);
      cur_.setBlockFormat(bf);
    }
    if (slot) {
      slot->add(cur_.block());
    } else {
      QTextListFormat lf;
      lf.setStyle(ListStyle(list.kind));
      lf.setIndent(list.level + 1);
      slot = cur_.createList(lf);
    }
  }

  QTextCursor& cur_;
  QTextDocument& doc_;
  const TRtfParser* parser_ = nullptr;
  QString pend_;
  TCharState pendState_;
  std::unordered_map<TCharState, QTextCharFormat, TCharStateHash> formats_;
  struct TRecent {
    TCharState state;
    const QTextCharFormat* format = nullptr;
  };
  std::array<TRecent, 16> recent_{};
  int formatsRevision_ = -1;
  bool parPending_ = false;  // a \par opened a paragraph that is not in the document yet
  TCharState parCh_;         // the character state at that \par, for the new paragraph's mark
  bool blockOurs_ = false;   // the cursor's block was made by OpenParagraph with these:
  TBlockKey blockKey_;
  TCharState blockCh_;
  int blockRevision_ = 0;
  QTextTable* table_ = nullptr;
  int row_ = 0, col_ = 0;
  bool rowPending_ = false, cellPending_ = false;
  std::vector<TRowDef> rows_;
  std::map<std::pair<int, int>, QPointer<QTextList>> lsLists_;
  std::map<int, QPointer<QTextList>> pnLists_;
  std::unordered_map<long long, TParaStyle> styleCache_;
};

void InsertPlain(const QByteArray& data, QTextCursor& cursor) {
  QString text = DecodeText(data);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  cursor.insertText(text);
}

}  // namespace

bool LooksLikeRtf(const QByteArray& data) {
  qsizetype i = 0;
  while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t'))
    ++i;
  return data.mid(i, 5) == "{\\rtf";
}

void Insert(const QByteArray& rtf, QTextCursor& cursor) {
  cursor.beginEditBlock();
  if (!LooksLikeRtf(rtf)) {
    InsertPlain(rtf, cursor);
  } else {
    TDocumentSink sink(cursor);
    TRtfParser parser(sink);
    sink.SetParser(&parser);
    parser.Parse(rtf);
  }
  cursor.endEditBlock();
}

void Read(const QByteArray& rtf, QTextDocument& doc) {
  const bool undo = doc.isUndoRedoEnabled();
  doc.setUndoRedoEnabled(false);
  doc.clear();
  QTextCursor cursor(&doc);
  Insert(rtf, cursor);
  doc.setUndoRedoEnabled(undo);
  doc.setModified(false);
}

void Read(const std::string& rtf, QTextDocument& doc) {
  Read(QByteArray::fromStdString(rtf), doc);
}

}  // namespace rtf
