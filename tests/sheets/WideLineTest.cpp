#include "VCanvas.h"
#include "WideLine.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr QRgb White = 0xFFFFFFFF;

QImage WhiteImage(int w = 160, int h = 120, QImage::Format f = QImage::Format_RGB32) {
  QImage img(w, h, f);
  img.fill(Qt::white);
  return img;
}

QPen RoundPen(int width, const QColor& color = Qt::black) {
  QPen pen(color);
  pen.setWidth(width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QImage QtStroke(const std::vector<QPoint>& pts, int width) {
  QImage img = WhiteImage();
  QPainter p(&img);
  p.setPen(RoundPen(width));
  p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
  return img;
}

int CountInk(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      n += img.pixel(x, y) != White;
  return n;
}

bool Ink(const QImage& img, int x, int y) {
  return x >= 0 && y >= 0 && x < img.width() && y < img.height() && img.pixel(x, y) != White;
}

std::vector<QPoint> Curve() {
  // 150 rounded samples of a parabola, as a link curve is drawn.
  std::vector<QPoint> pts;
  for (int i = 1; i <= 150; ++i) {
    const double t = i / 150.0;
    pts.emplace_back(static_cast<int>(std::lround(10 + 140 * t)),
                     static_cast<int>(std::lround(100 - 320 * t * (1 - t))));
  }
  return pts;
}

struct TLineCase {
  const char* Name;
  std::vector<QPoint> Points;
  int Width;
};

} // namespace

// The fill must give the painter's own stroke: at most a few rim pixels differ, where Qt
// draws the round parts as curves, and never a pixel away from the line.
TEST(WideLine, GivesThePaintersStrokeUpToTheRim) {
  const std::vector<TLineCase> cases = {
      {"level, even width", {{10, 50}, {150, 50}}, 2},
      {"level, odd width", {{10, 50}, {150, 50}}, 3},
      {"upright", {{80, 5}, {80, 115}}, 3},
      {"upright, even width", {{80, 5}, {80, 115}}, 4},
      {"diagonal", {{10, 10}, {110, 110}}, 3},
      {"shallow", {{5, 40}, {155, 53}}, 2},
      {"steep", {{70, 2}, {83, 118}}, 5},
      {"zigzag with sharp turns", {{10, 100}, {40, 10}, {70, 100}, {100, 10}, {130, 100}}, 3},
      {"back over itself", {{20, 60}, {140, 60}, {30, 62}}, 3},
      {"repeated point inside", {{20, 20}, {60, 60}, {60, 60}, {120, 30}}, 4},
      {"link curve", Curve(), 3},
      {"link curve, wide", Curve(), 6},
      {"partly outside the image", {{-40, -30}, {80, 60}, {200, 150}}, 3},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QImage qt = QtStroke(c.Points, c.Width);
    QImage own = WhiteImage();
    FillWidePolyline(own, own.rect(), c.Points.data(), static_cast<int>(c.Points.size()), c.Width,
                     qRgb(0, 0, 0));
    int ink = 0, differ = 0;
    for (int y = 0; y < qt.height(); ++y)
      for (int x = 0; x < qt.width(); ++x) {
        ink += Ink(qt, x, y);
        if (Ink(qt, x, y) == Ink(own, x, y))
          continue;
        ++differ;
        // A rim pixel: the painter's line runs right beside it.
        EXPECT_TRUE(Ink(qt, x - 1, y) || Ink(qt, x + 1, y) || Ink(qt, x, y - 1) ||
                    Ink(qt, x, y + 1))
            << "pixel " << x << "," << y;
      }
    ASSERT_GT(ink, 0);
    EXPECT_LE(differ, std::max(2, ink / 200)) << differ << " of " << ink;
  }
}

TEST(WideLine, PointsWithoutLengthDrawNothing) {
  QImage img = WhiteImage();
  const QPoint same[3] = {{50, 50}, {50, 50}, {50, 50}};
  for (int n : {1, 3})
    FillWidePolyline(img, img.rect(), same, n, 5, qRgb(0, 0, 0));
  EXPECT_EQ(img, WhiteImage());
  EXPECT_EQ(img, QtStroke({same[0], same[1], same[2]}, 5));
}

// The painter's clip and translation hold, and coordinates far outside the image neither
// wrap around nor spill over the clip's edges.
TEST(WideLine, KeepsToThePaintersClipAndTranslation) {
  const std::vector<QPoint> pts = {{-1000000, 40}, {30, 50}, {90, 2000000000}, {140, -2000000000}};
  QImage whole = WhiteImage();
  {
    QPainter p(&whole);
    p.setPen(RoundPen(3, Qt::blue));
    p.translate(7, -5);
    ASSERT_TRUE(DrawWidePolyline(p, pts.data(), static_cast<int>(pts.size())));
  }
  const QRect clip(20, 30, 60, 50); // in the translated coordinates
  QImage clipped = WhiteImage();
  {
    QPainter p(&clipped);
    p.setPen(RoundPen(3, Qt::blue));
    p.translate(7, -5);
    p.setClipRect(clip);
    ASSERT_TRUE(DrawWidePolyline(p, pts.data(), static_cast<int>(pts.size())));
  }
  const QRect device = clip.translated(7, -5);
  int inside = 0;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x) {
      if (device.contains(x, y)) {
        ASSERT_EQ(clipped.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
        inside += whole.pixel(x, y) != White;
      } else {
        ASSERT_EQ(clipped.pixel(x, y), White) << x << "," << y;
      }
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(whole.pixel(37, 45), qRgb(0, 0, 255)); // (30, 50) moved by the translation
}

// Whatever the painter's state, a line drawn through the canvas has exactly the pixels the
// painter gives it where the fill cannot stand in for the painter.
TEST(WideLine, CanvasLeavesOtherPainterStatesToThePainter) {
  struct TState {
    const char* Name;
    QImage::Format Format;
    std::function<void(QPainter&)> Set;
  };
  const std::vector<TState> states = {
      {"xor", QImage::Format_RGB32,
       [](QPainter& p) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }},
      {"dotted", QImage::Format_RGB32,
       [](QPainter& p) {
         QPen pen = p.pen();
         pen.setStyle(Qt::DotLine);
         p.setPen(pen);
       }},
      {"see-through colour", QImage::Format_RGB32,
       [](QPainter& p) {
         QPen pen = p.pen();
         pen.setColor(QColor(255, 0, 0, 100));
         p.setPen(pen);
       }},
      {"antialiased", QImage::Format_RGB32,
       [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, true); }},
      {"scaled", QImage::Format_RGB32, [](QPainter& p) { p.scale(1.5, 1.5); }},
      {"half-pixel shift", QImage::Format_RGB32, [](QPainter& p) { p.translate(0.5, 0.5); }},
      {"24-bit image", QImage::Format_RGB888, [](QPainter&) {}},
      {"clip of two rectangles", QImage::Format_RGB32,
       [](QPainter& p) {
         p.setClipRegion(QRegion(10, 10, 40, 40) + QRegion(90, 60, 40, 40));
       }},
  };
  const std::vector<QPoint> pts = Curve();
  for (const TState& s : states) {
    SCOPED_TRACE(s.Name);
    QImage viaCanvas = WhiteImage(160, 120, s.Format);
    QImage direct = WhiteImage(160, 120, s.Format);
    for (QImage* img : {&viaCanvas, &direct}) {
      QPainter p(img);
      TVCanvas canvas(&p);
      canvas.Pen->SetColor(0x0000FF);
      canvas.Pen->SetWidth(3);
      s.Set(p);
      if (img == &viaCanvas)
        canvas.PolylineDevice(pts.data(), static_cast<int>(pts.size()));
      else
        p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    }
    EXPECT_EQ(viaCanvas, direct);
  }
}

// Not an image at all: recorded drawing is left to the painter.
TEST(WideLine, OtherDevicesAreLeftToThePainter) {
  QPicture picture;
  QPainter p(&picture);
  p.setPen(RoundPen(3));
  const QPoint pts[2] = {{0, 0}, {50, 50}};
  EXPECT_FALSE(DrawWidePolyline(p, pts, 2));
}

// The antialiased fill: level lines on whole pixels are sharp, joins are no darker than the
// line, and a picture painted in pieces at whole-pixel offsets has the pixels of the whole.
TEST(SmoothLine, LevelLinesAreSharpAtTheirWidth) {
  const struct {
    double y, width;
    int firstRow, lastRow; // rows fully covered
  } cases[] = {{10.0, 2, 9, 10}, {10.5, 3, 9, 11}, {10.5, 1, 10, 10}, {20.0, 4, 18, 21}};
  for (const auto& c : cases) {
    QImage img = WhiteImage(60, 40);
    const QPointF pts[] = {{10, c.y}, {50, c.y}};
    FillSmoothPolyline(img, img.rect(), pts, 2, c.width, qRgb(0, 0, 0));
    for (int y = c.firstRow - 2; y <= c.lastRow + 2; ++y) {
      const bool full = y >= c.firstRow && y <= c.lastRow;
      EXPECT_EQ(img.pixel(30, y), full ? qRgb(0, 0, 0) : White)
          << "width " << c.width << " at " << c.y << ", row " << y;
    }
  }
}

TEST(SmoothLine, JoinsAreNoDarkerThanTheLine) {
  // The same straight line in one piece and in many: every pixel alike.
  const QPointF whole[] = {{5.25, 7.5}, {95.75, 61.125}};
  std::vector<QPointF> pieces;
  for (int i = 0; i <= 13; ++i)
    pieces.push_back(whole[0] + (whole[1] - whole[0]) * (i / 13.0));
  for (const double width : {1.5, 2.0, 3.25}) {
    QImage one = WhiteImage(), many = WhiteImage();
    FillSmoothPolyline(one, one.rect(), whole, 2, width, qRgb(200, 0, 0));
    FillSmoothPolyline(many, many.rect(), pieces.data(), static_cast<int>(pieces.size()), width,
                       qRgb(200, 0, 0));
    int worst = 0;
    for (int y = 0; y < one.height(); ++y)
      for (int x = 0; x < one.width(); ++x)
        worst = std::max(worst, std::abs(qGreen(one.pixel(x, y)) - qGreen(many.pixel(x, y))));
    // The pieces' ends are not exactly on the line: a level of rounding at most.
    EXPECT_LE(worst, 1) << "width " << width;
    EXPECT_GT(CountInk(one), 100);
  }
}

TEST(SmoothLine, EachPixelMixesTheColoursByHowFarItsCentreLiesInside) {
  // Every pixel is the ground mixed with the line's colour by how far its centre lies inside
  // the line's edge (over one pixel of soft edge), each channel alike, whichever way the line
  // runs.
  const QRgb ground = qRgb(10, 200, 60), ink = qRgb(250, 20, 130);
  const double width = 2.5;
  for (const QPointF end : {QPointF(150.25, 97.5), QPointF(12.5, 110.0), QPointF(140.0, 20.5)}) {
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(ground);
    const QPointF a(20.5, 15.25);
    const QPointF pts[] = {a, end};
    FillSmoothPolyline(img, img.rect(), pts, 2, width, ink);
    const QPointF d = end - a;
    int partial = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QPointF p(x + 0.5, y + 0.5);
        const double t = std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
        const QPointF off = p - (a + d * t);
        const double inside =
            std::clamp(width / 2 + 0.5 - std::hypot(off.x(), off.y()), 0.0, 1.0);
        const auto expect = [inside](int g, int i) { return g + (i - g) * inside; };
        const QRgb got = img.pixel(x, y);
        ASSERT_NEAR(qRed(got), expect(qRed(ground), qRed(ink)), 2) << x << "," << y;
        ASSERT_NEAR(qGreen(got), expect(qGreen(ground), qGreen(ink)), 2) << x << "," << y;
        ASSERT_NEAR(qBlue(got), expect(qBlue(ground), qBlue(ink)), 2) << x << "," << y;
        partial += inside > 0.05 && inside < 0.95;
      }
    EXPECT_GT(partial, 100);
  }
}

// Each channel is (ink * a + ground * (255 - a) + 127) / 255 exactly, a the pixel's coverage:
// a ground of 0 under an ink of 255 shows a itself in red, and green and blue, one level apart
// and far apart, must follow from it, for every level the lines' edges reach; with four lanes
// and with eight.
TEST(SmoothLine, BlendingIsExactToTheLevel) {
  const QRgb ground = qRgb(0, 100, 200), ink = qRgb(255, 101, 10);
  struct TRestore {
    ~TRestore() { TSmoothLineBatch::SetEightLanes(true); }
  } restore;
  for (const bool eight : {true, false}) {
    TSmoothLineBatch::SetEightLanes(eight);
    std::vector<bool> seen(256, false);
    // Shallow and steep lines at many offsets, apart, so that their edges take every coverage.
    for (const bool steep : {false, true}) {
      QImage img(400, 300, QImage::Format_RGB32);
      img.fill(ground);
      for (int i = 0; i < 24; ++i) {
        const QPointF level[] = {{5.0 + i * 0.37, 6.0 + i * 12.1},
                                 {395.0, 9.0 + i * 12.1 + i * 0.29}};
        const QPointF upright[] = {{6.0 + i * 16.3, 3.5}, {9.0 + i * 16.3 + i * 0.23, 296.0}};
        FillSmoothPolyline(img, img.rect(), steep ? upright : level, 2, 1.0 + 0.1 * i, ink);
      }
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          const QRgb p = img.pixel(x, y);
          const int a = qRed(p);
          const auto mix = [a](int i, int g) { return (i * a + g * (255 - a) + 127) / 255; };
          ASSERT_EQ(qGreen(p), mix(qGreen(ink), qGreen(ground)))
              << x << "," << y << " at " << a << (eight ? " eight" : " four");
          ASSERT_EQ(qBlue(p), mix(qBlue(ink), qBlue(ground)))
              << x << "," << y << " at " << a << (eight ? " eight" : " four");
          seen[static_cast<std::size_t>(a)] = true;
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256) << (eight ? "eight" : "four");
  }
}

TEST(SmoothLine, PiecesAtWholePixelOffsetsMatchTheWhole) {
  // A curve crossing the picture; strips and bands painted on their own, at their offsets.
  std::vector<QPointF> curve;
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0;
    curve.emplace_back(std::floor((-20 + 200 * t) * 16) / 16,
                       std::floor((60 + 70 * std::sin(t * 5)) * 16) / 16);
  }
  QImage whole = WhiteImage();
  FillSmoothPolyline(whole, whole.rect(), curve.data(), static_cast<int>(curve.size()), 2.5,
                     qRgb(0, 0, 120));
  for (const QRect piece : {QRect(0, 0, 160, 1), QRect(0, 37, 160, 2), QRect(41, 0, 13, 120),
                            QRect(100, 50, 60, 70)}) {
    QImage part = WhiteImage(piece.width(), piece.height());
    std::vector<QPointF> moved;
    for (const QPointF& p : curve)
      moved.push_back(p - QPointF(piece.topLeft()));
    FillSmoothPolyline(part, part.rect(), moved.data(), static_cast<int>(moved.size()), 2.5,
                       qRgb(0, 0, 120));
    EXPECT_EQ(part, whole.copy(piece)) << piece.x() << "," << piece.y() << " " << piece.width()
                                       << "x" << piece.height();
  }
  EXPECT_GT(CountInk(whole), 300);
}

// Lines gathered in a batch and filled band by band give the pixels of filling them one after
// the other: overlapping lines of different colours blend in the order added, lines starting
// and ending inside bands or beyond the clip, one taller than many bands, one with no pixels;
// grounds added first are filled under the lines, in their order, as plain fills made first.
TEST(SmoothLine, ABatchFillsAsLinesOneAfterTheOther) {
  const auto wave = [](double x0, double y0, double w, double h, int n) {
    std::vector<QPointF> pts;
    for (int i = 0; i <= n; ++i) {
      const double t = static_cast<double>(i) / n;
      pts.emplace_back(std::floor((x0 + w * t) * 16) / 16,
                       std::floor((y0 + h * t + 9 * std::sin(t * 7)) * 16) / 16);
    }
    return pts;
  };
  const struct {
    std::vector<QPointF> Points;
    double Width;
    QRgb Color;
  } lines[] = {
      {wave(-10, -20, 170, 170, 30), 3, qRgb(200, 0, 0)},
      {wave(150, 5, -160, 100, 25), 2.5, qRgb(0, 0, 200)},
      {wave(20, 40, 100, 3, 12), 5, qRgb(0, 150, 0)},
      {wave(70, -40, 5, 260, 40), 1.5, qRgb(0, 0, 0)},
      {wave(300, 300, 10, 10, 3), 2, qRgb(90, 90, 90)}, // wholly outside
  };
  // Also with every batch split over the filling threads, band by band, and with coverage
  // worked out four pixels at a time where eight is the default.
  struct TRestore {
    ~TRestore() {
      TSmoothLineBatch::SetParallelFrom(TSmoothLineBatch::DefaultParallelFrom);
      TSmoothLineBatch::SetEightLanes(true);
    }
  } restore;
  // Overlapping each other and the lines, one reaching past the picture's edges.
  const struct {
    QRect Rect;
    QRgb Color;
  } grounds[] = {{QRect(-5, 10, 200, 90), qRgb(250, 240, 200)}, {QRect(30, 0, 40, 200), qRgb(200, 220, 255)}};
  const struct {
    bool parallel;
    bool eight;
    QRect clip;
    bool ground;
  } cases[] = {{false, true, QRect(0, 0, 160, 120), false},  {false, true, QRect(10, 33, 120, 50), false},
               {true, true, QRect(0, 0, 160, 120), false},   {true, true, QRect(10, 33, 120, 50), false},
               {false, false, QRect(0, 0, 160, 120), false}, {true, false, QRect(10, 33, 120, 50), false},
               {false, true, QRect(0, 0, 160, 120), true},   {true, true, QRect(10, 33, 120, 50), true},
               {true, false, QRect(0, 0, 160, 120), true}};
  std::vector<QImage> byClip[2];
  for (const auto& [parallel, eight, clip, ground] : cases) {
    TSmoothLineBatch::SetParallelFrom(parallel ? 0 : SIZE_MAX);
    TSmoothLineBatch::SetEightLanes(eight);
    QImage one = WhiteImage(), batched = WhiteImage();
    TSmoothLineBatch batch;
    if (ground)
      for (const auto& g : grounds) {
        QPainter(&one).fillRect(g.Rect, QColor(g.Color));
        batch.AddGround(batched, g.Rect, g.Color);
      }
    for (const auto& l : lines) {
      const int n = static_cast<int>(l.Points.size());
      FillSmoothPolyline(one, clip, l.Points.data(), n, l.Width, l.Color);
      batch.Add(batched, clip, l.Points.data(), n, l.Width, l.Color);
    }
    EXPECT_EQ(batched, WhiteImage()) << "nothing is filled before Flush";
    batch.Flush();
    EXPECT_EQ(batched, one) << clip.y() << (parallel ? " parallel" : "") << (eight ? " eight" : " four")
                            << (ground ? " ground" : "");
    // The same pixels with four lanes as with eight.
    if (!ground) {
      byClip[clip.y() == 0 ? 0 : 1].push_back(batched.copy());
      EXPECT_EQ(byClip[clip.y() == 0 ? 0 : 1].front(), batched) << clip.y() << (eight ? " eight" : " four");
    }
    EXPECT_GT(CountInk(one), 1000);
    // A flushed batch starts empty; cleared lines and grounds are never filled.
    EXPECT_TRUE(batch.Empty());
    batch.Add(batched, clip, lines[0].Points.data(), static_cast<int>(lines[0].Points.size()), 9,
              qRgb(255, 255, 0));
    batch.AddGround(batched, QRect(0, 0, 50, 50), qRgb(255, 0, 255));
    batch.Clear();
    batch.Flush();
    EXPECT_EQ(batched, one);
    // A ground alone is filled too, and only once.
    batch.AddGround(batched, QRect(150, 110, 30, 30), qRgb(1, 2, 3));
    batch.Flush();
    QPainter(&one).fillRect(QRect(150, 110, 10, 10), QColor(qRgb(1, 2, 3)));
    EXPECT_EQ(batched, one);
    batched.fill(Qt::white);
    batch.Flush();
    EXPECT_EQ(batched, WhiteImage());
  }
}
