#include "FindWord.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace search {

bool Contains(std::string_view text, std::string_view word) {
  const std::size_t n = word.size();
  if (n == 0) return true;
  if (n > text.size()) return false;
  if (n == 1) return std::memchr(text.data(), word[0], text.size()) != nullptr;
  const char* s = text.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen starts at a time: a start is a candidate when the word's first and last bytes both
  // sit where they should; only candidates are compared in full. Far fewer compares than a
  // byte-by-byte scan, whatever the word's letters.
  const __m128i first = _mm_set1_epi8(word[0]);
  const __m128i last = _mm_set1_epi8(word[n - 1]);
  const std::size_t starts = text.size() - n + 1;  // positions where the word could begin
  for (; i + 16 <= starts; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + n - 1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    while (mask != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (n == 2 || std::memcmp(s + i + bit + 1, word.data() + 1, n - 2) == 0) return true;
      mask &= mask - 1;
    }
  }
#endif
  return ::memmem(s + i, text.size() - i, word.data(), n) != nullptr;
}

}  // namespace search
