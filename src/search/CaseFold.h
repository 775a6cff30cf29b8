#pragma once
// Case-insensitive comparison of the model's UTF-8 texts: each character is replaced by its simple
// Unicode case folding (one character for one; for nearly all letters their lower case), for the
// whole alphabet: Latin, Greek, Cyrillic, Armenian, Georgian, Cherokee and the rest. Bytes that
// are not well-formed UTF-8 stay as they are. Folding works character by character, so a word
// that occurs in a text occurs in the folded text as its folded self.
#include <array>
#include <string>
#include <string_view>

namespace casefold {

char32_t Fold(char32_t cp);

inline constexpr std::array<unsigned char, 256> kAsciiFold = [] {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  return t;
}();
// The folding of an ASCII byte (A-Z to a-z); other bytes unchanged.
inline unsigned char FoldAscii(unsigned char c) { return kAsciiFold[c]; }
// Replaces out's content by the folded text.
void FoldInto(std::string_view text, std::string& out);
std::string Fold(std::string_view text);

}  // namespace casefold
