#include "PngDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

namespace {

std::vector<std::uint32_t> Fibonacci(int count) {
  std::vector<std::uint32_t> f;
  std::uint32_t a = 1, b = 1;
  for (int i = 0; i < count; ++i) {
    f.push_back(a);
    b += a;
    std::swap(a, b);
  }
  return f;
}

std::uint64_t Cost(const std::vector<std::uint32_t>& frequencies, const std::vector<std::uint8_t>& lengths) {
  std::uint64_t cost = 0;
  for (std::size_t s = 0; s < frequencies.size(); ++s)
    cost += static_cast<std::uint64_t>(frequencies[s]) * lengths[s];
  return cost;
}

// The size of an unlimited Huffman code: each merge of the two lightest adds their weight.
std::uint64_t HuffmanCost(const std::vector<std::uint32_t>& frequencies) {
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> heap;
  for (const std::uint32_t f : frequencies)
    if (f != 0)
      heap.push(f);
  std::uint64_t cost = 0;
  while (heap.size() > 1) {
    const std::uint64_t a = heap.top();
    heap.pop();
    const std::uint64_t b = heap.top();
    heap.pop();
    cost += a + b;
    heap.push(a + b);
  }
  return cost;
}

// The least size of any prefix code with no length over maxLength, by trying them all.
std::uint64_t BestCost(const std::vector<std::uint32_t>& frequencies, int maxLength) {
  const std::size_t n = frequencies.size();
  std::vector<int> lengths(n, 1);
  std::uint64_t best = UINT64_MAX;
  for (;;) {
    std::uint64_t kraft = 0, cost = 0;
    for (std::size_t s = 0; s < n; ++s) {
      kraft += std::uint64_t{1} << (maxLength - lengths[s]);
      cost += static_cast<std::uint64_t>(frequencies[s]) * static_cast<std::uint64_t>(lengths[s]);
    }
    if (kraft <= (std::uint64_t{1} << maxLength))
      best = std::min(best, cost);
    std::size_t s = 0;
    while (s < n && lengths[s] == maxLength)
      lengths[s++] = 1;
    if (s == n)
      return best;
    ++lengths[s];
  }
}

} // namespace

// The lengths must make a complete prefix code (decoders refuse others) within the limit, give
// each symbol used a code, and cost no more than the best code within the limit.
TEST(PngDeflate, CodeLengthsAreCompleteLimitedAndLeast) {
  std::vector<std::uint32_t> dominant(286, 1);
  dominant[65] = 4000000000u;
  std::vector<std::uint32_t> fibonacciTail = Fibonacci(40);
  fibonacciTail.push_back(3000000000u);
  std::vector<std::uint32_t> sparse(286, 0);
  sparse[0] = 900;
  sparse[2] = 5;
  sparse[256] = 1;
  sparse[285] = 70;
  std::vector<std::uint32_t> lone(19, 0);
  lone[18] = 12;
  // Sixteen symbols in four bits: every code is four bits long.
  std::uint64_t fullCost = 0;
  for (const std::uint32_t f : Fibonacci(16))
    fullCost += 4 * std::uint64_t{f};
  std::vector<std::uint32_t> lastTwo(286, 0);
  lastTwo[284] = 3;
  lastTwo[285] = 1;
  const struct {
    const char* Name;
    std::vector<std::uint32_t> Frequencies;
    int MaxLength;
    // The least cost when it is known another way (0: unknown): by trying every code, or an
    // unlimited Huffman code's where that code fits the limit.
    std::uint64_t Least;
  } cases[] = {
      {"Fibonacci, unlimited would take 29 bits", Fibonacci(30), 15, 0},
      {"Fibonacci over the code length alphabet", Fibonacci(19), 7, 0},
      {"one symbol dominates", dominant, 15, HuffmanCost(dominant)},
      {"one symbol dominates a Fibonacci tail", fibonacciTail, 15, 0},
      {"all equal", std::vector<std::uint32_t>(286, 7), 15, HuffmanCost(std::vector<std::uint32_t>(286, 7))},
      {"as many symbols as the limit allows", Fibonacci(16), 4, fullCost},
      {"a few used among many", sparse, 15, HuffmanCost(sparse)},
      {"the last two", lastTwo, 15, 4},
      {"small, limit binds", {1, 1, 2, 3, 5, 8, 13}, 4, BestCost({1, 1, 2, 3, 5, 8, 13}, 4)},
      {"small, powers of two", {1, 2, 4, 8, 16, 32}, 3, BestCost({1, 2, 4, 8, 16, 32}, 3)},
      {"small, one heavy", {100, 1, 1, 1, 1, 1, 1, 1}, 3, BestCost({100, 1, 1, 1, 1, 1, 1, 1}, 3)},
      {"small, ties", {5, 5, 5, 1}, 2, BestCost({5, 5, 5, 1}, 2)},
      {"small, with unused", {0, 9, 0, 2, 2, 1, 0}, 3, BestCost({9, 2, 2, 1}, 3)},
      {"a single symbol", lone, 7, 0},
      {"none", std::vector<std::uint32_t>(286, 0), 15, 0},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint32_t>& f = c.Frequencies;
    const std::size_t n = f.size();
    std::vector<std::uint8_t> lengths(n, 99);
    LimitedCodeLengths(f.data(), static_cast<int>(n), c.MaxLength, lengths.data());
    const std::size_t used = static_cast<std::size_t>(std::count_if(f.begin(), f.end(), [](std::uint32_t x) { return x != 0; }));
    std::uint64_t kraft = 0;
    std::size_t coded = 0;
    for (std::size_t s = 0; s < n; ++s) {
      ASSERT_LE(int{lengths[s]}, c.MaxLength) << c.Name << ", symbol " << s;
      if (f[s] != 0) {
        EXPECT_GT(int{lengths[s]}, 0) << c.Name << ": used symbol " << s << " has no code";
      } else if (lengths[s] != 0) {
        // Symbols 0 and 1 stand in when fewer than two are used; no other unused symbol has a code.
        EXPECT_TRUE(used < 2 && s < 2) << c.Name << ": unused symbol " << s << " has a code";
      }
      if (lengths[s] > 0) {
        kraft += std::uint64_t{1} << (c.MaxLength - lengths[s]);
        ++coded;
      }
    }
    EXPECT_EQ(kraft, std::uint64_t{1} << c.MaxLength) << c.Name << ": not a complete code";
    EXPECT_EQ(coded, std::max<std::size_t>(used, 2)) << c.Name;
    // A more frequent symbol never has the longer code.
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = 0; b < n; ++b) {
        if (f[a] > f[b] && f[b] != 0) {
          ASSERT_LE(int{lengths[a]}, int{lengths[b]}) << c.Name << ", symbols " << a << ", " << b;
        }
      }
    }
    if (c.Least != 0) {
      EXPECT_EQ(Cost(f, lengths), c.Least) << c.Name;
    }
  }
}

// Rows deflated in pieces and joined into a zlib stream must inflate (checksum included) to the
// rows under the "up" filter, worked out here the plain way: with blocks ended for want of room
// anywhere in a piece, pieces of any number of rows, runs across rows and pieces.
TEST(PngDeflate, PiecesInflateToTheFilteredRows) {
  using TPixel = std::function<std::uint32_t(int x, int y)>;
  const TPixel lines = [](int x, int y) {
    return (x + 2 * y) % 17 == 0 ? 0xFF000000u : (x - y) % 23 == 0 ? 0xFF8080FFu : 0xFFB0F0F0u;
  };
  const TPixel noise = [](int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return 0xFF000000u | (h ^ (h >> 15));
  };
  const TPixel plain = [](int, int) { return 0xFFF0F0F0u; };
  const struct {
    const char* Name;
    int Width, Height, PieceRows;
    std::size_t BlockSymbols; // 0: the least, a block every row or two
    TPixel Pixel;
  } cases[] = {
      {"lines, small blocks", 50, 40, 7, 0, lines},
      {"lines, one piece", 50, 40, 40, std::size_t{1} << 20, lines},
      {"noise, small blocks", 33, 20, 20, 0, noise},
      {"noise, a piece a row", 33, 20, 1, std::size_t{1} << 20, noise},
      {"plain, runs across rows", 300, 30, 4, std::size_t{1} << 20, plain},
      {"plain, small blocks", 300, 30, 30, 0, plain},
      {"a single row", 5, 1, 1, 0, lines},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.Width) * static_cast<std::size_t>(c.Height));
    std::vector<unsigned char> filtered;
    for (int y = 0; y < c.Height; ++y) {
      filtered.push_back(2);
      for (int x = 0; x < c.Width; ++x) {
        const std::uint32_t p = c.Pixel(x, y);
        const std::uint32_t q = y > 0 ? pixels[static_cast<std::size_t>((y - 1) * c.Width + x)] : 0u;
        pixels[static_cast<std::size_t>(y * c.Width + x)] = p;
        for (const int shift : {16, 8, 0})
          filtered.push_back(static_cast<unsigned char>((p >> shift) - (q >> shift)));
      }
    }
    TPngRowDeflater deflater(c.Width, c.BlockSymbols);
    std::vector<unsigned char> stream = {0x78, 0x01};
    uLong adler = adler32(0L, nullptr, 0);
    for (int top = 0; top < c.Height; top += c.PieceRows) {
      TDeflatePiece piece;
      deflater.Start(piece);
      const int bottom = std::min(c.Height, top + c.PieceRows);
      for (int y = top; y < bottom; ++y)
        deflater.Row(pixels.data() + y * c.Width, y > 0 ? pixels.data() + (y - 1) * c.Width : nullptr);
      deflater.End(bottom == c.Height);
      stream.insert(stream.end(), piece.Data.begin(), piece.Data.end());
      adler = adler32_combine(adler, piece.Adler, static_cast<z_off_t>(piece.Length));
    }
    for (const int shift : {24, 16, 8, 0})
      stream.push_back(static_cast<unsigned char>(adler >> shift));
    std::vector<unsigned char> inflated(filtered.size() + 16);
    uLongf size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK) << c.Name;
    inflated.resize(size);
    EXPECT_EQ(inflated, filtered) << c.Name;
  }
}
