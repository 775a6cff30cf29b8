#include "WideLine.h"

#include <QImage>
#include <QPointF>
#include <QTransform>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <algorithm>
#include <climits>
#include <cmath>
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
struct TSmoothSegment {
  double Ax, Ay, Dx, Dy, Len2, Len, InvLen2, Top, Bottom;
};

// The x interval (may be empty: lo > hi) where the row at height cy meets the points within
// reach of the segment: a convex capsule, so the pieces found join up.
void CapsuleRow(const TSmoothSegment& s, double cy, double reach, double& lo, double& hi) {
  lo = HUGE_VAL;
  hi = -HUGE_VAL;
  const double py = cy - s.Ay;
  for (int end = 0; end < 2; ++end) {
    const double ey = end ? py - s.Dy : py;
    const double ex = end ? s.Ax + s.Dx : s.Ax;
    if (std::abs(ey) <= reach) {
      const double h = std::sqrt(reach * reach - ey * ey);
      Widen(lo, hi, ex - h, ex + h);
    }
  }
  if (s.Len2 == 0)
    return;
  const double len = s.Len;
  // Band across the segment: |cross| <= reach * len and 0 <= dot <= len2, both linear in x.
  double bandLo = -HUGE_VAL, bandHi = HUGE_VAL;
  const auto keep = [&](double slope, double at0, double min, double max) {
    // min <= at0 + slope * (x - ax) <= max
    if (slope == 0) {
      if (at0 < min || at0 > max)
        bandLo = HUGE_VAL;
      return;
    }
    double a = (min - at0) / slope, b = (max - at0) / slope;
    if (a > b)
      std::swap(a, b);
    bandLo = std::max(bandLo, s.Ax + a);
    bandHi = std::min(bandHi, s.Ax + b);
  };
  keep(s.Dy, -py * s.Dx, -reach * len, reach * len);
  keep(s.Dx, py * s.Dy, 0, s.Len2);
  if (bandLo <= bandHi)
    Widen(lo, hi, bandLo, bandHi);
}

constexpr int PrefetchRows = 4;

// One antialiased line made ready to be filled row by row: its segments sorted by their top,
// and where the downward sweep has got to.
struct TSmoothLine {
  QImage* Image = nullptr;
  QRect Clip;
  double Reach = 0, Reach2 = 0, Inner2 = 0;
  QRgb Color = 0;
  std::vector<TSmoothSegment> Segments;
  std::vector<int> Order;
  std::vector<int> Active;
  std::size_t Next = 0;
  int RowFirst = 0, RowLast = -1;
  int Row = 0; // the next row to fill

  // False when the line leaves no pixel to fill.
  bool Prepare(QImage& image, const QRect& clipIn, const QPointF* points, int count, double width,
               QRgb color);
  // Fills the rows from Row down to last (inclusive); cov holds the image's width of zeros and
  // is left so.
  void FillRows(int last, uchar* cov);
};

bool TSmoothLine::Prepare(QImage& image, const QRect& clipIn, const QPointF* points, int count,
                          double width, QRgb color) {
  Image = &image;
  Clip = clipIn & image.rect();
  if (count < 2 || !(width > 0) || Clip.isEmpty())
    return false;
  Color = color;
  const double r = width / 2;
  Reach = r + 0.5;
  Reach2 = Reach * Reach;
  Inner2 = Reach >= 1 ? (Reach - 1) * (Reach - 1) : -1;
  Segments.clear();
  double top = HUGE_VAL, bottom = -HUGE_VAL;
  for (int i = 0; i + 1 < count; ++i) {
    TSmoothSegment s;
    s.Ax = points[i].x();
    s.Ay = points[i].y();
    s.Dx = points[i + 1].x() - s.Ax;
    s.Dy = points[i + 1].y() - s.Ay;
    if (!std::isfinite(s.Ax + s.Ay + s.Dx + s.Dy))
      return false;
    s.Len2 = s.Dx * s.Dx + s.Dy * s.Dy;
    s.Len = std::sqrt(s.Len2);
    s.InvLen2 = s.Len2 > 0 ? 1 / s.Len2 : 0;
    s.Top = std::min(s.Ay, s.Ay + s.Dy) - Reach;
    s.Bottom = std::max(s.Ay, s.Ay + s.Dy) + Reach;
    top = std::min(top, s.Top);
    bottom = std::max(bottom, s.Bottom);
    Segments.push_back(s);
  }
  RowFirst = std::max(Clip.top(), FloorWithin(top, Clip.top(), Clip.bottom()));
  RowLast = std::min(Clip.bottom(), FloorWithin(bottom, Clip.top(), Clip.bottom()));
  if (RowFirst > RowLast)
    return false;
  Order.resize(Segments.size());
  for (std::size_t i = 0; i < Order.size(); ++i)
    Order[i] = static_cast<int>(i);
  std::sort(Order.begin(), Order.end(),
            [this](int a, int b) { return Segments[a].Top < Segments[b].Top; });
  Active.clear();
  Next = 0;
  Row = RowFirst;
  return true;
}

void TSmoothLine::FillRows(int last, uchar* cov) {
  ClearUpperVectorState();
  last = std::min(last, RowLast);
  const QRect clip = Clip;
  const double reach = Reach, reach2 = Reach2, inner2 = Inner2;
  const QRgb color = Color;
  const int sr = qRed(color), sg = qGreen(color), sb = qBlue(color);
  uchar* bits = Image->bits();
  const qsizetype stride = Image->bytesPerLine();
  const std::vector<TSmoothSegment>& segments = Segments;
  for (int y = Row; y <= last; ++y) {
    const double cy = y + 0.5;
    while (Next < Order.size() && segments[Order[Next]].Top <= cy)
      Active.push_back(Order[Next++]);
    std::erase_if(Active, [&segments, cy](int i) { return segments[i].Bottom < cy; });
    int lo = clip.right() + 1, hi = clip.left() - 1;
    for (const int i : Active) {
      const TSmoothSegment& s = segments[i];
      double a, b;
      CapsuleRow(s, cy, reach, a, b);
      if (a > b)
        continue;
      // Pixels whose centre may lie within reach, one more on each side for rounding.
      const int x0 = std::max(clip.left(), FloorWithin(a - 0.5, clip.left(), clip.right()) - 1);
      const int x1 = std::min(clip.right(), FloorWithin(b - 0.5, clip.left(), clip.right()) + 1);
      const double py = cy - s.Ay;
      const double dotY = py * s.Dy;
      lo = std::min(lo, x0);
      hi = std::max(hi, x1);
      for (int x = x0; x <= x1; ++x) {
        if (cov[x] == 255)
          continue;
        const double px = x + 0.5 - s.Ax;
        const double t = std::clamp((px * s.Dx + dotY) * s.InvLen2, 0.0, 1.0);
        const double ex = px - t * s.Dx, ey = py - t * s.Dy;
        const double d2 = ex * ex + ey * ey;
        // Only the soft edge needs the distance itself.
        if (d2 >= reach2)
          continue;
        const int level = d2 <= inner2 ? 255 : static_cast<int>((reach - std::sqrt(d2)) * 255 + 0.5);
        if (level > cov[x])
          cov[x] = static_cast<uchar>(level);
      }
    }
    auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
    // Each row of the image lies on another memory page, which the processor does not fetch
    // ahead by itself; a line moves little from row to row, so the rows a few below are
    // asked for now and have arrived by the time they are blended.
    if (lo <= hi && y + PrefetchRows <= RowLast) {
      const uchar* ahead = bits + stride * (y + PrefetchRows);
      __builtin_prefetch(ahead + lo * 4, 1);
      __builtin_prefetch(ahead + hi * 4, 1);
    }
    for (int x = lo; x <= hi; ++x) {
      const int a = cov[x];
      cov[x] = 0;
      if (a == 255) {
        row[x] = color;
      } else if (a > 0) {
        const QRgb d = row[x];
        const int na = 255 - a;
        const auto mix = [a, na](int s, int t) { return (s * a + t * na + 127) / 255; };
        row[x] = qRgba(mix(sr, qRed(d)), mix(sg, qGreen(d)), mix(sb, qBlue(d)), mix(255, qAlpha(d)));
      }
    }
  }
  Row = std::max(Row, last + 1);
}

// A row's worth of zero coverage for an image of the given width, zero again after each use.
uchar* CoverageRow(int width) {
  thread_local std::vector<uchar> coverage;
  if (coverage.size() < static_cast<std::size_t>(width))
    coverage.assign(static_cast<std::size_t>(width), 0);
  return coverage.data();
}
} // namespace

void FillSmoothPolyline(QImage& image, const QRect& clipIn, const QPointF* points, int count,
                        double width, QRgb color) {
  thread_local TSmoothLine line;
  if (!line.Prepare(image, clipIn, points, count, width, color))
    return;
  line.FillRows(line.RowLast, CoverageRow(image.width()));
}

struct TSmoothLineBatch::TLines {
  std::vector<TSmoothLine> Lines;
  std::size_t Count = 0;
};

TSmoothLineBatch::TSmoothLineBatch() : FLines(std::make_unique<TLines>()) {}
TSmoothLineBatch::~TSmoothLineBatch() = default;

bool TSmoothLineBatch::Empty() const { return FLines->Count == 0; }

void TSmoothLineBatch::Clear() { FLines->Count = 0; }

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
  if (l.Count == 0)
    return;
  int first = INT_MAX, last = INT_MIN, width = 0;
  for (std::size_t i = 0; i < l.Count; ++i) {
    first = std::min(first, l.Lines[i].RowFirst);
    last = std::max(last, l.Lines[i].RowLast);
    width = std::max(width, l.Lines[i].Image->width());
  }
  uchar* cov = CoverageRow(width);
  // Band by band, every line in the order given: a band's pixels stay in the processor's
  // cache while all lines crossing it are blended in.
  for (int band = first; band <= last; band += BandRows) {
    const int bandLast = band + BandRows - 1;
    for (std::size_t i = 0; i < l.Count; ++i) {
      TSmoothLine& line = l.Lines[i];
      if (line.Row <= std::min(bandLast, line.RowLast) && line.RowFirst <= bandLast)
        line.FillRows(bandLast, cov);
    }
  }
  l.Count = 0;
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
  if (batch)
    batch->Add(*image, clip, mapped.data(), count, pen.widthF() * k, pen.color().rgba());
  else
    FillSmoothPolyline(*image, clip, mapped.data(), count, pen.widthF() * k, pen.color().rgba());
  return true;
}
