#include "PngDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t AdlerBase = 65521;
constexpr int MaxCodeLength = 15;
constexpr int MaxCodeLengthCodeLength = 7;
constexpr int LengthSymbols = 286; // literals, end of block, lengths
constexpr unsigned EndOfBlock = 256;
constexpr unsigned UpFilter = 2;

// Match lengths 3..258 as deflate codes them: a symbol, and extra bits for the rest.
struct TLengthCode {
  std::uint16_t Symbol;
  std::uint8_t ExtraBits;
  std::uint8_t Extra;
};

constexpr std::array<TLengthCode, 259> MakeLengthCodes() {
  constexpr int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  constexpr int extraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  std::array<TLengthCode, 259> codes{};
  for (int code = 0; code < 29; ++code) {
    // 258 has a symbol of its own, not the last value of the one before.
    const int last = code == 28 ? 258 : std::min(base[code] + (1 << extraBits[code]) - 1, 257);
    for (int length = base[code]; length <= last; ++length)
      codes[static_cast<std::size_t>(length)] = {static_cast<std::uint16_t>(257 + code),
                                                 static_cast<std::uint8_t>(extraBits[code]),
                                                 static_cast<std::uint8_t>(length - base[code])};
  }
  return codes;
}
constexpr std::array<TLengthCode, 259> LengthCodes = MakeLengthCodes();

// Canonical codes from their lengths, bit-reversed: deflate sends a code's first bit first, and
// the bit writer fills bytes from their lowest bit.
void CanonicalCodes(const std::uint8_t* lengths, int count, std::uint16_t* codes) {
  int perLength[MaxCodeLength + 1] = {};
  for (int s = 0; s < count; ++s)
    ++perLength[lengths[s]];
  perLength[0] = 0;
  unsigned next[MaxCodeLength + 1] = {};
  unsigned code = 0;
  for (int bits = 1; bits <= MaxCodeLength; ++bits) {
    code = (code + static_cast<unsigned>(perLength[bits - 1])) << 1;
    next[bits] = code;
  }
  for (int s = 0; s < count; ++s) {
    const int length = lengths[s];
    codes[s] = 0;
    if (length == 0)
      continue;
    const unsigned c = next[length]++;
    unsigned reversed = 0;
    for (int i = 0; i < length; ++i)
      reversed |= ((c >> i) & 1u) << (length - 1 - i);
    codes[s] = static_cast<std::uint16_t>(reversed);
  }
}

} // namespace

// Package-merge: at each of maxLength levels the symbols, merged in order of weight with the
// pairs of the level below; the cheapest 2n - 2 items of the top level say how many levels each
// symbol's code takes.
void LimitedCodeLengths(const std::uint32_t* frequencies, int count, int maxLength, std::uint8_t* lengths) {
  std::fill_n(lengths, count, std::uint8_t{0});
  std::vector<int> used;
  for (int s = 0; s < count; ++s)
    if (frequencies[s] != 0)
      used.push_back(s);
  if (used.size() < 2) {
    const int have = used.empty() ? -1 : used.front();
    for (int s = 0; used.size() < 2; ++s)
      if (s != have)
        used.push_back(s);
    for (const int s : used)
      lengths[s] = 1;
    return;
  }
  std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return frequencies[a] < frequencies[b]; });
  const std::size_t n = used.size();
  std::vector<std::uint64_t> leaves(n);
  for (std::size_t i = 0; i < n; ++i)
    leaves[i] = frequencies[used[i]];
  std::vector<std::vector<bool>> isLeaf(static_cast<std::size_t>(maxLength));
  isLeaf[0].assign(n, true);
  std::vector<std::uint64_t> below = leaves, level;
  for (int depth = 1; depth < maxLength; ++depth) {
    level.clear();
    std::vector<bool>& kinds = isLeaf[static_cast<std::size_t>(depth)];
    const std::size_t pairs = below.size() / 2;
    std::size_t leaf = 0, pair = 0;
    while (leaf < n || pair < pairs) {
      const std::uint64_t pairWeight = pair < pairs ? below[2 * pair] + below[2 * pair + 1] : 0;
      if (pair == pairs || (leaf < n && leaves[leaf] <= pairWeight)) {
        level.push_back(leaves[leaf++]);
        kinds.push_back(true);
      } else {
        level.push_back(pairWeight);
        ++pair;
        kinds.push_back(false);
      }
    }
    below.swap(level);
  }
  std::size_t take = 2 * n - 2;
  for (int depth = maxLength - 1; depth >= 0; --depth) {
    const std::vector<bool>& kinds = isLeaf[static_cast<std::size_t>(depth)];
    std::size_t leaf = 0, pairs = 0;
    for (std::size_t k = 0; k < take; ++k) {
      if (kinds[k])
        ++lengths[used[leaf++]];
      else
        ++pairs;
    }
    take = 2 * pairs;
  }
}

TPngRowDeflater::TPngRowDeflater(int width, std::size_t blockSymbols)
    : FWidth(static_cast<std::size_t>(std::max(width, 1))), FZeroRow(FWidth, 0u),
      // A block ends when the next row might not fit: every byte a symbol at worst.
      FTokens(std::max<std::size_t>(blockSymbols, 4 * (1 + 3 * FWidth) + 16)) {}

void TPngRowDeflater::Start(TDeflatePiece& piece) {
  FPiece = &piece;
  piece.Data.clear();
  piece.Adler = 1;
  piece.Length = 0;
  FTokenCount = 0;
  std::fill(std::begin(FCounts), std::end(FCounts), 0u);
  FRun = 0;
  FSum1 = 1;
  FSum2 = 0;
  FBits = 0;
  FBitCount = 0;
}

namespace {

// The symbols a run of n zero bytes becomes: a literal zero (the byte before is not one), then
// copies of the byte before, up to 258 at a time, never leaving one or two bytes that a match
// cannot take.
inline void RunSymbols(std::size_t n, std::uint16_t*& tokens, std::uint32_t* counts, std::uint64_t& sum1,
                       std::uint64_t& sum2) {
  // Zeros leave the first sum as it is and add it to the second once for each. Both are brought
  // down to size at each row's end: within a row neither can come near 64 bits.
  sum2 += n * sum1;
  *tokens++ = 0;
  ++counts[0];
  --n;
  while (n >= 3) {
    std::size_t m = 258;
    if (n < 258 + 3)
      m = n <= 258 ? n : n - 3;
    *tokens++ = static_cast<std::uint16_t>(256 + m - 3);
    ++counts[256 + m - 3];
    n -= m;
  }
  for (; n > 0; --n) {
    *tokens++ = 0;
    ++counts[0];
  }
}

} // namespace

void TPngRowDeflater::FlushRun() {
  if (FRun == 0)
    return;
  std::uint16_t* tokens = FTokens.data() + FTokenCount;
  RunSymbols(FRun, tokens, FCounts, FSum1, FSum2);
  FTokenCount = static_cast<std::size_t>(tokens - FTokens.data());
  FRun = 0;
}

namespace {
// The first pixel from x on that differs from the one above, or width.
inline std::size_t FirstDiffering(const std::uint32_t* pixels, const std::uint32_t* above, std::size_t x,
                                  std::size_t width) {
#if defined(__SSE2__)
  for (; x + 8 <= width; x += 8) {
    // The row above was read just before; this one comes from memory, asked for a little ahead.
    _mm_prefetch(reinterpret_cast<const char*>(pixels + x + 128), _MM_HINT_T0);
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x + 4));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x + 4));
    const unsigned equal = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a0, b0)))) |
                           static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a1, b1)))) << 4;
    if (equal != 0xFF)
      return x + static_cast<std::size_t>(std::countr_zero(~equal));
  }
#else
  for (; x + 2 <= width; x += 2) {
    std::uint64_t a, b;
    std::memcpy(&a, pixels + x, 8);
    std::memcpy(&b, above + x, 8);
    if (a != b)
      break;
  }
#endif
  while (x < width && pixels[x] == above[x])
    ++x;
  return x;
}
} // namespace

void TPngRowDeflater::Row(const std::uint32_t* pixels, const std::uint32_t* above) {
  const std::size_t width = FWidth;
  if (FTokenCount + 2 * (1 + 3 * width) + 8 > FTokens.size())
    Block(false);
  if (!above)
    above = FZeroRow.data();
  // The state in locals, where the compiler keeps it in registers.
  std::uint16_t* tokens = FTokens.data() + FTokenCount;
  std::uint32_t* const counts = FCounts;
  std::size_t run = FRun;
  std::uint64_t sum1 = FSum1, sum2 = FSum2;
  const auto flush = [&] {
    if (run != 0) {
      RunSymbols(run, tokens, counts, sum1, sum2);
      run = 0;
    }
  };
  const auto literal = [&](unsigned value) {
    *tokens++ = static_cast<std::uint16_t>(value);
    ++counts[value];
    sum1 += value;
    sum2 += sum1;
  };
  const auto byte = [&](unsigned value) {
    if (value == 0) {
      ++run;
    } else {
      flush();
      literal(value);
    }
  };
  flush();
  literal(UpFilter);
  std::size_t x = 0;
  for (;;) {
    const std::size_t from = x;
    x = FirstDiffering(pixels, above, x, width);
    run += 3 * (x - from);
    if (x == width)
      break;
    do {
      const std::uint32_t p = pixels[x], q = above[x];
      const unsigned r = ((p >> 16) - (q >> 16)) & 0xFF, g = ((p >> 8) - (q >> 8)) & 0xFF, b = (p - q) & 0xFF;
      // Where lines and letters are drawn smoothly, mostly all three differ.
      if (r != 0 && g != 0 && b != 0) {
        flush();
        literal(r);
        literal(g);
        literal(b);
      } else {
        byte(r);
        byte(g);
        byte(b);
      }
      ++x;
    } while (x < width && pixels[x] != above[x]);
  }
  FTokenCount = static_cast<std::size_t>(tokens - FTokens.data());
  FRun = run;
  FSum1 = sum1 % AdlerBase;
  FSum2 = sum2 % AdlerBase;
  FPiece->Length += 1 + 3 * width;
}

// The symbols gathered so far as one block with a Huffman code of its own; distances are all 1,
// so the distance code has a single symbol in use.
void TPngRowDeflater::Block(bool final) {
  std::uint32_t frequencies[LengthSymbols] = {};
  for (unsigned t = 0; t < 256; ++t)
    frequencies[t] = FCounts[t];
  frequencies[EndOfBlock] = 1;
  for (unsigned length = 3; length <= 258; ++length)
    frequencies[LengthCodes[length].Symbol] += FCounts[256 + length - 3];
  std::uint8_t lengths[LengthSymbols];
  LimitedCodeLengths(frequencies, LengthSymbols, MaxCodeLength, lengths);
  int literalCodes = LengthSymbols;
  while (literalCodes > 257 && lengths[literalCodes - 1] == 0)
    --literalCodes;
  std::uint16_t codes[LengthSymbols];
  CanonicalCodes(lengths, LengthSymbols, codes);

  // The code lengths (literal/length ones, then the distance ones) run-length coded. Two distance
  // codes of one bit: a complete code, which every decoder takes; only the first is used.
  std::uint8_t all[LengthSymbols + 2];
  std::memcpy(all, lengths, static_cast<std::size_t>(literalCodes));
  all[literalCodes] = 1;
  all[literalCodes + 1] = 1;
  const int allCount = literalCodes + 2;
  struct TLengthItem {
    std::uint8_t Symbol, Extra;
  };
  TLengthItem items[LengthSymbols + 2];
  int itemCount = 0;
  std::uint32_t lengthFrequencies[19] = {};
  const auto item = [&](unsigned symbol, unsigned extra) {
    items[itemCount++] = {static_cast<std::uint8_t>(symbol), static_cast<std::uint8_t>(extra)};
    ++lengthFrequencies[symbol];
  };
  for (int i = 0; i < allCount;) {
    const std::uint8_t length = all[i];
    int run = 1;
    while (i + run < allCount && all[i + run] == length)
      ++run;
    i += run;
    if (length == 0) {
      while (run >= 11) {
        const int r = std::min(run, 138);
        item(18, static_cast<unsigned>(r - 11));
        run -= r;
      }
      if (run >= 3) {
        item(17, static_cast<unsigned>(run - 3));
        run = 0;
      }
    } else {
      item(length, 0);
      --run;
      while (run >= 3) {
        const int r = std::min(run, 6);
        item(16, static_cast<unsigned>(r - 3));
        run -= r;
      }
    }
    for (; run > 0; --run)
      item(length, 0);
  }
  std::uint8_t lengthLengths[19];
  LimitedCodeLengths(lengthFrequencies, 19, MaxCodeLengthCodeLength, lengthLengths);
  std::uint16_t lengthCodes[19];
  CanonicalCodes(lengthLengths, 19, lengthCodes);
  static constexpr std::uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  int lengthLengthCount = 19;
  while (lengthLengthCount > 4 && lengthLengths[order[lengthLengthCount - 1]] == 0)
    --lengthLengthCount;

  // Each symbol's bits at once: for a match, the length's code, its extra bits and the distance's
  // one-bit code (0).
  struct TSymbolBits {
    std::uint32_t Code;
    std::uint32_t Count;
  };
  TSymbolBits table[512];
  std::uint64_t dataBits = lengths[EndOfBlock];
  for (unsigned t = 0; t < 512; ++t) {
    if (t < 256) {
      table[t] = {codes[t], lengths[t]};
    } else {
      const TLengthCode& l = LengthCodes[t - 256 + 3];
      table[t] = {codes[l.Symbol] | static_cast<std::uint32_t>(l.Extra) << lengths[l.Symbol],
                  lengths[l.Symbol] + l.ExtraBits + 1u};
    }
    dataBits += static_cast<std::uint64_t>(FCounts[t]) * table[t].Count;
  }

  // Room for the whole block up front, so the loop below writes without looking: the header is
  // at most 17 + 19 * 3 + 288 * (7 + 7) bits.
  std::vector<unsigned char>& out = FPiece->Data;
  std::size_t used = out.size();
  out.resize(used + static_cast<std::size_t>(dataBits / 8) + 1024);
  unsigned char* at = out.data() + used;
  std::uint64_t bits = FBits;
  unsigned bitCount = FBitCount;
  const auto put = [&](std::uint32_t code, unsigned count) {
    bits |= static_cast<std::uint64_t>(code) << bitCount;
    bitCount += count;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at, &bits, 8);
    } else {
      for (int i = 0; i < 8; ++i)
        at[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    at += bitCount >> 3;
    bits >>= bitCount & ~7u;
    bitCount &= 7;
  };
  put((final ? 1u : 0u) | 2u << 1, 3);
  put(static_cast<std::uint32_t>(literalCodes - 257), 5);
  put(2 - 1, 5);
  put(static_cast<std::uint32_t>(lengthLengthCount - 4), 4);
  for (int i = 0; i < lengthLengthCount; ++i)
    put(lengthLengths[order[i]], 3);
  static constexpr unsigned extraBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
  for (int i = 0; i < itemCount; ++i) {
    const TLengthItem& it = items[i];
    put(lengthCodes[it.Symbol], lengthLengths[it.Symbol]);
    if (extraBits[it.Symbol] != 0)
      put(it.Extra, extraBits[it.Symbol]);
  }
  const std::uint16_t* token = FTokens.data();
  const std::uint16_t* const end = token + FTokenCount;
  // Two symbols (at most 21 bits each) go into the 64 bits before whole bytes are written out.
  for (; end - token >= 2; token += 2) {
    const TSymbolBits& a = table[token[0]];
    const TSymbolBits& b = table[token[1]];
    bits |= static_cast<std::uint64_t>(a.Code) << bitCount;
    bitCount += a.Count;
    put(b.Code, b.Count);
  }
  for (; token != end; ++token)
    put(table[*token].Code, table[*token].Count);
  put(codes[EndOfBlock], lengths[EndOfBlock]);
  FBits = bits;
  FBitCount = bitCount;
  out.resize(static_cast<std::size_t>(at - out.data()));
  FTokenCount = 0;
  std::fill(std::begin(FCounts), std::end(FCounts), 0u);
}

void TPngRowDeflater::End(bool last) {
  FlushRun();
  if (FTokenCount > 0 || last)
    Block(last);
  std::vector<unsigned char>& out = FPiece->Data;
  // The bits of a byte begun: a final block's padding, or the start of an empty stored block,
  // whose length fields bring the stream to a byte boundary the next piece starts on.
  const unsigned bitCount = FBitCount + (last ? 0 : 3);
  for (unsigned i = 0; i < bitCount; i += 8)
    out.push_back(static_cast<unsigned char>(FBits >> i));
  if (!last)
    for (const unsigned char b : {0x00, 0x00, 0xFF, 0xFF})
      out.push_back(b);
  FBits = 0;
  FBitCount = 0;
  FPiece->Adler = static_cast<std::uint32_t>((FSum2 % AdlerBase) << 16 | (FSum1 % AdlerBase));
}
