/*
 * Lower-cases Windows-1252 text byte by byte through a 256-entry table computed at compile time,
 * so the output has as many bytes as the input.
 */
#include "Cp1252Lower.h"

#include <array>

namespace cp1252 {

namespace {

constexpr std::array<unsigned char, 256> MakeTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<unsigned char>(c + 32);
  // Here too the cases lie 32 apart: 0xC0 becomes 0xE0. Without the exception 0xD7 would turn into
  // 0xF7, the division sign.
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) t[c] = static_cast<unsigned char>(c + 32);
  t[0x8A] = 0x9A;  // Š
  t[0x8C] = 0x9C;  // Œ
  t[0x8E] = 0x9E;  // Ž
  t[0x9F] = 0xFF;  // Ÿ
  return t;
}

constexpr std::array<unsigned char, 256> kLower = MakeTable();

}  // namespace

unsigned char LowerByte(unsigned char c) { return kLower[c]; }

void LowerInto(std::string_view text, std::string& out) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    out[i] = static_cast<char>(kLower[static_cast<unsigned char>(text[i])]);
}

std::string Lower(std::string_view text) {
  std::string out;
  LowerInto(text, out);
  return out;
}

}  // namespace cp1252
