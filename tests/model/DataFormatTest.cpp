// Field operations and the exact bytes of each record layout.
#include <gtest/gtest.h>

#include "DataFormat.h"

using namespace std::string_literals;

// NextField shortens the view it is given: the field and its separator are removed from the front.
// Without a separator it returns nothing and leaves the view alone, so text after the last
// separator stays there as the rest.
TEST(FieldTest, NextFieldTakesTextBeforeTheSeparatorOrNothing) {
  struct Case {
    std::string Line, Field, Rest;
  };
  // The literals are split after \xFF because a hex escape takes in every hex digit that follows;
  // "\xFFcd" would be read as one number.
  for (const Case& c : {Case{"ab\xFF" "cd\xFF" "e", "ab", "cd\xFF" "e"}, Case{"\xFF" "x", "", "x"},
                        Case{"no separator", "", "no separator"}, Case{"", "", ""}}) {
    std::string_view line = c.Line;
    EXPECT_EQ(jexdata::NextField(line), c.Field) << c.Line;
    EXPECT_EQ(line, c.Rest) << c.Line;
  }
}

// A record takes one line of the file, so breaks inside a text need another byte: CR becomes 0xFE
// and LF is dropped. Decoding turns each 0xFE into CR LF.
TEST(FieldTest, TextEncodingKeepsLineBreaksOnOneLine) {
  struct Case {
    std::string Text, Encoded, Decoded;
  };
  for (const Case& c : {
           Case{"a\r\nb", "a\xFE" "b", "a\r\nb"},
           Case{"a\r\n\r\nb", "a\xFE\xFE" "b", "a\r\n\r\nb"},  // a blank line survives
           Case{"a\nb", "ab", "ab"},                            // a lone LF is lost
           Case{"a\rb", "a\xFE" "b", "a\r\nb"},                 // a lone CR comes back as CR LF
           Case{"", "", ""},
       }) {
    EXPECT_EQ(jexdata::EncodeText(c.Text), c.Encoded);
    EXPECT_EQ(jexdata::DecodeText(jexdata::EncodeText(c.Text)), c.Decoded);
  }
}

// In the older layout each call takes one piece up to 0xFE and ends it with CR LF. The last piece
// gets the line end even without a 0xFE, so "tail" comes back as "tail\r\n".
TEST(FieldTest, NextOldTextLineEndsTheLineWithCrLf) {
  std::string_view line = "one\xFEtwo\xFE";
  EXPECT_EQ(jexdata::NextOldTextLine(line), "one\r\n");
  EXPECT_EQ(line, "two\xFE");
  std::string_view last = "tail";
  EXPECT_EQ(jexdata::NextOldTextLine(last), "tail\r\n");
  EXPECT_EQ(last, "");
}

// Pins the layouts byte by byte, since existing project files depend on them. Fields are separated
// by 0xFF and a record ends with CR LF.
TEST(RecordLineTest, DefaultRecordsWriteTheDocumentedBytes) {
  std::string out;
  TNote note;
  note.Text = "a\r\nb";
  jexdata::AppendNoteLine(out, 0, note, -1, jexdata::TTextEncoding::Cp1252);
  EXPECT_EQ(out, "0\xFFNew Note\xFF\xFF\xFF-1\xFF" "80\xFF" "50\xFF" "65535\xFF" "16\xFF" "0\xFF" "1\xFF" "10\xFF"
                 "a\xFE" "b\xFF-1\r\n"s);

  // The Append functions add to the end of the string, so it must be emptied before each record.
  out.clear();
  jexdata::AppendPositionLine(out, 1, 3, 0, 120, 40);
  EXPECT_EQ(out, "1\xFF" "3\xFF" "0\xFF" "120\xFF" "40\r\n"s);

  out.clear();
  jexdata::AppendSheetLine(out, 0, TSheet{}, jexdata::TTextEncoding::Cp1252);
  // The description is empty here, and a separator follows it too. A sheet record therefore ends
  // with 0xFF before the line end, unlike the other records here.
  EXPECT_EQ(out, "0\xFFNew Sheet\xFF" "16777215\xFF" "9999\xFF" "9999\xFF" "80\xFF" "10\xFF" "1\xFF\xFF\r\n"s);

  out.clear();
  jexdata::AppendRelationLine(out, 2, TRelation{}, jexdata::TTextEncoding::Cp1252);
  EXPECT_EQ(out, "2\xFFNew Relation\xFF-1\r\n"s);

  out.clear();
  TAttachment att;
  att.Location = "http://x";
  att.Description = "l1\r\nl2";
  att.LocationKind = 1;
  jexdata::AppendAttachmentLine(out, 0, 4, att, jexdata::TTextEncoding::Cp1252);
  EXPECT_EQ(out, "0\xFF" "4\xFFNew Attachment\xFFhttp://x\xFFl1\xFEl2\xFF" "1\r\n"s);

  out.clear();
  TLink link;
  link.Ctrl2X = -7;
  link.LineColor = 0x00FF8040;
  jexdata::AppendLinkLine(out, 5, 1, 2, 3, 0, link);
  // The colour is written in decimal: 0x00FF8040 is 255 * 65536 + 128 * 256 + 64 = 16744512. The
  // changed handle value shows as -7 in third place among the four.
  EXPECT_EQ(out, "5\xFF" "1\xFF" "2\xFF" "3\xFF" "0\xFF" "50\xFF" "50\xFF-7\xFF" "50\xFF" "2\xFF" "1\xFF" "16744512\xFF"
                 "1\xFF" "1\r\n"s);
}

// With the top bit set, the 32-bit value is read as signed: 0xFF000000 is 4278190080, less
// 4294967296 gives -16777216. The separators in the search make sure the whole field matches.
TEST(RecordLineTest, ColoursAreWrittenAsSignedValues) {
  std::string out;
  TSheet sheet;
  sheet.Color = 0xFF000000u;
  jexdata::AppendSheetLine(out, 0, sheet, jexdata::TTextEncoding::Cp1252);
  EXPECT_NE(out.find("\xFF-16777216\xFF"), std::string::npos);
}

// A raw 0xFF or 0xFE in a text would shift every later field of the record. Each becomes one
// blank, so the length is kept. In one-line fields CR and LF are blanked as well, while in the
// note text CR LF is still a line break and becomes 0xFE.
TEST(RecordLineTest, SeparatorBytesInsideFieldsBecomeBlanks) {
  std::string out;
  TNote note;
  note.Caption = "y\xFF" "es\r\nno\xFE";
  note.PictureFile = "a\nb";
  note.Text = "t\xFFx\xFEy\r\nz";
  jexdata::AppendNoteLine(out, 0, note, -1, jexdata::TTextEncoding::Cp1252);
  EXPECT_EQ(out, "0\xFFy es  no \xFF" "a b\xFF\xFF-1\xFF" "80\xFF" "50\xFF" "65535\xFF" "16\xFF" "0\xFF" "1\xFF" "10\xFF"
                 "t x y\xFEz\xFF-1\r\n"s);
  EXPECT_EQ(jexdata::CleanField("a\xFF\xFE\r\nb"), "a    b");
}

// Long texts are scanned for the special bytes many at a time: each one must still be handled
// wherever it falls, also two in a row and one at the very end, in either encoding; characters
// beyond ASCII likewise, also where a block ends inside one.
TEST(DataFormat, NoteTextSpecialBytesAtEveryPlace) {
  using E = jexdata::TTextEncoding;
  // Thorn and y diaeresis have the Windows-1252 bytes 0xFE and 0xFF, the separators, so they
  // become blanks there. In UTF-8 they take two bytes each, neither of them a separator, and are
  // kept. Omega has no Windows-1252 byte and turns into a question mark.
  const struct {
    E Enc;
    std::string Raw, Written;
  } specials[] = {
      {E::Cp1252, "\r\n", "\xFE"}, {E::Cp1252, "\r", "\xFE"}, {E::Cp1252, "\n", ""},
      {E::Cp1252, "\xFE", " "},   {E::Cp1252, "\xFF", " "},  {E::Cp1252, "\xFF\xFF", "  "},
      {E::Cp1252, "é", "\xE9"},   {E::Cp1252, "€“", "\x80\x93"}, {E::Cp1252, "Ω", "?"},
      {E::Cp1252, "þÿ", "  "},    {E::Utf8, "\r\n", "\xFE"},   {E::Utf8, "\n", ""},
      {E::Utf8, "\xFF\xFE", "  "}, {E::Utf8, "é😀Ω", "é😀Ω"},     {E::Utf8, "þÿ", "þÿ"},
  };
  for (const auto& c : specials)
    for (std::size_t at = 0; at <= 40; ++at) {
      TNote note;
      // The letters always add up to 40, so the special bytes move from the very start to the very
      // end of the text.
      note.Text = std::string(at, 'a') + c.Raw + std::string(40 - at, 'b');
      std::string out;
      jexdata::AppendNoteLine(out, 0, note, -1, c.Enc);
      const std::string expected = std::string(at, 'a') + c.Written + std::string(40 - at, 'b') + "\xFF-1\r\n";
      // Guards the subtraction below: the sizes are unsigned, and a record that is too short would
      // wrap round to a huge start position.
      ASSERT_GE(out.size(), expected.size());
      EXPECT_EQ(out.substr(out.size() - expected.size()), expected) << c.Raw << " at " << at;
    }
}

// Reading a field into the model's UTF-8: Windows-1252 bytes are converted (ASCII copied), UTF-8
// taken as it is; file names that are well-formed UTF-8 stay as they are even in Windows-1252.
TEST(DataFormat, FieldsAreReadIntoUtf8) {
  using E = jexdata::TTextEncoding;
  // One field read in three ways. The bytes C3 A9 in a Windows-1252 file are two characters as
  // text but one as a path, since they form valid UTF-8. The byte 0xFE is a thorn in plain text
  // and a line break in a decoded one.
  const struct {
    std::string Field;
    E Enc;
    std::string Text, Path, Decoded;
  } cases[] = {
      {"plain", E::Cp1252, "plain", "plain", "plain"},
      {"Caf\xE9", E::Cp1252, "Café", "Café", "Café"},
      {"\x80\x81\x9F", E::Cp1252, "€\u0081Ÿ", "€\u0081Ÿ", "€\u0081Ÿ"},
      {"Caf\xC3\xA9", E::Cp1252, "CafÃ©", "Café", "CafÃ©"},
      {"a\xFE" "b", E::Cp1252, "aþb", "aþb", "a\r\nb"},
      {"Caf\xC3\xA9", E::Utf8, "Café", "Café", "Café"},
      {"\xCE\xA9\xFE\xE6\x97\xA5", E::Utf8, "\xCE\xA9\xFE\xE6\x97\xA5", "\xCE\xA9\xFE\xE6\x97\xA5", "Ω\r\n日"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jexdata::FieldText(c.Field, c.Enc), c.Text) << c.Field;
    EXPECT_EQ(jexdata::FieldPath(c.Field, c.Enc), c.Path) << c.Field;
    EXPECT_EQ(jexdata::DecodeText(c.Field, c.Enc), c.Decoded) << c.Field;
  }
  // Long texts, with the character at every place of the blocks they are scanned in.
  for (std::size_t at = 0; at <= 40; ++at) {
    // Padding on both sides moves the character through 41 offsets. In UTF-8 it is two bytes long,
    // so a block boundary can also fall inside it.
    const std::string pad(at, 'a');
    EXPECT_EQ(jexdata::DecodeText(pad + "\xE9\xFE" + pad, E::Cp1252), pad + "é\r\n" + pad) << at;
    EXPECT_EQ(jexdata::DecodeText(pad + "é\xFE" + pad, E::Utf8), pad + "é\r\n" + pad) << at;
  }
}

// Thorn and y diaeresis exist in Windows-1252 but do not fit the file, because their bytes are its
// separators. A lone 0xE9 is not valid UTF-8 and does not fit either.
TEST(DataFormat, WhatFitsAWindows1252FileAndWhatAFileWithoutHeaderIs) {
  const struct {
    std::string Text;
    bool Fits;
  } texts[] = {
      {"", true}, {"plain", true}, {"Café € Œ “x”", true}, {"\u0081", true},
      {"Ω", false}, {"日本", false}, {"😀", false}, {"þ", false}, {"ÿ", false}, {"\xE9", false},
  };
  for (const auto& t : texts) EXPECT_EQ(jexdata::FitsCp1252File(t.Text), t.Fits) << t.Text;

  using E = jexdata::TTextEncoding;
  // The bytes 0xFF and 0xFE never occur in valid UTF-8, so detection has to look past the
  // separators; otherwise the fourth file could not be UTF-8. Empty and pure ASCII data count as
  // Windows-1252.
  const struct {
    std::string Data;
    E Enc;
  } files[] = {
      {"", E::Cp1252},
      {"0\xFFplain\xFF-1\r\n", E::Cp1252},
      {"0\xFF" "Caf\xE9\xFF-1\r\n", E::Cp1252},
      {"0\xFF\xCE\xA9\xFF-1\r\n1\xFF" "a\xFE" "b\xFF-1\r\n", E::Utf8},
      {"0\xFF\xCE\xA9 Caf\xE9\xFF-1\r\n", E::Cp1252},  // one byte that is not UTF-8 decides
  };
  for (const auto& f : files) EXPECT_EQ(jexdata::DetectEncoding(f.Data), f.Enc) << f.Data;
}
