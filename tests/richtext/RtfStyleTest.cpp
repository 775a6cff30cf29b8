// Paragraph styles through RTF: ours written and read back, word processors' read as ours.
#include "DocDump.h"
#include "ParagraphStyle.h"
#include "Rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

namespace {

using rtf::TParaStyle;

// The whole text has to match and the first hit in document order wins, so a test needs paragraphs
// whose texts differ. The walk goes through table cells too. With no match the result is an
// invalid block, whose formats read as defaults.
QTextBlock BlockWith(const QTextDocument& doc, const QString& text) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.text() == text)
      return b;
  return {};
}

// Uses EXPECT because ASSERT can't return from a function that has a result. A missing text is
// recorded as a failure, and the function goes on with the format of an invalid block.
TParaStyle StyleOfText(const QTextDocument& doc, const QString& text) {
  const QTextBlock b = BlockWith(doc, text);
  EXPECT_TRUE(b.isValid()) << text.toStdString();
  return rtf::StyleOf(b.blockFormat());
}

// A style with the marks it should leave outside our own enum: its name in the style sheet, and a
// heading level that is 0 for a style that is no heading.
struct TStyleCase {
  TParaStyle style;
  const char* rtfName;
  int headingLevel;  // Qt's own, for HTML and Markdown
};

class StyleRoundTrip : public ::testing::TestWithParam<TStyleCase> {};

// Each style in a paragraph between body paragraphs: written as a style-sheet entry and an \s
// reference, read back as the same style with its look, the neighbours left as body text.
TEST_P(StyleRoundTrip, WrittenAsStyleSheetEntryAndReadBack) {
  const TStyleCase& c = GetParam();
  QTextDocument doc;
  // Family and size are fixed and passed to ApplyStyle, so the look it gives doesn't hang on the
  // default font of the machine running the test.
  QFont body(QStringLiteral("Liberation Sans"));
  body.setPointSize(10);
  doc.setDefaultFont(body);
  QTextCursor cur(&doc);
  cur.insertText(QStringLiteral("before"));
  cur.insertBlock();
  cur.insertText(QStringLiteral("styled"));
  rtf::ApplyStyle(cur, c.style, body);
  // A plain insertBlock() would carry the styled paragraph's block and character formats into the
  // next one. The empty formats stop that, so "after" starts as body text.
  cur.insertBlock(QTextBlockFormat(), QTextCharFormat());
  cur.setBlockFormat(QTextBlockFormat());
  cur.insertText(QStringLiteral("after"));

  const QByteArray written = rtf::Write(doc);
  // The space before and the ";}" after pin the name to the end of a style-sheet entry; "heading
  // 10" would not pass for "heading 1".
  EXPECT_TRUE(written.contains(QByteArray(" ") + c.rtfName + ";}")) << written.constData();
  QTextDocument back;
  back.setDefaultFont(body);
  rtf::Read(written, back);
  EXPECT_EQ(StyleOfText(back, QStringLiteral("styled")), c.style);
  // Checked apart from the style: Title, Quote and Code have to come back as themselves although
  // their level is 0, the same as body text.
  EXPECT_EQ(BlockWith(back, QStringLiteral("styled")).blockFormat().headingLevel(), c.headingLevel);
  EXPECT_EQ(StyleOfText(back, QStringLiteral("before")), TParaStyle::Body);
  EXPECT_EQ(StyleOfText(back, QStringLiteral("after")), TParaStyle::Body);
  EXPECT_EQ(Dump(back), Dump(doc));
  // and a second time unchanged
  EXPECT_EQ(rtf::Write(back), written);
}

INSTANTIATE_TEST_SUITE_P(
    EachStyle, StyleRoundTrip,
    ::testing::Values(TStyleCase{TParaStyle::Title, "Title", 0}, TStyleCase{TParaStyle::Heading1, "heading 1", 1},
                      TStyleCase{TParaStyle::Heading2, "heading 2", 2}, TStyleCase{TParaStyle::Heading3, "heading 3", 3},
                      TStyleCase{TParaStyle::Quote, "Quote", 0}, TStyleCase{TParaStyle::Code, "Code", 0}));

// A document with no style but body text has no style sheet at all.
TEST(RtfStyles, BodyTextNeedsNoStyleSheet) {
  QTextDocument doc;
  QTextCursor(&doc).insertText(QStringLiteral("just text"));
  const QByteArray written = rtf::Write(doc);
  EXPECT_FALSE(written.contains("\\stylesheet"));
  // The search is for a bare prefix, so it also rules out \s10 to \s19.
  EXPECT_FALSE(written.contains("\\s1"));
}

// Word processors' heading styles, by name in their own words, by outline level, and the styles
// nothing maps become body text.
TEST(RtfStyles, WordProcessorStylesBecomeOurs) {
  QTextDocument doc;
  rtf::Read(Fixture("word_headings.rtf"), doc);
  // An entry must equal its paragraph's text exactly, since BlockWith looks it up. "Fourth
  // heading" expects Heading3, because deeper levels fold onto that one instead of dropping to
  // body text.
  const struct {
    const char* text;
    TParaStyle style;
  } cases[] = {
      {"The title", TParaStyle::Title},
      {"First heading", TParaStyle::Heading1},
      {"Body text under it.", TParaStyle::Body},
      {"Second heading", TParaStyle::Heading2},
      {"Third heading", TParaStyle::Heading3},  // "Überschrift 3"
      {"Fourth heading", TParaStyle::Heading3},
      {"A quoted line.", TParaStyle::Quote},
      {"int main();", TParaStyle::Code},
      {"Chapter by outline", TParaStyle::Heading2},
      {"Own style line", TParaStyle::Body},
      {"Direct outline level", TParaStyle::Heading3},
      {"Unknown style number", TParaStyle::Body},
      {"Last line.", TParaStyle::Body},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StyleOfText(doc, QString::fromUtf8(c.text)), c.style) << c.text;
  // the look the word processor gave its heading stays as it was written
  const QTextCharFormat h1 = FormatAt(doc, QStringLiteral("First heading"));
  // 16 points is also what ApplyStyle gives a Heading1 over a 10 point body, so Arial on the next
  // line is the clearer sign that the source's look was kept.
  EXPECT_EQ(h1.fontPointSize(), 16);
  EXPECT_EQ(h1.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
  // the alignment written with the title stays
  EXPECT_EQ(BlockWith(doc, QStringLiteral("The title")).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
}

// The style names of older note texts and word processors' own map onto ours.
TEST(RtfStyles, StyleNamesMapOntoOurs) {
  // Outline levels count from 0, and -1 stands for none. "My heading" at 0 becomes Heading1; at 5,
  // which would be a sixth level, it is held at Heading3. A recognised name goes before the level,
  // so "Heading 2" at 0 stays Heading2. Letter case and the space before the digit make no
  // difference, as "Heading1" and "HEADING 2" show.
  const struct {
    const char* name;
    int outline;
    TParaStyle style;
  } cases[] = {
      {"Heading", -1, TParaStyle::Heading1},      {"Subheading", -1, TParaStyle::Heading2},
      {"Normal text", -1, TParaStyle::Body},      {"Keywords", -1, TParaStyle::Body},
      {"Paragraph Style", -1, TParaStyle::Body},  {"Centered", -1, TParaStyle::Body},
      {"Heading1", -1, TParaStyle::Heading1},     {"HEADING 2", -1, TParaStyle::Heading2},
      {"Titre 2", -1, TParaStyle::Heading2},      {"Titre", -1, TParaStyle::Title},
      {"\xd0\x97\xd0\xb0\xd0\xb3\xd0\xbe\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xbe\xd0\xba 1", -1, TParaStyle::Heading1},
      {"HTML Preformatted", -1, TParaStyle::Code}, {"Block Text", -1, TParaStyle::Quote},
      {"My heading", 0, TParaStyle::Heading1},    {"My heading", 5, TParaStyle::Heading3},
      {"Heading 2", 0, TParaStyle::Heading2},     {"Default Paragraph Style", -1, TParaStyle::Body},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rtf::StyleFromRtf(QString::fromUtf8(c.name), c.outline), c.style) << c.name << " " << c.outline;
}

// Headings, quotes and code pasted from a web page keep their styles through save and reopen
// (they used to come back as bold body text).
TEST(RtfStyles, WebPageHeadingsSurviveSaveAndReopen) {
  // Qt's import knows nothing of our styles, so they have to be recognised from the formats it
  // leaves behind, such as the heading level.
  QTextDocument pasted;
  pasted.setHtml(QStringLiteral("<h1>Big</h1><h2>Middle</h2><h3>Small</h3><h5>Tiny</h5><p>Words</p>"
                                "<blockquote>Said</blockquote><pre>x = 1;</pre>"));
  QTextDocument back;
  rtf::Read(rtf::Write(pasted), back);
  EXPECT_EQ(StyleOfText(back, QStringLiteral("Big")), TParaStyle::Heading1);
  EXPECT_EQ(StyleOfText(back, QStringLiteral("Middle")), TParaStyle::Heading2);
  EXPECT_EQ(StyleOfText(back, QStringLiteral("Small")), TParaStyle::Heading3);
  EXPECT_EQ(StyleOfText(back, QStringLiteral("Tiny")), TParaStyle::Heading3);
  EXPECT_EQ(StyleOfText(back, QStringLiteral("Words")), TParaStyle::Body);
  EXPECT_EQ(StyleOfText(back, QStringLiteral("Said")), TParaStyle::Quote);
  EXPECT_EQ(StyleOfText(back, QStringLiteral("x = 1;")), TParaStyle::Code);
  EXPECT_EQ(BlockWith(back, QStringLiteral("Big")).blockFormat().headingLevel(), 1);
}

// Changing a paragraph's style changes the look of its text; giving it the style it has leaves
// the words formatted by hand alone. One undo step takes the change back.
TEST(RtfStyles, ApplyingAStyleRestylesTheTextOnlyWhenTheStyleChanges) {
  QTextDocument doc;
  QFont body(QStringLiteral("Liberation Sans"));
  body.setPointSize(10);
  doc.setDefaultFont(body);
  QTextCursor cur(&doc);
  cur.insertText(QStringLiteral("plain "));
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cur.insertText(QStringLiteral("bold"), bold);
  // The paragraph is Body already, so there is no change of style and the bold word must survive
  // the call.
  rtf::ApplyStyle(cur, TParaStyle::Body, body);
  EXPECT_EQ(FormatAt(doc, QStringLiteral("bold")).fontWeight(), QFont::Bold);

  // Now the style does change, and text without a format of its own takes on the heading's weight
  // and its 16 points, up from the 10 of the body font.
  rtf::ApplyStyle(cur, TParaStyle::Heading1, body);
  EXPECT_EQ(FormatAt(doc, QStringLiteral("plain")).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(doc, QStringLiteral("plain")).fontPointSize(), 16);
  // Going back to Body is a change as well, so it overwrites the word once made bold by hand: its
  // weight ends as Normal, not as it was before the heading.
  rtf::ApplyStyle(cur, TParaStyle::Body, body);
  EXPECT_EQ(FormatAt(doc, QStringLiteral("bold")).fontWeight(), QFont::Normal);
  EXPECT_EQ(FormatAt(doc, QStringLiteral("plain")).fontPointSize(), 10);
  // Asks for the property and not its value. The margin has to be gone, since a margin of 0 left
  // behind would still differ from a paragraph that had no style.
  EXPECT_FALSE(doc.begin().blockFormat().hasProperty(QTextFormat::BlockTopMargin));
  // Undo takes back just the last call, so the paragraph is Heading1 again and not the Body it was
  // at first.
  doc.undo();
  EXPECT_EQ(rtf::StyleOf(doc.begin().blockFormat()), TParaStyle::Heading1);
}

// A selection over several paragraphs styles them all, a table cell's paragraph included.
TEST(RtfStyles, SelectionStylesEveryParagraphItTouches) {
  QTextDocument doc;
  QTextCursor cur(&doc);
  cur.insertText(QStringLiteral("one"));
  cur.insertBlock();
  cur.insertText(QStringLiteral("two"));
  cur.insertBlock();
  cur.insertText(QStringLiteral("three"));
  QTextCursor sel(&doc);
  // "one" takes positions 0 to 2 and the paragraph break 3, so "two" starts at 4 and position 5
  // lies behind its "t". Covering a paragraph in part is enough to style it whole; "three" starts
  // at 8, outside the selection.
  sel.setPosition(1);
  sel.setPosition(5, QTextCursor::KeepAnchor);  // "ne" to "t" of "two"
  rtf::ApplyStyle(sel, TParaStyle::Quote, doc.defaultFont());
  EXPECT_EQ(StyleOfText(doc, QStringLiteral("one")), TParaStyle::Quote);
  EXPECT_EQ(StyleOfText(doc, QStringLiteral("two")), TParaStyle::Quote);
  EXPECT_EQ(StyleOfText(doc, QStringLiteral("three")), TParaStyle::Body);
}

}  // namespace

namespace {

// A named way to add one kind of formatting. build gets the cursor right behind "lead " and has to
// leave it outside any table, where the test adds the closing paragraph.
struct TTripCase {
  const char* name;
  std::function<void(QTextCursor&)> build;
};

// googletest finds this through the namespace of TTripCase; without it a failing case would be
// shown as raw bytes instead of its name.
void PrintTo(const TTripCase& c, std::ostream* os) { *os << c.name; }

class FormatRoundTrip : public ::testing::TestWithParam<TTripCase> {};

// What the editor's commands make comes back from RTF as it was.
TEST_P(FormatRoundTrip, ComesBackAsItWas) {
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QStringLiteral("lead "));
  GetParam().build(c);
  // The default formats end what the case began, so "tail" shows whether its formatting leaks into
  // the text behind it when read back.
  c.insertBlock(QTextBlockFormat(), QTextCharFormat());
  c.insertText(QStringLiteral("tail"));
  QTextDocument back;
  rtf::Read(rtf::Write(doc), back);
  EXPECT_EQ(Dump(back), Dump(doc));
}

// Lets a format be built inside an expression. It starts empty, so properties the callback doesn't
// touch stay unset rather than being written at a default value.
QTextCharFormat Char(const std::function<void(QTextCharFormat&)>& set) {
  QTextCharFormat f;
  set(f);
  return f;
}

void Aligned(QTextCursor& c, Qt::Alignment a) {
  QTextBlockFormat f;
  f.setAlignment(a);
  c.insertBlock(f);
  c.insertText(QStringLiteral("aligned"));
}

// createList makes a new list on each turn, so indents {1, 2, 3, 2, 1} give five lists of one item
// each, not one nested list. The empty block format detaches the new paragraph from the item
// before it.
void ListItems(QTextCursor& c, QTextListFormat::Style style, std::initializer_list<int> indents) {
  for (const int indent : indents) {
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextListFormat lf;
    lf.setStyle(style);
    lf.setIndent(indent);
    c.createList(lf);
    c.insertText(QStringLiteral("item %1").arg(indent));
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachFormat, FormatRoundTrip,
    ::testing::Values(
        TTripCase{"centre", [](QTextCursor& c) { Aligned(c, Qt::AlignHCenter); }},
        TTripCase{"right", [](QTextCursor& c) { Aligned(c, Qt::AlignRight); }},
        TTripCase{"justify", [](QTextCursor& c) { Aligned(c, Qt::AlignJustify); }},
        TTripCase{"indent",
                  [](QTextCursor& c) {
                    QTextBlockFormat f;
                    f.setLeftMargin(96);
                    c.insertBlock(f);
                    c.insertText(QStringLiteral("indented"));
                  }},
        TTripCase{"text colour",
                  [](QTextCursor& c) {
                    c.insertText(QStringLiteral("red"), Char([](auto& f) { f.setForeground(QColor(200, 0, 0)); }));
                  }},
        TTripCase{"highlight",
                  [](QTextCursor& c) {
                    c.insertText(QStringLiteral("marked"), Char([](auto& f) { f.setBackground(QColor(255, 255, 0)); }));
                  }},
        TTripCase{"strikethrough",
                  [](QTextCursor& c) { c.insertText(QStringLiteral("gone"), Char([](auto& f) { f.setFontStrikeOut(true); })); }},
        TTripCase{"superscript",
                  [](QTextCursor& c) {
                    c.insertText(QStringLiteral("2"),
                                 Char([](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));
                  }},
        TTripCase{"subscript",
                  [](QTextCursor& c) {
                    c.insertText(QStringLiteral("2"),
                                 Char([](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }));
                  }},
        TTripCase{"link",
                  [](QTextCursor& c) {
                    c.insertText(QStringLiteral("site"), Char([](auto& f) {
                                   f.setAnchor(true);
                                   f.setAnchorHref(QStringLiteral("https://example.org/a?b=c"));
                                 }));
                  }},
        TTripCase{"bullets on three levels",
                  [](QTextCursor& c) { ListItems(c, QTextListFormat::ListDisc, {1, 2, 3, 2, 1}); }},
        TTripCase{"numbers on two levels",
                  [](QTextCursor& c) { ListItems(c, QTextListFormat::ListDecimal, {1, 1, 2, 2, 1}); }},
        TTripCase{"table with unequal columns", [](QTextCursor& c) {
                    QTextTableFormat tf;
                    // The widths differ so that columns which came back evenly divided would show
                    // up in the dump.
                    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 40),
                                                  QTextLength(QTextLength::FixedLength, 160),
                                                  QTextLength(QTextLength::FixedLength, 300)});
                    tf.setBorder(1);
                    tf.setCellSpacing(0);
                    tf.setBorderCollapse(true);
                    QTextTable* t = c.insertTable(2, 3, tf);
                    t->cellAt(1, 2).firstCursorPosition().insertText(QStringLiteral("wide"));
                    // The last position is inside the last cell, and one character further is the
                    // paragraph behind the table. c is the caller's cursor, so "tail" lands there
                    // and not in a cell.
                    c = t->lastCursorPosition();
                    c.movePosition(QTextCursor::NextCharacter);
                  }}));

}  // namespace

namespace {

// An invalid block reads as NoMarker too, so that result has meaning just for a text the document
// contains.
QTextBlockFormat::MarkerType MarkerOf(const QTextDocument& doc, const QString& text) {
  return BlockWith(doc, text).blockFormat().marker();
}

}  // namespace

// A checklist as a word processor writes it, ballot boxes as its marks, reads as our checklist
// (ticked where the box is crossed), nested levels and numbered lists alongside.
TEST(RtfLists, WordProcessorChecklistAndLevels) {
  QTextDocument doc;
  rtf::Read(Fixture("word_checklist.rtf"), doc);
  using M = QTextBlockFormat::MarkerType;
  EXPECT_EQ(MarkerOf(doc, "Passport"), M::Unchecked);
  EXPECT_EQ(MarkerOf(doc, "Tickets"), M::Checked);
  EXPECT_EQ(MarkerOf(doc, "Spare charger"), M::Unchecked);
  EXPECT_EQ(MarkerOf(doc, "Pack"), M::NoMarker);
  EXPECT_EQ(MarkerOf(doc, "Packing"), M::NoMarker);
  // Qt keeps one QTextList object for a list in a document, so equal pointers mean the same list.
  EXPECT_EQ(BlockWith(doc, "Passport").textList(), BlockWith(doc, "Tickets").textList())
      << "open and ticked items are one checklist";
  EXPECT_EQ(BlockWith(doc, "Spare charger").textList()->format().indent(), 2);
  QTextList* steps = BlockWith(doc, "Pack").textList();
  // Stops the test here on null, since the lines below dereference steps.
  ASSERT_NE(steps, nullptr);
  EXPECT_EQ(steps->format().style(), QTextListFormat::ListDecimal);
  EXPECT_EQ(steps, BlockWith(doc, "Leave").textList());
  // itemText() counts the items of this list alone, so nested items in a list of their own don't
  // shift the number.
  EXPECT_EQ(steps->itemText(BlockWith(doc, "Leave")), QStringLiteral("2."));
  EXPECT_EQ(BlockWith(doc, "Check the list").textList()->format().style(), QTextListFormat::ListLowerAlpha);
  EXPECT_EQ(BlockWith(doc, "Done.").textList(), nullptr);
}

// Our checklists go out with ballot boxes that word processors show (open and ticked), and come
// back with each item's state, also where the reader knows only the list table.
TEST(RtfLists, ChecklistWrittenWithBallotBoxes) {
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QStringLiteral("todo"));
  using M = QTextBlockFormat::MarkerType;
  for (const auto& [text, marker] : {std::pair{"open", M::Unchecked}, std::pair{"done", M::Checked}}) {
    QTextBlockFormat bf;
    bf.setMarker(marker);
    c.insertBlock(bf);
    if (marker == M::Unchecked)
      c.createList(QTextListFormat::ListDisc);
    else
      doc.findBlock(c.position()).previous().textList()->add(c.block());
    c.insertText(QString::fromLatin1(text));
  }
  const QByteArray written = rtf::Write(doc);
  // \'01 is the length of the level text, one character. 9744 and 9745 are U+2610 and U+2611, the
  // open and the ticked ballot box, and "?" is what a reader without Unicode shows instead.
  EXPECT_TRUE(written.contains("\\leveltext\\'01\\u9744?")) << written.constData();
  EXPECT_TRUE(written.contains("\\leveltext\\'01\\u9745?"));
  EXPECT_TRUE(written.contains("{\\listtext\\pard\\plain \\u9745?\\tab}"));
  // The second pass strips the writer's own control words \jexchecked0 and \jexchecked1, so the
  // state has to be found from the ballot boxes.
  for (const bool ownWord : {true, false}) {
    QByteArray rtf = written;
    if (!ownWord)
      rtf.replace("\\jexchecked1", "").replace("\\jexchecked0", "");
    QTextDocument back;
    rtf::Read(rtf, back);
    EXPECT_EQ(MarkerOf(back, "open"), M::Unchecked) << ownWord;
    EXPECT_EQ(MarkerOf(back, "done"), M::Checked) << ownWord;
    // The two states need two different level texts in the file, yet the items must end up in one
    // list again.
    EXPECT_EQ(BlockWith(back, "open").textList(), BlockWith(back, "done").textList()) << ownWord;
    EXPECT_EQ(MarkerOf(back, "todo"), M::NoMarker);
  }
}
