#include "Cp1252.h"

#include <gtest/gtest.h>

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
