#include "CaseFold.h"

#include "Utf8.h"

namespace casefold {

namespace {
#include "CaseFoldTable.inc"
}  // namespace

char32_t Fold(char32_t cp) {
  if (cp >= kFoldLimit) return cp;
  return static_cast<char32_t>(static_cast<int>(cp) + kFoldDelta[kFoldBlock[cp / 128]][cp % 128]);
}

void FoldInto(std::string_view text, std::string& out) {
  // ASCII, nearly every text, is folded byte by byte through the table (captions are folded at
  // every search, so this is a loop of its own); anything else starts again from the first byte
  // beyond ASCII, decoding characters.
  const std::size_t n = text.size();
  out.resize(n);
  unsigned char any = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    any |= c;
    out[k] = static_cast<char>(kAsciiFold[c]);
  }
  if (any < 0x80) return;
  std::size_t i = utf8::FirstNonAscii(text);
  out.resize(i);
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(FoldAscii(c)));
      ++i;
      continue;
    }
    const std::size_t start = i;
    const char32_t cp = utf8::Next(text, i);
    if (cp == utf8::Invalid) out.push_back(text[start]);
    else utf8::Append(out, Fold(cp));
  }
}

std::string Fold(std::string_view text) {
  std::string out;
  FoldInto(text, out);
  return out;
}

}  // namespace casefold
