/*
 * Tests the RTF writer by closing the loop: documents read from fixtures or built through cursors
 * are written, read back and compared by dump, by text or by writing once more. Other checks look
 * for exact byte sequences, where a mistake could cancel out between our own writer and reader.
 * For a judgement from outside, UnrtfWords runs the unrtf program on the written bytes, and
 * OurWords turns our document into a list of words to compare with its output. BuildEditorDocument
 * expects an empty document and fills it with the mix of content that two of the tests share.
 */
#include "DocDump.h"
#include "Rtf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The unrtf test further down has a shorter list of its own, because documents with hyperlinks
// can't be compared word for word there.
const char* const kFixtures[] = {"wordpad_lists.rtf", "libreoffice_writer.rtf", "textedit_mac.rtf", "word_table.rtf",
                                 "word_lists_fields.rtf", "word_pictures.rtf", "charsets.rtf"};

// The cast matters where char is signed: the byte 0xE9 would be -23 there and count as less than
// 0x80.
bool SevenBit(const QByteArray& rtf) {
  for (const char c : rtf)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

// Gives the bytes of an image file and not a QImage, so a test can tell whether an encoded picture
// is passed on unchanged.
QByteArray EncodedImage(const char* format, QColor color) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(color);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return data;
}

// A document made the way the editor makes one: through cursors, with defaults left unset.
void BuildEditorDocument(QTextDocument& doc) {
  QTextCursor c(&doc);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  c.insertText("Plain ");
  c.insertText("bold", bold);
  QTextCharFormat colored;
  colored.setForeground(QColor(10, 20, 30));
  colored.setBackground(QColor(200, 210, 220));
  colored.setFontFamilies(QStringList{"Liberation Mono"});
  // RTF counts font sizes in half points. 15.5 is 31 of them, a size that rounding to whole points
  // would lose.
  colored.setFontPointSize(15.5);
  colored.setFontUnderline(true);
  c.insertText(QString::fromUtf8(" \u4E2D\u6587 \U0001F600 \u20AC {x}\\y\tz"), colored);
  QTextCharFormat link;
  link.setAnchor(true);
  link.setAnchorHref("http://example.com/a\"b\\c");
  c.insertText(" link", link);
  QTextCharFormat local;
  local.setAnchor(true);
  local.setAnchorHref("#here");
  c.insertText(" local", local);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  centred.setLeftMargin(30);
  c.insertBlock(centred, QTextCharFormat());
  c.insertText("centred");
  c.insertBlock(QTextBlockFormat(), QTextCharFormat());
  QTextListFormat lf;
  lf.setStyle(QTextListFormat::ListUpperRoman);
  c.createList(lf);
  c.insertText("roman one");
  // Without arguments insertBlock() keeps the block format, so this paragraph joins the same list.
  // The next call, with empty formats, leaves the list.
  c.insertBlock();
  c.insertText("roman two");
  c.insertBlock(QTextBlockFormat(), QTextCharFormat());
  c.insertText("pictures ");
  QImage img(5, 4, QImage::Format_RGB32);
  img.fill(Qt::blue);
  // This picture is stored as a QImage, which has no encoded bytes, and the next as finished JPEG
  // data. The round-trip test looks for both \pngblip and \jpegblip in the output.
  doc.addResource(QTextDocument::ImageResource, QUrl("mem:qimage"), img);
  doc.addResource(QTextDocument::ImageResource, QUrl("mem:jpeg"), EncodedImage("JPEG", Qt::red));
  QTextImageFormat i1;
  i1.setName("mem:qimage");
  i1.setWidth(5);
  i1.setHeight(4);
  c.insertImage(i1);
  QTextImageFormat i2;
  i2.setName("mem:jpeg");
  i2.setWidth(16);
  i2.setHeight(12);
  c.insertImage(i2);
  QTextTableFormat tf;
  tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 80),
                                QTextLength(QTextLength::FixedLength, 60)});
  QTextTable* t = c.insertTable(3, 3, tf);
  t->cellAt(0, 0).firstCursorPosition().insertText("a");
  t->cellAt(0, 1).firstCursorPosition().insertText("wide");
  // The arguments are row, column, number of rows and number of columns. This merge makes "wide"
  // span columns 1 and 2 of the top row, and the next makes "tall" span rows 1 and 2. Cells (1, 1)
  // and (2, 2), filled below, lie outside both.
  t->mergeCells(0, 1, 1, 2);
  t->cellAt(1, 0).firstCursorPosition().insertText("tall");
  t->mergeCells(1, 0, 2, 1);
  QTextCursor cell = t->cellAt(1, 1).firstCursorPosition();
  cell.insertText("two");
  cell.insertBlock();
  cell.insertText("lines");
  QTextTableCellFormat shade;
  shade.setBackground(QColor(255, 255, 0));
  t->cellAt(2, 2).setFormat(shade);
  // The table's last position is still inside its last cell; one further is the paragraph behind
  // it.
  c.setPosition(t->lastPosition() + 1);
  c.insertText("after");
}

TEST(RtfWriter, FixturesRoundTripSevenBit) {
  for (const char* file : kFixtures) {
    SCOPED_TRACE(file);
    QTextDocument doc;
    rtf::Read(Fixture(file), doc);
    const QByteArray written = rtf::Write(doc);
    EXPECT_TRUE(SevenBit(written));
    EXPECT_FALSE(written.contains('\xFE') || written.contains('\xFF'));
    EXPECT_FALSE(written.contains('\n') && written.contains(QByteArray("\\par\n")));  // lines end CR LF
    QTextDocument again;
    rtf::Read(written, again);
    // The yardstick is the document as we read it, not the fixture's bytes, so this covers what
    // the writer and reader keep between them.
    EXPECT_EQ(Dump(again), Dump(doc));
    EXPECT_EQ(rtf::Write(again), written);
    EXPECT_EQ(rtf::PlainText(written), rtf::PlainText(doc));
  }
}

TEST(RtfWriter, EditorDocumentRoundTrips) {
  QTextDocument doc;
  BuildEditorDocument(doc);
  const QByteArray written = rtf::Write(doc);
  EXPECT_TRUE(SevenBit(written));
  EXPECT_TRUE(written.contains("\\jpegblip"));
  EXPECT_TRUE(written.contains("\\pngblip"));
  // The end of the address, a"b\c, is escaped twice: for the field's quoted argument, giving
  // a\"b\\c, and then for RTF, which doubles the backslashes, giving a\\"b\\\\c.
  EXPECT_TRUE(written.contains("{\\field{\\*\\fldinst{HYPERLINK \"http://example.com/a\\\\\"b\\\\\\\\c\"}}"));
  // A target starting with "#" goes out without it, behind the field switch \l, whose backslash is
  // doubled as well.
  EXPECT_TRUE(written.contains("HYPERLINK \\\\l \"here\""));
  QTextDocument again;
  rtf::Read(written, again);
  EXPECT_EQ(Dump(again), Dump(doc));
  EXPECT_EQ(rtf::PlainText(again), rtf::PlainText(doc));
  // the JPEG goes out and comes back as the very same bytes
  QTextCursor c = again.find("pictures ");
  // An inline picture takes one character, so two past the found text is behind the second
  // picture. charFormat() describes the character before the cursor, which is the JPEG.
  c.setPosition(c.selectionEnd() + 2);
  const QTextImageFormat jpeg = c.charFormat().toImageFormat();
  EXPECT_EQ(again.resource(QTextDocument::ImageResource, QUrl(jpeg.name())).toByteArray(),
            doc.resource(QTextDocument::ImageResource, QUrl("mem:jpeg")).toByteArray());
}

TEST(RtfWriter, PictureWithoutSizeGetsItsOwn) {
  QTextDocument doc;
  QImage img(7, 3, QImage::Format_RGB32);
  img.fill(Qt::blue);
  doc.addResource(QTextDocument::ImageResource, QUrl("mem:x"), img);
  QTextImageFormat f;
  f.setName("mem:x");
  QTextCursor(&doc).insertImage(f);
  QTextDocument again;
  rtf::Read(rtf::Write(doc), again);
  // The picture is the sole content, so it is the first fragment of the first block. No size was
  // set on it; 7 by 3 are the image's pixels.
  const QTextImageFormat back = again.begin().begin().fragment().charFormat().toImageFormat();
  EXPECT_EQ(back.width(), 7);
  EXPECT_EQ(back.height(), 3);
}

TEST(RtfWriter, KeptGroupsGoOutUnchanged) {
  QTextDocument doc;
  const QByteArray original = Fixture("word_lists_fields.rtf");
  rtf::Read(original, doc);
  const QByteArray written = rtf::Write(doc);
  for (const char* group : {"{\\footnote \\pard\\plain \\s1\\ql \\f1\\fs20 {\\cs2\\super \\chftn } A footnote.}",
                            "{\\result {\\pict\\wmetafile8\\picw5080\\pich1270\\picwgoal2880\\pichgoal720 010009000003}}}"}) {
    SCOPED_TRACE(group);
    // Looks in the fixture first, so a changed fixture isn't mistaken for a group the writer lost.
    EXPECT_TRUE(original.contains(group));
    EXPECT_TRUE(written.contains(group));
  }
  QTextDocument pictures;
  rtf::Read(Fixture("word_pictures.rtf"), pictures);
  EXPECT_TRUE(rtf::Write(pictures).contains("\\emfblip\r\n0100000088000000000000000000000063000000310000000000000000000000\r\n}"));
  // a kept group whose source had 8-bit bytes and binary data is made 7-bit
  QTextDocument bin;
  // \bin3 announces three raw bytes, here FF FE 01, which come out as the hex digits fffe01. The
  // byte E9 becomes \'e9, and the bare line feed becomes CR LF.
  rtf::Read(QByteArray("{\\rtf1 {\\object\\objw20\\objh20 {\\*\\objdata \\bin3 \xFF\xFE\x01}caf\xE9\n}}"), bin);
  const QByteArray out = rtf::Write(bin);
  EXPECT_TRUE(out.contains("{\\object\\objw20\\objh20 {\\*\\objdata fffe01 }caf\\'e9\r\n}"));
  EXPECT_TRUE(SevenBit(out));
}

TEST(RtfWriter, TextEscapes) {
  struct TCase {
    const char* text;
    const char* rtf;
  };
  const TCase cases[] = {
      {"a\\b{c}", "a\\\\b\\{c\\}"},
      {"caf\u00E9 \u20AC", "caf\\'e9 \\'80"},
      {"\u0416", "\\u1046?"},
      {"\U0001F600", "\\u-10179?\\u-8704?"},
      {"a\tb", "a\\tab b"},
      {"a\u2028b", "a\\line b"},
      {"a\u2011b", "a\\_b"},
      {"\u00FE\u00FF", "\\'fe\\'ff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QTextDocument doc;
    QTextCursor(&doc).insertText(QString::fromUtf8(c.text));
    const QByteArray written = rtf::Write(doc);
    EXPECT_TRUE(written.contains(c.rtf)) << written.constData();
    QTextDocument again;
    rtf::Read(written, again);
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
  }
}

TEST(RtfWriter, EmptyDocumentStaysEmpty) {
  QTextDocument doc;
  QTextDocument again;
  rtf::Read(rtf::Write(doc), again);
  EXPECT_EQ(again.blockCount(), 1);
  EXPECT_TRUE(again.toPlainText().isEmpty());
  // trailing empty paragraphs survive
  QTextCursor(&doc).insertText("a\n\n");
  rtf::Read(rtf::Write(doc), again);
  EXPECT_EQ(again.blockCount(), 3);
}

// The last paragraph mark of a document ends its last paragraph; an empty paragraph there keeps
// its alignment and its list like any other.
TEST(RtfWriter, EmptyLastParagraphKeepsItsFormat) {
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  right.setTopMargin(6);
  QTextListFormat decimal;
  decimal.setStyle(QTextListFormat::ListDecimal);
  // The documents end in an empty centred paragraph; in two empty ones with different formats, so
  // that mixing them up would show; in an empty list item, which insertBlock() keeps in the list;
  // and in the paragraph behind a table.
  const std::function<void(QTextCursor&)> cases[] = {
      [&](QTextCursor& c) { c.insertBlock(centred); },
      [&](QTextCursor& c) {
        c.insertBlock(centred);
        c.insertBlock(right);
      },
      [&](QTextCursor& c) {
        c.createList(decimal);
        c.insertText("item");
        c.insertBlock();
      },
      [&](QTextCursor& c) {
        QTextTableFormat tf;
        tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 80)});
        c.insertTable(1, 2, tf)->cellAt(0, 1).firstCursorPosition().insertText("cell");
        c.movePosition(QTextCursor::End);
        c.setBlockFormat(right);
      },
  };
  int n = 0;
  for (const auto& build : cases) {
    SCOPED_TRACE(n++);
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("first");
    build(c);
    QTextDocument again;
    rtf::Read(rtf::Write(doc), again);
    EXPECT_EQ(Dump(again), Dump(doc));
  }
  QTextDocument read;
  // Two \par marks give two paragraphs and not three, because the last mark ends a paragraph
  // without opening another. That paragraph takes the \qr set before its mark.
  rtf::Read(QByteArray("{\\rtf1 a\\par\\qr\\par}"), read);
  ASSERT_EQ(read.blockCount(), 2);
  EXPECT_EQ(read.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// The text a reader nobody here wrote finds, with unrtf's header skipped. unrtf writes only
// Latin-1 and shows list bullets and table cells its own way, so both sides drop what is not
// ASCII and compare words.
QStringList Words(const QString& text);

// Fills error on failure and leaves it alone on success, so pass an empty string and check it
// before using the words.
QStringList UnrtfWords(const QByteArray& rtf, QString& error) {
  const QString dir = qEnvironmentVariable("JEX_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  const QString path = dir + "/unrtf-input.rtf";
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size()) {
    error = "cannot write " + path;
    return {};
  }
  // Closing flushes the write buffer; without it unrtf could find an incomplete file.
  f.close();
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start("/usr/bin/unrtf", {"--nopict", "--text", path});
  if (!p.waitForFinished(20000) || p.exitCode() != 0) {
    error = "unrtf failed: " + p.errorString() + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
  }
  const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
  QString text;
  bool body = false;
  for (const QByteArray& line : lines) {
    // Skips the header up to and including the dashed line. If that line doesn't come, body stays
    // false and is reported as an error below.
    if (!body) {
      body = line.startsWith("-----------------");
      continue;
    }
    text += QString::fromLatin1(line) + u'\n';
  }
  if (!body)
    error = "unrtf printed no body";
  text.remove(QRegularExpression("### picture data found[^\\n]*"));
  return Words(text);
}

// Words of two or more ASCII characters: unrtf turns some letters of other alphabets into ASCII.
QStringList Words(const QString& text) {
  // The punctuation kept here holds list numbers together: "1." has two characters and passes the
  // length filter, while a lone "a" is dropped.
  QStringList words = text.split(QRegularExpression("[^A-Za-z0-9.,:()]+"), Qt::SkipEmptyParts);
  words.removeIf([](const QString& w) { return w.size() < 2; });
  return words;
}

// Our text with the numbers of numbered lists, which unrtf shows.
QStringList OurWords(const QTextDocument& doc) {
  QString text;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    // A list number isn't part of the block's text, so itemText() has to supply it.
    if (QTextList* list = b.textList())
      text += list->itemText(b) + u' ';
    text += b.text() + u'\n';
  }
  return Words(text);
}

TEST(RtfWriter, UnrtfReadsWhatWeWrite) {
  ASSERT_TRUE(QFile::exists("/usr/bin/unrtf")) << "unrtf is installed by scripts/setup.sh";
  // documents without hyperlinks: unrtf shows a link's target instead of its text
  std::vector<std::pair<std::string, QByteArray>> docs;
  for (const char* file : {"wordpad_lists.rtf", "word_table.rtf", "word_pictures.rtf", "charsets.rtf"}) {
    QTextDocument doc;
    rtf::Read(Fixture(file), doc);
    docs.emplace_back(file, rtf::Write(doc));
  }
  for (const auto& [name, written] : docs) {
    SCOPED_TRACE(name);
    QString error;
    QStringList theirs = UnrtfWords(written, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QTextDocument doc;
    // Our side is read from the same bytes unrtf got, not from the fixture, so both word lists
    // describe one input.
    rtf::Read(written, doc);
    EXPECT_EQ(theirs, OurWords(doc));
  }
  // a hyperlink: unrtf finds the field and shows its target
  QTextDocument doc;
  BuildEditorDocument(doc);
  QString error;
  const QStringList theirs = UnrtfWords(rtf::Write(doc), error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_TRUE(theirs.contains("example.com")) << theirs.join(' ').toStdString();
  EXPECT_TRUE(theirs.contains("centred"));
  EXPECT_TRUE(theirs.contains("lines"));
}

}  // namespace

TEST(RtfWriter, HeadingsAndCheckBoxesRoundTrip) {
  QTextDocument doc;
  doc.setMarkdown(QStringLiteral("# One\n\n### Three\n\nplain\n\n- [ ] open\n- [x] ticked\n- bullet\n"));
  const QByteArray rtf = rtf::Write(doc);
  // RTF counts outline levels from 0 and Qt's heading levels from 1, so the first heading is level
  // 0 here.
  EXPECT_TRUE(rtf.contains("\\outlinelevel0")) << rtf.constData();
  QTextDocument back;
  rtf::Read(rtf, back);
  const struct {
    const char* Text;
    int Heading;
    QTextBlockFormat::MarkerType Marker;
  } cases[] = {
      {"One", 1, QTextBlockFormat::MarkerType::NoMarker},
      {"Three", 3, QTextBlockFormat::MarkerType::NoMarker},
      {"plain", 0, QTextBlockFormat::MarkerType::NoMarker},
      {"open", 0, QTextBlockFormat::MarkerType::Unchecked},
      {"ticked", 0, QTextBlockFormat::MarkerType::Checked},
      {"bullet", 0, QTextBlockFormat::MarkerType::NoMarker},
  };
  for (const auto& c : cases) {
    // find() ignores case and matches inside longer words, so a text in the table must not occur
    // earlier in the document.
    const QTextBlock b = back.find(QLatin1String(c.Text)).block();
    EXPECT_EQ(b.blockFormat().headingLevel(), c.Heading) << c.Text;
    EXPECT_EQ(b.blockFormat().marker(), c.Marker) << c.Text;
  }
  // Levels Word keeps for body text are no headings.
  QTextDocument word;
  // Outline level 1 is heading level 2, counted from 0, while level 7 must not turn into an eighth
  // heading level.
  rtf::Read(QByteArray("{\\rtf1\\ansi\\pard\\outlinelevel7 body\\par\\pard\\outlinelevel1 two\\par}"), word);
  EXPECT_EQ(word.find(QStringLiteral("body")).block().blockFormat().headingLevel(), 0);
  EXPECT_EQ(word.find(QStringLiteral("two")).block().blockFormat().headingLevel(), 2);
}
