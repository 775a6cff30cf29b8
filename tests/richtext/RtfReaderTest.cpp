/*
 * Feeds RTF to the reader, as whole fixtures and as short snippets, and checks the text,
 * formatting, lists, links, tables and pictures that come out. Text is checked along two routes,
 * straight from the bytes and through a filled QTextDocument, and both must agree. Tests of
 * structure read into a document, then find a place by its visible text and inspect the block,
 * run, list or table there. Most tests are tables of cases run in a loop, with a trace naming the
 * case that failed. Documents are built afresh within each test, so the order of tests does not
 * matter.
 */
#include "DocDump.h"
#include "Rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString Lines(std::initializer_list<const char*> lines) {
  QStringList out;
  for (const char* l : lines)
    out << QString::fromUtf8(l);
  return out.join(u'\n');
}

// Pairs a name for Fixture() with the one text expected from both routes.
struct TFixtureText {
  const char* file;
  QString text;
};

// Hand-made documents in the shapes that WordPad, LibreOffice, TextEdit and Word write.
const std::vector<TFixtureText>& FixtureTexts() {
  static const std::vector<TFixtureText> cases = {
      {"wordpad_lists.rtf",
       Lines({"Plain bold italic under gone red marked big H2O x2", "first", "second", "between", "one", "two",
              "centred", "right", "justified and indented"})},
      {"libreoffice_writer.rtf",
       Lines({"Text with bold and a link in Li\u200Bbre \u20AC 5 and \U0001F600.", "Centred italic", "first line",
              "second line tail"})},
      {"textedit_mac.rtf",
       Lines({"First line", "Second line, caf\u00E9 and \u201Equotes\u201C with \u043F\u0440\u0438\u0432\u0435\u0442", "",
              "Bold heading", "Disc item", "Second disc", "Numbered", "Red mono", "http://www.example.com/"})},
      {"word_table.rtf",
       Lines({"Table below:", "Name", "Wide heading", "Shaded", "Two", "paragraphs", "blue", "After the table."})},
      {"word_lists_fields.rtf",
       Lines({"Numbered one", "Sub item", "Numbered two", "Bullet", "Circle", "Page 1 of a linked file.", "",
              "Hidden: shown. caps \u201Cquoted\u201D \u2014 \u00A0nbsp soft\u00ADhyphen non\u2011breaking"})},
      {"word_pictures.rtf", Lines({"Before \uFFFC after.", "Metafile: \uFFFC end."}).remove(QChar(0xFFFC))},
      {"charsets.rtf",
       Lines({"\u041F\u0440\u0438\u0432\u0435\u0442", "\u3042\u3044 \u3046", "\u0160\u010D\u0161",
              "\u00E9\u20AC \uF020 \U0001F600 x\u00E9\u00E9", "\u03B1\u03B2", "visible after bin"})},
  };
  return cases;
}

// Going through a document must lose no text and add none, so the same expected string serves for
// PlainText on the raw bytes and on the document that Read filled.
TEST(RtfReader, FixturesGiveTheirTextBothWays) {
  for (const auto& c : FixtureTexts()) {
    SCOPED_TRACE(c.file);
    const QByteArray rtf = Fixture(c.file);
    // Stops here on an empty fixture, so that a file which could not be loaded is not reported as
    // a parsing difference.
    ASSERT_FALSE(rtf.isEmpty());
    EXPECT_EQ(rtf::PlainText(rtf), c.text);
    QTextDocument doc;
    rtf::Read(rtf, doc);
    EXPECT_EQ(rtf::PlainText(doc), c.text);
  }
}

// Each snippet isolates one rule of the syntax. A space right after a control word only ends that
// word, while a space after a closing brace or after a fallback character is text; the expected
// strings depend on this.
TEST(RtfReader, SnippetsGiveTheirText) {
  struct TCase {
    const char* rtf;
    const char* text;
  };
  const TCase cases[] = {
      {R"({\rtf1 \u8364? \uc2\u8364 xyz \uc0\u233 x})", "\u20AC \u20ACz \u00E9x"},
      {R"({\rtf1 {\uc2 \u8364\'80\'80}A\u8364\'80B})", "\u20ACA\u20ACB"},                // skipping stops at group end
      {R"({\rtf1 \u-3913? \u-10179?\u-8704? \u-10179?x})", "\uF0B7 \U0001F600 \uFFFDx"},  // lone surrogate
      {"{\\rtf1 a\\~b\\-c\\_d\\\r\ne\\\nf}", "a\u00A0b\u00ADc\u2011d\ne\nf"},
      {R"({\rtf1 a\tab b\line c\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})", "a\tb\nc\u2014\u2013\u2022\u2018\u2019\u201C\u201D"},
      {R"({\rtf1 {\*\unknown x}{\stylesheet{\s1 Normal;}}{\info{\title T}}{\header H}{\footer F}a{\*\bkmkstart m}b})", "ab"},
      {R"({\rtf1 {\pntext 1.\tab}{\*\pn\pnlvlbody\pndec}one\par {\listtext 2.\tab}two})", "one\ntwo"},
      {R"({\rtf1 {\foo readable}\bin2 xyz})", "readablez"},
      {R"({\rtf1 a\par\par b\par})", "a\n\nb"},
      {R"({\rtf1 a\par})", "a"},
      {R"({\rtf1\ansi\ansicpg1250 \'8a\'9e {\f0 x}})", "\u0160\u017E x"},
      {R"({\rtf1 \{\}\\})", "{}\\"},
      {R"({\rtf1 {\field{\*\fldinst DATE}{\fldrslt 1.1.2020}} x})", "1.1.2020 x"},
      {R"({\rtf1 {\v hidden}shown})", "shown"},
      {R"({\rtf1 \trowd\cellx1000\cellx2000 A\cell B\cell\row after})", "\nA\nB\nafter"},
      {R"({\rtf1 x\par\trowd\cellx1000 A\cell\row\pard y})", "x\nA\ny"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    const QString expected = QString::fromUtf8(c.text);
    // The snippets contain no NUL byte, so building the array from the C string takes in all of
    // it.
    EXPECT_EQ(rtf::PlainText(QByteArray(c.rtf)), expected);
    QTextDocument doc;
    rtf::Read(QByteArray(c.rtf), doc);
    EXPECT_EQ(rtf::PlainText(doc), expected);
  }
}

// The look-ups rely on FormatAt reporting the start of the match. " italic" therefore tests the
// space before the word, which shows that the formatting begins exactly at the word, and " gone"
// shows that underlining has ended before it.
TEST(RtfReader, CharacterFormatting) {
  QTextDocument doc;
  rtf::Read(Fixture("wordpad_lists.rtf"), doc);
  const QTextCharFormat plain = FormatAt(doc, "Plain");
  EXPECT_EQ(plain.fontFamilies().toStringList(), QStringList{"Calibri"});
  EXPECT_EQ(plain.fontPointSize(), 11);
  // Weights are compared as ranges, so regular and bold need not have one exact value.
  EXPECT_LT(plain.fontWeight(), QFont::DemiBold);
  EXPECT_GE(FormatAt(doc, "bold").fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatAt(doc, "italic").fontItalic());
  EXPECT_FALSE(FormatAt(doc, " italic").fontItalic());
  EXPECT_EQ(FormatAt(doc, "under").underlineStyle(), QTextCharFormat::SingleUnderline);
  EXPECT_EQ(FormatAt(doc, " gone").underlineStyle(), QTextCharFormat::NoUnderline);
  EXPECT_TRUE(FormatAt(doc, "gone").fontStrikeOut());
  EXPECT_EQ(FormatAt(doc, "red").foreground().color(), QColor(255, 0, 0));
  // Returning to the default colour must leave the foreground unset; an explicit black brush would
  // fail here.
  EXPECT_EQ(FormatAt(doc, " marked").foreground().style(), Qt::NoBrush);
  EXPECT_EQ(FormatAt(doc, "marked").background().color(), QColor(0, 176, 80));
  EXPECT_EQ(FormatAt(doc, "big").fontPointSize(), 16);
  // In "H2O" the match "2O" starts on the lowered digit, and "O x" starts on the letter after it,
  // where the baseline must be normal again.
  EXPECT_EQ(FormatAt(doc, "2O").verticalAlignment(), QTextCharFormat::AlignSubScript);
  EXPECT_EQ(FormatAt(doc, "O x").verticalAlignment(), QTextCharFormat::AlignNormal);
  // The raised digit is the last character of the match, and searching for "2" alone would stop in
  // "H2O". QTextCursor::charFormat() describes the character before the cursor, so the cursor is
  // moved to the end of the match.
  QTextCursor c = doc.find("x2");
  c.setPosition(c.selectionEnd());
  EXPECT_EQ(c.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);

  QTextDocument word;
  rtf::Read(Fixture("word_lists_fields.rtf"), word);
  // Hidden text stays in the document under its own property, although the plain text expected for
  // this fixture leaves it out.
  EXPECT_TRUE(FormatAt(word, "secret").boolProperty(rtf::HiddenProperty));
  EXPECT_FALSE(FormatAt(word, "shown").boolProperty(rtf::HiddenProperty));
  // Capitals are a display property: the stored letters remain "caps", as the search string shows.
  EXPECT_EQ(FormatAt(word, "caps").fontCapitalization(), QFont::AllUppercase);

  QTextDocument lo;
  rtf::Read(Fixture("libreoffice_writer.rtf"), lo);
  EXPECT_EQ(FormatAt(lo, "Text").fontFamilies().toStringList(), QStringList{"Liberation Serif"});
  EXPECT_TRUE(FormatAt(lo, "Centred").fontItalic());
}

TEST(RtfReader, ParagraphFormatting) {
  QTextDocument doc;
  rtf::Read(Fixture("wordpad_lists.rtf"), doc);
  struct TCase {
    const char* text;
    Qt::Alignment align;
    // Distances are in pixels at 96 per inch. An inch has 1440 twips, so 15 twips make a pixel:
    // 200 / 15.0 is a spacing of 200 twips, and 96 is one inch.
    qreal left, right, indent, top, bottom;
  };
  const TCase cases[] = {
      {"centred", Qt::AlignHCenter, 0, 0, 0, 0, 200 / 15.0},
      {"right", Qt::AlignRight, 0, 0, 0, 0, 200 / 15.0},
      {"justified", Qt::AlignJustify, 96, 48, 0, 8, 16},
      {"between", Qt::AlignLeft, 0, 0, 0, 0, 200 / 15.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QTextBlockFormat bf = doc.find(c.text).block().blockFormat();
    // Only the horizontal part is compared, because an alignment value may also carry vertical
    // flags.
    EXPECT_EQ(bf.alignment() & Qt::AlignHorizontal_Mask, c.align & Qt::AlignHorizontal_Mask);
    EXPECT_DOUBLE_EQ(bf.leftMargin(), c.left);
    EXPECT_DOUBLE_EQ(bf.rightMargin(), c.right);
    EXPECT_DOUBLE_EQ(bf.textIndent(), c.indent);
    EXPECT_DOUBLE_EQ(bf.topMargin(), c.top);
    EXPECT_DOUBLE_EQ(bf.bottomMargin(), c.bottom);
  }
}

// Covers lists described in the paragraph itself and lists defined in a table at the head of the
// document.
TEST(RtfReader, ListsOldAndNewForm) {
  struct TCase {
    const char* file;
    const char* item;
    QTextListFormat::Style style;
    // Qt counts nesting from 1, so a top-level item has 1 and a sub-item 2.
    int indent;
    const char* sameListAs;  // an item of the same list, or nullptr
  };
  const TCase cases[] = {
      {"wordpad_lists.rtf", "first", QTextListFormat::ListDisc, 1, "second"},
      {"wordpad_lists.rtf", "one", QTextListFormat::ListDecimal, 1, "two"},
      {"word_lists_fields.rtf", "Numbered one", QTextListFormat::ListDecimal, 1, "Numbered two"},
      {"word_lists_fields.rtf", "Sub item", QTextListFormat::ListLowerAlpha, 2, nullptr},
      {"word_lists_fields.rtf", "Bullet", QTextListFormat::ListDisc, 1, nullptr},
      {"word_lists_fields.rtf", "Circle", QTextListFormat::ListCircle, 2, nullptr},
      {"textedit_mac.rtf", "Disc item", QTextListFormat::ListDisc, 1, "Second disc"},
      {"textedit_mac.rtf", "Numbered", QTextListFormat::ListDecimal, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    QTextDocument doc;
    rtf::Read(Fixture(c.file), doc);
    // Whole words are required because a plain search for "one" would stop inside "gone" in the
    // first paragraph.
    const QTextBlock block = doc.find(c.item, 0, QTextDocument::FindWholeWords).block();
    QTextList* list = block.textList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->format().style(), c.style);
    EXPECT_EQ(list->format().indent(), c.indent);
    EXPECT_EQ(block.text(), QString::fromUtf8(c.item));  // the list text is not doubled into the item
    // The indentation comes from the list format alone; a left margin on the block would be added
    // to it and push the item in twice.
    EXPECT_EQ(block.blockFormat().leftMargin(), 0);
    if (c.sameListAs) {
      // Equal pointers mean one QTextList, so numbering runs on. "Numbered one" and "Numbered two"
      // share a list even though "Sub item" stands between them.
      EXPECT_EQ(doc.find(c.sameListAs).block().textList(), list);
    }
  }
  // the old form restarts after a paragraph outside the list
  QTextDocument doc;
  rtf::Read(Fixture("wordpad_lists.rtf"), doc);
  EXPECT_NE(doc.find("first").block().textList(), doc.find("one").block().textList());
  EXPECT_EQ(doc.find("between").block().textList(), nullptr);
}

TEST(RtfReader, HyperlinksKeepTargetsAndFormatting) {
  struct TCase {
    const char* file;
    const char* text;
    const char* href;  // nullptr: not a link
  };
  // A target must arrive unchanged, with its backslashes, space and #part fragment, not
  // percent-encoded. The neighbours "tail" and " in Li" check that the link covers only its own
  // text, and the two "line" cases check that it survives a break inside it.
  const TCase cases[] = {
      {"libreoffice_writer.rtf", "link", "https://example.org/path?q=1&r=2"},
      {"libreoffice_writer.rtf", "first line", "https://example.org/two"},
      {"libreoffice_writer.rtf", "second line", "https://example.org/two"},
      {"libreoffice_writer.rtf", "tail", nullptr},
      {"libreoffice_writer.rtf", " in Li", nullptr},
      {"word_lists_fields.rtf", "linked", "file:///C:\\Docs\\a b.docx#part"},
      {"word_lists_fields.rtf", "file", "file:///C:\\Docs\\a b.docx#part"},
      {"textedit_mac.rtf", "http://www.example.com/", "http://www.example.com/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QTextDocument doc;
    rtf::Read(Fixture(c.file), doc);
    const QTextCharFormat f = FormatAt(doc, c.text);
    EXPECT_EQ(f.isAnchor(), c.href != nullptr);
    if (c.href) {
      EXPECT_EQ(f.anchorHref(), QString::fromUtf8(c.href));
    }
  }
  QTextDocument doc;
  rtf::Read(Fixture("word_lists_fields.rtf"), doc);
  // The link text keeps the formatting it has in the file; becoming an anchor must not replace its
  // weight, underline or colour.
  EXPECT_GE(FormatAt(doc, "file").fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatAt(doc, "linked").underlineStyle(), QTextCharFormat::SingleUnderline);
  EXPECT_EQ(FormatAt(doc, "linked").foreground().color(), QColor(5, 99, 193));
}

// Every link target is a character format of its own; far more of them than the reader keeps at
// once must still each reach their text, with the plain and bold text between them unchanged.
TEST(RtfReader, ManyHyperlinksEachKeepTheirTarget) {
  constexpr int kLinks = 1500;
  QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}";
  // Each round adds one paragraph with a link, plain text and bold text. The space after \par only
  // ends the control word, so the next paragraph starts directly with its link.
  for (int i = 0; i < kLinks; ++i)
    rtf += "{\\field{\\*\\fldinst HYPERLINK \"http://x/" + QByteArray::number(i) + "\"}{\\fldrslt L" +
           QByteArray::number(i) + "}} plain {\\b bold}\\par ";
  rtf += '}';
  QTextDocument doc;
  rtf::Read(rtf, doc);
  // The last \par must not leave an empty block behind, or the count would be one too high.
  ASSERT_EQ(doc.blockCount(), kLinks);
  int i = 0;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++i) {
    SCOPED_TRACE(i);
    QStringList runs;
    // A fragment is a stretch of text with one character format, so comparing the whole list also
    // catches runs that were split or merged.
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      runs << it.fragment().text() + u'|' + f.anchorHref() + u'|' + QString::number(f.fontWeight()) + u'|' +
                  f.fontFamilies().toStringList().join(u',');
    }
    ASSERT_EQ(runs, QStringList({QStringLiteral("L%1|http://x/%1|400|Arial").arg(i), QStringLiteral(" plain ||400|Arial"),
                                 QStringLiteral("bold||700|Arial")}));
  }
}

TEST(RtfReader, WordTableWithMergedAndShadedCells) {
  QTextDocument doc;
  rtf::Read(Fixture("word_table.rtf"), doc);
  QTextCursor c = doc.find("Name");
  QTextTable* table = c.currentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 2);
  EXPECT_EQ(table->columns(), 3);
  // "Wide heading" covers columns 1 and 2 of the first row, while the second row still has three
  // separate cells.
  EXPECT_EQ(table->cellAt(0, 1).columnSpan(), 2);
  EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().block().text(), "Wide heading");
  EXPECT_EQ(table->cellAt(1, 0).format().background().color(), QColor(255, 255, 0));
  EXPECT_EQ(table->cellAt(1, 2).firstCursorPosition().charFormat().foreground().color(), QColor(0, 0, 255));
  // A cell may hold several paragraphs, so its first and last cursor positions lie in different
  // blocks.
  const QTextTableCell two = table->cellAt(1, 1);
  EXPECT_EQ(two.firstCursorPosition().block().text(), "Two");
  EXPECT_EQ(two.lastCursorPosition().block().text(), "paragraphs");
  EXPECT_GT(table->format().border(), 0);
  // Column widths are converted from twips to pixels as well: 3116 twips become about 207.73.
  const auto widths = table->format().columnWidthConstraints();
  ASSERT_EQ(widths.size(), 3);
  EXPECT_DOUBLE_EQ(widths[0].rawValue(), 3116 / 15.0);
  EXPECT_DOUBLE_EQ(widths[1].rawValue(), 3117 / 15.0);
  // "Table below:" is the block right before the table, "After the table." the one right after
  EXPECT_EQ(doc.findBlock(table->firstPosition() - 1).text(), "Table below:");
  EXPECT_EQ(doc.findBlock(table->lastPosition() + 1).text(), "After the table.");
}

// The second \trowd directly after \row continues the same table. Its row has three cells against
// one in the first, and the table takes the wider count, so D lands in column 2. \pard then takes
// "after" out of the table.
TEST(RtfReader, TableWithoutPardAndRowsOfDifferentWidth) {
  QTextDocument doc;
  rtf::Read(QByteArray(R"({\rtf1 \trowd\cellx1000 A\cell\row \trowd\cellx1000\cellx2000\cellx3000 B\cell C\cell D\cell\row \pard after})"),
            doc);
  QTextTable* table = doc.find("A").currentTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows(), 2);
  EXPECT_EQ(table->columns(), 3);
  EXPECT_EQ(table->cellAt(1, 2).firstCursorPosition().block().text(), "D");
  EXPECT_EQ(doc.find("after").currentTable(), nullptr);
}

TEST(RtfReader, PicturesShownOnceAndMetafilesKept) {
  QTextDocument doc;
  rtf::Read(Fixture("word_pictures.rtf"), doc);
  std::vector<QTextImageFormat> images;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat())
        images.push_back(it.fragment().charFormat().toImageFormat());
  ASSERT_EQ(images.size(), 2u);  // the PNG (not its WMF stand-in) and the EMF
  // The image format holds only a name; the bytes are a document resource stored under that name.
  // They are still the encoded PNG, as its signature shows.
  const QByteArray png = doc.resource(QTextDocument::ImageResource, QUrl(images[0].name())).toByteArray();
  EXPECT_TRUE(png.startsWith("\x89PNG"));
  // A picture that the document can hold as an image carries no copy of its RTF source.
  EXPECT_FALSE(images[0].hasProperty(rtf::RawGroupProperty));
  EXPECT_DOUBLE_EQ(images[0].width(), 4);  // \picwgoal60 twips
  EXPECT_DOUBLE_EQ(images[0].height(), 3);
  // The metafile is kept as its complete \pict group, braces included. Its size still comes from
  // the goal values: 1440 twips are 96 pixels.
  const QByteArray emf = images[1].property(rtf::RawGroupProperty).toByteArray();
  EXPECT_TRUE(emf.startsWith("{\\pict"));
  EXPECT_TRUE(emf.contains("\\emfblip"));
  EXPECT_TRUE(emf.endsWith('}'));
  EXPECT_DOUBLE_EQ(images[1].width(), 96);  // \picwgoal1440
  EXPECT_DOUBLE_EQ(images[1].height(), 48);
}

// Content without a counterpart in the document is kept as its RTF source on a run of text,
// together with the text it displayed.
TEST(RtfReader, ObjectsFieldsAndFootnotesKeptAsGroups) {
  QTextDocument doc;
  rtf::Read(Fixture("word_lists_fields.rtf"), doc);
  QStringList kept;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      // Each entry is the source, an equals sign and the displayed text. Latin-1 maps every byte
      // to one character, so the source can be compared byte for byte.
      if (f.hasProperty(rtf::RawGroupProperty))
        kept << QString::fromLatin1(f.property(rtf::RawGroupProperty).toByteArray()) + u'=' +
                    f.stringProperty(rtf::RawTextProperty);
    }
  ASSERT_EQ(kept.size(), 3);
  // The double space before PAGE shows that the group is copied verbatim and not rebuilt. The
  // entry ends in "=1" because the field displayed 1, as in "Page 1 of a linked file."
  EXPECT_TRUE(kept[0].startsWith("{\\field{\\*\\fldinst {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0  PAGE"));
  EXPECT_TRUE(kept[0].endsWith("}=1"));
  EXPECT_TRUE(kept[1].startsWith("{\\footnote "));
  EXPECT_TRUE(kept[2].startsWith("{\\object\\objemb"));
  EXPECT_TRUE(kept[2].contains("d0cf11e0a1b11ae1"));
}

// Input without an RTF header is taken as text. The byte E9 followed by a carriage return is not
// valid UTF-8, so it is read as Windows-1252, and CR LF counts as one line break.
TEST(RtfReader, NonRtfIsPlainText) {
  QTextDocument doc;
  rtf::Read(QByteArray("caf\xE9\r\nline two"), doc);
  EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("caf\u00E9\nline two"));
  EXPECT_EQ(rtf::PlainText(std::string("caf\xE9\r\nx")), QString::fromUtf8("caf\u00E9\nx"));
}

// The only paragraph break in the result is the \par between a and b. The first inserted paragraph
// joins the X before the cursor and the last joins the Y after it.
TEST(RtfReader, InsertAtCursorKeepsSurroundingText) {
  QTextDocument doc;
  doc.setPlainText("XY");
  QTextCursor c(&doc);
  c.setPosition(1);
  rtf::Insert(QByteArray(R"({\rtf1 {\b a}\par b})"), c);
  EXPECT_EQ(doc.toPlainText(), "Xa\nbY");
  EXPECT_GE(FormatAt(doc, "a").fontWeight(), QFont::Bold);
}

// Model strings are UTF-8 and keep every character; bytes of unknown origin are UTF-8 when they
// can be, else Windows-1252.
TEST(RtfReader, ConversionHelpers) {
  const std::string model = "\u20AC \u00E9 \u0416 \u65E5\u672C \u2713 \U0001F600";
  EXPECT_EQ(rtf::Utf8ToQString(model), QString::fromUtf8(model.c_str()));
  EXPECT_EQ(rtf::QStringToUtf8(QString::fromUtf8(model.c_str())), model);
  EXPECT_EQ(rtf::PlainTextUtf8(R"({\rtf1 caf\'e9 \u1046?})"), "caf\u00E9 \u0416");
  EXPECT_EQ(rtf::PlainTextUtf8("plain caf\u00E9 \u0416"), "plain caf\u00E9 \u0416");
  // E9 would open a three-byte UTF-8 sequence, but a space follows, so the whole string falls back
  // to Windows-1252, where 80 is the euro sign.
  EXPECT_EQ(rtf::DecodeText("caf\xE9 \x80"), QString::fromUtf8("caf\u00E9 \u20AC"));
  EXPECT_EQ(rtf::DecodeText("caf\xC3\xA9"), QString::fromUtf8("caf\u00E9"));
  // The same bytes C3 A9 form one é under DecodeText; here UTF-8 is not tried, and they stay two
  // characters.
  EXPECT_EQ(rtf::DecodeCp1252("caf\xC3\xA9"), QString::fromUtf8("caf\u00C3\u00A9"));
}

}  // namespace

// The label written in \listtext is dropped only if the paragraph really becomes a list item,
// since the list then draws its own. Otherwise the label has to stay as text, or the number would
// be lost.
TEST(RtfReader, AListWhoseTableIsMissingKeepsItsLabelText) {
  // A paragraph's \ls number leads through the override table to a list id, here from 1 to 7. \ls2
  // has no entry, so its list is unknown.
  const char* table = R"({\*\listtable{\list\listid7{\listlevel\levelnfc0{\leveltext\'02\'00.;}}}})"
                      R"({\*\listoverridetable{\listoverride\listid7\ls1}})";
  struct TCase {
    const char* name;
    QByteArray rtf;
    const char* text;
    bool inList;
  };
  // The old form describes the numbering in the paragraph's own \pn group, so it makes a list
  // without any table.
  const TCase cases[] = {
      {"no list table (a cut fragment)", R"({\rtf1 \pard\ls1\ilvl0 {\listtext 10.\tab}Tenth\par})",
       "10.\tTenth", false},
      {"a table without this list", QByteArray(R"({\rtf1 )") + table + R"(\pard\ls2 {\listtext b)\tab}Bee\par})",
       "b)\tBee", false},
      {"the list is known", QByteArray(R"({\rtf1 )") + table + R"(\pard\ls1 {\listtext 1.\tab}One\par})",
       "One", true},
      {"the old form", R"({\rtf1 {\*\pn\pnlvlbody\pndec}{\pntext 1.\tab}Old\par})", "Old", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument doc;
    rtf::Read(c.rtf, doc);
    EXPECT_EQ(rtf::PlainText(doc), QString::fromUtf8(c.text));
    EXPECT_EQ(doc.firstBlock().textList() != nullptr, c.inList);
    EXPECT_EQ(rtf::PlainText(c.rtf), QString::fromUtf8(c.text)) << "the plain text reads the same";
  }
}
