#pragma once
// Windows-1252 is the byte encoding of every stored string (data files, header, settings).
// These helpers convert between it and Unicode code points / UTF-8 without any toolkit.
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

// UTF-8 to Windows-1252; characters the code page lacks (and malformed UTF-8) become `replacement`.
std::string FromUtf8(std::string_view utf8, char replacement = '?');

} // namespace cp1252
