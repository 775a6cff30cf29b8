#include "VCanvas.h"

#include "WideLine.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <atomic>
#include <cmath>

QColor ColorFromBgr(std::uint32_t bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

namespace {
// Linear light of each channel value: every note and link asks for its ink on each repaint.
struct TLinearChannels {
  double Of[256];
  TLinearChannels() {
    for (int v = 0; v < 256; ++v) {
      const double c = v / 255.0;
      Of[v] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
  }
};
} // namespace

double Luminance(std::uint32_t bgr) {
  static const TLinearChannels linear;
  return 0.2126 * linear.Of[bgr & 0xFF] + 0.7152 * linear.Of[(bgr >> 8) & 0xFF] +
         0.0722 * linear.Of[(bgr >> 16) & 0xFF];
}

double ContrastRatio(std::uint32_t a, std::uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint32_t InkOn(std::uint32_t ground) {
  // Black and white contrast equally with a ground of luminance 0.179; black wins above it.
  return ContrastRatio(ground, 0) >= ContrastRatio(ground, 0xFFFFFF) ? 0u : 0xFFFFFFu;
}

std::uint32_t LineInkOn(std::uint32_t line, std::uint32_t ground) {
  const std::uint32_t ink = InkOn(ground);
  return ink != 0 && ContrastRatio(line, ground) < 1.5 ? ink : line;
}

// A pen wider than one pixel ends and joins round, as wide pens on the original surface did;
// a one-pixel pen leaves out the end pixel of every line.
static void ApplyCaps(QPen& pen) {
  if (pen.widthF() > 1) {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  } else {
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
  }
}

// The pen is set for every element drawn, mostly to what it is already; a changed copy of
// it costs an allocation.
static void SetPenWidth(QPainter& painter, double width) {
  const QPen& current = painter.pen();
  const bool wide = width > 1;
  if (current.widthF() == width && current.capStyle() == (wide ? Qt::RoundCap : Qt::FlatCap) &&
      current.joinStyle() == (wide ? Qt::RoundJoin : Qt::MiterJoin))
    return;
  QPen p = current;
  p.setWidthF(width);
  ApplyCaps(p);
  painter.setPen(p);
}

void TVPen::SetWidth(int w) {
  if (Owner && Owner->Smooth()) {
    // The scaled width as it is, but never under one pixel of the device (half a unit on a
    // 2x surface painted in 1x units).
    const double device = Owner->DeviceScale();
    SetPenWidth(*Pen, std::max(w * ScaleFactor, device > 0 ? 1.0 / device : 1.0));
    return;
  }
  int d = Nearest(w * ScaleFactor);
  if (d < 1)
    d = 1;
  SetPenWidth(*Pen, d);
}

void TVPen::SetMode(TPenMode m) {
  Pen->setCompositionMode(m == TPenMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                             : QPainter::CompositionMode_SourceOver);
}

void TVPen::SetColor(std::uint32_t c) {
  const QColor colour = ColorFromBgr(c);
  if (Pen->pen().color() == colour)
    return;
  QPen p = Pen->pen();
  p.setColor(colour);
  Pen->setPen(p);
}

void TVPen::SetStyle(TPenStyle st) {
  const Qt::PenStyle style = st == TPenStyle::Dot ? Qt::DotLine : Qt::SolidLine;
  if (Pen->pen().style() == style)
    return;
  QPen p = Pen->pen();
  p.setStyle(style);
  Pen->setPen(p);
}

void TVBrush::SetColor(std::uint32_t c) {
  const QColor colour = ColorFromBgr(c);
  if (P->brush().color() == colour)
    return;
  QBrush b = P->brush();
  b.setColor(colour);
  P->setBrush(b);
}

void TVBrush::SetStyle(TBrushStyle st) {
  Qt::BrushStyle style = Qt::SolidPattern;
  switch (st) {
  case TBrushStyle::Solid:
    style = Qt::SolidPattern;
    break;
  case TBrushStyle::Clear:
    style = Qt::NoBrush;
    break;
  case TBrushStyle::BDiagonal:
    style = Qt::BDiagPattern;
    break;
  }
  if (P->brush().style() == style)
    return;
  QBrush b = P->brush();
  b.setStyle(style);
  P->setBrush(b);
}

TBrushStyle TVBrush::Style() const {
  switch (P->brush().style()) {
  case Qt::NoBrush:
    return TBrushStyle::Clear;
  case Qt::BDiagPattern:
    return TBrushStyle::BDiagonal;
  default:
    return TBrushStyle::Solid;
  }
}

QFont TVCanvas::BaseFont() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  f.setPixelSize(11);
  return f;
}

TVCanvas::TVCanvas(QPainter* canvas)
    : Canvas(canvas), Pen(std::make_unique<TVPen>(canvas)), FBrush(canvas) {
  Pen->Owner = this;
  PreparePainter();
}

void TVCanvas::SetPainter(QPainter* painter) {
  Canvas = painter;
  Pen->Pen = painter;
  FBrush = TVBrush(painter);
  PreparePainter();
}

void TVCanvas::PreparePainter() {
  Canvas->setFont(BaseFont());
  // Hatch gaps stay transparent.
  Canvas->setBackgroundMode(Qt::TransparentMode);
  Canvas->setRenderHint(QPainter::Antialiasing, false);
  QPen p = Canvas->pen();
  ApplyCaps(p);
  Canvas->setPen(p);
}

TVCanvas::~TVCanvas() = default;

void TVCanvas::SetZoom(int z) {
  ScaleFactor = z / 100.0;
  Pen->ScaleFactor = ScaleFactor;
  Zoom = z;
}

void TVCanvas::ZoomIn() {
  SetZoom(Zoom + ZoomStep);
  if (Zoom > 10000)
    SetZoom(10000);
}

void TVCanvas::ZoomOut() {
  SetZoom(Zoom - ZoomStep);
  if (Zoom < 10)
    SetZoom(10);
}

static double ScaleOf(const QTransform& t) {
  return t.type() <= QTransform::TxTranslate ? 1.0 : std::sqrt(std::abs(t.determinant()));
}

double TVCanvas::DeviceScale() const { return ScaleOf(Canvas->deviceTransform()); }

double TVCanvas::LineCentre() const {
  const double device = DeviceScale();
  if (device <= 0)
    return 0;
  const long pixels = std::max(1L, std::lround(Canvas->pen().widthF() * device));
  return pixels % 2 ? 0.5 / device : 0.0;
}

static bool XorPen(const QPainter& p) {
  return p.compositionMode() == QPainter::RasterOp_SourceXorDestination;
}

void TVCanvas::PrepareSmooth() {
  if (!Smooth())
    return;
  const bool want = !XorPen(*Canvas);
  if (Canvas->testRenderHint(QPainter::Antialiasing) != want)
    Canvas->setRenderHint(QPainter::Antialiasing, want);
}

void TVCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  const QRect r = DeviceRect(MapX(x1), MapY(y1), MapX(x2), MapY(y2));
  if (r.isEmpty())
    return;
  const QPen pen = Canvas->pen();
  const QBrush brush = Canvas->brush();
  PrepareSmooth();
  if (Smooth() && !XorPen(*Canvas)) {
    // The outline lies inside the box on the same pixels as the classic one. Everything here
    // lies on whole pixels, so it is filled as rectangles, sharp and without the rasterizer.
    if (brush.style() != Qt::NoBrush)
      Canvas->fillRect(r, brush);
    if (pen.style() == Qt::SolidLine) {
      const int w = std::max(1, pen.width());
      const QColor colour = pen.color();
      if (r.width() <= 2 * w || r.height() <= 2 * w) {
        Canvas->fillRect(r, colour);
      } else {
        Canvas->fillRect(QRect(r.left(), r.top(), r.width(), w), colour);
        Canvas->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), colour);
        Canvas->fillRect(QRect(r.left(), r.top() + w, w, r.height() - 2 * w), colour);
        Canvas->fillRect(QRect(r.right() - w + 1, r.top() + w, w, r.height() - 2 * w), colour);
      }
    } else if (pen.style() != Qt::NoPen) {
      const double half = pen.widthF() / 2;
      Canvas->setBrush(Qt::NoBrush);
      Canvas->drawRect(QRectF(r).adjusted(half, half, -half, -half));
      Canvas->setBrush(brush);
    }
    return;
  }
  // Interior and outline are drawn apart so that no pixel is painted twice: under an XOR pen
  // a doubly painted pixel would cancel out.
  if (brush.style() != Qt::NoBrush) {
    const QRect inner = pen.style() == Qt::NoPen ? r : r.adjusted(1, 1, -1, -1);
    if (!inner.isEmpty()) {
      Canvas->setPen(Qt::NoPen);
      Canvas->drawRect(inner);
      Canvas->setPen(pen);
    }
  }
  if (pen.style() != Qt::NoPen) {
    Canvas->setBrush(Qt::NoBrush);
    if (pen.width() <= 1 && (r.width() == 1 || r.height() == 1))
      Canvas->drawLine(r.topLeft(), r.bottomRight() + QPoint(r.width() == 1 ? 0 : 1,
                                                             r.height() == 1 ? 0 : 1));
    else
      Canvas->drawRect(r.adjusted(0, 0, -1, -1));
    Canvas->setBrush(brush);
  }
}

void TVCanvas::FillRect(const TRect& r) {
  const QRect d = DeviceRect(MapX(r.Left), MapY(r.Top), MapX(r.Right), MapY(r.Bottom));
  if (d.isEmpty())
    return;
  // Filling copies the brush whatever the pen mode is.
  const auto mode = Canvas->compositionMode();
  Canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
  Canvas->fillRect(d, Canvas->brush());
  Canvas->setCompositionMode(mode);
}

void TVCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  const QRect r = DeviceRect(MapX(x1), MapY(y1), MapX(x2), MapY(y2));
  if (r.isEmpty())
    return;
  PrepareSmooth();
  if (Smooth() && !XorPen(*Canvas)) {
    const double half = Canvas->pen().widthF() / 2;
    Canvas->drawEllipse(QRectF(r).adjusted(half, half, -half, -half));
    return;
  }
  Canvas->drawEllipse(r.adjusted(0, 0, -1, -1));
}

void TVCanvas::StretchDraw(const TRect& r, const QImage& image) {
  const QRect d = DeviceRect(MapX(r.Left), MapY(r.Top), MapX(r.Right), MapY(r.Bottom));
  if (d.isEmpty() || image.isNull())
    return;
  const auto mode = Canvas->compositionMode();
  Canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (Smooth())
    Canvas->setRenderHint(QPainter::SmoothPixmapTransform, true);
  Canvas->drawImage(d, image);
  Canvas->setCompositionMode(mode);
}

void TVCanvas::MoveTo(int x, int y) { FCurrent = QPoint(MapX(x), MapY(y)); }

void TVCanvas::LineTo(int x, int y) {
  const QPoint to(MapX(x), MapY(y));
  const QPoint pts[2] = {FCurrent, to};
  PolylineDevice(pts, 2);
}

void TVCanvas::PolylineDevice(const QPoint* points, int count) {
  if (count < 1)
    return;
  FCurrent = points[count - 1];
  if (count < 2)
    return;
  PrepareSmooth();
  if (Smooth() && Canvas->testRenderHint(QPainter::Antialiasing)) {
    // Lines of an odd pen width are centred on pixel centres, so that level and upright
    // ones stay sharp.
    const double c = LineCentre();
    QPointF moved[64];
    for (int start = 0; start + 1 < count; start += 63) {
      const int n = std::min(64, count - start);
      for (int i = 0; i < n; ++i)
        moved[i] = QPointF(points[start + i].x() + c, points[start + i].y() + c);
      Canvas->drawPolyline(moved, n);
    }
    return;
  }
  if (!DrawWidePolyline(*Canvas, points, count))
    Canvas->drawPolyline(points, count);
}

void TVCanvas::PolylineDeviceF(const QPointF* points, int count) {
  if (count < 1)
    return;
  FCurrent = points[count - 1].toPoint();
  if (count < 2)
    return;
  PrepareSmooth();
  // Lines of any width are filled here where the painter allows; otherwise one stroke of the whole
  // line, which the painter cuts row by row at the edge of what it paints: either way a
  // picture painted in strips or bands gets the pixels of one painted whole.
  if (DrawSmoothPolyline(*Canvas, points, count, FGatherLines ? FLines.get() : nullptr))
    return;
  Canvas->drawPolyline(points, count);
}

void TVCanvas::BeginLines() {
  if (!FLines)
    FLines = std::make_unique<TSmoothLineBatch>();
  // Lines left from a paint that never ended belong to a picture that may be gone.
  FLines->Clear();
  for (const TPendingGround& g : FGrounds)
    FLines->AddGround(*g.Image, g.Rect, g.Color);
  FGrounds.clear();
  FGatherLines = true;
}

void TVCanvas::EndLines() {
  FGatherLines = false;
  FillPending();
}

void TVCanvas::FillPending() {
  if (!FGrounds.empty()) {
    if (!FLines)
      FLines = std::make_unique<TSmoothLineBatch>();
    for (const TPendingGround& g : FGrounds)
      FLines->AddGround(*g.Image, g.Rect, g.Color);
    FGrounds.clear();
  }
  if (FLines)
    FLines->Flush();
}

void TVCanvas::FillGround(const QRect& rect, const QColor& color) {
  if (rect.isEmpty())
    return;
  // Lines gathered so far lie under this ground: they are filled first.
  if (FGatherLines)
    FillPending();
  if (DeferrableGround(rect, color))
    return;
  // So do grounds still waiting.
  FillPending();
  Canvas->fillRect(rect, color);
}

// Whether the fill could wait for the lines: then it is kept, in the image's pixels.
bool TVCanvas::DeferrableGround(const QRect& rect, const QColor& color) {
  if (!Smooth() || !DeferGround || color.alpha() != 255 ||
      Canvas->compositionMode() != QPainter::CompositionMode_SourceOver || Canvas->opacity() != 1.0)
    return false;
  QPaintDevice* device = Canvas->device();
  if (!device || device->devType() != QInternal::Image)
    return false;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
    return false;
  const QTransform t = Canvas->deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != t.m22())
    return false;
  // Only where the painter's fill covers whole pixels, so that both fill the same ones.
  const auto wholePixels = [&t](const QRect& r, QRect& out) {
    const QRectF mapped = t.mapRect(QRectF(r));
    out = mapped.toRect();
    return QRectF(out) == mapped;
  };
  QRect pixels;
  if (!wholePixels(rect, pixels))
    return false;
  if (Canvas->hasClipping()) {
    const QRegion region = Canvas->clipRegion();
    QRect clip;
    if (region.rectCount() > 1 || !wholePixels(region.boundingRect(), clip))
      return false;
    pixels &= clip;
  }
  FGrounds.push_back(TPendingGround{image, pixels & image->rect(), color.rgba()});
  return true;
}

// Sheet text is drawn in Arial whatever the surface's font family; it is measured in the same
// family, so a caption is wrapped where its drawn text needs it, not where a wider font would.
static QFont MeasuringFont(const QFont& current) {
  QFont f = current;
  f.setFamily(QStringLiteral("Arial"));
  return f;
}

QFont TVCanvas::DrawingFont(const QFont& current) const {
  QFont drawing = MeasuringFont(current);
  const int height = current.pixelSize() > 0 ? current.pixelSize()
                                             : Nearest(current.pointSizeF() * 96.0 / 72.0);
  const int scaled = Scale(height);
  if (scaled > 0)
    drawing.setPixelSize(scaled);
  return drawing;
}

int TVCanvas::DeviceWidth(QHash<QString, int>& widths, const QFont& font, const QString& text) {
  if (auto it = widths.constFind(text); it != widths.constEnd())
    return it.value();
  if (widths.size() > 20000)
    widths.clear();
  const int w = QFontMetrics(font).horizontalAdvance(text);
  widths.insert(text, w);
  return w;
}

const TVCanvas::TFontState& TVCanvas::FontState() const {
  const QFont& current = Canvas->font();
  if (FFont.Valid && FFont.Scale == ScaleFactor && FFont.Base == current)
    return FFont;
  const bool sameBase = FFont.Valid && FFont.Base == current;
  // Unique across canvases, so that a measure kept for one is never taken for another's.
  static std::atomic<std::uint64_t> generations{0};
  FFont.Generation = ++generations;
  FFont.Valid = true;
  FFont.Base = current;
  FFont.Scale = ScaleFactor;
  FFont.Drawing = DrawingFont(current);
  // A zero height would mean "some default size"; at such a zoom there is nothing to read.
  FFont.PixelHeight = Scale(current.pixelSize() > 0 ? current.pixelSize() : 11);
  FFont.Readable = FFont.PixelHeight > 0;
  const QFontMetrics drawn(FFont.Drawing);
  FFont.Ascent = drawn.ascent();
  FFont.DrawnHeight = drawn.height();
  if (!sameBase) {
    FFont.Measuring = MeasuringFont(current);
    FFont.BaseHeight = QFontMetrics(FFont.Measuring).height();
    FBaseWidths.clear();
  }
  // Zooming out and in again meets the same drawing fonts: the texts laid out in the last few
  // are kept, the one used longest ago making room for a new one.
  auto kept = std::find_if(FTexts.begin(), FTexts.end(),
                           [this](const std::unique_ptr<TFontTexts>& t) { return t->Font == FFont.Drawing; });
  std::unique_ptr<TFontTexts> texts;
  if (kept != FTexts.end()) {
    texts = std::move(*kept);
    FTexts.erase(kept);
  } else {
    if (FTexts.size() >= KeptFonts)
      FTexts.erase(FTexts.begin());
    texts = std::make_unique<TFontTexts>();
    texts->Font = FFont.Drawing;
  }
  FFont.Texts = texts.get();
  FTexts.push_back(std::move(texts));
  return FFont;
}

// Laid out on one unbounded line, as drawText does; the baseline is moved to y = 0 so that the
// runs can be drawn at the same point drawText is given.
const QList<QGlyphRun>& TVCanvas::GlyphRuns(const QString& text) const {
  const TFontState& font = FontState();
  QHash<QString, QList<QGlyphRun>>& kept = font.Texts->Runs;
  if (auto it = kept.constFind(text); it != kept.constEnd())
    return it.value();
  if (kept.size() > 20000)
    kept.clear();
  QTextLayout layout(text, font.Drawing);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  QList<QGlyphRun> runs;
  if (line.isValid()) {
    const qreal baseline = line.y() + line.ascent();
    runs = line.glyphRuns();
    for (QGlyphRun& run : runs) {
      QList<QPointF> at = run.positions();
      for (QPointF& q : at)
        q.ry() -= baseline;
      run.setPositions(at);
    }
  }
  return kept.insert(text, runs).value();
}

// Texts with control characters or line breaks are left to drawText, whose handling of them
// a one-line layout need not share.
static bool PlainLine(const QString& text) {
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029)
      return false;
  }
  return true;
}

bool TVCanvas::TextReadable() const {
  const TFontState& font = FontState();
  return font.Readable && (!Smooth() || font.PixelHeight >= 4);
}

void TVCanvas::HaloTextOut(int x, int y, const QString& text, std::uint32_t halo) {
  if (!Smooth() || !TextReadable()) {
    TextOut(x, y, text);
    return;
  }
  const TFontState& font = FontState();
  // A plain rectangle on whole pixels: as good at this size as a rounded one, and a fill of
  // a few rows instead of a trip through the rasterizer for every label.
  const int pad = std::max(2, Nearest(font.PixelHeight * 0.2));
  const QRect box(MapX(x) - pad, MapY(y), DrawnTextWidth(text) + 2 * pad, font.DrawnHeight);
  const auto mode = Canvas->compositionMode();
  Canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
  Canvas->fillRect(box, ColorFromBgr(halo));
  Canvas->setCompositionMode(mode);
  const std::uint32_t ink = TextInk;
  TextInk = InkOn(halo);
  TextOut(x, y, text);
  TextInk = ink;
}

void TVCanvas::TextOut(int x, int y, const QString& text) {
  Brush().SetStyle(TBrushStyle::Clear);
  const TFontState& font = FontState();
  if (!font.Readable || (Smooth() && font.PixelHeight < 4))
    return;
  if (Smooth() && !Canvas->testRenderHint(QPainter::TextAntialiasing))
    Canvas->setRenderHint(QPainter::TextAntialiasing, true);
  const QPen pen = Canvas->pen();
  const auto mode = Canvas->compositionMode();
  // Text is never combined with the pen mode, nor coloured by the pen.
  Canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
  Canvas->setPen(ColorFromBgr(TextInk));
  const QPointF origin(MapX(x), MapY(y) + font.Ascent);
  if (KeepTextLayout && PlainLine(text)) {
    for (const QGlyphRun& run : GlyphRuns(text))
      Canvas->drawGlyphRun(origin, run);
  } else {
    const QFont saved = font.Base;
    Canvas->setFont(font.Drawing);
    Canvas->drawText(origin, text);
    Canvas->setFont(saved);
  }
  Canvas->setPen(pen);
  Canvas->setCompositionMode(mode);
}

int TVCanvas::TextWidth(const QString& text) const {
  const TFontState& font = FontState();
  return Unscale(DeviceWidth(FBaseWidths, font.Measuring, text));
}

int TVCanvas::TextHeight(const QString& text) const {
  Q_UNUSED(text);
  return Unscale(FontState().BaseHeight);
}

int TVCanvas::DrawnTextWidth(const QString& text) const {
  const TFontState& font = FontState();
  return DeviceWidth(font.Texts->Widths, font.Drawing, text);
}

int TVCanvas::DrawnTextHeight() const { return FontState().DrawnHeight; }

QRect TVCanvas::PaintArea() const {
  const QPaintDevice* dev = Canvas->device();
  if (!dev)
    return {};
  QRectF pixels(0, 0, dev->width(), dev->height());
  // Images and pixmaps count their pixels; other devices count in device-independent units.
  const int type = dev->devType();
  if (type != QInternal::Image && type != QInternal::Pixmap)
    pixels.setSize(pixels.size() * dev->devicePixelRatioF());
  const QTransform t = Canvas->deviceTransform();
  QRect area = t.isIdentity() ? pixels.toRect() : t.inverted().mapRect(pixels).toAlignedRect();
  if (Canvas->hasClipping())
    area &= Canvas->clipBoundingRect().toAlignedRect();
  return area;
}

QRect TVCanvas::VisibleSheetRect() const {
  if (ScaleFactor <= 0)
    return QRect(QPoint(-1000000000, -1000000000), QPoint(1000000000, 1000000000));
  const QRect a = Canvas->device() ? PaintArea() : QRect(0, 0, 0, 0);
  const int left = static_cast<int>(std::floor((a.left() - OffsetX) / ScaleFactor)) - 1;
  const int top = static_cast<int>(std::floor((a.top() - OffsetY) / ScaleFactor)) - 1;
  const int right = static_cast<int>(std::ceil((a.left() + a.width() - OffsetX) / ScaleFactor)) + 1;
  const int bottom = static_cast<int>(std::ceil((a.top() + a.height() - OffsetY) / ScaleFactor)) + 1;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}
