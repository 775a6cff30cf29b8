#include "WideLine.h"

#include <QImage>
#include <QPointF>
#include <QTransform>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Library code elsewhere in the process (string functions among them) may leave the upper
// halves of the vector registers in use; on some processors every plain SSE instruction then
// waits on them, which made the filling below two to three times slower. Clearing that state
// costs a cycle.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx"))) void ZeroUpperAvx() { _mm256_zeroupper(); }
void ClearUpperVectorState() {
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx)
    ZeroUpperAvx();
}
#else
void ClearUpperVectorState() {}
#endif

struct TEdge {
  double X0, Y0, Y1, Slope; // x = X0 + (y - Y0) * Slope for Y0 <= y <= Y1
  bool Valid = false;
};

TEdge MakeEdge(double ax, double ay, double bx, double by) {
  TEdge e;
  if (ay == by)
    return e; // a level edge meets a row in a line; the level case below covers it
  if (ay > by) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  e.X0 = ax;
  e.Y0 = ay;
  e.Y1 = by;
  e.Slope = (bx - ax) / (by - ay);
  e.Valid = true;
  return e;
}

// floor for values already held within int range; std::floor is a library call on plain x86-64.
inline int FloorInt(double v) {
  const int i = static_cast<int>(v);
  return i - (v < i ? 1 : 0);
}

// floor(v) held within [lo, hi]; v may lie far outside int range.
inline int FloorWithin(double v, int lo, int hi) {
  return FloorInt(std::clamp(v, lo - 1.0, hi + 1.0));
}

inline void Widen(double& lo, double& hi, double a, double b) {
  lo = std::min(lo, a);
  hi = std::max(hi, b);
}

// The segment from a to b, which must not be a single point.
void FillSegment(uchar* bits, qsizetype stride, const QRect& clip, double ax, double ay,
                 double bx, double by, double r, QRgb color) {
  const double left = std::min(ax, bx) - r, right = std::max(ax, bx) + r;
  const double top = std::min(ay, by) - r, bottom = std::max(ay, by) + r;
  // Rows whose centre y + 0.5 lies in (top, bottom].
  const int rowFirst = std::max(clip.top(), FloorWithin(top - 0.5, clip.top(), clip.bottom()) + 1);
  const int rowLast = std::min(clip.bottom(), FloorWithin(bottom - 0.5, clip.top(), clip.bottom()));
  if (rowFirst > rowLast || right < clip.left() - 1 || left > clip.right() + 2)
    return;

  const double dx = bx - ax, dy = by - ay;
  const double length = std::hypot(dx, dy);
  TEdge e1, e2;
  const bool level = dy == 0;
  if (!level) {
    const double nx = -dy / length * r, ny = dx / length * r;
    // The painter holds outline points in 1/64 pixel; edges that pass right through pixel
    // centres (a 3-4-5 slope, say) fall on the same side as there only when rounded alike.
    const auto grid = [](double v) { return std::round(v * 64) / 64; };
    e1 = MakeEdge(grid(ax + nx), grid(ay + ny), grid(bx + nx), grid(by + ny));
    e2 = MakeEdge(grid(ax - nx), grid(ay - ny), grid(bx - nx), grid(by - ny));
  }
  const double r2 = r * r;
  // Interval ends are held just outside the clip before they are made integers.
  const double clipLo = clip.left() - 2.0, clipHi = clip.right() + 2.0;
  const auto fill = [&](int y, double lo, double hi) {
    // Pixels whose centre x + 0.5 lies in (lo, hi].
    const int x0 = std::max(FloorInt(std::clamp(lo - 0.5, clipLo, clipHi)) + 1, clip.left());
    const int x1 = std::min(FloorInt(std::clamp(hi - 0.5, clipLo, clipHi)), clip.right());
    auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
    for (int x = x0; x <= x1; ++x)
      row[x] = color;
  };
  const auto anyRow = [&](int y) {
    const double yc = y + 0.5;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int end = 0; end < 2; ++end) {
      const double px = end ? bx : ax, py = end ? by : ay;
      const double d = yc - py;
      if (d > -r && d <= r) {
        const double h = std::sqrt(std::max(0.0, r2 - d * d));
        Widen(lo, hi, px - h, px + h);
      }
    }
    if (level) {
      if (yc - ay > -r && yc - ay <= r)
        Widen(lo, hi, std::min(ax, bx), std::max(ax, bx));
    } else {
      for (const TEdge* e : {&e1, &e2}) {
        if (e->Valid && yc >= e->Y0 && yc <= e->Y1) {
          const double x = e->X0 + (yc - e->Y0) * e->Slope;
          Widen(lo, hi, x, x);
        }
      }
    }
    if (lo <= hi)
      fill(y, lo, hi);
  };

  // Rows whose centre lies in (top end + r, bottom end - r] meet neither end disc and cross
  // both long edges: the interval is just between the two edges.
  int midFirst = rowLast + 1, midLast = rowLast;
  if (e1.Valid && e2.Valid) {
    const double ylo = std::min(ay, by), yhi = std::max(ay, by);
    midFirst = std::max(rowFirst, FloorWithin(ylo + r - 0.5, rowFirst, rowLast) + 1);
    midLast = std::min(rowLast, FloorWithin(yhi - r - 0.5, rowFirst, rowLast));
    if (midFirst > midLast)
      midFirst = rowLast + 1, midLast = rowLast;
  }
  for (int y = rowFirst; y < midFirst; ++y)
    anyRow(y);
  for (int y = midFirst; y <= midLast; ++y) {
    const double yc = y + 0.5;
    const double x1 = e1.X0 + (yc - e1.Y0) * e1.Slope;
    const double x2 = e2.X0 + (yc - e2.Y0) * e2.Slope;
    fill(y, std::min(x1, x2), std::max(x1, x2));
  }
  for (int y = midLast + 1; y <= rowLast; ++y)
    anyRow(y);
}

} // namespace

void FillWidePolyline(QImage& image, const QRect& clip, const QPoint* points, int count, int width,
                      QRgb color) {
  const QRect area = clip & image.rect();
  if (area.isEmpty() || count < 1 || width < 1)
    return;
  // The painter may hold this image: write where it writes, without detaching a copy.
  auto* bits = const_cast<uchar*>(image.constBits());
  const qsizetype stride = image.bytesPerLine();
  const double r = width / 2.0;
  ClearUpperVectorState();
  // A segment of no length draws nothing, as with the painter; between others its end discs
  // are drawn by its neighbours.
  for (int i = 0; i + 1 < count; ++i)
    if (points[i] != points[i + 1])
      FillSegment(bits, stride, area, points[i].x(), points[i].y(), points[i + 1].x(),
                  points[i + 1].y(), r, color);
}

// The image under a painter whose opaque solid pen draws straight onto it, antialiased or not
// as asked, or nullptr: only then may a line be filled by hand with the painter's pixels.
static QImage* PlainPenImage(QPainter& painter, bool antialiased) {
  const QPen& pen = painter.pen();
  if (pen.style() != Qt::SolidLine || pen.isCosmetic() || pen.brush().style() != Qt::SolidPattern ||
      pen.color().alpha() != 255 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      painter.testRenderHint(QPainter::Antialiasing) != antialiased || painter.opacity() != 1.0)
    return nullptr;
  QPaintDevice* device = painter.device();
  if (!device || device->devType() != QInternal::Image)
    return nullptr;
  return static_cast<QImage*>(device);
}

bool DrawWidePolyline(QPainter& painter, const QPoint* points, int count) {
  const QPen& pen = painter.pen();
  if (count < 2 || pen.width() < 2 || pen.capStyle() != Qt::RoundCap ||
      pen.joinStyle() != Qt::RoundJoin)
    return false;
  QImage* image = PlainPenImage(painter, false);
  if (!image)
    return false;
  const QImage::Format f = image->format();
  if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
       f != QImage::Format_ARGB32_Premultiplied) ||
      image->devicePixelRatio() != 1.0)
    return false;
  const QTransform t = painter.deviceTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
      t.dy() != std::floor(t.dy()) || std::abs(t.dx()) > 1e8 || std::abs(t.dy()) > 1e8)
    return false;
  const int tx = static_cast<int>(t.dx()), ty = static_cast<int>(t.dy());
  QRect clip = image->rect();
  if (painter.hasClipping()) {
    const QRegion region = painter.clipRegion();
    if (region.rectCount() > 1)
      return false;
    clip &= region.boundingRect().translated(tx, ty);
  }
  const QRgb color = pen.color().rgba();
  if (tx == 0 && ty == 0) {
    FillWidePolyline(*image, clip, points, count, pen.width(), color);
    return true;
  }
  // Translated in pieces so that a long curve needs no copy of its own.
  constexpr int Chunk = 64;
  QPoint moved[Chunk];
  for (int start = 0; start + 1 < count; start += Chunk - 1) {
    const int n = std::min(Chunk, count - start);
    for (int i = 0; i < n; ++i)
      moved[i] = points[start + i] + QPoint(tx, ty);
    FillWidePolyline(*image, clip, moved, n, pen.width(), color);
  }
  return true;
}

namespace {
// One segment of an antialiased line. The start is kept in double so that differences to
// pixel centres are exact; the rest in single precision, which four pixels at a time use.
struct TSmoothSegment {
  double Ax, Ay;
  double InvDy;   // 0 for a level segment
  double HalfRow; // half the width of the line, measured along a row
  float Dx, Dy, InvLen2;
  int RowFirst, RowLast; // rows whose pixels it may reach
};

// One antialiased line made ready to be filled band by band: its segments, and for each band
// of rows it crosses the segments that reach into it (band b holds Entries[Offsets[b - BandFirst]]
// up to the next offset). Nothing in it changes while it is filled.
struct TSmoothLine {
  // The painter may hold the image: written where it writes, without detaching a copy.
  uchar* Bits = nullptr;
  qsizetype Stride = 0;
  QRect Clip;
  float Reach = 0;
  QRgb Color = 0;
  int RowFirst = 0, RowLast = -1;
  int BandFirst = 0, BandLast = -1;
  std::vector<TSmoothSegment> Segments;
  std::vector<int> Offsets;
  std::vector<int> Entries;
  std::vector<int> Cursor; // room used while Entries is made

  // False when the line leaves no pixel to fill.
  bool Prepare(QImage& image, const QRect& clipIn, const QPointF* points, int count, double width,
               QRgb color);
};

constexpr int BandRows = TSmoothLineBatch::BandRows;

inline int BandOf(int row) { return row >= 0 ? row / BandRows : -((-row + BandRows - 1) / BandRows); }

bool TSmoothLine::Prepare(QImage& image, const QRect& clipIn, const QPointF* points, int count,
                          double width, QRgb color) {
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

// An opaque fill under the lines of a batch, within its image.
struct TGround {
  uchar* Bits = nullptr;
  qsizetype Stride = 0;
  QRect Rect;
  QRgb Color = 0;
};

void FillGroundBand(const TGround& g, int band) {
  const int first = std::max(g.Rect.top(), band * BandRows);
  const int last = std::min(g.Rect.bottom(), band * BandRows + BandRows - 1);
  for (int y = first; y <= last; ++y)
    FillPixels(reinterpret_cast<QRgb*>(g.Bits + g.Stride * y) + g.Rect.left(), g.Rect.width(), g.Color);
}

// What one Flush fills: grounds first, then lines, band by band.
struct TBatchWork {
  TSmoothLine* const* Lines = nullptr;
  std::size_t Count = 0;
  const TGround* Grounds = nullptr;
  std::size_t GroundCount = 0;
};

// Fills the bands that next() gives, one after the other, until it gives none (INT_MIN).
using TNextBand = std::function<int()>;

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

void FillBands(const TBatchWork& work, const TNextBand& next) {
#if defined(__x86_64__) || defined(__i386__)
  if (EightLanes) {
    FillBandsEight(work, next);
    return;
  }
#endif
  FillBandsWith<TFourLanes>(work, next);
}

void FillBands(const TBatchWork& work, int bandFirst, int bandLast) {
  int band = bandFirst;
  FillBands(work, TNextBand([&band, bandLast] { return band <= bandLast ? band++ : INT_MIN; }));
}

// Threads that fill bands of a large batch beside the one that asks: bands are independent,
// and a busy picture spends most of its time there.
class TFillCrew {
public:
  static TFillCrew& Get() {
    static TFillCrew crew;
    return crew;
  }
  TFillCrew(const TFillCrew&) = delete;
  TFillCrew& operator=(const TFillCrew&) = delete;

  // Runs job on every thread of the crew and on the calling thread, and returns when all are
  // done; the job shares out its work itself. A second caller meanwhile runs it alone.
  void Run(const std::function<void()>& job) {
    std::unique_lock<std::mutex> one(FRunning, std::try_to_lock);
    if (!one.owns_lock() || FThreads.empty()) {
      job();
      return;
    }
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FJob = &job;
      FPending = static_cast<int>(FThreads.size());
      ++FGeneration;
    }
    FWake.notify_all();
    job();
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [this] { return FPending == 0; });
    FJob = nullptr;
  }

  ~TFillCrew() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FWake.notify_all();
    for (std::thread& t : FThreads)
      t.join();
  }

private:
  TFillCrew() {
    const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned i = 1; i < n; ++i)
      FThreads.emplace_back([this] { Work(); });
  }

  void Work() {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void()>* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(FMutex);
        FWake.wait(lock, [&] { return FStop || FGeneration != seen; });
        if (FStop)
          return;
        seen = FGeneration;
        job = FJob;
      }
      (*job)();
      std::lock_guard<std::mutex> lock(FMutex);
      if (--FPending == 0)
        FDone.notify_one();
    }
  }

  std::vector<std::thread> FThreads;
  std::mutex FRunning, FMutex;
  std::condition_variable FWake, FDone;
  const std::function<void()>* FJob = nullptr;
  std::uint64_t FGeneration = 0;
  int FPending = 0;
  bool FStop = false;
};

std::size_t ParallelFrom = TSmoothLineBatch::DefaultParallelFrom;
} // namespace

void TSmoothLineBatch::SetParallelFrom(std::size_t entries) { ParallelFrom = entries; }

bool TSmoothLineBatch::SetEightLanes(bool on) {
#if defined(__x86_64__) || defined(__i386__)
  EightLanes = on && HasAvx2();
#else
  (void)on;
#endif
  return EightLanes;
}

struct TSmoothLineBatch::TLines {
  std::vector<TSmoothLine> Lines;
  std::vector<TSmoothLine*> Ready;
  std::size_t Count = 0;
  std::vector<TGround> Grounds;
};

TSmoothLineBatch::TSmoothLineBatch() : FLines(std::make_unique<TLines>()) {}
TSmoothLineBatch::~TSmoothLineBatch() = default;

bool TSmoothLineBatch::Empty() const { return FLines->Count == 0 && FLines->Grounds.empty(); }

void TSmoothLineBatch::Clear() {
  FLines->Count = 0;
  FLines->Grounds.clear();
}

void TSmoothLineBatch::AddGround(QImage& image, const QRect& rect, QRgb color) {
  TGround g;
  g.Rect = rect & image.rect();
  if (g.Rect.isEmpty())
    return;
  // The painter may hold the image: written where it writes, without detaching a copy.
  g.Bits = const_cast<uchar*>(image.constBits());
  g.Stride = image.bytesPerLine();
  g.Color = color;
  FLines->Grounds.push_back(g);
}

void TSmoothLineBatch::Add(QImage& image, const QRect& clip, const QPointF* points, int count,
                           double width, QRgb color) {
  TLines& l = *FLines;
  // Lines are kept for reuse, with their lists' room.
  if (l.Count == l.Lines.size())
    l.Lines.emplace_back();
  if (l.Lines[l.Count].Prepare(image, clip, points, count, width, color))
    ++l.Count;
}

void TSmoothLineBatch::Flush() {
  TLines& l = *FLines;
  if (l.Count == 0 && l.Grounds.empty())
    return;
  int first = INT_MAX, last = INT_MIN;
  std::size_t entries = 0;
  l.Ready.clear();
  for (std::size_t i = 0; i < l.Count; ++i) {
    first = std::min(first, l.Lines[i].BandFirst);
    last = std::max(last, l.Lines[i].BandLast);
    entries += l.Lines[i].Entries.size();
    l.Ready.push_back(&l.Lines[i]);
  }
  // A ground counts as a piece of work for every 256 pixels.
  for (const TGround& g : l.Grounds) {
    first = std::min(first, BandOf(g.Rect.top()));
    last = std::max(last, BandOf(g.Rect.bottom()));
    entries += static_cast<std::size_t>(g.Rect.width()) * static_cast<std::size_t>(g.Rect.height()) / 256;
  }
  l.Count = 0;
  // Forgotten even when filling fails, as the lines are.
  struct TForget {
    std::vector<TGround>& Grounds;
    ~TForget() { Grounds.clear(); }
  } forget{l.Grounds};
  const TBatchWork work{l.Ready.data(), l.Ready.size(), l.Grounds.data(), l.Grounds.size()};
  if (entries < ParallelFrom || first == last) {
    FillBands(work, first, last);
    return;
  }
  // Each thread takes the next band not yet taken: a thread that starts late (its core busy
  // elsewhere) leaves more to the others instead of holding up the picture.
  std::atomic<int> taken{0};
  TFillCrew::Get().Run([&work, &taken, first, last] {
    FillBands(work, TNextBand([&taken, first, last] {
      const int band = first + taken.fetch_add(1, std::memory_order_relaxed);
      return band <= last ? band : INT_MIN;
    }));
  });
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
