/*
 * Decodes and encodes UTF-8 one code point at a time and scans texts for bytes outside ASCII.
 * FirstNonAscii does the fast scan; IsAscii is that scan alone, while IsValid uses it to skip the
 * plain start of a text and then decodes the rest with Next. No state is kept between calls: the
 * caller's index carries the position.
 */
#include "Utf8.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace utf8 {

// Reads s[i] unchecked, so i must be below s.size().
char32_t Next(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  std::size_t len;
  char32_t cp;
  char32_t least;
  // C0 and C1 could start nothing but overlong forms of ASCII, so they fall through to Invalid.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
    least = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
    least = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
    least = 0x10000;
  } else {
    ++i;
    return Invalid;
  }
  if (i + len > s.size()) {
    ++i;
    return Invalid;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return Invalid;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The bit tests above let some bad values through: E0 80 AF decodes to 0x2F, which is below the
  // 0x800 that three bytes must reach.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return Invalid;
  }
  i += len;
  return cp;
}

// The lead byte takes the top bits and the rest follow in sixes: 0x20AC becomes E2 82 AC.
void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t FirstNonAscii(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Texts are mostly ASCII through and through: 64 bytes are tested at once, then the block that
  // holds the first other byte is looked at closer.
  for (; i + 64 <= n; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 48));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) break;
  }
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Bit k of the mask is the high bit of byte k, so the lowest set bit is the first hit: mask
    // 0x28 gives i + 3. The mask is not zero here, which __builtin_ctz requires.
    if (const int mask = _mm_movemask_epi8(v)) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  // Takes the last bytes, fewer than 16, or the whole text without SSE2.
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return i;
  return std::string_view::npos;
}

bool IsAscii(std::string_view s) { return FirstNonAscii(s) == std::string_view::npos; }

bool IsValid(std::string_view s) {
  std::size_t i = FirstNonAscii(s);
  if (i == std::string_view::npos) return true;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    if (Next(s, i) == Invalid) return false;
  }
  return true;
}

}  // namespace utf8
