#include "Cp1252.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    all += static_cast<char>(b);
  EXPECT_EQ(cp1252::FromUtf8(cp1252::ToUtf8(all)), all);
}

TEST(Cp1252, MapsTheHighRangeAndReplacesTheRest) {
  struct Case {
    const char* utf8;
    const char* bytes;
  } cases[] = {
      {"\xE2\x82\xAC", "\x80"},       // euro sign
      {"\xC3\xA9", "\xE9"},           // e acute
      {"\xE2\x80\x9C" "a", "\x93" "a"}, // left double quote
      {"\xE2\x98\x83", "?"},          // snowman: not in the code page
      {"\xC3", "?"},                  // truncated sequence
  };
  for (const auto& c : cases)
    EXPECT_EQ(cp1252::FromUtf8(c.utf8), c.bytes) << c.utf8;
  EXPECT_EQ(cp1252::ToUnicode(0x9F), U'\u0178');
  EXPECT_EQ(cp1252::FromUnicode(U'\u2603'), -1);
}

#include "Utf8.h"

// Malformed UTF-8 is never taken for a character: each such byte stands alone, so that it comes
// back unchanged.
TEST(Utf8, NextDecodesCharactersAndRefusesMalformedBytes) {
  struct Case {
    std::string Bytes;
    std::vector<char32_t> Points;
  } cases[] = {
      {"a\xC3\xA9", {U'a', U'\u00E9'}},
      {"\xE6\x97\xA5\xF0\x9F\x98\x80", {U'\u65E5', U'\U0001F600'}},
      {"\xC0\xAF", {utf8::Invalid, utf8::Invalid}},          // overlong '/'
      {"\xE0\x80\xAF", {utf8::Invalid, utf8::Invalid, utf8::Invalid}},
      {"\xED\xA0\x80", {utf8::Invalid, utf8::Invalid, utf8::Invalid}},  // a surrogate
      {"\xF4\x90\x80\x80", {utf8::Invalid, utf8::Invalid, utf8::Invalid, utf8::Invalid}},  // above U+10FFFF
      {"\xE6\x97", {utf8::Invalid, utf8::Invalid}},          // cut off
      {"\xA9" "a", {utf8::Invalid, U'a'}},                    // a stray continuation byte
      {"\xFE\xFF", {utf8::Invalid, utf8::Invalid}},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    for (std::size_t i = 0; i < c.Bytes.size();) got.push_back(utf8::Next(c.Bytes, i));
    EXPECT_EQ(got, c.Points) << c.Bytes;
    std::string back;
    for (char32_t cp : got)
      if (cp != utf8::Invalid) utf8::Append(back, cp);
    EXPECT_EQ(utf8::IsValid(c.Bytes), back == c.Bytes) << c.Bytes;
  }
}
