/*
 * Converts between Windows-1252 bytes and UTF-8 text through one table of 32 code points, indexed
 * by byte in one direction and searched by code point in the other.
 */
#include "Cp1252.h"

#include "Utf8.h"

namespace cp1252 {
namespace {
// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

char32_t ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0)
    return kHigh[byte - 0x80];
  return byte;
}

int FromUnicode(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
    return static_cast<int>(cp);
  // The index found is the offset of the byte: U+20AC sits at 0 and gives 0x80, U+0178 at 31 gives
  // 0x9F. A code point such as U+0085 also gets here, matches no entry and gives -1.
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp)
      return 0x80 + i;
  return -1;
}

void AppendUtf8(std::string& out, std::string_view bytes) {
  for (char c : bytes)
    utf8::Append(out, ToUnicode(static_cast<unsigned char>(c)));
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  AppendUtf8(out, bytes);
  return out;
}

std::string FromUtf8(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t cp = utf8::Next(s, i);
    const int b = cp == utf8::Invalid ? -1 : FromUnicode(cp);
    out += b < 0 ? replacement : static_cast<char>(b);
  }
  return out;
}

bool Fits(std::string_view s) {
  // ASCII before the first high byte fits by itself, so decoding starts there, and pure ASCII
  // needs none.
  std::size_t i = utf8::FirstNonAscii(s);
  if (i == std::string_view::npos)
    return true;
  while (i < s.size()) {
    const char32_t cp = utf8::Next(s, i);
    if (cp == utf8::Invalid || FromUnicode(cp) < 0)
      return false;
  }
  return true;
}

} // namespace cp1252
