// Plain text of RTF without building a document, of a document, and the text conversions.
#include "Cp1252.h"

#include <QStringDecoder>
#include "Rtf.h"
#include "RtfParser.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace rtf {
namespace {

using namespace detail;

// Lays the text out line by line exactly as the document reader lays out blocks, so that both
// plain texts agree (tables included, where the reader keeps or merges the block before them).
class TPlainSink final : public TRtfSink {
public:
  // The offsets in cellStart_ and cellLineEnds_ point into this string, so an edit ahead of them
  // while a row is open would make them wrong.
  QString out;

  // Even an empty run clears lastWasPar_, as the reader opens the pending paragraph for it too.
  // Hidden text adds no characters but counts as content, so its cell is not taken for an empty
  // one.
  void Text(QStringView text, const TCharState& ch, const TParaState& pa) override {
    Position(pa);
    lastWasPar_ = false;
    if (text.isEmpty())
      return;
    hasContent_ = true;
    if (ch.hidden)
      return;
    const qsizetype start = out.size();
    out += text;
    for (qsizetype i = start; i < out.size(); ++i)
      if (out[i] == QChar(0x2028))
        out[i] = u'\n';
  }

  // Position goes first because EndBlock records whether the block lies in a table.
  void ParagraphEnd(const TCharState&, const TParaState& pa, const TListRef& list) override {
    Position(pa);
    EndBlock(list.kind != TListKind::None);
    lastWasPar_ = true;
  }

  void CellEnd(const TCharState&, const TParaState&, const TListRef& list) override {
    if (!inTable_)
      StartTable();
    // hasContent_ speaks for the cell's last paragraph; the size test catches earlier ones, whose
    // EndBlock has already reset that flag.
    cellEmpty_.push_back(!hasContent_ && out.size() == cellStart_);
    EndBlock(list.kind != TListKind::None);
    cellLineEnds_.push_back(out.size());
    cellStart_ = out.size();
    lastWasPar_ = false;
  }

  void RowEnd(const TRowDef& row) override {
    lastWasPar_ = false;
    if (!inTable_)
      return;
    // The reader merges cells; an empty cell that is covered leaves no line behind.
    const size_t n = std::min(row.cells.size(), cellEmpty_.size());
    // Horizontal cover runs from a mergeFirst cell over the merged cells right after it. Vertical
    // cover needs a merge that an earlier row opened in the same column, and a horizontally
    // covered cell cannot open one.
    std::vector<bool> covered(n, false);
    for (size_t c = 0; c < n; ++c) {
      if (row.cells[c].mergeFirst)
        for (size_t k = c + 1; k < n && row.cells[k].merged; ++k)
          covered[k] = true;
      if (c >= vOpen_.size())
        vOpen_.resize(c + 1, false);
      if (row.cells[c].vMerged && vOpen_[c])
        covered[c] = true;
      else
        vOpen_[c] = row.cells[c].vMergeFirst && !covered[c];
    }
    // Goes from the last cell back so that the offsets still to be used stay valid. With
    // "a\n\nb\n" the line ends are 2, 3 and 5; if cell 1 is covered, the break at offset 2 goes
    // and "a\nb\n" is left.
    for (size_t c = n; c-- > 0;)
      if (covered[c] && cellEmpty_[c])
        out.remove(cellLineEnds_[c] - 1, 1);
    // vOpen_ is kept, because a vertical merge runs on into the next row.
    cellEmpty_.clear();
    cellLineEnds_.clear();
    cellStart_ = out.size();
  }

  void Picture(const TPicture&, const TCharState&, const TParaState& pa) override {
    Position(pa);
    hasContent_ = true;
    lastWasPar_ = false;
  }

  void Raw(const TRawGroup& raw, const TCharState&, const TParaState& pa) override {
    Position(pa);
    out += raw.text;
    hasContent_ = true;
    lastWasPar_ = false;
  }

  void Finish() override {
    // A closing \par ends the last line without opening another, so "text\par" gives "text". After
    // a table the break stays, as the document has a block there.
    if (!inTable_ && lastWasPar_ && blocks_ > 0 && out.endsWith(u'\n'))
      out.chop(1);
  }

private:
  void EndBlock(bool inList) {
    out += u'\n';
    ++blocks_;
    lastBlockSpecial_ = inList || inTable_;
    hasContent_ = false;
  }

  void Position(const TParaState& pa) {
    if (pa.inTable && !inTable_)
      StartTable();
    else if (!pa.inTable && inTable_)
      LeaveTable();
  }

  // The added break ends the block before the table, so a table at the very start yields a leading
  // empty line. When merged is true, the break of the preceding \par already does this.
  void StartTable() {
    // the reader drops an empty paragraph just opened by a mark, unless it must keep it
    const bool merged = lastWasPar_ && !hasContent_ && blocks_ > 0 && !lastBlockSpecial_;
    if (!merged)
      out += u'\n';
    inTable_ = true;
    cellStart_ = out.size();
    cellEmpty_.clear();
    cellLineEnds_.clear();
    vOpen_.clear();
  }

  void LeaveTable() {
    // Text after the last cell mark gets a line of its own.
    if (hasContent_)
      EndBlock(false);
    inTable_ = false;
    hasContent_ = false;
    lastBlockSpecial_ = true;
  }

  bool inTable_ = false;
  qsizetype cellStart_ = -1;                // where the current cell's text begins
  std::vector<bool> cellEmpty_;             // per cell of the current row
  std::vector<qsizetype> cellLineEnds_;     // offset just past each cell's line break
  std::vector<bool> vOpen_;                 // a vertical merge runs down this column
  bool lastWasPar_ = false;
  bool hasContent_ = false;
  bool lastBlockSpecial_ = false;
  int blocks_ = 0;
};

}  // namespace

QString PlainText(const QByteArray& rtf) {
  if (!LooksLikeRtf(rtf)) {
    QString text = DecodeText(rtf);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
  }
  TPlainSink sink;
  TRtfParser parser(sink, false);
  parser.Parse(rtf);
  return sink.out;
}

QString PlainText(const std::string& rtf) { return PlainText(QByteArray::fromStdString(rtf)); }

QString PlainText(const QTextDocument& doc) {
  QString out;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block != doc.begin())
      out += u'\n';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (format.isImageFormat()) {
        const QString text = format.stringProperty(RawTextProperty);
        // Equal neighbouring images can share one fragment with one character for each, so the
        // text is repeated by its length. Ordinary pictures have no such text and add nothing.
        for (qsizetype i = 0; i < fragment.length(); ++i)
          out += text;
        continue;
      }
      if (format.boolProperty(HiddenProperty))
        continue;
      QString text = fragment.text();
      text.replace(QChar(0x2028), u'\n');
      out += text;
    }
  }
  return out;
}

std::string PlainTextUtf8(const std::string& rtf) { return PlainText(rtf).toStdString(); }

QString Utf8ToQString(const std::string& text) { return QString::fromStdString(text); }

std::string QStringToUtf8(const QString& text) { return text.toStdString(); }

QString DecodeCp1252(const QByteArray& bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i)
    dst[i] = QChar(static_cast<char16_t>(cp1252::ToUnicode(static_cast<unsigned char>(bytes[i]))));
  return out;
}

QString DecodeText(const QByteArray& bytes) {
  // Stateless: a sequence cut off at the end counts as an error, not as something to come.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  return utf8.hasError() ? DecodeCp1252(bytes) : text;
}

}  // namespace rtf
