#pragma once
// UTF-8, the encoding of every text the model holds: what the user types and the file names the
// system gives. Small helpers without any toolkit.
#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// What Next returns for a byte that starts no well-formed sequence (a stray continuation byte,
// a cut-off or overlong sequence, a surrogate, or a value above U+10FFFF).
inline constexpr char32_t Invalid = 0xFFFFFFFF;

// The code point starting at s[i]; i moves past it (past one byte when it is Invalid).
char32_t Next(std::string_view s, std::size_t& i);

void Append(std::string& out, char32_t cp);

// Whether no byte has its high bit set.
bool IsAscii(std::string_view s);
// The same, cheaper for the short texts of names and captions.
inline bool IsAsciiShort(std::string_view s) {
  if (s.size() > 32) return IsAscii(s);
  unsigned char any = 0;
  for (char c : s) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}
// Where the first byte with its high bit set is, or npos.
std::size_t FirstNonAscii(std::string_view s);
// Whether the bytes are well-formed UTF-8 throughout.
bool IsValid(std::string_view s);

}  // namespace utf8
