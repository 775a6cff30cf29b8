#include "CaseFold.h"

#include "Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace casefold {

namespace {
#include "CaseFoldTable.inc"
}  // namespace

char32_t Fold(char32_t cp) {
  if (cp >= kFoldLimit) return cp;
  return static_cast<char32_t>(static_cast<int>(cp) + kFoldDelta[kFoldBlock[cp / 128]][cp % 128]);
}

namespace {

// A-Z to a-z over n bytes of plain ASCII, sixteen at a time.
void FoldAsciiRun(const char* in, char* out, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8('A' - 1), above = _mm_set1_epi8('Z' + 1), bit = _mm_set1_epi8(0x20);
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmpgt_epi8(above, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi8(v, _mm_and_si128(upper, bit)));
  }
#endif
  for (; i < n; ++i) out[i] = static_cast<char>(FoldAscii(static_cast<unsigned char>(in[i])));
}

}  // namespace

void FoldInto(std::string_view text, std::string& out) {
  const std::size_t n = text.size();
  std::size_t i;
  if (n <= 32) {
    // Captions, folded at every search: one pass through the table, and only when it met a byte
    // beyond ASCII a second one.
    out.resize(n);
    unsigned char any = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[k]);
      any |= c;
      out[k] = static_cast<char>(kAsciiFold[c]);
    }
    if (any < 0x80) return;
    i = utf8::FirstNonAscii(text);
  } else {
    // Long texts, folded once each: the ASCII part sixteen bytes at a time.
    i = utf8::FirstNonAscii(text);
    const std::size_t ascii = i == std::string_view::npos ? n : i;
    out.resize(ascii);
    FoldAsciiRun(text.data(), out.data(), ascii);
    if (i == std::string_view::npos) return;
  }
  // From the first byte beyond ASCII on, characters are decoded and appended.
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
