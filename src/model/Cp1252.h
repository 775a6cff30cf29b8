#pragma once
// Windows-1252, the encoding of the data files of projects whose texts all have a byte in it (the
// model itself holds UTF-8). Conversions between it and Unicode without any toolkit.
#include <string>
#include <string_view>

namespace cp1252 {

// The Unicode code point of a Windows-1252 byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value, as
// the platform's converter does, so that every byte survives a round trip.
char32_t ToUnicode(unsigned char byte);

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int FromUnicode(char32_t cp);

// Byte string in Windows-1252 to UTF-8.
std::string ToUtf8(std::string_view bytes);
// The same, appended to out.
void AppendUtf8(std::string& out, std::string_view bytes);

// UTF-8 to Windows-1252; characters the code page lacks (and malformed UTF-8) become `replacement`.
std::string FromUtf8(std::string_view utf8, char replacement = '?');

// Whether every character of the UTF-8 text has a byte in the code page (malformed UTF-8 has none).
bool Fits(std::string_view utf8);

} // namespace cp1252
