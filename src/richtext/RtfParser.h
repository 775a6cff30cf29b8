#pragma once
// Internal: the RTF tokenizer and parser shared by the document reader and the plain-text path.
// The parser keeps the group state and the document's tables; what it finds goes to a TRtfSink.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <map>
#include <vector>

namespace rtf::detail {

// Unchecked and Checked: a checklist item, its label a ballot box.
enum class TListKind : std::uint8_t {
  None, Disc, Circle, Square, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman, Unchecked, Checked
};

struct TCharState {
  int font = -1;        // \f number; -1 until a font is chosen
  int halfPoints = 24;  // \fs
  int fg = -1;          // colour table index, -1 automatic
  int bg = -1;
  int href = -1;        // index into the hyperlink targets
  std::uint8_t underline = 0;  // QTextCharFormat::UnderlineStyle, 0 none
  std::uint8_t vertical = 0;   // 0 normal, 1 superscript, 2 subscript
  bool bold = false, italic = false, strike = false, caps = false, hidden = false;
  bool operator==(const TCharState&) const = default;
};

struct TParaState {
  std::uint8_t align = 0;  // 0 left, 1 centre, 2 right, 3 justify
  int left = 0, right = 0, first = 0, before = 0, after = 0;  // twips
  int outline = -1;   // \outlinelevel: 0 is a heading of level 1
  int checked = -1;   // \jexchecked: -1 no check box, 0 open, 1 ticked
  bool inTable = false;
  int ls = 0;       // \ls number, 0 none
  int ilvl = 0;
  TListKind pn = TListKind::None;  // old \pn form
  int pnLevel = 0;
  int style = 0;  // \s number
};

// A paragraph style of the style sheet.
struct TStyleDef {
  QString name;
  int outline = -1;
};

// Which list a finished paragraph belongs to. Key >= 1 is a \ls number (numbering runs on across
// the document); key 0 is the old \pn form, which restarts after any paragraph outside a list.
struct TListRef {
  TListKind kind = TListKind::None;
  int level = 0;
  int key = 0;
};

struct TCellDef {
  int right = 0;  // twips
  int bg = -1;
  bool mergeFirst = false, merged = false, vMergeFirst = false, vMerged = false;
};

struct TRowDef {
  int left = 0;
  int gap = 0;
  bool borders = false;
  std::vector<TCellDef> cells;
};

struct TPicture {
  QByteArray data;  // PNG or JPEG bytes
  bool jpeg = false;
  int widthTw = 0, heightTw = 0;  // shown size in twips, 0 when the group gives none
};

struct TRawGroup {
  QByteArray group;  // the group, braces included, 7-bit
  int widthTw = 0, heightTw = 0;
  QString text;      // what it shows as text (a field's result), may be empty
};

struct TFont {
  QString name;
  int codePage = 0;  // 0: the document's
};

class TRtfSink {
public:
  virtual ~TRtfSink() = default;
  virtual void Text(QStringView text, const TCharState& ch, const TParaState& pa) = 0;
  virtual void ParagraphEnd(const TCharState& ch, const TParaState& pa, const TListRef& list) = 0;
  virtual void CellEnd(const TCharState& ch, const TParaState& pa, const TListRef& list) = 0;
  virtual void RowEnd(const TRowDef& row) = 0;
  virtual void Picture(const TPicture& pic, const TCharState& ch, const TParaState& pa) = 0;
  virtual void Raw(const TRawGroup& raw, const TCharState& ch, const TParaState& pa) = 0;
  virtual void Finish() = 0;
};

class TRtfParser {
public:
  // Sinks that only want text say so; pictures are then not decoded.
  explicit TRtfParser(TRtfSink& sink, bool wantPictures = true) : sink_(sink), wantPictures_(wantPictures) {}
  void Parse(const QByteArray& rtf);

  const std::map<int, TFont>& Fonts() const { return fonts_; }
  const std::vector<QColor>& Colors() const { return colors_; }
  const std::vector<QString>& Links() const { return links_; }
  const TRowDef& Row() const { return row_; }
  const std::map<int, TStyleDef>& Styles() const { return styles_; }

  // The font a character state draws with (its own or the default font), or nullptr.
  const TFont* FontOf(const TCharState& ch) const;
  // Changes whenever the fonts, colours or default font change, so that formats built from a
  // character state can be reused until then.
  int TablesRevision() const { return tablesRevision_; }

private:
  TRtfSink& sink_;
  bool wantPictures_;
  std::map<int, TFont> fonts_;
  std::vector<QColor> colors_;
  std::vector<QString> links_;
  std::map<int, TStyleDef> styles_;
  TRowDef row_;
  int deff_ = 0;
  int tablesRevision_ = 0;
  struct TImpl;
  friend struct TImpl;
};

// The code page of an RTF \fcharset value (0 for "the document's").
int CodePageOfCharset(int charset);

// Decodes bytes of a Windows code page; unknown pages and bad sequences give '?'.
void AppendDecoded(QString& out, const char* bytes, qsizetype n, int codePage);

}  // namespace rtf::detail
