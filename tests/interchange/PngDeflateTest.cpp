#include "PngDeflate.h"

#include <gtest/gtest.h>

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
