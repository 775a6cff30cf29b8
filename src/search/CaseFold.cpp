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
  const std::size_t n = text.size();
  out.resize(n);
  // ASCII, nearly every text, is folded in place; the first other byte switches to appending.
  std::size_t i = 0;
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) break;
    out[i] = static_cast<char>(FoldAscii(c));
  }
  if (i == n) return;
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
