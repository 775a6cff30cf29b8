/*
 * Works out which paragraph style a block has and lays a style over blocks and their text. StyleOf
 * reads a style from a block format, and StyledBlock uses it to take the old style's traces away
 * before it sets the new ones. StyleCharFormat gives the matching look for the text. ApplyStyle
 * joins the three for a selection, block by block, inside one edit block. The caption and RTF name
 * functions are plain tables, and StyleFromRtf goes the other way, from a foreign style name and
 * outline level to a style.
 */
#include "ParagraphStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace rtf {
namespace {

// These values also serve as a mark: StyledBlock takes a margin equal to one of them as set by the
// style and removes it. If they change, margins already stored in documents no longer match and
// stay behind as if the user had set them.
constexpr qreal kHeadingAbove = 10, kHeadingBelow = 4;  // pixels
constexpr qreal kQuoteIndent = 24;

bool IsHeading(TParaStyle s) {
  return s == TParaStyle::Title || s == TParaStyle::Heading1 || s == TParaStyle::Heading2 ||
         s == TParaStyle::Heading3;
}

QString CodeFamily() {
  static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  return family;
}

}  // namespace

TParaStyle StyleOf(const QTextBlockFormat& f) {
  if (f.hasProperty(StyleProperty)) {
    // A number outside the enum counts as Body, so the cast cannot yield a value the switches do
    // not know.
    const int v = f.intProperty(StyleProperty);
    return v >= 0 && v < kParaStyleCount ? static_cast<TParaStyle>(v) : TParaStyle::Body;
  }
  // Qt's level decides only when our own property is absent. Levels 3 and deeper all become
  // Heading3.
  if (const int level = f.headingLevel(); level > 0)
    return level == 1 ? TParaStyle::Heading1 : level == 2 ? TParaStyle::Heading2 : TParaStyle::Heading3;
  if (f.intProperty(QTextFormat::BlockQuoteLevel) > 0)
    return TParaStyle::Quote;
  if (f.hasProperty(QTextFormat::BlockCodeFence) || f.hasProperty(QTextFormat::BlockCodeLanguage) ||
      f.nonBreakableLines())
    return TParaStyle::Code;
  return TParaStyle::Body;
}

QString StyleCaption(TParaStyle s) {
  switch (s) {
    case TParaStyle::Title: return QStringLiteral("Title");
    case TParaStyle::Heading1: return QStringLiteral("Heading 1");
    case TParaStyle::Heading2: return QStringLiteral("Heading 2");
    case TParaStyle::Heading3: return QStringLiteral("Heading 3");
    case TParaStyle::Quote: return QStringLiteral("Quote");
    case TParaStyle::Code: return QStringLiteral("Code");
    default: return QStringLiteral("Body");
  }
}

QString StyleRtfName(TParaStyle s) {
  switch (s) {
    case TParaStyle::Title: return QStringLiteral("Title");
    case TParaStyle::Heading1: return QStringLiteral("heading 1");
    case TParaStyle::Heading2: return QStringLiteral("heading 2");
    case TParaStyle::Heading3: return QStringLiteral("heading 3");
    case TParaStyle::Quote: return QStringLiteral("Quote");
    case TParaStyle::Code: return QStringLiteral("Code");
    default: return QStringLiteral("Normal");
  }
}

TParaStyle StyleFromRtf(const QString& rawName, int outlineLevel) {
  // Names are compared in lower case with single spaces, so " Heading  2" matches "heading 2". A
  // known name wins over the outline level, which is used last. Bare "titre" is a title, while
  // "titre 1" was already caught as a heading by the numbered pattern.
  const QString name = rawName.simplified().toLower();
  // "heading 2", "Heading2", and the same in the languages word processors are most used in
  static const QRegularExpression numbered(QString::fromUtf8(
      "^(heading|überschrift|titre|titolo|título|encabezado|kop|rubrik|nagłówek|"
      "заголовок) ?([1-9])$"));
  if (const auto m = numbered.match(name); m.hasMatch()) {
    const int n = m.captured(2).toInt();
    return n == 1 ? TParaStyle::Heading1 : n == 2 ? TParaStyle::Heading2 : TParaStyle::Heading3;
  }
  static const char* const titles[] = {"title", "titel", "titre", "titolo", "título", "document title"};
  for (const char* t : titles)
    if (name == QString::fromUtf8(t))
      return TParaStyle::Title;
  // the style names of older note texts
  if (name == u"heading")
    return TParaStyle::Heading1;
  if (name == u"subheading" || name == u"subtitle")
    return TParaStyle::Heading2;
  static const char* const quotes[] = {"quote", "quotations", "quotation", "block text", "intense quote",
                                       "citation", "zitat", "blockquote"};
  for (const char* q : quotes)
    if (name == QLatin1String(q))
      return TParaStyle::Quote;
  static const char* const codes[] = {"code", "html preformatted", "preformatted text", "source text",
                                      "source code", "plain text", "code block"};
  for (const char* c : codes)
    if (name == QLatin1String(c))
      return TParaStyle::Code;
  if (outlineLevel >= 0 && outlineLevel < 9)
    return outlineLevel == 0 ? TParaStyle::Heading1 : outlineLevel == 1 ? TParaStyle::Heading2 : TParaStyle::Heading3;
  return TParaStyle::Body;
}

QTextBlockFormat StyledBlock(QTextBlockFormat f, TParaStyle style) {
  // The old style must be read before its properties are cleared below, because they are what
  // StyleOf looks at.
  const TParaStyle old = StyleOf(f);
  // what the old style set goes, unless the user changed it since
  if (IsHeading(old)) {
    if (f.topMargin() == kHeadingAbove)
      f.clearProperty(QTextFormat::BlockTopMargin);
    if (f.bottomMargin() == kHeadingBelow)
      f.clearProperty(QTextFormat::BlockBottomMargin);
  } else if (old == TParaStyle::Quote) {
    if (f.leftMargin() == kQuoteIndent)
      f.clearProperty(QTextFormat::BlockLeftMargin);
    if (f.rightMargin() == kQuoteIndent)
      f.clearProperty(QTextFormat::BlockRightMargin);
  }
  // All marks go, not just our own: a heading level, quote level, code fence or non-breakable flag
  // left behind would make StyleOf report the old style for a block set to Body.
  for (const int p : {int(StyleProperty), int(QTextFormat::HeadingLevel), int(QTextFormat::BlockQuoteLevel),
                      int(QTextFormat::BlockCodeFence), int(QTextFormat::BlockCodeLanguage),
                      int(QTextFormat::BlockNonBreakableLines)})
    f.clearProperty(p);
  if (style == TParaStyle::Body)
    return f;
  f.setProperty(StyleProperty, static_cast<int>(style));
  switch (style) {
    case TParaStyle::Heading1: f.setHeadingLevel(1); break;
    case TParaStyle::Heading2: f.setHeadingLevel(2); break;
    case TParaStyle::Heading3: f.setHeadingLevel(3); break;
    case TParaStyle::Quote:
      f.setProperty(QTextFormat::BlockQuoteLevel, 1);
      // A margin still present here is one the user chose, so it stays. From Heading1 to Quote, a
      // top margin of 10 is gone by now and the left margin becomes 24; a left margin of 40 set by
      // hand remains 40.
      if (!f.hasProperty(QTextFormat::BlockLeftMargin))
        f.setLeftMargin(kQuoteIndent);
      if (!f.hasProperty(QTextFormat::BlockRightMargin))
        f.setRightMargin(kQuoteIndent);
      break;
    case TParaStyle::Code: f.setProperty(QTextFormat::BlockCodeFence, QVariant::fromValue(QChar(u'`'))); break;
    default: break;
  }
  if (IsHeading(style)) {
    if (!f.hasProperty(QTextFormat::BlockTopMargin))
      f.setTopMargin(kHeadingAbove);
    if (!f.hasProperty(QTextFormat::BlockBottomMargin))
      f.setBottomMargin(kHeadingBelow);
  }
  return f;
}

QTextCharFormat StyleCharFormat(TParaStyle style, const QFont& bodyFont) {
  // A font sized in pixels has no positive point size, and 10 points stand in for it. With an 8
  // point body, Body text stays at 8, but headings are reckoned from 10: Title 20, Heading1 16,
  // Heading2 13, Heading3 11.
  const qreal body = bodyFont.pointSizeF() > 0 ? bodyFont.pointSizeF() : 10;
  // headings stand out from small body fonts too (the default note font is 8 points)
  auto size = [body](qreal factor) { return std::round(std::max<qreal>(body, 10) * factor); };
  QTextCharFormat f;
  // Weight, slant, size and family are set for every style, Body included, because the result is
  // merged over existing text: a property left out would let the old heading's bold or the code
  // font show through.
  f.setFontWeight(QFont::Normal);
  f.setFontItalic(false);
  f.setFontPointSize(body);
  f.setFontFamilies(QStringList{bodyFont.family()});
  switch (style) {
    case TParaStyle::Title: f.setFontPointSize(size(2.0)); f.setFontWeight(QFont::Bold); break;
    case TParaStyle::Heading1: f.setFontPointSize(size(1.6)); f.setFontWeight(QFont::Bold); break;
    case TParaStyle::Heading2: f.setFontPointSize(size(1.3)); f.setFontWeight(QFont::Bold); break;
    case TParaStyle::Heading3: f.setFontPointSize(size(1.1)); f.setFontWeight(QFont::Bold); break;
    case TParaStyle::Quote: f.setFontItalic(true); break;
    case TParaStyle::Code: f.setFontFamilies(QStringList{CodeFamily()}); break;
    default: break;
  }
  return f;
}

void ApplyStyle(QTextCursor& cursor, TParaStyle style, const QFont& bodyFont) {
  QTextDocument* doc = cursor.document();
  if (!doc)
    return;
  const QTextBlock first = doc->findBlock(cursor.selectionStart());
  const QTextBlock last = doc->findBlock(cursor.selectionEnd());
  const QTextCharFormat look = StyleCharFormat(style, bodyFont);
  // A cursor of its own does the work, so the caller's selection is not moved.
  QTextCursor c(doc);
  c.beginEditBlock();
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    const TParaStyle old = StyleOf(b.blockFormat());
    c.setPosition(b.position());
    c.setBlockFormat(StyledBlock(b.blockFormat(), style));
    // the text takes the new style's look; the same style again leaves its words as they are
    if (old != style) {
      // The fragments are listed before any is changed, since merging a format can join or split
      // fragments under the iterator. Positions stay valid because only formats change, not text.
      std::vector<std::pair<int, int>> runs;
      for (auto it = b.begin(); !it.atEnd(); ++it)
        runs.emplace_back(it.fragment().position(), it.fragment().length());
      for (const auto& [pos, len] : runs) {
        c.setPosition(pos);
        c.setPosition(pos + len, QTextCursor::KeepAnchor);
        c.mergeCharFormat(look);
      }
      // The paragraph mark takes the look too, which gives an empty block the right font for text
      // typed into it later.
      c.setPosition(b.position());
      QTextCharFormat mark = b.charFormat();
      mark.merge(look);
      c.setBlockCharFormat(mark);
    }
    if (b == last)
      break;
  }
  c.endEditBlock();
}

}  // namespace rtf
