/*
 * Feeds damaged, oversized and cut-off RTF through the reader and the writer and checks that
 * something usable comes out. ReadEverything is the shared path: it takes text straight from the
 * bytes, then builds a QTextDocument, writes it and reads that output again. One test passes it
 * handmade inputs and looks for a surviving word; the other passes it prefixes of real fixtures
 * and relies on the checks inside it.
 */
#include "DocDump.h"
#include "Rtf.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The cast matters where char is signed: a byte such as 0xE9 would be negative there and never
// reach 0x80.
bool SevenBit(const QByteArray& rtf) {
  for (const char c : rtf)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

// Reads bad input both ways, writes it, reads that again: nothing may crash or hang, and what the
// writer makes of it must itself be a good document.
QString ReadEverything(const QByteArray& rtf) {
  const QString fast = rtf::PlainText(rtf);
  QTextDocument doc;
  rtf::Read(rtf, doc);
  const QByteArray written = rtf::Write(doc);
  EXPECT_TRUE(SevenBit(written));
  QTextDocument again;
  rtf::Read(written, again);
  EXPECT_EQ(rtf::PlainText(again), rtf::PlainText(doc));
  return rtf::PlainText(doc);
}

TEST(RtfRobustness, MalformedInputKeepsWhatItCan) {
  struct TCase {
    QByteArray rtf;
    const char* mustContain;
  };
  // With 200000 groups opened and 10 closed, this would exhaust the stack of a reader that
  // recursed once per group.
  const QByteArray deep = QByteArray(200000, '{') + "\\rtf1 deep" + QByteArray(10, '}');
  QByteArray manyCells = "{\\rtf1\\trowd";
  for (int i = 0; i < 5000; ++i)
    manyCells += "\\cellx" + QByteArray::number(i * 10);
  manyCells += " cellular\\cell\\row}";
  QByteArray manyRows = "{\\rtf1";
  for (int i = 0; i < 300; ++i)
    manyRows += "\\trowd\\cellx100 r\\cell\\row";
  manyRows += "\\pard rows}";
  // The entry with an embedded NUL passes its length explicitly, because a QByteArray made from a
  // bare literal stops at the first NUL.
  const TCase cases[] = {
      {"{\\rtf1 unbalanced}}}}} more}", "unbalanced"},
      {"{\\rtf1 {{{ open", "open"},
      {deep, "deep"},
      {"{\\rtf1\\fs99999999999999999 \\li-99999999999 \\fi999999999999 \\sb99999999 big}", "big"},
      {"{\\rtf1 \\bin99999999999 lost}{\\rtf1 x}", ""},
      {"{\\rtf1 \\u99999999 \\uc999999999 \\u-99999999 a}", ""},
      {"{\\rtf1 \\'zz\\'4 \\'", ""},
      {"{\\rtf1 \\", ""},
      {manyCells, "cellular"},
      {manyRows, "rows"},
      {"{\\rtf1 \\row\\cell\\cell\\row stray}", "stray"},
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK }{\\fldrslt empty target}}}", "empty target"},
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x}", ""},
      {"{\\rtf1 {\\pict\\pngblip 89504e47zz}{\\pict\\jpegblip\\picw-5\\pich99999999999 ff}after}", "after"},
      {"{\\rtf1 {\\colortbl;\\red999\\green-5;}{\\fonttbl{\\f-7 ;}}\\f-7\\cf99999\\cb5 colors}", "colors"},
      {"{\\rtf1 {\\*\\listtable{\\list{\\listlevel\\levelnfc999}}}\\ls99999\\ilvl99 list}", "list"},
      {QByteArray("{\\rtf1 nul\0byte\x01\x02}", 19), "nulbyte"},
      {"{\\rtf1\\ansicpg932\\f0 \\'82}", ""},
      // structure characters that slip in as text (found by the fuzzer)
      {"{\\rtf1 a\\'00b\\u8233?c\\u-4?d\\'01\\u13?e}", "abcde"},
      {"{\\rtf1 {\\field{\\*\\fldinstX \\\xFF\\\x01 x}}kept}", "kept"},
      {"{\\rtf1 {\\field{\\*\\fldinst PAGE}stray{\\fldrslt 3}} end}", "stray3 end"},
      {"{\\rtf1 \\trowd\\clvmgf\\cellx100\\clmrg\\cellx200 a\\cell b\\cell\\row\\trowd\\clvmrg\\cellx100\\clmgf\\cellx200 c\\cell\\row}", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf.left(80).toStdString());
    EXPECT_TRUE(ReadEverything(c.rtf).contains(QString::fromUtf8(c.mustContain)));
  }
}

TEST(RtfRobustness, EveryPrefixOfARealDocument) {
  for (const char* file : {"word_table.rtf", "word_lists_fields.rtf", "libreoffice_writer.rtf"}) {
    SCOPED_TRACE(file);
    const QByteArray rtf = Fixture(file);
    ASSERT_FALSE(rtf.isEmpty());
    // Starts with no input at all and cuts at 7, 14, 21 and so on, so the ends fall at varying
    // points of control words and groups; the whole file is reached only when its size is a
    // multiple of 7.
    for (qsizetype n = 0; n <= rtf.size(); n += 7)
      ReadEverything(rtf.left(n));
  }
}

}  // namespace
