#include "VCanvas.h"

#include "SheetGround.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <tuple>
#include <cmath>

namespace {

// A white RGB32 image with a painter and a canvas on it.
struct Surface {
  explicit Surface(int w = 60, int h = 60) : Image(w, h, QImage::Format_RGB32) {
    Image.fill(Qt::white);
    Painter = std::make_unique<QPainter>(&Image);
    Canvas = std::make_unique<TVCanvas>(Painter.get());
  }
  QImage& Done() {
    Canvas.reset();
    Painter.reset();
    return Image;
  }
  QImage Image;
  std::unique_ptr<QPainter> Painter;
  std::unique_ptr<TVCanvas> Canvas;
};

bool IsWhite(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(255, 255, 255); }
bool IsBlack(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(0, 0, 0); }

// Bounding box of every pixel that differs from white.
QRect InkBox(const QImage& img) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!IsWhite(img, x, y))
        box |= QRect(x, y, 1, 1);
  return box;
}

} // namespace

TEST(Nearest, HalvesGoToTheEvenNeighbour) {
  const struct {
    double v;
    int expected;
  } cases[] = {{2.5, 2},  {3.5, 4},  {-2.5, -2}, {-3.5, -4}, {0.5, 0},   {1.5, 2},
               {2.4, 2},  {2.6, 3},  {-2.4, -2}, {-2.6, -3}, {0.0, 0},   {-0.5, 0},
               {7.0, 7},  {1e6 + 0.5, 1000000},  {49.999, 50}, {-0.49, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Nearest(c.v), c.expected) << c.v;
}

TEST(Nearest, ValuesBeyondAnIntAreHeldAtItsEnds) {
  const struct {
    double v;
    int expected;
  } cases[] = {{1e300, INT_MAX},
               {-1e300, INT_MIN},
               {2147483647.0 + 10.0, INT_MAX},
               {-2147483648.0 - 10.0, INT_MIN},
               {2147483646.6, INT_MAX},
               {-2147483647.6, INT_MIN},
               {HUGE_VAL, INT_MAX},
               {-HUGE_VAL, INT_MIN},
               {std::nan(""), 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Nearest(c.v), c.expected) << c.v;
}

// The integer half used for box centres rounds exactly as Nearest does on the real half.
TEST(Nearest, IntegerHalfMatchesNearestOfTheRealHalf) {
  for (int v = -1001; v <= 1001; ++v)
    ASSERT_EQ(NearestHalf(v), Nearest(v / 2.0)) << v;
  for (const int v : {2147483647, -2147483647 - 1, 2147483645, -2147483645})
    EXPECT_EQ(NearestHalf(v), Nearest(v / 2.0)) << v;
}

TEST(VCanvas, ConversionsFollowZoomAndOffset) {
  Surface s;
  TVCanvas& c = *s.Canvas;
  // Fresh canvas: zoom 100, identity.
  EXPECT_EQ(c.Zoom, 100);
  EXPECT_EQ(c.ScaleFactor, 1.0);
  EXPECT_EQ(c.ZoomStep, 10);
  EXPECT_EQ(c.MapX(37), 37);

  const struct {
    int zoom, offX, offY;
    int scaleIn, scaleOut, unscaleIn, unscaleOut, mapIn, mapXOut, mapYOut;
  } cases[] = {
      // zoom 50: 2.5 -> 2 and 3.5 -> 4
      {50, 0, 0, 5, 2, 5, 10, 7, 4, 4},
      {50, 0, 0, 7, 4, 3, 6, 5, 2, 2},
      {200, -40, 7, 3, 6, 5, 2, 100, 160, 207},  // Unscale(5) at 200: 2.5 -> 2
      {150, 3, -3, 3, 4, 7, 5, 1, 5, -1},        // 4.5 -> 4; 7 / 1.5 = 4.67 -> 5; 1.5 -> 2
      {80, 0, 0, 11, 9, 13, 16, 10, 8, 8},       // 8.8 -> 9; 16.25 -> 16
      {0, 5, 6, 1234, 0, 77, 77, 1234, 5, 6},    // zoom 0: Scale is 0, Unscale the identity
  };
  for (const auto& k : cases) {
    c.SetZoom(k.zoom);
    c.OffsetX = k.offX;
    c.OffsetY = k.offY;
    EXPECT_EQ(c.ScaleFactor, k.zoom / 100.0);
    EXPECT_EQ(c.Pen->ScaleFactor, c.ScaleFactor);
    EXPECT_EQ(c.Scale(k.scaleIn), k.scaleOut) << "zoom " << k.zoom;
    EXPECT_EQ(c.Unscale(k.unscaleIn), k.unscaleOut) << "zoom " << k.zoom;
    EXPECT_EQ(c.MapX(k.mapIn), k.mapXOut) << "zoom " << k.zoom;
    EXPECT_EQ(c.MapY(k.mapIn), k.mapYOut) << "zoom " << k.zoom;
  }
}

TEST(VCanvas, ZoomStepsStopAtTheLimits) {
  Surface s;
  TVCanvas& c = *s.Canvas;
  const struct {
    int from;
    bool in;
    int expected;
  } cases[] = {{9995, true, 10000}, {10000, true, 10000}, {100, true, 110}, {15, false, 10},
               {10, false, 10},     {100, false, 90},     {20, false, 10}};
  for (const auto& k : cases) {
    c.SetZoom(k.from);
    k.in ? c.ZoomIn() : c.ZoomOut();
    EXPECT_EQ(c.Zoom, k.expected) << k.from << (k.in ? " in" : " out");
    EXPECT_EQ(c.ScaleFactor, k.expected / 100.0);
    EXPECT_EQ(c.Pen->ScaleFactor, k.expected / 100.0);
  }
}

TEST(VPen, WidthIsScaledAndNeverBelowOnePixel) {
  Surface s;
  TVCanvas& c = *s.Canvas;
  const struct {
    int zoom, width, pixels;
  } cases[] = {{150, 3, 4}, {20, 0, 1}, {20, 1, 1}, {0, 5, 1}, {100, 0, 1},
               {250, 1, 2}, {100, 10, 10}, {50, 5, 2}};
  for (const auto& k : cases) {
    c.SetZoom(k.zoom);
    c.Pen->SetWidth(k.width);
    EXPECT_EQ(s.Painter->pen().width(), k.pixels) << "zoom " << k.zoom << " width " << k.width;
  }
  // The width is what gets drawn: a horizontal 4-pixel line at zoom 150.
  c.SetZoom(150);
  c.Pen->SetWidth(3);
  c.Pen->SetColor(0);
  c.MoveTo(4, 20);
  c.LineTo(30, 20);
  const QImage& img = s.Done();
  int thick = 0;
  for (int y = 0; y < img.height(); ++y)
    thick += IsBlack(img, 20, y) ? 1 : 0;
  EXPECT_EQ(thick, 4);
}

TEST(VCanvas, RectangleAndLinesKeepRightAndBottomEdgesOut) {
  Surface s;
  TVCanvas& c = *s.Canvas;
  c.Pen->SetWidth(0);
  c.Pen->SetColor(0);
  c.Brush().SetColor(0x0000FF); // red, stored as 0x00BBGGRR
  c.Brush().SetStyle(TBrushStyle::Solid);
  c.Rectangle(30, 20, 10, 5); // corners in any order
  c.MoveTo(5, 40);
  c.LineTo(25, 40);
  const QImage& img = s.Done();
  EXPECT_EQ(InkBox(img), QRect(QPoint(5, 5), QPoint(29, 40)));
  // Outline on x = 10 and x = 29, interior red.
  EXPECT_TRUE(IsBlack(img, 10, 12));
  EXPECT_TRUE(IsBlack(img, 29, 12));
  EXPECT_TRUE(IsBlack(img, 20, 5));
  EXPECT_TRUE(IsBlack(img, 20, 19));
  EXPECT_TRUE(IsWhite(img, 30, 12));
  EXPECT_TRUE(IsWhite(img, 20, 20));
  EXPECT_EQ(img.pixel(20, 12), qRgb(255, 0, 0));
  // The line leaves out its end pixel.
  EXPECT_TRUE(IsBlack(img, 24, 40));
  EXPECT_TRUE(IsWhite(img, 25, 40));
}

TEST(VCanvas, BrushStyles) {
  Surface s(80, 30);
  TVCanvas& c = *s.Canvas;
  s.Painter->fillRect(QRect(0, 0, 80, 30), QColor(0, 200, 0)); // green ground shows the gaps
  c.Pen->SetWidth(0);
  c.Pen->SetColor(0);
  c.Brush().SetColor(0xFF0000); // blue
  c.Brush().SetStyle(TBrushStyle::Solid);
  c.Rectangle(0, 0, 20, 20);
  c.Brush().SetStyle(TBrushStyle::Clear);
  c.Rectangle(25, 0, 45, 20);
  c.Brush().SetColor(0);
  c.Brush().SetStyle(TBrushStyle::BDiagonal);
  EXPECT_EQ(c.Brush().Style(), TBrushStyle::BDiagonal);
  c.Rectangle(50, 0, 70, 20);
  c.Brush().SetStyle(TBrushStyle::Solid);
  c.FillRect(TRect{72, 0, 76, 4}); // FillRect has no outline: all four columns filled
  const QImage& img = s.Done();
  const QRgb green = qRgb(0, 200, 0);
  for (int y = 1; y < 19; ++y)
    for (int x = 1; x < 19; ++x)
      ASSERT_EQ(img.pixel(x, y), qRgb(0, 0, 255));
  for (int y = 1; y < 19; ++y)
    for (int x = 26; x < 44; ++x)
      ASSERT_EQ(img.pixel(x, y), green);
  // Hatch: black lines running from lower left to upper right, green between them.
  int black = 0, gaps = 0;
  for (int y = 2; y < 18; ++y)
    for (int x = 52; x < 68; ++x) {
      if (IsBlack(img, x, y)) {
        ++black;
        EXPECT_TRUE(IsBlack(img, x + 1, y - 1)) << x << "," << y;
      } else {
        EXPECT_EQ(img.pixel(x, y), green);
        ++gaps;
      }
    }
  EXPECT_GT(black, 16);
  EXPECT_GT(gaps, black);
  for (int x = 72; x < 76; ++x)
    EXPECT_TRUE(IsBlack(img, x, 3));
  EXPECT_EQ(img.pixel(76, 3), green);
}

TEST(VCanvas, XorFiguresDrawnTwiceRestoreTheSurface) {
  Surface s(80, 80);
  TVCanvas& c = *s.Canvas;
  // Something to draw over: a coloured gradient of rectangles.
  for (int i = 0; i < 8; ++i)
    s.Painter->fillRect(QRect(i * 10, 0, 10, 80), QColor(30 * i, 255 - 30 * i, 128));
  const QImage before = s.Image.copy();
  c.SetZoom(130);
  c.Pen->SetColor(0xFFFFFF);
  c.Pen->SetMode(TPenMode::Xor);
  c.Brush().SetStyle(TBrushStyle::Clear);
  for (int pass = 0; pass < 2; ++pass) {
    for (const int width : {0, 3}) {
      c.Pen->SetWidth(width);
      c.Rectangle(3, 4, 40, 30);
      c.Ellipse(10, 10, 50, 45);
      c.MoveTo(2, 50);
      c.LineTo(20, 58);
      c.LineTo(45, 40);
      c.LineTo(55, 59);
      const QPoint poly[] = {{5, 70}, {30, 60}, {60, 75}, {70, 50}};
      c.PolylineDevice(poly, 4);
    }
    c.Pen->SetStyle(TPenStyle::Dot);
    c.Pen->SetWidth(0);
    c.Rectangle(0, 0, 55, 55);
    c.Pen->SetStyle(TPenStyle::Solid);
    if (pass == 0) {
      EXPECT_NE(s.Image, before); // the first pass shows
    }
  }
  EXPECT_EQ(s.Done(), before);
}

TEST(VCanvas, TextOutScalesArialAndClearsTheBrush) {
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"))
      << "Arial must resolve to metric-compatible Liberation Sans (fonts-liberation2)";
  QRect ink[2];
  int widths[2];
  const int zooms[2] = {100, 200};
  for (int i = 0; i < 2; ++i) {
    Surface s(300, 80);
    TVCanvas& c = *s.Canvas;
    c.SetZoom(zooms[i]);
    c.Pen->SetColor(0x0000FF);        // a red pen does not colour text
    c.Brush().SetStyle(TBrushStyle::Solid);
    c.Pen->SetMode(TPenMode::Xor); // nor does an XOR pen mode apply to it
    const QFont base = s.Painter->font();
    c.TextOut(5, 10, QStringLiteral("Hello Sheet"));
    EXPECT_EQ(c.Brush().Style(), TBrushStyle::Clear);
    EXPECT_EQ(s.Painter->font(), base); // the base font is back
    EXPECT_EQ(s.Painter->pen().color(), QColor(255, 0, 0));
    widths[i] = c.TextWidth(QStringLiteral("Hello Sheet"));
    // Scaled back, the measured width is the base font's width, whatever the zoom.
    EXPECT_NEAR(c.Scale(widths[i]), widths[0] * 1.0, 1.0);
    const QImage& img = s.Done();
    ink[i] = InkBox(img);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        ASSERT_EQ(qRed(p), qGreen(p)) << "text must be grey-scale (black on white)";
        ASSERT_EQ(qGreen(p), qBlue(p));
      }
  }
  ASSERT_FALSE(ink[0].isEmpty());
  // Top-left of the text cell sits at the mapped point; glyphs start just right of and below it.
  EXPECT_GE(ink[0].left(), 5);
  EXPECT_LE(ink[0].left(), 7);
  EXPECT_GE(ink[0].top(), 10);
  EXPECT_GE(ink[1].left(), 10);
  EXPECT_GE(ink[1].top(), 20);
  // Twice the zoom, twice the text.
  EXPECT_NEAR(ink[1].height(), 2.0 * ink[0].height(), 2.0);
  EXPECT_NEAR(ink[1].width(), 2.0 * ink[0].width(), 4.0);
  EXPECT_NEAR(widths[1], widths[0] / 2.0, 1.0);
}

// Texts laid out once and drawn from their glyphs must land on the same pixels as text laid
// out afresh, at every zoom and after the zoom changes under the kept layouts.
TEST(VCanvas, KeptTextLayoutDrawsTheSamePixels) {
  const QString texts[] = {QStringLiteral("Budget <3>"), QStringLiteral("* leads to"),
                           QString::fromUtf8("Caf\u00e9 cr\u00e8me \u20ac 5 \u2013 \u00fc <12>"),
                           QStringLiteral("Wide WWW  and spaced  "), QStringLiteral("tab\there"),
                           QString(), QStringLiteral("i")};
  QImage images[2];
  for (int keep = 0; keep < 2; ++keep) {
    Surface s(700, 760);
    s.Canvas->KeepTextLayout = keep != 0;
    int row = 0;
    for (const int zoom : {10, 37, 100, 150, 333, 100, 20}) {
      s.Canvas->SetZoom(zoom);
      for (const QString& text : texts) {
        s.Canvas->OffsetY = 4 + 14 * row++;
        s.Canvas->OffsetX = row % 3;
        s.Canvas->TextOut(3, 0, text);
      }
    }
    images[keep] = s.Done();
  }
  EXPECT_FALSE(InkBox(images[1]).isEmpty());
  EXPECT_EQ(images[0], images[1]);
}

TEST(VCanvas, BaseFontIsElevenPixels) {
  Surface s;
  EXPECT_EQ(s.Painter->font().pixelSize(), 11);
  EXPECT_EQ(TVCanvas::BaseFont().pixelSize(), 11);
  const int h = s.Canvas->TextHeight(QStringLiteral("Xy"));
  EXPECT_GE(h, 11);
  EXPECT_LE(h, 16);
}

TEST(VCanvas, VisibleSheetRectCoversTheDeviceArea) {
  Surface s(200, 100);
  TVCanvas& c = *s.Canvas;
  c.SetZoom(50);
  c.OffsetX = -300;
  c.OffsetY = -40;
  const QRect r = c.VisibleSheetRect();
  // Device x 0..199 shows sheet 600..998; device y 0..99 shows sheet 80..278.
  EXPECT_LE(r.left(), 600);
  EXPECT_GE(r.right(), 999);
  EXPECT_LE(r.top(), 80);
  EXPECT_GE(r.bottom(), 279);
  EXPECT_GE(r.left(), 590);
  EXPECT_LE(r.right(), 1010);
}

// Whatever family the surface's font names (here a wide one), texts are measured in the family
// they are drawn in: at 100 % the measured width is the drawn width, so captions wrap where the
// drawn text needs it.
TEST(VCanvas, TextIsMeasuredInTheFontItIsDrawnIn) {
  const QString texts[] = {QStringLiteral("Weather window <3>"), QStringLiteral("Day 1: Harrow Bridge"),
                           QStringLiteral("WWWWWWWW"), QString::fromUtf8("Reisepl\u00e4ne <12>")};
  for (const char* family : {"DejaVu Sans", "Liberation Serif"}) {
    Surface s(300, 80);
    QFont wide(QString::fromLatin1(family));
    wide.setPixelSize(11);
    s.Painter->setFont(wide);
    for (const QString& text : texts) {
      EXPECT_NEAR(s.Canvas->TextWidth(text), s.Canvas->DrawnTextWidth(text), 1) << family << " " << text.toStdString();
      EXPECT_EQ(s.Canvas->TextHeight(text), s.Canvas->DrawnTextHeight()) << family;
    }
  }
}

// Zooming out step by step and back meets more drawing fonts than the canvas keeps texts for;
// every measure, after any number of zoom changes and font changes, is that of a canvas that
// measures the text for the first time.
TEST(VCanvas, TextMeasuresStayRightAcrossZoomsAndFonts) {
  const QString texts[] = {QStringLiteral("Budget <3>"), QStringLiteral("* leads to"),
                           QStringLiteral("WWWWWWWW iiii")};
  Surface kept(100, 100);
  const auto fresh = [](int zoom, const QFont* font, const QString& text) {
    Surface s(100, 100);
    if (font)
      s.Painter->setFont(*font);
    s.Canvas->SetZoom(zoom);
    return std::tuple(s.Canvas->TextWidth(text), s.Canvas->DrawnTextWidth(text), s.Canvas->DrawnTextHeight(),
                      s.Canvas->TextHeight(text));
  };
  QFont serif(QStringLiteral("Liberation Serif"));
  serif.setPixelSize(15);
  const int zooms[] = {80, 70, 60, 50, 40, 30, 20, 10, 20, 30, 40, 50, 60, 70, 80, 250, 80, 10};
  for (int round = 0; round < 2; ++round) {
    const QFont* font = round == 0 ? nullptr : &serif;
    if (font)
      kept.Painter->setFont(*font);
    for (const int zoom : zooms) {
      kept.Canvas->SetZoom(zoom);
      for (const QString& text : texts) {
        const auto measured = std::tuple(kept.Canvas->TextWidth(text), kept.Canvas->DrawnTextWidth(text),
                                         kept.Canvas->DrawnTextHeight(), kept.Canvas->TextHeight(text));
        EXPECT_EQ(measured, fresh(zoom, font, text))
            << "zoom " << zoom << (font ? " serif " : " base ") << text.toStdString();
      }
    }
  }
}

// The pen and brush setters leave out what is set already; whatever the painter was given
// directly in between, the result is what the setter asks for.
TEST(VPen, SettersGiveWhatIsAskedWhateverThePainterHad) {
  const struct {
    const char* name;
    QPen before;
    TDrawStyle style;
    std::function<void(TVCanvas&)> set;
    double width;
    Qt::PenCapStyle cap;
    QColor colour;
    Qt::PenStyle penStyle;
  } cases[] = {
      {"same width, square caps", QPen(Qt::red, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin), TDrawStyle::Classic,
       [](TVCanvas& c) { c.Pen->SetWidth(3); }, 3, Qt::RoundCap, Qt::red, Qt::SolidLine},
      {"one pixel with round caps", QPen(Qt::red, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), TDrawStyle::Classic,
       [](TVCanvas& c) { c.Pen->SetWidth(1); }, 1, Qt::FlatCap, Qt::red, Qt::SolidLine},
      {"smooth fraction", QPen(Qt::red, 2), TDrawStyle::Smooth, [](TVCanvas& c) { c.Pen->SetWidth(2); }, 2,
       Qt::RoundCap, Qt::red, Qt::SolidLine},
      {"colour", QPen(Qt::red, 2, Qt::DotLine), TDrawStyle::Classic, [](TVCanvas& c) { c.Pen->SetColor(0x00FF0000); },
       2, Qt::SquareCap, Qt::blue, Qt::DotLine},
      {"same colour", QPen(Qt::blue, 2), TDrawStyle::Classic, [](TVCanvas& c) { c.Pen->SetColor(0x00FF0000); }, 2,
       Qt::SquareCap, Qt::blue, Qt::SolidLine},
      {"dot", QPen(Qt::green, 1), TDrawStyle::Classic, [](TVCanvas& c) { c.Pen->SetStyle(TPenStyle::Dot); }, 1,
       Qt::SquareCap, Qt::green, Qt::DotLine},
      {"solid again", QPen(Qt::green, 1, Qt::DotLine), TDrawStyle::Classic,
       [](TVCanvas& c) { c.Pen->SetStyle(TPenStyle::Solid); }, 1, Qt::SquareCap, Qt::green, Qt::SolidLine},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Surface s;
    s.Canvas->Style = k.style;
    s.Canvas->SetZoom(100);
    s.Painter->setPen(k.before);
    k.set(*s.Canvas);
    const QPen& pen = s.Painter->pen();
    EXPECT_EQ(pen.widthF(), k.width);
    EXPECT_EQ(pen.capStyle(), k.cap);
    if (k.width > 1 && k.cap == Qt::RoundCap) {
      EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);
    }
    EXPECT_EQ(pen.color(), k.colour);
    EXPECT_EQ(pen.style(), k.penStyle);
  }
  // The brush: colour and style each kept, the other one changed.
  Surface s;
  s.Painter->setBrush(QBrush(Qt::red, Qt::BDiagPattern));
  s.Canvas->Brush().SetColor(0x0000FF00);
  EXPECT_EQ(s.Painter->brush().color(), QColor(Qt::green));
  EXPECT_EQ(s.Painter->brush().style(), Qt::BDiagPattern);
  s.Canvas->Brush().SetStyle(TBrushStyle::Solid);
  s.Canvas->Brush().SetColor(0x0000FF00);
  EXPECT_EQ(s.Painter->brush().style(), Qt::SolidPattern);
  EXPECT_EQ(s.Painter->brush().color(), QColor(Qt::green));
  s.Canvas->Brush().SetStyle(TBrushStyle::Clear);
  EXPECT_EQ(s.Canvas->Brush().Style(), TBrushStyle::Clear);
}

namespace {
// The picture paint(defer) gives with grounds waiting for the lines; it must be the one it
// gives with grounds filled at once.
template <class TPaint>
QImage SameWithGroundsAtOnce(const TPaint& paint) {
  const QImage deferred = paint(true);
  EXPECT_EQ(deferred, paint(false));
  return deferred;
}
} // namespace

// The ground of a smooth picture on an image waits for the lines and is filled with them, band
// by band: the pixels of filling it at once, in the order of everything drawn, a ground among
// gathered lines and one left at the end included. The classic style, grounds on parts of
// pixels and clips of more than one rectangle fill at once.
TEST(VCanvas, GroundsGiveThePixelsOfFillingAtOnce) {
  const struct {
    const char* Name;
    TDrawStyle Style;
    double Ratio;
    bool TwoClips;
    bool Waits;
  } cases[] = {{"smooth 1x", TDrawStyle::Smooth, 1, false, true},
               {"smooth 2x", TDrawStyle::Smooth, 2, false, true},
               {"smooth 1.5x", TDrawStyle::Smooth, 1.5, false, false},
               {"classic", TDrawStyle::Classic, 1, false, false},
               {"two clip rectangles", TDrawStyle::Smooth, 1, true, false}};
  const QRgb start = qRgb(90, 90, 90);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    bool waited = false;
    const auto paint = [&](bool defer) {
      QImage img(static_cast<int>(160 * c.Ratio), static_cast<int>(120 * c.Ratio), QImage::Format_RGB32);
      img.setDevicePixelRatio(c.Ratio);
      img.fill(start);
      QImage before = img;
      {
        QPainter p(&img);
        TVCanvas canvas(&p);
        canvas.Style = c.Style;
        canvas.DeferGround = defer;
        if (c.TwoClips)
          p.setClipRegion(QRegion(0, 0, 160, 60) + QRegion(0, 60, 120, 60));
        p.setPen(QPen(QColor(20, 20, 160), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF across[] = {{-10, 30}, {80, 70}, {170, 40}};
        const QPointF down[] = {{70, -5}, {75.5, 60}, {62, 125}};
        canvas.FillGround(QRect(-3, 5, 171, 101), QColor(250, 240, 200));
        canvas.FillGround(QRect(41, -7, 37, 200), QColor(200, 220, 255));
        if (defer)
          waited = img == before;
        canvas.BeginLines();
        canvas.PrepareSmooth();
        canvas.PolylineDeviceF(across, 3);
        canvas.FillGround(QRect(50, 40, 31, 31), QColor(0, 160, 0));
        canvas.PolylineDeviceF(down, 3);
        canvas.EndLines();
        canvas.FillGround(QRect(101, 81, 21, 21), QColor(200, 0, 0));
        canvas.EndLines();
      }
      return img;
    };
    const QImage deferred = SameWithGroundsAtOnce(paint);
    EXPECT_EQ(waited, c.Waits);
    // Every ground and line shows: the green square over the first line, under the second.
    const auto at = [&](double x, double y) {
      return deferred.pixel(static_cast<int>(x * c.Ratio), static_cast<int>(y * c.Ratio));
    };
    EXPECT_EQ(at(10, 100), qRgb(250, 240, 200));
    EXPECT_EQ(at(50, 110), qRgb(200, 220, 255));
    EXPECT_EQ(at(110, 90), qRgb(200, 0, 0));
    EXPECT_EQ(at(55.5, 45.5), qRgb(0, 160, 0));
    EXPECT_EQ(at(60.5, 61.5), qRgb(0, 160, 0)) << "the first line lies under the green ground";
    EXPECT_EQ(at(74.5, 50.5), qRgb(20, 20, 160)) << "the second line lies over it";
  }
}

// A sheet's ground with the plain colours left to the lines gives the pixels of painting it at
// once: the frame's soft edge, a sheet reaching past the picture or smaller than it, a clip
// that shows only part of the picture, whole and part scales. Only where grounds can wait is
// the inside left for the lines.
TEST(VCanvas, SheetGroundGivesThePixelsOfPaintingItAtOnce) {
  const struct {
    const char* Name;
    double Ratio;
    QRect Sheet;
    QRect Shown;
    bool Waits;
  } cases[] = {{"inside", 1, QRect(10, 12, 120, 90), QRect(0, 0, 160, 120), true},
               {"inside 2x", 2, QRect(10, 12, 120, 90), QRect(0, 0, 160, 120), true},
               {"past the edges", 1, QRect(-50, -40, 300, 200), QRect(0, 0, 160, 120), true},
               {"far edges 2x", 2, QRect(-50, -40, 170, 140), QRect(0, 0, 160, 120), true},
               {"clipped", 2, QRect(10, 12, 120, 90), QRect(5, 5, 101, 71), true},
               {"part scale", 1.5, QRect(11, 13, 121, 91), QRect(0, 0, 160, 120), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    bool waited = false;
    const auto paint = [&](bool defer) {
      QImage img(static_cast<int>(160 * c.Ratio), static_cast<int>(120 * c.Ratio), QImage::Format_RGB32);
      img.setDevicePixelRatio(c.Ratio);
      img.fill(qRgb(90, 90, 90));
      {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        TVCanvas canvas(&p);
        canvas.Style = TDrawStyle::Smooth;
        canvas.DeferGround = defer;
        PaintSheetGround(canvas, p, QRect(0, 0, 160, 120), c.Shown, c.Sheet, QColor(255, 255, 255),
                         QColor(120, 160, 230), [&] {
                           p.setPen(QPen(Qt::black, 1));
                           p.setBrush(QColor(120, 160, 230));
                           p.drawRect(c.Sheet.adjusted(0, 0, -1, -1));
                         });
        if (defer) {
          const QPoint middle = (c.Sheet & c.Shown).center() * c.Ratio;
          waited = img.pixel(middle) == qRgb(90, 90, 90);
        }
        canvas.BeginLines();
        p.setPen(QPen(QColor(20, 20, 20), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        canvas.PrepareSmooth();
        const QPointF across[] = {{-5, 20}, {80, 60}, {170, 110}};
        canvas.PolylineDeviceF(across, 3);
        canvas.EndLines();
      }
      return img;
    };
    const QImage deferred = SameWithGroundsAtOnce(paint);
    EXPECT_EQ(waited, c.Waits);
    // The ground was painted: no pixel is left as it was.
    int untouched = 0;
    for (int y = 0; y < deferred.height(); ++y)
      for (int x = 0; x < deferred.width(); ++x)
        untouched += deferred.pixel(x, y) == qRgb(90, 90, 90);
    EXPECT_EQ(untouched, 0);
  }
}
