#include "WideLine.h"
#include "WideLineInternal.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

using namespace WideLines;

#if defined(__x86_64__) || defined(__i386__)
namespace {
__attribute__((target("avx"))) void ZeroUpperAvx() { _mm256_zeroupper(); }
} // namespace
void WideLines::ClearUpperVectorState() {
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx)
    ZeroUpperAvx();
}
#else
void WideLines::ClearUpperVectorState() {}
#endif

bool WideLines::TSmoothLine::Prepare(QImage& image, const QRect& clipIn, const QPointF* points,
                                     int count, double width, QRgb color) {
  Bits = const_cast<uchar*>(image.constBits());
  Stride = image.bytesPerLine();
  Clip = clipIn & image.rect();
  if (count < 2 || !(width > 0) || Clip.isEmpty())
    return false;
  Color = color;
  const double reach = width / 2 + 0.5;
  Reach = static_cast<float>(reach);
  Segments.clear();
  RowFirst = INT_MAX;
  RowLast = INT_MIN;
  for (int i = 0; i + 1 < count; ++i) {
    const double ax = points[i].x(), ay = points[i].y();
    const double dx = points[i + 1].x() - ax, dy = points[i + 1].y() - ay;
    if (!std::isfinite(ax + ay + dx + dy))
      return false;
    // Rows whose centre y + 0.5 may lie within reach.
    const double top = std::min(ay, ay + dy) - reach, bottom = std::max(ay, ay + dy) + reach;
    const double left = std::min(ax, ax + dx) - reach, right = std::max(ax, ax + dx) + reach;
    if (right < Clip.left() - 1 || left > Clip.right() + 2)
      continue;
    TSmoothSegment s;
    s.RowFirst = std::max(Clip.top(), FloorWithin(top - 0.5, Clip.top(), Clip.bottom()));
    s.RowLast = std::min(Clip.bottom(), FloorWithin(bottom - 0.5, Clip.top(), Clip.bottom()) + 1);
    if (s.RowFirst > s.RowLast)
      continue;
    s.Ax = ax;
    s.Ay = ay;
    s.Dx = static_cast<float>(dx);
    s.Dy = static_cast<float>(dy);
    s.InvDy = dy != 0 ? 1 / dy : 0;
    s.HalfRow = dy != 0 ? reach * std::sqrt(dx * dx + dy * dy) / std::abs(dy) : 0;
    const float len2 = s.Dx * s.Dx + s.Dy * s.Dy;
    s.InvLen2 = len2 > 0 ? 1.0f / len2 : 0.0f;
    RowFirst = std::min(RowFirst, s.RowFirst);
    RowLast = std::max(RowLast, s.RowLast);
    Segments.push_back(s);
  }
  if (Segments.empty())
    return false;
  BandFirst = BandOf(RowFirst);
  BandLast = BandOf(RowLast);
  const std::size_t bands = static_cast<std::size_t>(BandLast - BandFirst + 1);
  Offsets.assign(bands + 1, 0);
  for (const TSmoothSegment& s : Segments)
    for (int b = BandOf(s.RowFirst); b <= BandOf(s.RowLast); ++b)
      ++Offsets[static_cast<std::size_t>(b - BandFirst) + 1];
  for (std::size_t b = 0; b < bands; ++b)
    Offsets[b + 1] += Offsets[b];
  Entries.resize(static_cast<std::size_t>(Offsets[bands]));
  std::vector<int>& fill = Cursor;
  fill.assign(Offsets.begin(), Offsets.end() - 1);
  for (std::size_t i = 0; i < Segments.size(); ++i)
    for (int b = BandOf(Segments[i].RowFirst); b <= BandOf(Segments[i].RowLast); ++b)
      Entries[static_cast<std::size_t>(fill[static_cast<std::size_t>(b - BandFirst)]++)] =
          static_cast<int>(i);
  return true;
}

namespace {

// Coverage of four pixels in a row with centres px .. px + 3 from the segment's start, one
// byte each (lowest first): by how far each centre lies inside the line's edge, over one pixel
// of soft edge.
#if defined(__SSE2__)
inline std::uint32_t Levels4(float px, float py, const TSmoothSegment& s, float reach) {
  const __m128 x = _mm_add_ps(_mm_set1_ps(px), _mm_setr_ps(0, 1, 2, 3));
  const __m128 dx = _mm_set1_ps(s.Dx), dy = _mm_set1_ps(s.Dy);
  const __m128 yy = _mm_set1_ps(py);
  const __m128 dot = _mm_add_ps(_mm_mul_ps(x, dx), _mm_set1_ps(py * s.Dy));
  const __m128 t = _mm_min_ps(_mm_max_ps(_mm_mul_ps(dot, _mm_set1_ps(s.InvLen2)), _mm_setzero_ps()),
                              _mm_set1_ps(1.0f));
  const __m128 ex = _mm_sub_ps(x, _mm_mul_ps(t, dx));
  const __m128 ey = _mm_sub_ps(yy, _mm_mul_ps(t, dy));
  const __m128 d2 = _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey));
  __m128 level = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(reach), _mm_sqrt_ps(d2)),
                                       _mm_set1_ps(255.0f)),
                            _mm_set1_ps(0.5f));
  level = _mm_min_ps(_mm_max_ps(level, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  const __m128i i32 = _mm_cvttps_epi32(level);
  const __m128i i8 = _mm_packus_epi16(_mm_packs_epi32(i32, i32), _mm_setzero_si128());
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(i8));
}

// The coverage of four pixels raised to the levels where those are higher.
inline void Cover4(uchar* cov, std::uint32_t levels) {
  int old;
  std::memcpy(&old, cov, 4);
  const int raised = _mm_cvtsi128_si32(
      _mm_max_epu8(_mm_cvtsi32_si128(static_cast<int>(levels)), _mm_cvtsi32_si128(old)));
  std::memcpy(cov, &raised, 4);
}
#else
inline std::uint32_t Levels4(float px, float py, const TSmoothSegment& s, float reach) {
  const float dotY = py * s.Dy;
  std::uint32_t levels = 0;
  for (int i = 0; i < 4; ++i) {
    const float x = px + static_cast<float>(i);
    const float t = std::min(std::max((x * s.Dx + dotY) * s.InvLen2, 0.0f), 1.0f);
    const float ex = x - t * s.Dx, ey = py - t * s.Dy;
    const float level = std::min(std::max((reach - std::sqrt(ex * ex + ey * ey)) * 255.0f + 0.5f, 0.0f), 255.0f);
    levels |= static_cast<std::uint32_t>(static_cast<int>(level)) << (8 * i);
  }
  return levels;
}

inline void Cover4(uchar* cov, std::uint32_t levels) {
  for (int i = 0; i < 4; ++i)
    cov[i] = std::max(cov[i], static_cast<uchar>(levels >> (8 * i)));
}
#endif

// How a run of pixels of a row gets its coverage from a segment: four pixels at a time, or
// eight where the processor can (the same values: the same operations on each pixel).
struct TFourLanes {
  static constexpr int BlendWidth = 4;
  static void Cover(uchar* cov, int x0, int x1, double ax, float py, const TSmoothSegment& s,
                    float reach) {
    for (int x = x0; x <= x1; x += 4) {
      std::uint32_t levels = Levels4(static_cast<float>(x + 0.5 - ax), py, s, reach);
      if (x + 3 > x1)
        levels &= 0xFFFFFFFFu >> (8 * (x + 3 - x1));
      Cover4(cov + x, levels);
    }
  }
};

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) inline std::uint64_t Levels8(float px, float py,
                                                             const TSmoothSegment& s, float reach) {
  const __m256 x = _mm256_add_ps(_mm256_set1_ps(px), _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256 dx = _mm256_set1_ps(s.Dx), dy = _mm256_set1_ps(s.Dy);
  const __m256 yy = _mm256_set1_ps(py);
  const __m256 zero = _mm256_setzero_ps();
  const __m256 dot = _mm256_add_ps(_mm256_mul_ps(x, dx), _mm256_set1_ps(py * s.Dy));
  const __m256 t = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(dot, _mm256_set1_ps(s.InvLen2)), zero),
                                 _mm256_set1_ps(1.0f));
  const __m256 ex = _mm256_sub_ps(x, _mm256_mul_ps(t, dx));
  const __m256 ey = _mm256_sub_ps(yy, _mm256_mul_ps(t, dy));
  const __m256 d2 = _mm256_add_ps(_mm256_mul_ps(ex, ex), _mm256_mul_ps(ey, ey));
  __m256 level = _mm256_add_ps(
      _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(reach), _mm256_sqrt_ps(d2)), _mm256_set1_ps(255.0f)),
      _mm256_set1_ps(0.5f));
  level = _mm256_min_ps(_mm256_max_ps(level, zero), _mm256_set1_ps(255.0f));
  const __m256i i32 = _mm256_cvttps_epi32(level);
  const __m128i i16 = _mm_packs_epi32(_mm256_castsi256_si128(i32), _mm256_extracti128_si256(i32, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(i16, i16)));
}

struct TEightLanes {
  static constexpr int BlendWidth = 8;
  __attribute__((target("avx2"))) static void Cover(uchar* cov, int x0, int x1, double ax, float py,
                                                    const TSmoothSegment& s, float reach) {
    for (int x = x0; x <= x1; x += 8) {
      std::uint64_t levels = Levels8(static_cast<float>(x + 0.5 - ax), py, s, reach);
      if (x + 7 > x1)
        levels &= ~std::uint64_t{0} >> (8 * (x + 7 - x1));
      const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cov + x));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cov + x),
                       _mm_max_epu8(old, _mm_cvtsi64_si128(static_cast<long long>(levels))));
    }
  }
};
#endif

// Room for one band of coverage, kept by each thread that fills: rows of a width rounded up to
// groups of four pixels, all zero between uses, and the span of each row in use.
struct TCoverage {
  std::vector<uchar> Cells;
  std::vector<int> Lo, Hi;
  int Stride = 0;

  void Reserve(int width) {
    const int stride = (width + 3) / 4 * 4 + 8;
    if (stride > Stride) {
      Stride = stride;
      Cells.assign(static_cast<std::size_t>(stride) * BandRows, 0);
      Lo.assign(BandRows, INT_MAX);
      Hi.assign(BandRows, INT_MIN);
    }
  }
};

TCoverage& ThreadCoverage(int width) {
  thread_local TCoverage coverage;
  coverage.Reserve(width);
  return coverage;
}

// The opaque colour over a pixel at coverage a: each channel (c * a + d * (255 - a) + 127) / 255,
// the division done as (v + 1 + (v >> 8)) >> 8, which is exact for these values.
inline QRgb BlendOne(QRgb d, int a, QRgb color) {
  const int na = 255 - a;
  QRgb out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int v = static_cast<int>((color >> shift) & 0xFF) * a + static_cast<int>((d >> shift) & 0xFF) * na + 127;
    out |= static_cast<QRgb>((v + 1 + (v >> 8)) >> 8) << shift;
  }
  return out;
}

// Four neighbouring pixels at once, with their four coverages one byte each (lowest first).
#if defined(__SSE2__)
inline void BlendFour(QRgb* pixels, std::uint32_t coverage, QRgb color) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  // Each coverage byte spread over its pixel's four channels, as 16-bit lanes.
  __m128i a8 = _mm_cvtsi32_si128(static_cast<int>(coverage));
  a8 = _mm_unpacklo_epi8(a8, a8);
  a8 = _mm_unpacklo_epi16(a8, a8);
  const __m128i aLo = _mm_unpacklo_epi8(a8, zero), aHi = _mm_unpackhi_epi8(a8, zero);
  const __m128i full = _mm_set1_epi16(255);
  const __m128i src = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
  const __m128i bias = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
  const auto mix = [&](__m128i d, __m128i a) {
    __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(src, a),
                                            _mm_mullo_epi16(d, _mm_sub_epi16(full, a))),
                              bias);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
  };
  const __m128i lo = mix(_mm_unpacklo_epi8(dst, zero), aLo);
  const __m128i hi = mix(_mm_unpackhi_epi8(dst, zero), aHi);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_packus_epi16(lo, hi));
}
#else
inline void BlendFour(QRgb* pixels, std::uint32_t coverage, QRgb color) {
  for (int i = 0; i < 4; ++i)
    pixels[i] = BlendOne(pixels[i], static_cast<int>((coverage >> (8 * i)) & 0xFF), color);
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// Sixteen channels: (s * a + d * (255 - a) + 127) / 255, exactly as BlendOne.
__attribute__((target("avx2"))) inline __m256i MixEight(__m256i s, __m256i d, __m256i a) {
  const __m256i v = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(s, a),
                       _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a))),
      _mm256_set1_epi16(127));
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(v, _mm256_set1_epi16(1)), _mm256_srli_epi16(v, 8)), 8);
}

// Eight pixels the same way, where the processor has AVX2.
__attribute__((target("avx2"))) inline void BlendEight(QRgb* pixels, std::uint64_t coverage,
                                                       QRgb color) {
  const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
  // Each coverage byte spread over its pixel's four channels, as 16-bit lanes: pixels 0-3 in
  // one register, 4-7 in the other.
  const __m128i a8 = _mm_cvtsi64_si128(static_cast<long long>(coverage));
  const __m256i aLo = _mm256_cvtepu8_epi16(
      _mm_shuffle_epi8(a8, _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3)));
  const __m256i aHi = _mm256_cvtepu8_epi16(
      _mm_shuffle_epi8(a8, _mm_setr_epi8(4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7)));
  const __m256i src = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int>(color)));
  const __m256i lo = MixEight(src, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(dst)), aLo);
  const __m256i hi = MixEight(src, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(dst, 1)), aHi);
  // Packing works within halves: pixels 0 1 4 5 | 2 3 6 7, put back in order.
  const __m256i packed = _mm256_packus_epi16(lo, hi);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), _mm256_permute4x64_epi64(packed, 0xD8));
}
#endif

// Four pixels to a store: the plain loop is not vectorised at this build's optimisation level,
// and a ground is most of a picture's pixels.
inline void FillPixels(QRgb* p, int n, QRgb color) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(static_cast<int>(color));
  for (; i + 4 <= n; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), four);
#endif
  for (; i < n; ++i)
    p[i] = color;
}

// Groups of n pixels from x on while a whole group lies at or before end, their coverage
// cleared as it is used: a group left uncovered is skipped, one wholly covered filled, any
// other blended. Returns where the groups stopped.
template <int N, class TBlend>
inline int BlendGroups(uchar* cov, QRgb* pixels, int x, int end, QRgb color, const TBlend& blend) {
  using TWord = std::conditional_t<N == 8, std::uint64_t, std::uint32_t>;
  static_assert(sizeof(TWord) == N);
  for (; x + N - 1 <= end; x += N) {
    TWord levels;
    std::memcpy(&levels, cov + x, N);
    if (levels == 0)
      continue;
    std::memset(cov + x, 0, N);
    if (levels == static_cast<TWord>(~TWord{0}))
      FillPixels(pixels + x, N, color);
    else
      blend(pixels + x, levels, color);
  }
  return x;
}

// Fills what the line has in one band of rows: the coverage of all its segments first (each
// pixel once, however many segments reach it, so joins are no darker), then the blend.
template <class TLanes>
void FillBand(const TSmoothLine& line, int band, TCoverage& c) {
  const int bandTop = band * BandRows;
  const int first = std::max(line.RowFirst, bandTop), last = std::min(line.RowLast, bandTop + BandRows - 1);
  if (first > last)
    return;
  // Everything the rows need is held in locals: coverage is stored through byte pointers, which
  // could alias anything, so values read through references would be read again on every row.
  const int clipLeft = line.Clip.left(), clipRight = line.Clip.right();
  const float reach = line.Reach;
  const double reachD = reach;
  const std::size_t at = static_cast<std::size_t>(band - line.BandFirst);
  const int* entry = line.Entries.data() + line.Offsets[at];
  const int* end = line.Entries.data() + line.Offsets[at + 1];
  const TSmoothSegment* segments = line.Segments.data();
  uchar* const cells = c.Cells.data();
  int* const rowLo = c.Lo.data();
  int* const rowHi = c.Hi.data();
  const std::size_t stride = static_cast<std::size_t>(c.Stride);
  // Coverage is kept from the clip's left edge on.
  const int base = clipLeft;
  for (; entry != end; ++entry) {
    const TSmoothSegment s = segments[*entry];
    const int r0 = std::max(first, s.RowFirst), r1 = std::min(last, s.RowLast);
    const double dx = s.Dx, dy = s.Dy;
    // Pixels within reach lie within the segment's box widened by the reach, and within the
    // line's width of the centre line measured along the row (end discs included).
    const double minX = s.Ax + std::min(0.0, dx) - reachD, maxX = s.Ax + std::max(0.0, dx) + reachD;
    for (int y = r0; y <= r1; ++y) {
      const double py = y + 0.5 - s.Ay;
      double lo = minX, hi = maxX;
      if (dy != 0) {
        const double xc = s.Ax + dx * (py * s.InvDy);
        lo = std::max(lo, xc - s.HalfRow);
        hi = std::min(hi, xc + s.HalfRow);
      } else if (std::abs(py) > reachD) {
        continue;
      }
      // Pixels whose centre x + 0.5 lies in [lo, hi]; those on the edge have no coverage.
      const int x0 = std::max(clipLeft, FloorWithin(lo - 0.5, clipLeft, clipRight));
      const int x1 = std::min(clipRight, FloorWithin(hi - 0.5, clipLeft, clipRight));
      if (x0 > x1)
        continue;
      const std::size_t row = static_cast<std::size_t>(y - bandTop);
      uchar* cov = cells + row * stride - base;
      const float pyf = static_cast<float>(py);
      // Groups from the first pixel on; the last group's pixels past x1 are left as they are
      // (past the clip they may be covered, and must not be).
      TLanes::Cover(cov, x0, x1, s.Ax, pyf, s, reach);
      rowLo[row] = std::min(rowLo[row], x0 - base);
      rowHi[row] = std::max(rowHi[row], x1 - base);
    }
  }
  const QRgb color = line.Color;
  uchar* const bits = line.Bits;
  const qsizetype pixelStride = line.Stride;
  const int width = clipRight - clipLeft + 1;
  for (int y = first; y <= last; ++y) {
    const std::size_t row = static_cast<std::size_t>(y - bandTop);
    const int lo = rowLo[row], hi = rowHi[row];
    if (lo > hi)
      continue;
    rowLo[row] = INT_MAX;
    rowHi[row] = INT_MIN;
    uchar* cov = cells + row * stride;
    auto* pixels = reinterpret_cast<QRgb*>(bits + pixelStride * y) + base;
    int x = lo;
    // Eight or four at a time, past hi where the clip allows (coverage there is nothing); most
    // of a span is empty between the lines it holds.
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (TLanes::BlendWidth == 8)
      x = BlendGroups<8>(cov, pixels, x, std::min(hi + 7, width - 1), color,
                         [](QRgb* p, std::uint64_t a, QRgb c) { BlendEight(p, a, c); });
#endif
    x = BlendGroups<4>(cov, pixels, x, std::min(hi + 3, width - 1), color,
                       [](QRgb* p, std::uint32_t a, QRgb c) { BlendFour(p, a, c); });
    for (; x <= hi; ++x) {
      const int a = cov[x];
      cov[x] = 0;
      if (a != 0)
        pixels[x] = BlendOne(pixels[x], a, color);
    }
  }
}

void FillGroundBand(const TGround& g, int band) {
  const int first = std::max(g.Rect.top(), band * BandRows);
  const int last = std::min(g.Rect.bottom(), band * BandRows + BandRows - 1);
  for (int y = first; y <= last; ++y)
    FillPixels(reinterpret_cast<QRgb*>(g.Bits + g.Stride * y) + g.Rect.left(), g.Rect.width(), g.Color);
}

template <class TLanes>
void FillBandsWith(const TBatchWork& work, const TNextBand& next) {
  TSmoothLine* const* lines = work.Lines;
  const std::size_t count = work.Count;
  if (count == 0 && work.GroundCount == 0)
    return;
  int width = 0;
  for (std::size_t i = 0; i < count; ++i)
    width = std::max(width, lines[i]->Clip.width());
  TCoverage& c = ThreadCoverage(width);
  ClearUpperVectorState();
  // Band by band, every line in the order given: a band's pixels stay in the processor's
  // cache while all lines crossing it are blended in.
  for (int band = next(); band != INT_MIN; band = next()) {
    for (std::size_t i = 0; i < work.GroundCount; ++i)
      FillGroundBand(work.Grounds[i], band);
    for (std::size_t i = 0; i < count; ++i) {
      const TSmoothLine& line = *lines[i];
      if (line.BandFirst <= band && band <= line.BandLast)
        FillBand<TLanes>(line, band, c);
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Everything inlined, so that the eight-lane coverage runs in this function's instruction set.
__attribute__((target("avx2"), flatten)) void FillBandsEight(const TBatchWork& work,
                                                             const TNextBand& next) {
  FillBandsWith<TEightLanes>(work, next);
}
bool HasAvx2() {
  // Also when asked before the run-time library has looked at the processor itself.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
bool EightLanes = HasAvx2();
#else
bool EightLanes = false;
#endif

} // namespace

void WideLines::FillBands(const TBatchWork& work, const TNextBand& next) {
#if defined(__x86_64__) || defined(__i386__)
  if (EightLanes) {
    FillBandsEight(work, next);
    return;
  }
#endif
  FillBandsWith<TFourLanes>(work, next);
}

void WideLines::FillBands(const TBatchWork& work, int bandFirst, int bandLast) {
  int band = bandFirst;
  FillBands(work, TNextBand([&band, bandLast] { return band <= bandLast ? band++ : INT_MIN; }));
}

bool WideLines::UseEightLanes(bool on) {
#if defined(__x86_64__) || defined(__i386__)
  EightLanes = on && HasAvx2();
#else
  (void)on;
#endif
  return EightLanes;
}

void FillSmoothPolyline(QImage& image, const QRect& clipIn, const QPointF* points, int count,
                        double width, QRgb color) {
  thread_local TSmoothLine line;
  if (!line.Prepare(image, clipIn, points, count, width, color))
    return;
  TSmoothLine* one = &line;
  FillBands(TBatchWork{&one, 1, nullptr, 0}, line.BandFirst, line.BandLast);
}

bool DrawSmoothPolyline(QPainter& painter, const QPointF* points, int count, TSmoothLineBatch* batch) {
  const QPen& pen = painter.pen();
  if (count < 2)
    return false;
  QImage* image = PlainPenImage(painter, true);
  if (!image)
    return false;
  const QImage::Format f = image->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied)
    return false;
  const QTransform t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != t.m22() || !(t.m11() > 0))
    return false;
  QRect clip = image->rect();
  if (painter.hasClipping()) {
    const QRegion region = painter.clipRegion();
    if (region.rectCount() > 1)
      return false;
    clip &= t.mapRect(QRectF(region.boundingRect())).toAlignedRect();
  }
  const double k = t.m11();
  thread_local std::vector<QPointF> mapped;
  mapped.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    mapped[static_cast<std::size_t>(i)] = QPointF(points[i].x() * k + t.dx(), points[i].y() * k + t.dy());
  // A pen of a pixel or less draws a line of one pixel, as the painter's own thin lines do.
  const double width = std::max(pen.widthF() * k, 1.0);
  if (batch)
    batch->Add(*image, clip, mapped.data(), count, width, pen.color().rgba());
  else
    FillSmoothPolyline(*image, clip, mapped.data(), count, width, pen.color().rgba());
  return true;
}
