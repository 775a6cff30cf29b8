/*
 * Reads RTF bytes once from front to back and reports what they show to a sink: text runs,
 * pictures, kept groups, and the ends of paragraphs, cells and rows. Run splits the input into
 * braces, control words, symbols and text. A stack of group states holds the formatting, copied at
 * each opening brace and dropped at the closing one. Text waits in two buffers, and Flush must
 * empty them before the state changes, so that each run goes out with the formatting it was read
 * under. Fonts, colours, styles and links are gathered in the parser object; the rest lives in
 * TImpl for one parse.
 */
#include "RtfParser.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace rtf::detail {
namespace {

// Bounds that keep malformed input from growing memory or making absurd documents.
constexpr int kMaxDepth = 400;      // group states kept; deeper groups share the deepest state
// Cell definitions past this count are dropped when their \cellx arrives.
constexpr int kMaxColumns = 64;
constexpr int kMaxTwips = 31680;     // 22 inches
// Numbers in the input stop growing at this value. Its negative fits an int as well, so a sign can
// be applied without overflow.
constexpr int kMaxParam = 0x7FFFFFFF;

// Decides what text and control words mean in the current group. Inner groups inherit it from the
// outer one, so a table's entries are read as part of the table until its own group closes.
enum class TDest : std::uint8_t {
  Text, FontTable, ColorTable, StyleSheet, FieldInst, Picture, ListTable, ListOverrideTable, LevelText, Pn, Ignore
};

// What a control word does, as opposed to how it is spelled: several spellings that are handled
// alike share one value, such as \cb, \highlight and \chcbpat.
enum class W : std::uint8_t {
  Unknown,
  // destinations
  Rtf, FontTable, ColorTable, StyleSheet, Pict, Object, Shp, Footnote, Field, FldInst, FldRslt, ShpPict, NonShpPict,
  Pn, ListTable, ListOverrideTable, List, ListLevel, LevelText, ListOverride, ListText, SkipDest,
  // document
  Ansi, Mac, Pc, Pca, AnsiCpg, Deff,
  // font and colour tables
  F, FCharset, Cpg, Red, Green, Blue,
  // characters
  Plain, B, I, Ul, UlNone, UlDot, UlDash, UlDashDot, UlDashDotDot, UlWave, Strike, Fs, Cf, Cb, V, Caps,
  Super, Sub, NoSuperSub, Up, Dn,
  // paragraphs
  Pard, Ql, Qc, Qr, Qj, Li, Ri, Fi, Sb, Sa, Outline, Checked, InTbl, Itap, Ls, Ilvl, S,
  // tables
  TrowD, CellX, TrLeft, TrGaph, Border, ClCbPat, ClMgf, ClMrg, ClVMgf, ClVMrg, Cell, Row, NestCell, NestRow,
  // breaks and special characters
  Par, Sect, Page, Line, Tab, Char, U, Uc, Bin,
  // pictures and objects
  PngBlip, JpegBlip, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
  // lists
  ListId, LevelNfc, PnLvlBlt, PnLvlBody, PnLvl, PnDec, PnUcLtr, PnLcLtr, PnUcRm, PnLcRm, PnLvlCont,
};

struct TWordInfo {
  W w;
  char16_t ch = 0;  // for W::Char
  std::uint8_t arg = 0;
};

// Control words by name. Every control word of a document is looked up, so the table is open
// addressing over a power of two with a short hash: no division and no node walk per lookup.
class TWordTable {
public:
  void Add(std::string_view name, TWordInfo info) {
    TSlot* slot = &slots_[Hash(name) & kMask];
    while (!slot->name.empty() && slot->name != name)
      slot = &slots_[(slot - slots_.data() + 1) & kMask];
    *slot = {name, info};
  }

  const TWordInfo* Find(std::string_view name) const {
    // The search for an unknown name ends at the first empty slot, so the table must never be
    // filled completely. Names are compared with their case.
    for (std::uint32_t i = Hash(name);; ++i) {
      const TSlot& slot = slots_[i & kMask];
      if (slot.name.empty())
        return nullptr;
      if (slot.name == name)
        return &slot.info;
    }
  }

private:
  static constexpr std::uint32_t kMask = 1023;  // a few hundred words keep it sparse
  struct TSlot {
    std::string_view name;
    TWordInfo info{W::Unknown};
  };
  static std::uint32_t Hash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (const char c : s)
      h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // Only the low 10 bits choose a slot, so the upper bits are folded into them.
    return h ^ (h >> 15);
  }
  std::array<TSlot, kMask + 1> slots_{};
};

const TWordTable& Words() {
  // Built on first use and then shared by all parsers, read only.
  static const TWordTable words = [] {
    TWordTable m;
    auto add = [&m](std::string_view s, W w, std::uint8_t arg = 0) { m.Add(s, {w, 0, arg}); };
    auto chr = [&m](std::string_view s, char16_t c) { m.Add(s, {W::Char, c, 0}); };
    add("rtf", W::Rtf);
    add("fonttbl", W::FontTable);
    add("colortbl", W::ColorTable);
    add("stylesheet", W::StyleSheet);
    add("pict", W::Pict);
    add("object", W::Object);
    add("shp", W::Shp);
    add("footnote", W::Footnote);
    add("field", W::Field);
    add("fldinst", W::FldInst);
    add("fldrslt", W::FldRslt);
    add("shppict", W::ShpPict);
    add("nonshppict", W::NonShpPict);
    add("pn", W::Pn);
    add("listtable", W::ListTable);
    add("listoverridetable", W::ListOverrideTable);
    add("list", W::List);
    add("listlevel", W::ListLevel);
    add("leveltext", W::LevelText);
    add("listoverride", W::ListOverride);
    add("listtext", W::ListText);
    // Groups opened by these words hold data that is not part of the note's text. An unknown word
    // does not skip its group unless \* stands before it, so a word missing here would let the
    // group's content appear as text.
    for (std::string_view s :
         {"info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
          "footerf", "pntext", "xe", "tc", "txe", "rxe", "themedata", "colorschememapping",
          "datastore", "latentstyles", "xmlnstbl", "filetbl", "revtbl", "rsidtbl", "generator", "pgdsctbl",
          "listpicture", "docvar", "userprops", "template", "nesttableprops", "ftnsep", "ftnsepc", "ftncn",
          "aftnsep", "aftnsepc", "aftncn", "atnid", "atnauthor", "atndate", "atnref", "atnicn", "annotation",
          "bkmkstart", "bkmkend", "pnseclvl", "mmathPr", "wgrffmtfilter", "defchp", "defpap", "protusertbl",
          "levelnumbers", "listname", "pntxtb", "pntxta", "falt", "panose", "picprop", "blipuid", "fldtype",
          "objclass", "objname", "objdata", "result", "title", "subject", "author", "operator", "keywords",
          "comment", "doccomm", "company", "manager", "category", "hlinkbase", "formfield", "datafield",
          "passwordhash", "expandedcolortbl", "oldcprops",
          "oldpprops", "oldsprops", "oldtprops", "shpinst", "shprslt", "sp", "sn", "sv", "mhtmltag",
          "htmltag", "private", "xform"})
      add(s, W::SkipDest);
    add("ansi", W::Ansi);
    add("mac", W::Mac);
    add("pc", W::Pc);
    add("pca", W::Pca);
    add("ansicpg", W::AnsiCpg);
    add("deff", W::Deff);
    add("f", W::F);
    add("fcharset", W::FCharset);
    add("cpg", W::Cpg);
    add("red", W::Red);
    add("green", W::Green);
    add("blue", W::Blue);
    add("plain", W::Plain);
    add("b", W::B);
    add("i", W::I);
    add("ul", W::Ul);
    add("ulnone", W::UlNone);
    for (std::string_view s : {"uldb", "ulth", "ulw", "ulthd", "ulthdash", "ulthldash", "ulldash"})
      add(s, W::Ul);
    add("uld", W::UlDot);
    add("ulthd", W::UlDot);
    add("uldash", W::UlDash);
    add("uldashd", W::UlDashDot);
    add("ulthdashd", W::UlDashDot);
    add("uldashdd", W::UlDashDotDot);
    add("ulthdashdd", W::UlDashDotDot);
    add("ulwave", W::UlWave);
    add("ulhwave", W::UlWave);
    add("ululdbwave", W::UlWave);
    add("strike", W::Strike);
    add("striked", W::Strike);
    add("fs", W::Fs);
    add("cf", W::Cf);
    add("cb", W::Cb);
    add("highlight", W::Cb);
    add("chcbpat", W::Cb);
    add("v", W::V);
    add("caps", W::Caps);
    add("super", W::Super);
    add("sub", W::Sub);
    add("nosupersub", W::NoSuperSub);
    add("up", W::Up);
    add("dn", W::Dn);
    add("pard", W::Pard);
    add("ql", W::Ql);
    add("qc", W::Qc);
    add("qr", W::Qr);
    add("qj", W::Qj);
    add("qd", W::Qj);
    add("li", W::Li);
    add("lin", W::Li);
    add("ri", W::Ri);
    add("rin", W::Ri);
    add("fi", W::Fi);
    add("sb", W::Sb);
    add("sa", W::Sa);
    add("outlinelevel", W::Outline);
    add("jexchecked", W::Checked);
    add("intbl", W::InTbl);
    add("itap", W::Itap);
    add("ls", W::Ls);
    add("ilvl", W::Ilvl);
    add("s", W::S);
    add("trowd", W::TrowD);
    add("cellx", W::CellX);
    add("trleft", W::TrLeft);
    add("trgaph", W::TrGaph);
    for (std::string_view s : {"clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr", "trbrdrt", "trbrdrl", "trbrdrb",
                               "trbrdrr", "trbrdrh", "trbrdrv"})
      add(s, W::Border);
    add("clcbpat", W::ClCbPat);
    add("clmgf", W::ClMgf);
    add("clmrg", W::ClMrg);
    add("clvmgf", W::ClVMgf);
    add("clvmrg", W::ClVMrg);
    add("cell", W::Cell);
    add("row", W::Row);
    add("nestcell", W::NestCell);
    add("nestrow", W::NestRow);
    add("par", W::Par);
    add("sect", W::Sect);
    add("page", W::Page);
    add("line", W::Line);
    add("tab", W::Tab);
    chr("emdash", u'\u2014');
    chr("endash", u'\u2013');
    chr("bullet", u'\u2022');
    chr("lquote", u'\u2018');
    chr("rquote", u'\u2019');
    chr("ldblquote", u'\u201C');
    chr("rdblquote", u'\u201D');
    chr("emspace", u'\u2003');
    chr("enspace", u'\u2002');
    chr("qmspace", u'\u2005');
    chr("zwj", u'\u200D');
    chr("zwnj", u'\u200C');
    chr("ltrmark", u'\u200E');
    chr("rtlmark", u'\u200F');
    add("u", W::U);
    add("uc", W::Uc);
    add("bin", W::Bin);
    add("pngblip", W::PngBlip);
    add("jpegblip", W::JpegBlip);
    for (std::string_view s : {"emfblip", "wmetafile", "macpict", "dibitmap", "wbitmap", "pmmetafile"})
      add(s, W::OtherBlip);
    add("picw", W::PicW);
    add("pich", W::PicH);
    add("picwgoal", W::PicWGoal);
    add("pichgoal", W::PicHGoal);
    add("picscalex", W::PicScaleX);
    add("picscaley", W::PicScaleY);
    add("listid", W::ListId);
    add("levelnfc", W::LevelNfc);
    add("levelnfcn", W::LevelNfc);
    add("pnlvlblt", W::PnLvlBlt);
    add("pnlvlbody", W::PnLvlBody);
    add("pnlvl", W::PnLvl);
    add("pndec", W::PnDec);
    add("pnucltr", W::PnUcLtr);
    add("pnlcltr", W::PnLcLtr);
    add("pnucrm", W::PnUcRm);
    add("pnlcrm", W::PnLcRm);
    add("pnlvlcont", W::PnLvlCont);
    return m;
  }();
  return words;
}

// The limits are applied in 64 bits before narrowing, so sums and products from the input can be
// passed in without wrapping first.
int Clamp(long long v, int lo, int hi) { return static_cast<int>(std::clamp<long long>(v, lo, hi)); }

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether a byte ends a stretch of plain text: a brace, a backslash or a control byte.
bool EndsText(char c) {
  // The tab is left out of the control bytes because it passes as ordinary text. The table is made
  // at compile time, since the test runs for every byte of text.
  static constexpr auto kEnds = [] {
    std::array<bool, 256> ends{};
    for (int b = 0; b < 0x20; ++b)
      ends[b] = b != '\t';
    ends['{'] = ends['}'] = ends['\\'] = true;
    return ends;
  }();
  return kEnds[static_cast<unsigned char>(c)];
}

// Looks up "\name" followed by a number inside a kept group (sizes of objects and shapes).
int FindParam(const QByteArray& group, const char* name) {
  // The name counts only when a digit or a minus sign follows at once, so a longer word that
  // merely begins with it is passed over: searching "objw" in "\objwx\objw1440" gives 1440. The
  // first match with a number wins, and 0 means that none was found.
  const QByteArray key = QByteArray("\\") + name;
  qsizetype at = 0;
  while ((at = group.indexOf(key, at)) >= 0) {
    qsizetype p = at + key.size();
    if (p < group.size() && (group[p] == '-' || (group[p] >= '0' && group[p] <= '9'))) {
      bool neg = group[p] == '-';
      if (neg)
        ++p;
      long long v = 0;
      while (p < group.size() && group[p] >= '0' && group[p] <= '9' && v < kMaxParam)
        v = v * 10 + (group[p++] - '0');
      return Clamp(neg ? -v : v, -kMaxParam, kMaxParam);
    }
    at = p;
  }
  return 0;
}

// A kept group must stay 7-bit and survive the data files' line-break handling: 8-bit bytes become
// \'hh, binary data becomes hex, line breaks become CR LF and other control bytes are dropped.
QByteArray SevenBit(const char* s, qsizetype n) {
  static const char* hex = "0123456789abcdef";
  QByteArray out;
  out.reserve(n + 16);
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\\' && i + 1 < n) {
      // Binary data is rewritten as hex and the \bin word itself is left out: "\bin3 ABC" becomes
      // "414243 ". A negative length counts as 0, and one running past the slice is cut to what is
      // there.
      if (i + 4 < n && s[i + 1] == 'b' && s[i + 2] == 'i' && s[i + 3] == 'n' &&
          (s[i + 4] == '-' || (s[i + 4] >= '0' && s[i + 4] <= '9'))) {
        qsizetype p = i + 4;
        long long len = 0;
        bool neg = s[p] == '-';
        if (neg)
          ++p;
        while (p < n && s[p] >= '0' && s[p] <= '9' && len < kMaxParam)
          len = len * 10 + (s[p++] - '0');
        if (p < n && s[p] == ' ')
          ++p;
        if (neg)
          len = 0;
        len = std::min<long long>(len, n - p);
        for (long long k = 0; k < len; ++k) {
          const unsigned char b = static_cast<unsigned char>(s[p + k]);
          out += hex[b >> 4];
          out += hex[b & 15];
        }
        out += ' ';
        // One short of the next unread byte, because the loop adds one.
        i = p + len - 1;
        continue;
      }
      const unsigned char next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0x80 || (next < 0x20 && next != '\r' && next != '\n')) {
        ++i;  // a control symbol nobody defines: readers ignore it, so it can go
        continue;
      }
      // The character after a backslash is copied with it, so in an escaped backslash followed by
      // "bin5" the second backslash does not start a \bin word. A line break after the backslash
      // is left for the next round, which writes it as CR LF.
      out += '\\';
      if (next != '\r' && next != '\n') {
        out += static_cast<char>(next);
        ++i;
      }
      continue;
    }
    if (c == '\r' || c == '\n') {
      // CR LF is taken as one break; a lone CR or LF also ends up as CR LF.
      if (c == '\r' && i + 1 < n && s[i + 1] == '\n')
        ++i;
      out += "\r\n";
    } else if (c >= 0x80) {
      out += "\\'";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c >= 0x20 || c == '\t') {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// One list of the list table. A paragraph does not name it directly: its \ls number leads to a
// TOverride, whose id is matched with the id here.
struct TList {
  int id = 0;
  struct TLevel {
    int nfc = 0;
    QString text;
  };
  std::vector<TLevel> levels;
};

struct TOverride {
  int id = 0;
  int ls = 0;
};

// A field while it is being read. The offset of its opening brace is kept so that the whole group
// can be cut out of the input when the field turns out not to be a hyperlink with a result.
struct TField {
  qsizetype start = 0;
  QString inst;
  QString result;
  bool hyperlink = false;
  bool hasResult = false;
  bool outerQuiet = false;  // the field sits inside something that shows nothing
};

// Everything that ends with a group. A closing brace restores the outer values simply by dropping
// the copy, so a setting that must outlive its group has to be carried over in PopGroup, as the
// \pn label is.
struct TState {
  TCharState ch;
  TParaState pa;
  TDest dest = TDest::Text;
  int uc = 1;
  // Follows the current font and must be worked out again whenever the font or the document's
  // default changes.
  int codePage = 1252;
  // Index into the fields vector, -1 outside any field. Inner groups inherit it, and their text is
  // added to the same field.
  int field = -1;
  // Set only for the group that opened the field or the picture. Inner copies have it cleared,
  // otherwise the first inner closing brace would end the field or picture too early.
  bool fieldOwner = false;
  bool pictOwner = false;
  bool quiet = false;  // inside a kept field: text is collected, nothing reaches the sink
  qsizetype groupStart = 0;
};

// Parses the field-instruction argument that follows a switch or the field name.
QString NextArgument(const QString& s, qsizetype& i) {
  while (i < s.size() && s[i].isSpace())
    ++i;
  const qsizetype from = i;
  // In quotes a backslash makes the next character literal, so "a\\b" gives a\b and \" does not
  // end the argument. A missing closing quote takes the rest of the string. The index may then
  // stand one past the end, which callers allow for by comparing with less-than.
  if (i < s.size() && s[i] == u'"') {
    ++i;
    QString arg;
    qsizetype run = i;  // start of the characters not yet copied
    while (i < s.size() && s[i] != u'"') {
      if (s[i] == u'\\' && i + 1 < s.size()) {
        arg += QStringView(s).mid(run, i - run);
        run = ++i;  // the escaped character is copied with the next stretch
      }
      ++i;
    }
    arg += QStringView(s).mid(run, i - run);
    ++i;
    return arg;
  }
  while (i < s.size() && !s[i].isSpace())
    ++i;
  return s.mid(from, i - from);
}

// Whether a field instruction is a HYPERLINK, and its target.
bool HyperlinkTarget(const QString& inst, QString& target) {
  qsizetype i = 0;
  const QString name = NextArgument(inst, i);
  if (name.compare(u"HYPERLINK", Qt::CaseInsensitive) != 0)
    return false;
  QString url, anchor;
  while (i < inst.size()) {
    const QString arg = NextArgument(inst, i);
    // Blanks at the end of the instruction give an empty argument, which ends the loop.
    if (arg.isEmpty())
      break;
    if (arg.size() == 2 && arg[0] == u'\\') {
      // \l names a place inside the target, so HYPERLINK "a.htm" \l "top" gives a.htm#top, and \l
      // alone gives #top. The arguments of \o and \t are read and dropped; otherwise they could be
      // taken for the address. Of the plain arguments the first is the address and later ones are
      // ignored.
      const QChar sw = arg[1].toLower();
      if (sw == u'l')
        anchor = NextArgument(inst, i);
      else if (sw == u'o' || sw == u't')
        NextArgument(inst, i);
    } else if (url.isEmpty()) {
      url = arg;
    }
  }
  if (!anchor.isEmpty())
    url += u'#' + anchor;
  target = url;
  return true;
}

}  // namespace

// The working state of one Parse call. It keeps pointers into the input, which must stay alive and
// unchanged until Run returns.
struct TRtfParser::TImpl {
  TRtfParser& o;
  const char* begin;
  const char* p;
  const char* end;
  std::vector<TState> stack;
  int overflow = 0;  // groups opened beyond kMaxDepth
  QByteArray bytes;  // undecoded text bytes in the current code page
  QString text;      // decoded text waiting for the sink
  char16_t highSurrogate = 0;
  int skip = 0;      // characters still to skip after \u
  // The code page for text whose font names none.
  int docCp = 1252;
  // The table entries that names and properties are being stored into while the font table or
  // style sheet is read.
  int curFont = 0;
  int curStyle = 0;
  // The stack size inside the \stylesheet group itself. Entries are groups within it, so only text
  // on a deeper level belongs to an entry's name.
  size_t styleSheetDepth = 0;
  // Whether anything reached the sink since the last paragraph or cell end. It decides if a \sect
  // closes a paragraph.
  bool paraHasContent = false;
  // Collects the properties of the next cell until its \cellx stores them.
  TCellDef cellDef;
  std::vector<TList> lists;
  std::vector<TOverride> overrides;
  std::vector<TField> fields;
  QString levelText;
  // picture in progress
  struct {
    qsizetype start = 0;
    int kind = 0;  // 0 unknown, 1 png, 2 jpeg, 3 other
    int w = 0, h = 0, goalW = 0, goalH = 0, scaleX = 100, scaleY = 100;
    QByteArray data;
    // First hex digit of a byte whose second digit has not come yet, or -1. It survives between
    // calls, since a line break or control word may fall between the two.
    int nibble = -1;
  } pict;
  // -1 means that the component was not named in the current colour entry.
  int red = -1, green = -1, blue = -1;

  TImpl(TRtfParser& owner, const QByteArray& rtf)
      : o(owner), begin(rtf.constData()), p(begin), end(begin + rtf.size()) {
    stack.reserve(64);
    // The bottom state stands for the text outside all groups. It is never popped, so S() always
    // has something to return.
    stack.emplace_back();
  }

  TState& S() { return stack.back(); }

  int CodePageOf(const TCharState& ch) const {
    // A font that is not in the table, or whose code page is 0 because its charset is unknown,
    // falls back to the document's code page.
    const TFont* f = o.FontOf(ch);
    return f && f->codePage > 0 ? f->codePage : docCp;
  }

  void Decode() {
    if (bytes.isEmpty())
      return;
    // Uses the code page of the state now on top, so waiting bytes must be decoded before a font
    // change or a brace alters it.
    AppendDecoded(text, bytes.constData(), bytes.size(), S().codePage);
    bytes.resize(0);  // keeps the buffer for the next run
  }

  void AddChar(char32_t c) {
    // Waiting bytes come first, or this character would overtake text that stood before it.
    Decode();
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (highSurrogate)
        text += QChar(0xFFFD);
      highSurrogate = static_cast<char16_t>(c);
      return;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) {
      if (highSurrogate) {
        text += QChar(highSurrogate);
        text += QChar(static_cast<char16_t>(c));
        highSurrogate = 0;
      } else {
        text += QChar(0xFFFD);
      }
      return;
    }
    if (highSurrogate) {
      text += QChar(0xFFFD);
      highSurrogate = 0;
    }
    text += QChar(static_cast<char16_t>(c));
  }

  void Flush() {
    Decode();
    if (highSurrogate) {
      text += QChar(0xFFFD);
      highSurrogate = 0;
    }
    if (text.isEmpty())
      return;
    TState& s = S();
    if (s.dest == TDest::Text)
      DropNonText();
    switch (s.dest) {
      case TDest::Text:
        // Inside a kept field the visible text is gathered as the field's result instead of going
        // to the sink. The box for the field carries it later.
        if (s.quiet) {
          if (s.field >= 0 && !s.ch.hidden)
            fields[s.field].result += text;
        } else {
          o.sink_.Text(text, s.ch, s.pa);
          paraHasContent = true;
        }
        break;
      case TDest::FieldInst:
        // An instruction may be split over several groups and runs, so the pieces are joined here
        // and parsed only when the result begins.
        if (s.field >= 0)
          fields[s.field].inst += text;
        break;
      case TDest::FontTable:
        o.fonts_[curFont].name += text;
        ++o.tablesRevision_;
        break;
      case TDest::LevelText:
        levelText += text;
        break;
      case TDest::StyleSheet:
        if (stack.size() > styleSheetDepth)  // an entry's name, not text between entries
          o.styles_[curStyle].name += text;
        break;
      default:
        break;
    }
    text.resize(0);
  }

  // Control characters, paragraph separators and object marks are structure in a document,
  // never text: a stray \'00 or \u8233 must not split paragraphs or hide in the text.
  void DropNonText() {
    // The line separator U+2028 is not in this list: \line produces it and it has to get through,
    // as does the tab.
    auto bad = [](QChar c) {
      const char16_t u = c.unicode();
      return (u < 0x20 && u != '\t') || u == 0x2029 || u == 0xFFFC || u == 0xFFFE || u == 0xFFFF;
    };
    if (std::any_of(text.cbegin(), text.cend(), bad))
      text.removeIf(bad);
  }

  // The list level a \ls paragraph refers to, or nullptr when the list table does not hold it
  // (a fragment cut from a longer document).
  const TList::TLevel* LevelOf(const TParaState& pa) const {
    // Two steps: \ls to an override, then the override's id to a list. If numbers repeat, the last
    // match wins. A level deeper than the list defines uses its last level, so \ilvl3 in a list
    // with one level takes that one. The pointer is good only while the lists do not change.
    const TList::TLevel* found = nullptr;
    for (const TOverride& ov : overrides) {
      if (ov.ls != pa.ls)
        continue;
      for (const TList& l : lists)
        if (l.id == ov.id && !l.levels.empty())
          found = &l.levels[std::min<size_t>(pa.ilvl, l.levels.size() - 1)];
    }
    return found;
  }

  // Whether the paragraph's list makes its own label; otherwise the written label is the text.
  bool ListResolves(const TParaState& pa) const {
    return (pa.ls > 0 && LevelOf(pa)) || pa.pn != TListKind::None;
  }

  TListRef ListOf(const TParaState& pa) const {
    TListRef ref;
    // A list from the list table goes before the older \pn label when a paragraph has both. With
    // neither, the reference stays as constructed, which means no list.
    if (pa.ls > 0 && LevelOf(pa)) {
      const TList::TLevel& lv = *LevelOf(pa);
      ref.key = pa.ls;
      ref.level = pa.ilvl;
      ref.kind = KindOf(lv.nfc, lv.text);
    } else if (pa.pn != TListKind::None) {
      ref.kind = pa.pn;
      ref.level = pa.pnLevel;
    }
    return ref;
  }

  static TListKind KindOf(int nfc, const QString& text) {
    switch (nfc) {
      case 0: return TListKind::Decimal;
      case 1: return TListKind::UpperRoman;
      case 2: return TListKind::LowerRoman;
      case 3: return TListKind::UpperAlpha;
      case 4: return TListKind::LowerAlpha;
      // For these two the shape comes from the level text. The check boxes are tested first; a
      // letter o is read as a hollow circle and the section sign as a square, and any other bullet
      // becomes a disc. Number formats not listed are shown as decimal.
      case 23:
      case 255:
        // level text: a length character, then the bullet
        if (text.contains(QChar(0x2610)))
          return TListKind::Unchecked;
        if (text.contains(QChar(0x2611)) || text.contains(QChar(0x2612)))
          return TListKind::Checked;
        if (text.contains(u'o') || text.contains(QChar(0x25E6)))
          return TListKind::Circle;
        if (text.contains(QChar(0x25AA)) || text.contains(QChar(0x25A0)) || text.contains(QChar(0xA7)))
          return TListKind::Square;
        return TListKind::Disc;
      default: return TListKind::Decimal;
    }
  }

  void PushGroup(qsizetype at) {
    // Text before the brace belongs to the outer group and must go out before the state is copied.
    Flush();
    skip = 0;
    // Groups that are too deep get no state of their own and are only counted, so that their
    // closing braces can be matched and do not pop the states of outer groups.
    if (stack.size() >= kMaxDepth) {
      ++overflow;
      return;
    }
    if (S().dest == TDest::StyleSheet && stack.size() == styleSheetDepth)
      curStyle = 0;  // an entry without \s is the normal style
    TState copy = S();
    copy.fieldOwner = false;
    copy.pictOwner = false;
    copy.groupStart = at;
    stack.push_back(copy);
  }

  void PopGroup(qsizetype at) {
    Flush();
    skip = 0;
    if (overflow > 0) {
      --overflow;
      return;
    }
    if (stack.size() <= 1)
      return;  // stray closing brace
    // A copy, since the pop destroys the original while the steps below still need its
    // destination, owners and formatting.
    const TState done = stack.back();
    stack.pop_back();
    // The label describes the paragraph around the \pn group, so it is handed to the outer state.
    // It would be lost with the group otherwise.
    if (done.dest == TDest::Pn && S().dest != TDest::Pn) {
      S().pa.pn = done.pa.pn;
      S().pa.pnLevel = done.pa.pnLevel;
    }
    if (done.dest == TDest::LevelText && !lists.empty() && !lists.back().levels.empty())
      lists.back().levels.back().text = levelText;
    // Tidied once, when the table's outermost group closes. Names can arrive in several runs, so a
    // semicolon is not looked for earlier.
    if (done.dest == TDest::FontTable && S().dest != TDest::FontTable)
      TidyFontNames();
    if (done.dest == TDest::StyleSheet && S().dest != TDest::StyleSheet)
      TidyStyleNames();
    if (done.pictOwner)
      EndPicture(done, at);
    if (done.fieldOwner)
      EndField(done, at);
  }

  void TidyFontNames() {
    ++o.tablesRevision_;
    for (auto& [n, f] : o.fonts_) {
      // A name ends at its semicolon, so "Arial;" becomes "Arial".
      const qsizetype semi = f.name.indexOf(u';');
      if (semi >= 0)
        f.name.truncate(semi);
      f.name = f.name.trimmed();
    }
  }

  void TidyStyleNames() {
    for (auto& [n, st] : o.styles_) {
      const qsizetype semi = st.name.indexOf(u';');
      if (semi >= 0)
        st.name.truncate(semi);
      st.name = st.name.trimmed();
    }
  }

  QByteArray Slice(qsizetype from, qsizetype closeAt) const {
    // The closing brace is part of the slice. When the input stopped before it, the slice ends
    // with the input.
    const qsizetype to = std::min<qsizetype>(closeAt + 1, end - begin);
    return SevenBit(begin + from, to - from);
  }

  void EmitRaw(TRawGroup&& raw, const TState& at) {
    // Inside a kept field the group is already part of the field's own bytes; sending it as well
    // would show and write it twice.
    if (at.quiet)
      return;
    o.sink_.Raw(raw, at.ch, at.pa);
    paraHasContent = true;
  }

  void EndPicture(const TState& done, qsizetype at) {
    // The goal size wins; without one, the pixel count is converted at 15 twips each, which is 96
    // dots per inch. The percentage comes last: 100 pixels at 50 per cent give 100 * 15 * 50 / 100
    // = 750 twips.
    auto twips = [](int goal, int size, int perPixel, int scale) {
      long long t = goal > 0 ? goal : static_cast<long long>(size) * perPixel;
      return Clamp(t * scale / 100, 0, kMaxTwips * 4);
    };
    if (pict.kind == 1 || pict.kind == 2) {
      if (!o.wantPictures_ || done.quiet)
        return;
      TPicture pic;
      pic.data = std::move(pict.data);
      pic.jpeg = pict.kind == 2;
      pic.widthTw = twips(pict.goalW, pict.w, 15, pict.scaleX);
      pic.heightTw = twips(pict.goalH, pict.h, 15, pict.scaleY);
      o.sink_.Picture(pic, done.ch, done.pa);
      paraHasContent = true;
    } else {
      // metafiles give their size in hundredths of a millimetre
      TRawGroup raw;
      raw.group = Slice(pict.start, at);
      raw.widthTw = Clamp(twips(pict.goalW, pict.w, 1, pict.scaleX), 0, kMaxTwips * 4);
      raw.heightTw = Clamp(twips(pict.goalH, pict.h, 1, pict.scaleY), 0, kMaxTwips * 4);
      if (pict.goalW <= 0)
        raw.widthTw = Clamp(static_cast<long long>(pict.w) * 1440 / 2540 * pict.scaleX / 100, 0, kMaxTwips * 4);
      if (pict.goalH <= 0)
        raw.heightTw = Clamp(static_cast<long long>(pict.h) * 1440 / 2540 * pict.scaleY / 100, 0, kMaxTwips * 4);
      EmitRaw(std::move(raw), done);
    }
    pict.data.clear();
  }

  void EndField(const TState& done, qsizetype at) {
    // No such field: nothing to show.
    if (done.field < 0 || done.field >= static_cast<int>(fields.size()))
      return;
    const TField& f = fields[done.field];
    // a hyperlink's result went through as linked text; a field inside something quiet shows nothing
    if (!(f.hyperlink && f.hasResult) && !f.outerQuiet) {
      TRawGroup raw;
      raw.group = Slice(f.start, at);
      raw.text = f.result;
      o.sink_.Raw(raw, done.ch, done.pa);
      paraHasContent = true;
    }
    // fields end in the reverse order of their start, so the one ending is usually the last; its
    // instruction and result need not stay for the rest of the document
    if (done.field == static_cast<int>(fields.size()) - 1)
      fields.pop_back();
  }

  // Skips the rest of the current group (its opening brace already read) and returns the offset of
  // its closing brace, or the end of the input.
  qsizetype SkipToGroupEnd() {
    int depth = 1;
    while (p < end) {
      const char c = *p;
      // An escaped brace must not count as a brace. The bytes after \bin are jumped by their
      // length, because binary data may contain braces and backslashes of its own.
      if (c == '\\') {
        ++p;
        if (p + 3 <= end && p[0] == 'b' && p[1] == 'i' && p[2] == 'n' && p + 3 < end &&
            (p[3] == '-' || (p[3] >= '0' && p[3] <= '9'))) {
          p += 3;
          long long n = ReadNumber();
          if (p < end && *p == ' ')
            ++p;
          if (n > 0)
            p += std::min<long long>(n, end - p);
          continue;
        }
        if (p < end)
          ++p;
        continue;
      }
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (--depth == 0) {
          const qsizetype at = p - begin;
          ++p;
          return at;
        }
      }
      ++p;
    }
    return end - begin;
  }

  long long ReadNumber() {
    bool neg = false;
    if (p < end && *p == '-') {
      neg = true;
      ++p;
    }
    long long v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
      // Digits beyond the limit are still consumed, otherwise the tail of an overlong number would
      // appear as text: 99999999999 is read whole and gives 2147483647.
      if (v < kMaxParam)
        v = v * 10 + (*p - '0');
      ++p;
    }
    v = std::min<long long>(v, kMaxParam);
    return neg ? -v : v;
  }

  // Drops the current group: its content is not text.
  void SkipGroup() {
    Flush();
    // This consumes the closing brace, so PopGroup never sees it and the state has to be dropped
    // here, from the overflow count first, as PopGroup does. References from S() taken before the
    // call are no longer valid after it.
    const qsizetype close = SkipToGroupEnd();
    if (overflow > 0)
      --overflow;
    else if (stack.size() > 1)
      stack.pop_back();
    (void)close;
  }

  // Tells KeepGroup which words give the size of the box; for Other no size is looked up.
  enum class TKept { Object, Shape, Other };

  // Keeps the current group as it is, shown as a box of the size it names.
  void KeepGroup(TKept kind) {
    Flush();
    // Copied before the state is popped, since the group's start and formatting are needed
    // afterwards.
    const TState at = S();
    const qsizetype close = SkipToGroupEnd();
    if (overflow > 0)
      --overflow;
    else if (stack.size() > 1)
      stack.pop_back();
    TRawGroup raw;
    raw.group = Slice(at.groupStart, close);
    if (!raw.group.endsWith('}'))
      raw.group += '}';
    if (kind == TKept::Object) {
      raw.widthTw = Clamp(FindParam(raw.group, "objw"), 0, kMaxTwips * 4);
      raw.heightTw = Clamp(FindParam(raw.group, "objh"), 0, kMaxTwips * 4);
    } else if (kind == TKept::Shape) {
      // A shape gives its edges rather than its size: \shpleft720 and \shpright2160 make a width
      // of 1440. Edges in the wrong order give 0.
      raw.widthTw = Clamp(FindParam(raw.group, "shpright") - FindParam(raw.group, "shpleft"), 0, kMaxTwips * 4);
      raw.heightTw = Clamp(FindParam(raw.group, "shpbottom") - FindParam(raw.group, "shptop"), 0, kMaxTwips * 4);
    }
    EmitRaw(std::move(raw), at);
  }

  void TextBytes(const char* s, qsizetype n) {
    if (skip > 0) {
      const qsizetype k = std::min<qsizetype>(skip, n);
      skip -= static_cast<int>(k);
      s += k;
      n -= k;
      if (n == 0)
        return;
    }
    TState& st = S();
    switch (st.dest) {
      case TDest::Text:
      case TDest::FieldInst:
      case TDest::FontTable:
      case TDest::LevelText:
      case TDest::StyleSheet:
        // Hidden text in a kept field is neither shown nor part of the field's result.
        if (st.dest == TDest::Text && st.ch.hidden && st.quiet)
          return;
        if (highSurrogate) {
          text += QChar(0xFFFD);  // a high surrogate with nothing to pair
          highSurrogate = 0;
        }
        if (st.codePage == 1252 && bytes.isEmpty()) {
          // Appended directly only when no bytes are waiting; otherwise it would get ahead of
          // them.
          AppendDecoded(text, s, n, 1252);  // one byte a character: nothing to wait for
        } else {
          bytes.append(s, n);  // a double-byte character may continue in the next \'hh
        }
        break;
      case TDest::ColorTable:
        for (qsizetype i = 0; i < n; ++i)
          if (s[i] == ';')
            EndColor();
        break;
      case TDest::Picture:
        // The bytes are not gathered when nobody wants pictures, or when the picture will be kept
        // as its original group anyway.
        if (!o.wantPictures_ || pict.kind == 3)
          return;
        // Anything that is no hex digit, such as a blank, is passed over. "4" at the end of one
        // run and "1" at the start of the next still make the byte 0x41.
        for (qsizetype i = 0; i < n; ++i) {
          const int v = HexValue(s[i]);
          if (v < 0)
            continue;
          if (pict.nibble < 0) {
            pict.nibble = v;
          } else {
            pict.data += static_cast<char>(pict.nibble << 4 | v);
            pict.nibble = -1;
          }
        }
        break;
      default:
        break;
    }
  }

  void EndColor() {
    ++o.tablesRevision_;
    // An entry that names no component, such as the lone semicolon many tables begin with, becomes
    // a colour without a value. It still takes a place, because text refers to colours by their
    // position. If only some components are named, the missing ones count as 0.
    if (red < 0 && green < 0 && blue < 0)
      o.colors_.emplace_back();
    else
      o.colors_.emplace_back(std::max(red, 0), std::max(green, 0), std::max(blue, 0));
    // Reset for the next entry, which would otherwise inherit these components.
    red = green = blue = -1;
  }

  void Symbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}': {
        const char b = c;
        // Escaped characters take the same way as plain text, so they count as replacement
        // characters and keep their place among the waiting bytes.
        TextBytes(&b, 1);
        return;
      }
      case '~': Char(0xA0); return;
      case '-': Char(0xAD); return;
      case '_': Char(0x2011); return;
      case '\r':
      // A backslash before a line break means \par. Of CR LF only the CR gets here; the LF is then
      // dropped by Run, so there is one paragraph and not two.
      case '\n': Word(W::Par, {}, false, 0); return;
      case '*': return;  // only meaningful right after '{'
      default: return;
    }
  }

  void Char(char32_t c) {
    if (skip > 0) {
      --skip;
      return;
    }
    const TDest d = S().dest;
    if (d == TDest::Text || d == TDest::FieldInst || d == TDest::FontTable || d == TDest::LevelText ||
        d == TDest::StyleSheet)
      AddChar(c);
  }

  void HexByte(int v) {
    const char b = static_cast<char>(v);
    // Escaped bytes mean nothing in hex data or a colour table, but they still count towards the
    // characters to skip.
    if (S().dest == TDest::Picture || S().dest == TDest::ColorTable) {
      if (skip > 0)
        --skip;
      return;
    }
    TextBytes(&b, 1);
  }

  void StartPicture() {
    TState& s = S();
    s.dest = TDest::Picture;
    s.pictOwner = true;
    // Start of the group that holds the \pict word; EndPicture cuts from here when the picture has
    // to be kept as it is.
    pict.start = s.groupStart;
    pict.kind = 0;
    pict.w = pict.h = pict.goalW = pict.goalH = 0;
    pict.scaleX = pict.scaleY = 100;
    pict.data.clear();
    pict.nibble = -1;
  }

  // Carries out one known control word. Words that stand for characters come first and return
  // before the flush, so they join the current run of text. The others flush, then are taken by
  // the destination if it has its own reading of them, and only then change the formatting.
  void Word(W w, const TWordInfo& info, bool hasParam, long long param) {
    TState& s = S();
    // A switch without a number is on: \b and \b1 turn bold on, \b0 turns it off.
    const int on = hasParam ? (param != 0) : 1;
    const int n = Clamp(param, -kMaxParam, kMaxParam);
    if (w == W::Char) {
      Char(info.ch);
      return;
    }
    if (w == W::U) {
      if (skip > 0) {
        --skip;
        return;
      }
      long long v = n;
      if (v < 0)
        v += 65536;
      if (v < 0 || v > 0xFFFF)
        v = 0xFFFD;
      // control characters are no text; a bare \u is no character
      const bool keep = hasParam && (v >= 0x20 || v == '\t');
      const TDest d = s.dest;
      if (keep && (d == TDest::Text || d == TDest::FieldInst || d == TDest::FontTable || d == TDest::LevelText ||
                   d == TDest::StyleSheet))
        AddChar(static_cast<char32_t>(v));
      skip = s.uc;
      return;
    }
    if (w == W::Tab) {
      Char(u'\t');
      return;
    }
    if (w == W::Line) {
      // Sent as the line separator, which breaks the line without ending the paragraph.
      Char(0x2028);
      return;
    }
    if (w == W::NestCell) {
      // Tables inside a cell are not built as tables: their cells are parted by tabs, and \nestrow
      // below ends a paragraph for each row.
      Char(u'\t');
      return;
    }
    if (skip > 0 && w != W::Bin) {
      --skip;
      return;
    }
    // Text read so far must leave with the formatting in force before this word.
    Flush();
    // words that only mean something in one table
    switch (s.dest) {
      case TDest::FontTable:
        ++o.tablesRevision_;
        if (w == W::F) {
          curFont = n;
          // Indexing creates the entry, so a font without a name still exists in the table.
          o.fonts_[curFont];
        } else if (w == W::FCharset) {
          o.fonts_[curFont].codePage = CodePageOfCharset(n);
        } else if (w == W::Cpg && n > 0) {
          // A later \cpg replaces the code page that the charset gave.
          o.fonts_[curFont].codePage = n;
        }
        return;
      case TDest::StyleSheet:
        if (w == W::S) {
          curStyle = Clamp(n, 0, kMaxParam);
          o.styles_[curStyle];
        } else if (w == W::Outline) {
          o.styles_[curStyle].outline = n >= 0 && n <= 5 ? n : -1;
        } else if (w == W::SkipDest) {
          SkipGroup();
        }
        return;
      case TDest::ColorTable:
        if (w == W::Red)
          red = Clamp(n, 0, 255);
        else if (w == W::Green)
          green = Clamp(n, 0, 255);
        else if (w == W::Blue)
          blue = Clamp(n, 0, 255);
        return;
      case TDest::ListTable:
        if (w == W::List)
          lists.emplace_back();
        else if (w == W::ListId && !lists.empty())
          lists.back().id = n;
        else if (w == W::ListLevel && !lists.empty() && lists.back().levels.size() < 9)
          lists.back().levels.emplace_back();
        else if (w == W::LevelNfc && !lists.empty() && !lists.back().levels.empty())
          lists.back().levels.back().nfc = n;
        else if (w == W::LevelText) {
          // Set on the \leveltext group's own state, so the list table is the destination again
          // once that group closes. PopGroup then stores the gathered text in the newest level.
          s.dest = TDest::LevelText;
          levelText.clear();
        }
        return;
      case TDest::ListOverrideTable:
        if (w == W::ListOverride)
          overrides.emplace_back();
        else if (w == W::ListId && !overrides.empty())
          overrides.back().id = n;
        else if (w == W::Ls && !overrides.empty())
          overrides.back().ls = n;
        return;
      case TDest::Pn:
        switch (w) {
          // A bullet is final: the number formats below change nothing once it is set, whereas
          // \pnlvlbody and \pnlvl only supply decimal when no kind is known yet.
          case W::PnLvlBlt: s.pa.pn = TListKind::Disc; break;
          case W::PnLvlBody:
            if (s.pa.pn == TListKind::None)
              s.pa.pn = TListKind::Decimal;
            break;
          case W::PnLvl:
            // Levels are written from 1 and kept from 0, so \pnlvl2 gives 1.
            s.pa.pnLevel = Clamp(n - 1, 0, 8);
            if (s.pa.pn == TListKind::None)
              s.pa.pn = TListKind::Decimal;
            break;
          case W::PnDec: if (s.pa.pn != TListKind::Disc) s.pa.pn = TListKind::Decimal; break;
          case W::PnUcLtr: if (s.pa.pn != TListKind::Disc) s.pa.pn = TListKind::UpperAlpha; break;
          case W::PnLcLtr: if (s.pa.pn != TListKind::Disc) s.pa.pn = TListKind::LowerAlpha; break;
          case W::PnUcRm: if (s.pa.pn != TListKind::Disc) s.pa.pn = TListKind::UpperRoman; break;
          case W::PnLcRm: if (s.pa.pn != TListKind::Disc) s.pa.pn = TListKind::LowerRoman; break;
          case W::PnLvlCont: s.pa.pn = TListKind::None; break;
          case W::SkipDest: SkipGroup(); break;
          default: break;
        }
        return;
      case TDest::Picture:
        switch (w) {
          case W::PngBlip: pict.kind = 1; break;
          case W::JpegBlip: pict.kind = 2; break;
          case W::OtherBlip: pict.kind = 3; pict.data.clear(); break;
          case W::PicW: pict.w = Clamp(n, 0, kMaxParam); break;
          case W::PicH: pict.h = Clamp(n, 0, kMaxParam); break;
          case W::PicWGoal: pict.goalW = Clamp(n, 0, kMaxTwips * 4); break;
          case W::PicHGoal: pict.goalH = Clamp(n, 0, kMaxTwips * 4); break;
          case W::PicScaleX: pict.scaleX = Clamp(n, 1, 1000); break;
          case W::PicScaleY: pict.scaleY = Clamp(n, 1, 1000); break;
          case W::SkipDest: SkipGroup(); break;
          default: break;
        }
        return;
      case TDest::FieldInst:
      case TDest::Ignore:
      case TDest::LevelText:
        if (w == W::SkipDest)
          SkipGroup();
        return;
      default:
        break;
    }

    switch (w) {
      case W::Unknown:
      case W::Rtf:
        break;
      // \nonshppict holds a second copy of a picture already given in \shppict, so reading both
      // would show it twice.
      case W::SkipDest:
      case W::NonShpPict:
        SkipGroup();
        break;
      case W::ListText:
        // The label as the writer drew it: our list draws its own, unless the list is unknown
        // here, and then the label's text ("10.") is all there is of it.
        if (ListResolves(s.pa))
          SkipGroup();
        break;
      case W::FontTable:
        s.dest = TDest::FontTable;
        break;
      case W::StyleSheet:
        s.dest = TDest::StyleSheet;
        // Taken here because the group's own state is on top of the stack now; entries will be
        // deeper.
        styleSheetDepth = stack.size();
        break;
      case W::ColorTable:
        s.dest = TDest::ColorTable;
        red = green = blue = -1;
        break;
      case W::ListTable:
        s.dest = TDest::ListTable;
        break;
      case W::ListOverrideTable:
        s.dest = TDest::ListOverrideTable;
        break;
      case W::Pn:
        s.dest = TDest::Pn;
        s.pa.pn = TListKind::None;
        s.pa.pnLevel = 0;
        break;
      case W::Pict:
        StartPicture();
        break;
      // Taken whole, with any result picture inside, so nothing of it is read as ordinary text.
      case W::Object:
        KeepGroup(TKept::Object);
        break;
      case W::Shp:
        KeepGroup(TKept::Shape);
        break;
      case W::Footnote:
        KeepGroup(TKept::Other);
        break;
      case W::Field:
        // The index must be taken before the field is added. Inner groups copy it together with
        // the state.
        s.field = static_cast<int>(fields.size());
        s.fieldOwner = true;
        fields.push_back({});
        fields.back().start = s.groupStart;
        fields.back().outerQuiet = s.quiet;
        // only a hyperlink's result shows as text; anything else in a field is kept with it
        s.quiet = true;
        break;
      case W::FldInst:
        // An instruction outside any field has nowhere to go and is dropped.
        s.dest = s.field >= 0 ? TDest::FieldInst : TDest::Ignore;
        break;
      case W::FldRslt:
        if (s.field >= 0) {
          TField& f = fields[s.field];
          f.hasResult = true;
          QString target;
          // The instruction must already be complete, which holds when \fldinst stands before
          // \fldrslt. For a hyperlink the quiet flag is lifted in the result's group only, so its
          // text reaches the sink with the link's number. Within a field that is itself kept, the
          // link stays quiet.
          if (HyperlinkTarget(f.inst, target) && !f.outerQuiet) {
            f.hyperlink = true;
            o.links_.push_back(target);
            s.ch.href = static_cast<int>(o.links_.size()) - 1;
            s.quiet = false;
          } else {
            s.quiet = true;
          }
        }
        break;
      // The group's content is read as usual: the \pict inside \shppict starts the picture. The
      // list words act only within their tables.
      case W::ShpPict:
      case W::List:
      case W::ListLevel:
      case W::LevelText:
      case W::ListOverride:
        break;
      case W::Ansi: docCp = 1252; break;
      case W::Mac: docCp = 10000; break;
      case W::Pc: docCp = 437; break;
      case W::Pca: docCp = 850; break;
      case W::AnsiCpg:
        if (n > 0)
          docCp = n;
        // The current state took its code page from the old default and must be brought up to
        // date.
        s.codePage = CodePageOf(s.ch);
        break;
      case W::Deff:
        o.deff_ = n;
        ++o.tablesRevision_;
        s.codePage = CodePageOf(s.ch);
        break;
      case W::F:
        s.ch.font = n;
        s.codePage = CodePageOf(s.ch);
        break;
      case W::Plain: {
        // \plain resets the character formatting, but the link comes from the field around the
        // text and must last until the result ends.
        const int href = s.ch.href;
        s.ch = TCharState{};
        s.ch.href = href;
        s.codePage = CodePageOf(s.ch);
        break;
      }
      case W::B: s.ch.bold = on; break;
      case W::I: s.ch.italic = on; break;
      case W::Ul: s.ch.underline = on ? 1 : 0; break;
      case W::UlNone: s.ch.underline = 0; break;
      case W::UlDot: s.ch.underline = on ? 3 : 0; break;
      case W::UlDash: s.ch.underline = on ? 2 : 0; break;
      case W::UlDashDot: s.ch.underline = on ? 4 : 0; break;
      case W::UlDashDotDot: s.ch.underline = on ? 5 : 0; break;
      case W::UlWave: s.ch.underline = on ? 6 : 0; break;
      case W::Strike: s.ch.strike = on; break;
      // Sizes are in half points, so a bare \fs means 24, or 12 points.
      case W::Fs: s.ch.halfPoints = hasParam ? Clamp(n, 2, 3276) : 24; break;
      // Colour 0 is kept as a table index for the text, while for the background below it means
      // none.
      case W::Cf: s.ch.fg = hasParam ? Clamp(n, -1, kMaxParam) : -1; break;
      case W::Cb: s.ch.bg = hasParam && n > 0 ? Clamp(n, -1, kMaxParam) : -1; break;
      case W::V: s.ch.hidden = on; break;
      case W::Caps: s.ch.caps = on; break;
      case W::Super: s.ch.vertical = 1; break;
      case W::Sub: s.ch.vertical = 2; break;
      case W::NoSuperSub: s.ch.vertical = 0; break;
      // Raising by any amount is shown as superscript and lowering as subscript; an amount of 0
      // returns to the normal line.
      case W::Up: s.ch.vertical = (!hasParam || n > 0) ? 1 : 0; break;
      case W::Dn: s.ch.vertical = (!hasParam || n > 0) ? 2 : 0; break;
      // Clears list, style and table membership too, so a paragraph after \pard is in a table only
      // if \intbl or \itap says so again.
      case W::Pard: s.pa = TParaState{}; break;
      case W::Ql: s.pa.align = 0; break;
      case W::Qc: s.pa.align = 1; break;
      case W::Qr: s.pa.align = 2; break;
      case W::Qj: s.pa.align = 3; break;
      case W::Li: s.pa.left = Clamp(n, -kMaxTwips, kMaxTwips); break;
      case W::Ri: s.pa.right = Clamp(n, -kMaxTwips, kMaxTwips); break;
      case W::Fi: s.pa.first = Clamp(n, -kMaxTwips, kMaxTwips); break;
      case W::Sb: s.pa.before = Clamp(n, 0, kMaxTwips); break;
      case W::Sa: s.pa.after = Clamp(n, 0, kMaxTwips); break;
      // Levels past 5 are body text in Word; headings go to 6.
      case W::Outline: s.pa.outline = n >= 0 && n <= 5 ? n : -1; break;
      case W::Checked: s.pa.checked = hasParam && n == 0 ? 0 : 1; break;
      case W::InTbl: s.pa.inTable = on; break;
      case W::Itap: s.pa.inTable = n > 0; break;
      case W::Ls: s.pa.ls = Clamp(n, 0, kMaxParam); break;
      case W::Ilvl: s.pa.ilvl = Clamp(n, 0, 8); break;
      case W::S: s.pa.style = Clamp(n, 0, kMaxParam); break;
      case W::TrowD:
        // A new row definition starts from nothing; cells and borders of the row before do not
        // carry over.
        o.row_ = TRowDef{};
        cellDef = TCellDef{};
        s.pa.inTable = true;
        break;
      case W::CellX:
        if (static_cast<int>(o.row_.cells.size()) < kMaxColumns) {
          // \cellx comes last in a cell's definition, so all properties gathered since the
          // previous one belong to this cell. They are reset even when the cell is dropped, to
          // keep them from leaking into the next.
          cellDef.right = Clamp(n, -kMaxTwips, kMaxTwips * 4);
          o.row_.cells.push_back(cellDef);
        }
        cellDef = TCellDef{};
        break;
      case W::TrLeft: o.row_.left = Clamp(n, -kMaxTwips, kMaxTwips); break;
      case W::TrGaph: o.row_.gap = Clamp(n, 0, 1440); break;
      case W::Border: o.row_.borders = true; break;
      case W::ClCbPat: cellDef.bg = Clamp(n, -1, kMaxParam); break;
      case W::ClMgf: cellDef.mergeFirst = true; break;
      case W::ClMrg: cellDef.merged = true; break;
      case W::ClVMgf: cellDef.vMergeFirst = true; break;
      case W::ClVMrg: cellDef.vMerged = true; break;
      case W::Cell:
        if (!s.quiet) {
          o.sink_.CellEnd(s.ch, s.pa, ListOf(s.pa));
          paraHasContent = false;
        }
        break;
      case W::Row:
        if (!s.quiet)
          o.sink_.RowEnd(o.row_);
        // what follows is a new row only if it says so (\trowd or \intbl)
        s.pa.inTable = false;
        break;
      case W::Sect:
        // A section break directly after \par would otherwise add an empty paragraph.
        if (!paraHasContent)
          break;
        [[fallthrough]];
      case W::Par:
      case W::Page:
      case W::NestRow:
        // In a kept field no paragraph reaches the sink; the break is noted as a line feed in the
        // field's result.
        if (!s.quiet) {
          o.sink_.ParagraphEnd(s.ch, s.pa, ListOf(s.pa));
          paraHasContent = false;
        } else if (s.field >= 0) {
          fields[s.field].result += u'\n';
        }
        break;
      case W::Uc: s.uc = Clamp(n, 0, 16); break;
      default:
        break;
    }
  }

  void Run() {
    while (p < end) {
      const char c = *p;
      if (c == '{') {
        PushGroup(p - begin);
        ++p;
        // "{\*\name": a destination that may be ignored unless we know it
        if (end - p >= 2 && p[0] == '\\' && p[1] == '*') {
          // The name is only peeked at: for a known destination p stays on its backslash, and the
          // next round reads it as an ordinary control word. Everything else marked \* is dropped
          // with its group, including a \* that no control word follows.
          p += 2;
          while (p < end && (*p == ' ' || *p == '\r' || *p == '\n'))
            ++p;
          if (p < end && *p == '\\' && p + 1 < end && IsLetter(p[1])) {
            const char* name = p + 1;
            const char* q = name;
            while (q < end && IsLetter(*q) && q - name < 32)
              ++q;
            const TWordInfo* info = Words().Find(std::string_view(name, q - name));
            const W w = info ? info->w : W::Unknown;
            const bool known = w == W::FldInst || w == W::ShpPict || w == W::Pn || w == W::ListTable ||
                               w == W::ListOverrideTable || w == W::Pict || w == W::Field || w == W::FldRslt;
            if (!known)
              SkipGroup();
          } else {
            SkipGroup();
          }
        }
        continue;
      }
      if (c == '}') {
        PopGroup(p - begin);
        ++p;
        continue;
      }
      if (c == '\\') {
        ++p;
        if (p >= end)
          break;
        if (IsLetter(*p)) {
          const char* name = p;
          while (p < end && IsLetter(*p))
            ++p;
          // All letters are consumed, but only the first 32 are looked up, which bounds the work
          // on garbage.
          std::string_view word(name, std::min<qsizetype>(p - name, 32));
          bool hasParam = false;
          long long param = 0;
          if (p < end && (*p == '-' || (*p >= '0' && *p <= '9'))) {
            hasParam = true;
            param = ReadNumber();
          }
          // One blank after a control word belongs to the word. Further blanks are text.
          if (p < end && *p == ' ')
            ++p;
          const TWordInfo* info = Words().Find(word);
          if (!info) {
            if (skip > 0)
              --skip;
            continue;
          }
          if (info->w == W::Bin) {
            // The bytes are jumped even when they are not used, as they may look like braces or
            // control words. A length beyond the end of the input is cut to what is left.
            const long long n = hasParam && param > 0 ? std::min<long long>(param, end - p) : 0;
            if (skip > 0) {
              --skip;
            } else if (S().dest == TDest::Picture && o.wantPictures_ && pict.kind != 3) {
              pict.data.append(p, static_cast<qsizetype>(n));
            }
            p += n;
            continue;
          }
          Word(info->w, *info, hasParam, param);
          continue;
        }
        if (*p == '\'') {
          ++p;
          const int hi = p < end ? HexValue(*p) : -1;
          const int lo = p + 1 < end ? HexValue(p[1]) : -1;
          // \'e4 gives the byte 0xE4. With only one valid digit that digit is dropped, and with
          // none reading goes on directly after the quote.
          if (hi >= 0 && lo >= 0) {
            p += 2;
            HexByte(hi << 4 | lo);
          } else if (hi >= 0) {
            ++p;
          }
          continue;
        }
        Symbol(*p);
        ++p;
        continue;
      }
      // line breaks are not text, and other control bytes are line noise (truncated files, padding)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        ++p;
        continue;
      }
      // The byte here is known to be text, so each stretch is at least one byte long and the loop
      // moves on.
      const char* s = p;
      while (p < end && !EndsText(*p))
        ++p;
      TextBytes(s, p - s);
    }
    Flush();
    // The input may break off inside the font table. PopGroup then never tidied the names, and
    // they would keep their semicolons.
    if (S().dest == TDest::FontTable)
      TidyFontNames();
    o.sink_.Finish();
  }
};

const TFont* TRtfParser::FontOf(const TCharState& ch) const {
  // A negative number means that the text named no font, and the document's default is used. The
  // result is null when the table has no such font.
  const auto it = fonts_.find(ch.font >= 0 ? ch.font : deff_);
  return it == fonts_.end() ? nullptr : &it->second;
}

void TRtfParser::Parse(const QByteArray& rtf) {
  // Positions, states and lists start afresh with each call. What the tables gathered stays in the
  // parser, where it can be read during and after the run.
  TImpl impl(*this, rtf);
  impl.Run();
}

// Gives 0 for a charset it does not know, which makes CodePageOf use the document's code page
// instead.
int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 2: return 1252;  // symbol fonts: keep the bytes as they are
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
  }
}

}  // namespace rtf::detail
