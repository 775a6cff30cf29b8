#include "VCanvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

QColor ColorFromBgr(std::uint32_t bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// A pen wider than one pixel ends and joins round, as wide pens on the original surface did;
// a one-pixel pen leaves out the end pixel of every line.
static void ApplyCaps(QPen& pen) {
  if (pen.width() > 1) {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  } else {
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
  }
}

void TVPen::SetWidth(int w) {
  int d = Nearest(w * ScaleFactor);
  if (d < 1)
    d = 1;
  QPen p = Pen->pen();
  p.setWidth(d);
  ApplyCaps(p);
  Pen->setPen(p);
}

void TVPen::SetMode(TPenMode m) {
  Pen->setCompositionMode(m == TPenMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                             : QPainter::CompositionMode_SourceOver);
}

void TVPen::SetColor(std::uint32_t c) {
  QPen p = Pen->pen();
  p.setColor(ColorFromBgr(c));
  Pen->setPen(p);
}

void TVPen::SetStyle(TPenStyle st) {
  QPen p = Pen->pen();
  p.setStyle(st == TPenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
  Pen->setPen(p);
}

void TVBrush::SetColor(std::uint32_t c) {
  QBrush b = P->brush();
  b.setColor(ColorFromBgr(c));
  P->setBrush(b);
}

void TVBrush::SetStyle(TBrushStyle st) {
  QBrush b = P->brush();
  switch (st) {
  case TBrushStyle::Solid:
    b.setStyle(Qt::SolidPattern);
    break;
  case TBrushStyle::Clear:
    b.setStyle(Qt::NoBrush);
    break;
  case TBrushStyle::BDiagonal:
    b.setStyle(Qt::BDiagPattern);
    break;
  }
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

void TVCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  const QRect r = DeviceRect(MapX(x1), MapY(y1), MapX(x2), MapY(y2));
  if (r.isEmpty())
    return;
  const QPen pen = Canvas->pen();
  const QBrush brush = Canvas->brush();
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
  Canvas->drawEllipse(r.adjusted(0, 0, -1, -1));
}

void TVCanvas::StretchDraw(const TRect& r, const QImage& image) {
  const QRect d = DeviceRect(MapX(r.Left), MapY(r.Top), MapX(r.Right), MapY(r.Bottom));
  if (d.isEmpty() || image.isNull())
    return;
  const auto mode = Canvas->compositionMode();
  Canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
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
  Canvas->drawPolyline(points, count);
}

QFont TVCanvas::DrawingFont(const QFont& current) const {
  QFont drawing = current;
  drawing.setFamily(QStringLiteral("Arial"));
  const int height = current.pixelSize() > 0 ? current.pixelSize()
                                             : Nearest(current.pointSizeF() * 96.0 / 72.0);
  const int scaled = Scale(height);
  if (scaled > 0)
    drawing.setPixelSize(scaled);
  return drawing;
}

int TVCanvas::DeviceWidth(TWidthCache& cache, const QFont& font, const QString& text) const {
  if (!(cache.Font == font)) {
    cache.Font = font;
    cache.Widths.clear();
  }
  if (auto it = cache.Widths.constFind(text); it != cache.Widths.constEnd())
    return it.value();
  if (cache.Widths.size() > 20000)
    cache.Widths.clear();
  const int w = QFontMetrics(font).horizontalAdvance(text);
  cache.Widths.insert(text, w);
  return w;
}

void TVCanvas::TextOut(int x, int y, const QString& text) {
  const QFont saved = Canvas->font();
  Brush().SetStyle(TBrushStyle::Clear);
  // A zero height would mean "some default size"; at such a zoom there is nothing to read.
  if (Scale(saved.pixelSize() > 0 ? saved.pixelSize() : 11) <= 0)
    return;
  const QFont drawing = DrawingFont(saved);
  const QPen pen = Canvas->pen();
  const auto mode = Canvas->compositionMode();
  // Text is always black and never combined with the pen mode.
  Canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
  Canvas->setPen(Qt::black);
  Canvas->setFont(drawing);
  const QFontMetrics fm(drawing);
  Canvas->drawText(QPoint(MapX(x), MapY(y) + fm.ascent()), text);
  Canvas->setFont(saved);
  Canvas->setPen(pen);
  Canvas->setCompositionMode(mode);
}

int TVCanvas::TextWidth(const QString& text) const {
  return Unscale(DeviceWidth(FBaseWidths, Canvas->font(), text));
}

int TVCanvas::TextHeight(const QString& text) const {
  Q_UNUSED(text);
  return Unscale(QFontMetrics(Canvas->font()).height());
}

int TVCanvas::DrawnTextWidth(const QString& text) const {
  return DeviceWidth(FDrawnWidths, DrawingFont(Canvas->font()), text);
}

int TVCanvas::DrawnTextHeight() const {
  return QFontMetrics(DrawingFont(Canvas->font())).height();
}

QRect TVCanvas::VisibleSheetRect() const {
  const QPaintDevice* dev = Canvas->device();
  const int w = dev ? dev->width() : 0;
  const int h = dev ? dev->height() : 0;
  if (ScaleFactor <= 0)
    return QRect(QPoint(-1000000000, -1000000000), QPoint(1000000000, 1000000000));
  const int left = static_cast<int>(std::floor(-OffsetX / ScaleFactor)) - 1;
  const int top = static_cast<int>(std::floor(-OffsetY / ScaleFactor)) - 1;
  const int right = static_cast<int>(std::ceil((w - OffsetX) / ScaleFactor)) + 1;
  const int bottom = static_cast<int>(std::ceil((h - OffsetY) / ScaleFactor)) + 1;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}
