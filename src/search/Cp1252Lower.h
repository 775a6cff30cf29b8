#pragma once
// Lower case of Windows-1252 text as the Windows locale has it: A-Z, the accented capitals
// 0xC0-0xDE (not the multiplication sign 0xD7), and Š, Œ, Ž, Ÿ.
#include <string>
#include <string_view>

namespace cp1252 {

unsigned char LowerByte(unsigned char c);
// Replaces out's content by the lower case of text.
void LowerInto(std::string_view text, std::string& out);
std::string Lower(std::string_view text);

}  // namespace cp1252
