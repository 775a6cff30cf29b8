#include "WideLine.h"
#include "WideLineInternal.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>

using namespace WideLines;

namespace {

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
QImage* WideLines::PlainPenImage(QPainter& painter, bool antialiased) {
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
