// Writes a QTextDocument as 7-bit RTF.
#include "Cp1252.h"
#include "ParagraphStyle.h"
#include "Rtf.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace rtf {
namespace {

// RTF measures in twips, 1440 to the inch, so 15 per pixel means 96 pixels to the inch.
constexpr double kTwipsPerPixel = 15.0;
constexpr int kDefaultTableTwips = 9360;  // 6.5 inches, a page's text width

// The character format of a run, reduced to what EmitRun can write. Block compares it with the
// last one written, so neighbouring fragments that differ only in properties not kept here share
// one run. The size is in half points, so 24 is 12 points, and vertical is 1 for superscript and 2
// for subscript.
struct TRun {
  int font = 0;
  int halfPoints = 24;
  int fg = 0, bg = 0;  // colour table index, 0 automatic
  int underline = 0;
  int vertical = 0;
  bool bold = false, italic = false, strike = false, caps = false, hidden = false;
  bool operator==(const TRun&) const = default;
};

// Rounds to the nearest twip, halves away from zero: 10.5 pixels are 157.5 twips and give 158.
int Twips(double pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }

// Builds the body first and the header after it, because fonts, colours, lists and styles get
// their numbers only while the text is walked. The document is held by reference and must outlive
// the writer.
class TWriter {
public:
  // Registers the default family first so that it gets index 0, which both \deff0 and RunOf's
  // fallback rely on. A font sized in pixels reports no positive point size and counts as 12
  // points.
  explicit TWriter(const QTextDocument& doc) : doc_(doc) {
    const QFont def = doc.defaultFont();
    defaultFamily_ = def.family();
    defaultSize_ = def.pointSizeF() > 0 ? def.pointSizeF() : 12.0;
    FontIndex(defaultFamily_);
  }

  // Writes the body, then puts the header together in the order RTF wants it: fonts, colours,
  // styles, lists, text. The body buffer is appended to and not emptied, so a writer serves for
  // one run.
  QByteArray Run() {
    body_.reserve(doc_.characterCount() * 2 + 256);
    Frame(doc_.rootFrame());
    // Must come before the font table is written, since a style's font may get its index only
    // here.
    const QByteArray styles = StyleSheet();
    QByteArray out;
    out.reserve(body_.size() + 1024);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i) {
      out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
      QString name = fonts_[i];
      // A semicolon ends the entry in the font table, so the name itself must not hold one.
      name.remove(u';');
      Escape(name, out);
      out += ";}";
    }
    // The lone semicolon is the empty entry 0, the automatic colour. The colours that follow
    // therefore count from 1, as ColorIndex numbers them.
    out += "}\r\n{\\colortbl ;";
    for (const QRgb c : colors_)
      out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
             QByteArray::number(qBlue(c)) + ';';
    out += "}\r\n";
    out += styles;
    ListTables(out);
    out += "\\viewkind4\r\n";
    out += body_;
    out += '}';
    return out;
  }

private:
  // ---- text and character formatting

  static void Escape(QStringView s, QByteArray& out) {
    static const char* hex = "0123456789abcdef";
    for (qsizetype i = 0; i < s.size(); ++i) {
      const char16_t c = s[i].unicode();
      if (c < 0x80) {
        // These three characters are RTF syntax and need a backslash to stand for themselves.
        if (c == '\\' || c == '{' || c == '}') {
          out += '\\';
          out += static_cast<char>(c);
        } else if (c >= 0x20) {
          out += static_cast<char>(c);
        } else if (c == '\t') {
          out += "\\tab ";
        }
        continue;  // other control characters have no place in a paragraph
      }
      // The line separator is how a QTextDocument stores a line break inside a paragraph.
      if (c == 0x2028) {
        out += "\\line ";
        continue;
      }
      // The non-breaking hyphen has a control symbol of its own.
      if (c == 0x2011) {
        out += "\\_";
        continue;
      }
      // The object replacement character only holds an image's place, and paragraph ends are
      // written by the callers.
      if (c == 0xFFFC || c == 0x2029)
        continue;
      if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        Unicode(c, out);
        Unicode(s[++i].unicode(), out);
        continue;
      }
      // Characters of the code page take the short hex form, as é gives \'e9, which readers
      // without Unicode support understand too.
      const int b = cp1252::FromUnicode(c);
      if (b >= 0 && !QChar::isSurrogate(c)) {
        out += "\\'";
        out += hex[b >> 4];
        out += hex[b & 15];
      } else {
        Unicode(QChar::isSurrogate(c) ? char16_t(0xFFFD) : c, out);
      }
    }
  }

  static void Unicode(char16_t c, QByteArray& out) {
    out += "\\u";
    out += QByteArray::number(static_cast<int>(static_cast<std::int16_t>(c)));
    out += '?';
  }

  // Returns the family's place in the font table and appends it on first use. Indices stay valid
  // because entries are never removed or reordered.
  int FontIndex(const QString& family) {
    const auto it = fontIndex_.constFind(family);
    if (it != fontIndex_.constEnd())
      return *it;
    fonts_.append(family);
    fontIndex_.insert(family, static_cast<int>(fonts_.size() - 1));
    return static_cast<int>(fonts_.size() - 1);
  }

  // Returns a 1-based index into the colour table, adding the colour on first use. An unset brush
  // gives 0, the automatic colour, which EmitRun leaves out.
  int ColorIndex(const QBrush& brush) {
    if (brush.style() == Qt::NoBrush)
      return 0;
    // RTF colours have no alpha, so it is masked off and shades that differ only in it share one
    // entry.
    const QRgb rgb = brush.color().rgb() & 0xFFFFFF;
    const auto it = colorIndex_.constFind(rgb);
    if (it != colorIndex_.constEnd())
      return *it;
    colors_.append(rgb);
    // The size after appending is the index: the first colour gets 1, since 0 is taken by the
    // automatic one.
    colorIndex_.insert(rgb, static_cast<int>(colors_.size()));
    return static_cast<int>(colors_.size());
  }

  // Reduces a Qt format to a TRun. Besides returning the run it enters the fonts and colours it
  // meets in their tables, so it has to be called before Run writes the header.
  TRun RunOf(const QTextCharFormat& f) {
    TRun r;
    QString family;
    // Formats may carry a list of families or the older single name. The first non-empty one
    // counts, and without either the default font's index 0 is used.
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
      family = families.first();
    if (family.isEmpty())
      family = f.stringProperty(QTextFormat::FontFamily);
    r.font = family.isEmpty() ? 0 : FontIndex(family);
    const double points = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0 ? f.fontPointSize()
                                                                                              : defaultSize_;
    // Half points keep sizes such as 10.5 exact, as 21. The clamp holds the size between 1 and
    // 1638 points.
    r.halfPoints = std::clamp(static_cast<int>(std::lround(points * 2)), 2, 3276);
    r.bold = f.fontWeight() >= QFont::DemiBold;
    r.italic = f.fontItalic();
    r.underline = f.underlineStyle();
    if (r.underline == QTextCharFormat::NoUnderline && f.fontUnderline())
      r.underline = QTextCharFormat::SingleUnderline;
    r.strike = f.fontStrikeOut();
    r.caps = f.fontCapitalization() == QFont::AllUppercase;
    r.vertical = f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                 : f.verticalAlignment() == QTextCharFormat::AlignSubScript ? 2
                                                                             : 0;
    r.fg = ColorIndex(f.foreground());
    r.bg = ColorIndex(f.background());
    r.hidden = f.boolProperty(HiddenProperty);
    return r;
  }

  // Writes a run's format in full. \plain first resets everything, so only the properties that are
  // on need a word and none has to be switched off.
  void EmitRun(const TRun& r) {
    QByteArray& o = body_;
    o += "\\plain\\f" + QByteArray::number(r.font) + "\\fs" + QByteArray::number(r.halfPoints);
    if (r.bold)
      o += "\\b";
    if (r.italic)
      o += "\\i";
    switch (r.underline) {
      case QTextCharFormat::NoUnderline: break;
      case QTextCharFormat::DashUnderline: o += "\\uldash"; break;
      case QTextCharFormat::DotLine: o += "\\uld"; break;
      case QTextCharFormat::DashDotLine: o += "\\uldashd"; break;
      case QTextCharFormat::DashDotDotLine: o += "\\uldashdd"; break;
      case QTextCharFormat::WaveUnderline:
      case QTextCharFormat::SpellCheckUnderline: o += "\\ulwave"; break;
      default: o += "\\ul"; break;
    }
    if (r.strike)
      o += "\\strike";
    if (r.caps)
      o += "\\caps";
    if (r.vertical == 1)
      o += "\\super";
    else if (r.vertical == 2)
      o += "\\sub";
    if (r.fg)
      o += "\\cf" + QByteArray::number(r.fg);
    if (r.bg)
      o += "\\highlight" + QByteArray::number(r.bg);
    if (r.hidden)
      o += "\\v";
    // The space ends the last control word and is swallowed by the reader. Without it, text
    // starting with a digit or letter would be read as part of that word.
    o += ' ';
    last_ = r;
    haveRun_ = true;
  }

  // ---- hyperlinks

  void OpenLink(const QString& href) {
    // field instructions escape backslashes and quotes once more
    QString target = href, anchor;
    // Only a leading # makes a link within the document: #top gives HYPERLINK \l "top". A #
    // further on stays part of the target.
    const qsizetype hash = target.indexOf(u'#');
    if (hash == 0) {
      anchor = target.mid(1);
      target.clear();
    }
    // Escapes for the field instruction, before Escape does so for RTF. A single backslash in a
    // target thus becomes two here and four in the output.
    auto quoted = [](QString s) {
      s.replace(u'\\', QStringLiteral("\\\\"));
      s.replace(u'"', QStringLiteral("\\\""));
      return u'"' + s + u'"';
    };
    QString inst = QStringLiteral("HYPERLINK ");
    inst += target.isEmpty() ? QStringLiteral("\\l ") + quoted(anchor) : quoted(target);
    // After this and the line that opens \fldrslt three groups stay open, the field, its result
    // and an inner one. CloseLink closes exactly these three.
    body_ += "{\\field{\\*\\fldinst{";
    Escape(inst, body_);
    body_ += "}}{\\fldrslt{";
    href_ = href;
    // Makes the link's text state its format inside the new group.
    haveRun_ = false;
  }

  // Ends the open field, if there is one. With no link open it does nothing, so Block can call it
  // at each change of target and at the paragraph's end.
  void CloseLink() {
    if (href_.isEmpty())
      return;
    body_ += "}}}";
    href_.clear();
    haveRun_ = false;  // the field's groups took their formatting with them
  }

  // ---- pictures and kept groups

  void Image(const QTextImageFormat& f) {
    // A picture format can carry a kept RTF group instead of a picture. Its bytes go out
    // unescaped, so they must be balanced RTF.
    const QByteArray raw = f.property(RawGroupProperty).toByteArray();
    if (!raw.isEmpty()) {
      body_ += raw;
      return;
    }
    const QVariant res = doc_.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QByteArray data;
    bool jpeg = false;
    QImage image;
    // PNG and JPEG bytes are embedded as they are, without a loss from recoding. Any other format
    // is decoded, and data is emptied so that the step below encodes the image as PNG.
    if (res.userType() == QMetaType::QByteArray) {
      data = res.toByteArray();
      if (data.startsWith("\x89PNG")) {
      } else if (data.startsWith("\xFF\xD8")) {
        jpeg = true;
      } else {
        image = QImage::fromData(data);
        data.clear();
      }
    } else if (res.userType() == QMetaType::QImage) {
      image = res.value<QImage>();
    } else if (res.userType() == QMetaType::QPixmap) {
      image = res.value<QPixmap>().toImage();
    }
    if (data.isEmpty() && !image.isNull()) {
      QBuffer buffer(&data);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
    }
    if (data.isEmpty())
      return;  // nothing to show: the document had no such picture
    // The image is null when the bytes were taken over unchanged. The reader then gets the size
    // from the data without decoding the whole picture.
    QSize natural = image.size();
    if (natural.isEmpty()) {
      QBuffer buffer(&data);
      QImageReader reader(&buffer);
      natural = reader.size();
    }
    // Besides skipping pictures of unknown size, this keeps the divisions below from dividing by
    // zero.
    if (natural.isEmpty())
      return;
    double w = f.width(), h = f.height();
    // A missing side follows from the other and the natural proportions: a 400 by 200 picture with
    // only a width of 100 gets the height 100 * 200 / 400 = 50. With neither side given the
    // natural size counts.
    if (w <= 0 && h <= 0) {
      w = natural.width();
      h = natural.height();
    } else if (w <= 0) {
      w = h * natural.width() / natural.height();
    } else if (h <= 0) {
      h = w * natural.height() / natural.width();
    }
    body_ += jpeg ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
    // \picw and \pich give the natural size in pixels, the goal words the size shown, in twips:
    // 100 by 50 pixels are 1500 by 750.
    body_ += "\\picw" + QByteArray::number(natural.width()) + "\\pich" + QByteArray::number(natural.height()) +
             "\\picwgoal" + QByteArray::number(Twips(w)) + "\\pichgoal" + QByteArray::number(Twips(h)) + "\r\n";
    static const char* hex = "0123456789abcdef";
    const qsizetype start = body_.size();
    // One line holds 64 bytes as 128 digits, and a started line counts in full. For 130 bytes that
    // makes 3 lines and 260 + 6 characters. The loop below writes through a bare pointer, so this
    // size must match its output exactly.
    const qsizetype lines = (data.size() + 63) / 64;
    body_.resize(start + data.size() * 2 + lines * 2);
    // Taken after the resize, which may move the buffer.
    char* o = body_.data() + start;
    for (qsizetype i = 0; i < data.size(); ++i) {
      const unsigned char b = static_cast<unsigned char>(data[i]);
      *o++ = hex[b >> 4];
      *o++ = hex[b & 15];
      // When the last byte also fills a line, both conditions hold at once but only one break is
      // written, in step with the line count above.
      if (i % 64 == 63 || i + 1 == data.size()) {
        *o++ = '\r';
        *o++ = '\n';
      }
    }
    body_ += '}';
  }

  // ---- paragraph styles

  // Numbers as word processors give their built-in styles: heading 1 is \s1.
  static int StyleNumber(TParaStyle s) {
    switch (s) {
      case TParaStyle::Heading1: return 1;
      case TParaStyle::Heading2: return 2;
      case TParaStyle::Heading3: return 3;
      case TParaStyle::Title: return 4;
      case TParaStyle::Quote: return 5;
      case TParaStyle::Code: return 6;
      default: return 0;
    }
  }

  // RTF counts outline levels from 0, so heading 1 is level 0. -1 means the style is no heading
  // and gets no level.
  static int OutlineLevel(TParaStyle s) {
    switch (s) {
      case TParaStyle::Heading1: return 0;
      case TParaStyle::Heading2: return 1;
      case TParaStyle::Heading3: return 2;
      default: return -1;
    }
  }

  // The styles the text uses, with their look, so that a word processor shows them as its own.
  QByteArray StyleSheet() {
    // Filled in by Block, so the body has to be written before the style sheet is built.
    if (!usedStyles_)
      return {};
    // Style 0 needs no number of its own. The loop below therefore starts at 1, and the other
    // styles are based on this one.
    QByteArray out = "{\\stylesheet{\\snext0\\f0\\fs" + QByteArray::number(std::lround(defaultSize_ * 2)) + " Normal;}";
    QFont body(defaultFamily_);
    body.setPointSizeF(defaultSize_);
    for (int i = 1; i < kParaStyleCount; ++i) {
      const auto style = static_cast<TParaStyle>(i);
      if (!(usedStyles_ & (1u << i)))
        continue;
      const QByteArray n = QByteArray::number(StyleNumber(style));
      // A heading is followed by a Normal paragraph, while the other styles are followed by
      // themselves.
      out += "\r\n{\\s" + n + "\\sbasedon0\\snext" + (OutlineLevel(style) >= 0 ? "0" : n);
      if (const int level = OutlineLevel(style); level >= 0)
        out += "\\outlinelevel" + QByteArray::number(level);
      // Applying the style to an empty block format yields just the margins that the style itself
      // sets.
      const QTextBlockFormat bf = StyledBlock(QTextBlockFormat(), style);
      if (bf.leftMargin() > 0)
        out += "\\li" + QByteArray::number(Twips(bf.leftMargin()));
      if (bf.rightMargin() > 0)
        out += "\\ri" + QByteArray::number(Twips(bf.rightMargin()));
      if (bf.topMargin() > 0)
        out += "\\sb" + QByteArray::number(Twips(bf.topMargin()));
      if (bf.bottomMargin() > 0)
        out += "\\sa" + QByteArray::number(Twips(bf.bottomMargin()));
      const QTextCharFormat cf = StyleCharFormat(style, body);
      const QStringList families = cf.fontFamilies().toStringList();
      // May add a font to the table, which is why Run calls this method before it writes the
      // fonts.
      out += "\\f" + QByteArray::number(FontIndex(families.value(0, defaultFamily_))) + "\\fs" +
             QByteArray::number(std::lround(cf.fontPointSize() * 2));
      if (cf.fontWeight() >= QFont::DemiBold)
        out += "\\b";
      if (cf.fontItalic())
        out += "\\i";
      out += ' ';
      Escape(StyleRtfName(style), out);
      out += ";}";
    }
    out += "}\r\n";
    return out;
  }

  // ---- paragraphs, lists, tables

  // A checklist's items go to two lists, open and ticked, so that word processors show each
  // item's own ballot box.
  int ListIndex(QTextList* list, int check) {
    // The number is 1-based and becomes the paragraph's \ls. A first checklist whose open item
    // comes before a ticked one takes number 1 for the open items and 2 for the ticked.
    const TListKey key{list, check};
    const auto it = listIndex_.constFind(key);
    if (it != listIndex_.constEnd())
      return *it;
    lists_.append(key);
    listIndex_.insert(key, static_cast<int>(lists_.size()));
    return static_cast<int>(lists_.size());
  }

  // 0 for an open box, 1 for a ticked one, -1 for an item without a box. ListIndex uses the value
  // as part of its key.
  static int CheckOf(const QTextBlockFormat& bf) {
    switch (bf.marker()) {
      case QTextBlockFormat::MarkerType::Unchecked: return 0;
      case QTextBlockFormat::MarkerType::Checked: return 1;
      default: return -1;
    }
  }

  static const char* BallotBox(int check) { return check == 1 ? "\\u9745?" : "\\u9744?"; }

  static bool IsBullet(QTextListFormat::Style s) {
    return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle || s == QTextListFormat::ListSquare;
  }

  static const char* BulletText(QTextListFormat::Style s) {
    switch (s) {
      case QTextListFormat::ListCircle: return "o";
      case QTextListFormat::ListSquare: return "\\u9642?";
      default: return "\\u8226?";
    }
  }

  // RTF's number format codes for \levelnfc, where 23 stands for a bullet.
  static int Nfc(QTextListFormat::Style s) {
    switch (s) {
      case QTextListFormat::ListUpperRoman: return 1;
      case QTextListFormat::ListLowerRoman: return 2;
      case QTextListFormat::ListUpperAlpha: return 3;
      case QTextListFormat::ListLowerAlpha: return 4;
      case QTextListFormat::ListDecimal: return 0;
      default: return 23;
    }
  }

  // Describes each list that ListIndex has numbered, so it can only run once the body is done. It
  // writes nothing for a document without lists.
  void ListTables(QByteArray& out) const {
    if (lists_.isEmpty())
      return;
    out += "{\\*\\listtable";
    for (int i = 0; i < lists_.size(); ++i) {
      const QTextListFormat::Style style =
          lists_[i].list ? lists_[i].list->format().style() : QTextListFormat::ListDisc;
      const int check = lists_[i].check;
      const QByteArray nfc = QByteArray::number(check >= 0 ? 23 : Nfc(style));
      out += "\r\n{\\list\\listtemplateid" + QByteArray::number(i + 1);
      // A list has nine levels in RTF. They all get the same look here, because each nested
      // QTextList has its own entry and its paragraphs pick the level with \ilvl.
      for (int level = 0; level < 9; ++level) {
        out += "{\\listlevel\\levelnfc" + nfc + "\\levelnfcn" + nfc +
               "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0";
        // The first byte of \leveltext is the text's length. A bullet or box is one character and
        // holds no number. A numbered level has two, the placeholder for its own level and a
        // period, and \levelnumbers gives the placeholder's position, 1.
        if (check >= 0)
          out += QByteArray("{\\leveltext\\'01") + BallotBox(check) + ";}{\\levelnumbers;}";
        else if (IsBullet(style))
          out += QByteArray("{\\leveltext\\'01") + BulletText(style) + ";}{\\levelnumbers;}";
        else
          out += "{\\leveltext\\'02\\'0" + QByteArray::number(level) + ".;}{\\levelnumbers\\'01;}";
        // Half an inch per level, so level 2 starts at 2160 twips. Block writes the same indents
        // on the paragraphs, and the two have to agree.
        const QByteArray li = QByteArray::number(720 * (level + 1));
        out += "\\fi-360\\li" + li + "\\lin" + li + '}';
      }
      out += "\\listid" + QByteArray::number(i + 1) + '}';
    }
    // Paragraphs refer to an override and not to the list itself, so each list gets one override
    // under the same number.
    out += "}\r\n{\\*\\listoverridetable";
    for (int i = 0; i < lists_.size(); ++i)
      out += "{\\listoverride\\listid" + QByteArray::number(i + 1) + "\\listoverridecount0\\ls" +
             QByteArray::number(i + 1) + '}';
    out += "}\r\n";
  }

  // Writes one paragraph without its end mark. The caller adds \par or \cell, depending on where
  // the paragraph stands.
  void Block(const QTextBlock& block, bool inTable) {
    QByteArray& o = body_;
    // \pard clears the previous paragraph's properties, \intbl among them, so a paragraph in a
    // table has to say it again.
    o += inTable ? "\\pard\\intbl" : "\\pard";
    const QTextBlockFormat bf = block.blockFormat();
    if (const TParaStyle style = StyleOf(bf); style != TParaStyle::Body) {
      // Remembers the style for StyleSheet, which describes only those marked here.
      usedStyles_ |= 1u << static_cast<int>(style);
      o += "\\s" + QByteArray::number(StyleNumber(style));
    }
    const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
      o += "\\qc";
    else if (align & Qt::AlignJustify)
      o += "\\qj";
    else if (align & (Qt::AlignRight | Qt::AlignTrailing))
      o += "\\qr";
    QTextList* list = block.textList();
    int level = 0;
    if (list) {
      // Qt counts a list's indent from 1 and RTF its levels from 0 to 8: indent 3 gives level 2
      // and a left indent of 2160 twips.
      level = std::clamp(list->format().indent() - 1, 0, 8);
      o += "\\ls" + QByteArray::number(ListIndex(list, CheckOf(bf))) + "\\ilvl" + QByteArray::number(level) + "\\fi-360\\li" +
           QByteArray::number(720 * (level + 1));
    } else {
      // An indent step is the document's indent width in pixels. A margin of 10 and one step of 40
      // make 50 pixels, 750 twips.
      const int left = Twips(bf.leftMargin() + bf.indent() * doc_.indentWidth());
      if (left)
        o += "\\li" + QByteArray::number(left);
      if (const int first = Twips(bf.textIndent()))
        o += "\\fi" + QByteArray::number(first);
    }
    if (const int right = Twips(bf.rightMargin()))
      o += "\\ri" + QByteArray::number(right);
    if (const int before = Twips(bf.topMargin()))
      o += "\\sb" + QByteArray::number(before);
    if (const int after = Twips(bf.bottomMargin()))
      o += "\\sa" + QByteArray::number(after);
    // Headings as outline levels, which other writers use too; check boxes in a word of our own,
    // which other readers pass over.
    if (bf.headingLevel() >= 1 && bf.headingLevel() <= 6)
      o += "\\outlinelevel" + QByteArray::number(bf.headingLevel() - 1);
    if (bf.marker() == QTextBlockFormat::MarkerType::Checked)
      o += "\\jexchecked1";
    else if (bf.marker() == QTextBlockFormat::MarkerType::Unchecked)
      o += "\\jexchecked0";
    // Makes the paragraph's first text state its format in full instead of relying on the
    // paragraph before.
    haveRun_ = false;
    if (list) {
      // for readers that know no list table
      o += "{\\listtext\\pard\\plain ";
      const QTextListFormat::Style style = list->format().style();
      if (CheckOf(bf) >= 0)
        o += BallotBox(CheckOf(bf));
      else if (IsBullet(style))
        o += BulletText(style);
      else
        Escape(list->itemText(block), o);
      o += "\\tab}";
    }
    // The length includes the paragraph separator, so 1 means an empty paragraph. Its format is
    // still written, as it decides the height of the blank line.
    if (block.length() <= 1) {
      EmitRun(RunOf(block.charFormat()));
      return;
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat f = fragment.charFormat();
      const QString href = f.isAnchor() ? f.anchorHref() : QString();
      // Neighbouring fragments with the same target stay within one field, even when their formats
      // differ.
      if (href != href_) {
        CloseLink();
        if (!href.isEmpty())
          OpenLink(href);
      }
      if (f.isImageFormat()) {
        const QTextImageFormat image = f.toImageFormat();
        // Equal images side by side form one fragment with one character each, so the image is
        // written once per character.
        for (int i = 0; i < fragment.length(); ++i)
          Image(image);
        continue;
      }
      const TRun run = RunOf(f);
      if (!haveRun_ || !(run == last_))
        EmitRun(run);
      Escape(fragment.text(), o);
    }
    // A field must not stay open across the paragraph's end, which the caller writes outside these
    // groups.
    CloseLink();
  }

  // Walks a frame in document order. Child frames that are not tables are dissolved into plain
  // paragraphs at their place.
  void Frame(QTextFrame* frame) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
          Table(table);
        else
          Frame(child);
      } else {
        Block(it.currentBlock(), false);
        body_ += "\\par \r\n";
      }
    }
  }

  // A cell's blocks, those of tables inside it included (RTF here has one level of tables).
  static void CellBlocks(QTextFrame::iterator it, std::vector<QTextBlock>& out) {
    for (; !it.atEnd(); ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
          for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
              const QTextTableCell cell = table->cellAt(r, c);
              // cellAt returns a merged cell for every position it covers. Taking it only at its
              // top left corner keeps its text from being written more than once.
              if (cell.row() == r && cell.column() == c)
                CellBlocks(cell.begin(), out);
            }
        } else {
          CellBlocks(child->begin(), out);
        }
      } else {
        out.push_back(it.currentBlock());
      }
    }
  }

  // Writes each row in two passes: first the definitions, one \cellx per column, then the
  // contents, one \cell per column. The two counts must agree for readers to place the cells.
  void Table(QTextTable* table) {
    const int rows = table->rows(), cols = table->columns();
    const QTextTableFormat tf = table->format();
    const QList<QTextLength> constraints = tf.columnWidthConstraints();
    // Columns share the page width equally unless told otherwise, so three get 3120 twips each.
    std::vector<int> widths(cols, kDefaultTableTwips / std::max(cols, 1));
    // Width constraints count only when there is one for each column. A share of 25 percent gives
    // 2340 twips, and a column of variable width keeps its equal share.
    if (constraints.size() == cols) {
      for (int c = 0; c < cols; ++c) {
        const QTextLength& l = constraints[c];
        if (l.type() == QTextLength::FixedLength)
          widths[c] = Twips(l.rawValue());
        else if (l.type() == QTextLength::PercentageLength)
          widths[c] = static_cast<int>(std::lround(l.rawValue() * kDefaultTableTwips / 100));
      }
    }
    const bool borders = tf.border() > 0;
    const QByteArray rowStart = "\\trowd\\trgaph" + QByteArray::number(Twips(tf.cellPadding())) + "\\trleft0";
    for (int r = 0; r < rows; ++r) {
      QByteArray& o = body_;
      o += rowStart;
      int x = 0;
      for (int c = 0; c < cols; ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        // RTF keeps a merged cell in all the positions it covers: the first row or column of the
        // span opens the merge, the others continue it.
        if (cell.rowSpan() > 1)
          o += cell.row() == r ? "\\clvmgf" : "\\clvmrg";
        if (cell.columnSpan() > 1)
          o += cell.column() == c ? "\\clmgf" : "\\clmrg";
        if (borders)
          o += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
        if (cell.row() == r && cell.column() == c) {
          if (const int bg = ColorIndex(cell.format().background()))
            o += "\\clcbpat" + QByteArray::number(bg);
        }
        // \cellx takes the cell's right edge and not its width, so widths add up: 3120, 6240,
        // 9360. At least one twip each keeps the edges rising.
        x += std::max(widths[c], 1);
        o += "\\cellx" + QByteArray::number(x);
      }
      o += "\r\n";
      for (int c = 0; c < cols; ++c) {
        const QTextTableCell cell = table->cellAt(r, c);
        // A position covered by a merged cell still needs its \cell, or the following contents
        // would move one column to the left.
        if (cell.row() != r || cell.column() != c) {
          body_ += "\\pard\\intbl\\cell ";
          continue;
        }
        std::vector<QTextBlock> blocks;
        CellBlocks(cell.begin(), blocks);
        for (size_t i = 0; i < blocks.size(); ++i) {
          Block(blocks[i], true);
          // \cell also ends the cell's last paragraph, so only the paragraphs before it take a
          // \par.
          body_ += i + 1 == blocks.size() ? "\\cell " : "\\par \r\n";
        }
        if (blocks.empty())
          body_ += "\\pard\\intbl\\cell ";
      }
      body_ += "\\row \r\n";
    }
  }

  const QTextDocument& doc_;
  QString defaultFamily_;
  double defaultSize_ = 12;
  QByteArray body_;
  // The order of this list is the numbering in the font table, and fontIndex_ is its reverse
  // lookup. The colours and lists below work in the same way, but count from 1.
  QStringList fonts_;
  QHash<QString, int> fontIndex_;
  QList<QRgb> colors_;
  QHash<QRgb, int> colorIndex_;
  struct TListKey {
    QTextList* list;
    int check;
    bool operator==(const TListKey&) const = default;
  };
  // A friend, so that QHash finds it by the key's type although that type is private.
  friend size_t qHash(const TListKey& k, size_t seed) { return qHashMulti(seed, k.list, k.check); }
  QList<TListKey> lists_;
  QHash<TListKey, int> listIndex_;
  TRun last_;
  // Whether last_ still describes the format in force. It is cleared wherever a group or paragraph
  // begins or ends.
  bool haveRun_ = false;
  unsigned usedStyles_ = 0;
  // The target of the field now open, empty when there is none.
  QString href_;
};

}  // namespace

// Each call uses a new writer, so no table carries over from one document to the next.
QByteArray Write(const QTextDocument& doc) { return TWriter(doc).Run(); }

std::string WriteString(const QTextDocument& doc) { return Write(doc).toStdString(); }

}  // namespace rtf
