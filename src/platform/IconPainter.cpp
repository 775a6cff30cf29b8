/*
 * Turns drawing callbacks made on a 16 x 16 grid into pixmaps and icons by running them on a
 * painter scaled to the wanted pixels. The icon engine paints when a size is first asked for,
 * recolours the result in a dark palette and caches it. The shape functions are building blocks
 * for such callbacks; they do not restore the pen and brush they set, so a drawing must set its
 * own again afterwards.
 */
#include "IconPainter.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <QPainterPath>
#include <QPixmap>

// The size is logical: 16 at a dpr of 1.5 gives 24 real pixels and a grid scale of 1.5. The
// palette is not looked at here, unlike in the icon engine.
QPixmap PaintPixmap(const TIconDrawing& draw, int size, qreal dpr) {
  const int px = qRound(size * dpr);
  QPixmap pm(px, px);
  pm.fill(Qt::transparent);
  {
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(px / 16.0, px / 16.0);
    draw(p);
  }
  // Set only after painting, because a painter on a pixmap with a ratio scales by that ratio
  // itself and the grid would be enlarged twice.
  pm.setDevicePixelRatio(dpr);
  return pm;
}

QImage ForDarkGround(const QImage& image) {
  // This format is not premultiplied, so half transparent edge pixels are judged by their true
  // colour.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb px = row[x];
      const int a = qAlpha(px);
      if (a == 0)
        continue;
      const QColor c = QColor::fromRgb(px);
      // Ink (52, 58, 70) has lightness 61 and low saturation, so it becomes lightness 255 - 30 =
      // 225; SheetBlue, with lightness 124, stays as it is.
      if (c.lightness() < 110 && c.hslSaturation() < 90) {
        QColor light = QColor::fromHsl(c.hslHue(), c.hslSaturation(), 255 - c.lightness() / 2);
        row[x] = qRgba(light.red(), light.green(), light.blue(), a);
      }
    }
  }
  return out;
}

namespace {
bool DarkPalette() {
  return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

class TPaintedIconEngine : public QIconEngine {
public:
  explicit TPaintedIconEngine(TIconDrawing draw) : Draw(std::move(draw)) {}
  QIconEngine* clone() const override { return new TPaintedIconEngine(Draw); }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * dpr, mode, state, dpr));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  // The size is in device pixels already (the logical size times the scale).
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    // An icon is square on the smaller side; the floor of 1 keeps an empty size from producing a
    // null image.
    const int side = std::max(1, std::min(size.width(), size.height()));
    const bool dark = DarkPalette();
    // The dark flag is part of the key, so a palette change gets a new picture without emptying
    // the cache. The state is left out because the drawing does not depend on it.
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(side).arg(scale).arg(int(mode)).arg(dark);
    if (const auto it = Cache.constFind(key); it != Cache.constEnd())
      return *it;
    const int px = side;
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing);
      if (mode == QIcon::Disabled)
        p.setOpacity(0.4);
      p.scale(px / 16.0, px / 16.0);
      Draw(p);
    }
    if (dark)
      img = ForDarkGround(img.convertToFormat(QImage::Format_ARGB32));
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(scale);
    // Bounds the memory when many sizes are asked for: with 33 entries held, all are dropped
    // before the next goes in.
    if (Cache.size() > 32)
      Cache.clear();
    Cache.insert(key, pm);
    return pm;
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(16, 16), QSize(32, 32)}; }

private:
  TIconDrawing Draw;
  QHash<QString, QPixmap> Cache;
};
} // namespace

QIcon PaintIcon(const TIconDrawing& draw) { return QIcon(new TPaintedIconEngine(draw)); }

QIcon ThemedIcon(const char* themeName, const QIcon& painted) {
  const QString name = QString::fromLatin1(themeName);
  return QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : painted;
}

namespace IconShapes {

// The width is in grid units and grows with the icon: 1.0 is two pixels wide at 32 x 32.
static QPen InkPen(const QColor& c = Ink, qreal w = 1.0) {
  QPen pen(c, w);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

void Note(QPainter& p, const QRectF& r, const QColor& fill) {
  // A sticky note with a folded corner.
  const qreal f = qMin(r.width(), r.height()) * 0.3;
  QPainterPath path;
  path.moveTo(r.topLeft());
  path.lineTo(r.right(), r.top());
  path.lineTo(r.right(), r.bottom() - f);
  path.lineTo(r.right() - f, r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(InkPen(fill.darker(230)));
  p.setBrush(fill);
  p.drawPath(path);
  QPainterPath fold;
  fold.moveTo(r.right(), r.bottom() - f);
  fold.lineTo(r.right() - f, r.bottom() - f);
  fold.lineTo(r.right() - f, r.bottom());
  p.setBrush(fill.darker(125));
  p.drawPath(fold);
}

void Sheet(QPainter& p, const QRectF& r) {
  // A drawing surface: white page, blue frame, two small boxes joined by a line.
  p.setPen(InkPen(SheetBlue));
  p.setBrush(Qt::white);
  p.drawRect(r);
  const qreal w = r.width(), h = r.height();
  const QRectF a(r.left() + w * 0.15, r.top() + h * 0.18, w * 0.3, h * 0.25);
  const QRectF b(r.left() + w * 0.55, r.top() + h * 0.58, w * 0.3, h * 0.25);
  p.setPen(InkPen(SheetBlue, 0.8));
  p.drawLine(a.center(), b.center());
  p.setPen(Qt::NoPen);
  p.setBrush(NoteYellow.darker(110));
  p.drawRect(a);
  p.drawRect(b);
}

void Folder(QPainter& p, const QRectF& r) {
  const QColor c(232, 176, 62);
  QPainterPath tab;
  tab.moveTo(r.left(), r.top() + r.height() * 0.2);
  tab.lineTo(r.left(), r.top());
  tab.lineTo(r.left() + r.width() * 0.4, r.top());
  tab.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.2);
  p.setPen(InkPen(c.darker(170)));
  p.setBrush(c.darker(115));
  p.drawPath(tab);
  p.setBrush(c);
  p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.2, r.width(), r.height() * 0.8));
}

void Clip(QPainter& p, const QRectF& r) {
  // A paper clip: three nested hairpins.
  p.setBrush(Qt::NoBrush);
  p.setPen(InkPen(QColor(90, 100, 120), 1.3));
  const qreal x = r.left(), y = r.top(), w = r.width(), h = r.height();
  QPainterPath path;
  path.moveTo(x + w * 0.7, y + h * 0.35);
  path.lineTo(x + w * 0.7, y + h * 0.8);
  // A negative sweep runs clockwise, here round the bottom and in the next arc over the top. The
  // rectangle is centred where the line ended (0.62 + 0.36 / 2 = 0.8), so they meet.
  path.arcTo(QRectF(x + w * 0.2, y + h * 0.62, w * 0.5, h * 0.36), 0, -180);
  path.lineTo(x + w * 0.2, y + h * 0.18);
  path.arcTo(QRectF(x + w * 0.2, y + h * 0.02, w * 0.7, h * 0.32), 180, -180);
  path.lineTo(x + w * 0.9, y + h * 0.72);
  p.drawPath(path);
  p.drawLine(QPointF(x + w * 0.45, y + h * 0.3), QPointF(x + w * 0.45, y + h * 0.72));
}

void Magnifier(QPainter& p, QPointF c, qreal radius, const QColor& handle) {
  // The handle is drawn first so that the lens covers its inner end. It reaches 1.8 radii right
  // and down from the centre, which the caller must leave room for.
  p.setPen(InkPen(handle, 2.2));
  p.drawLine(c + QPointF(radius * 0.7, radius * 0.7), c + QPointF(radius * 1.8, radius * 1.8));
  p.setPen(InkPen(Ink, 1.3));
  p.setBrush(QColor(200, 228, 250));
  p.drawEllipse(c, radius, radius);
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, qreal width) {
  p.setPen(InkPen(colour, width));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const qreal len = std::hypot(d.x(), d.y());
  // Equal points have no direction; stopping here avoids a division by zero and leaves only the
  // shaft.
  if (len <= 0)
    return;
  const QPointF u = d / len, n(-u.y(), u.x());
  // The head depends on the width, not the length: 1.4 makes it 4 long, so an arrow from (2, 8) to
  // (12, 8) has its back corners at (8, 10.4) and (8, 5.6).
  const qreal s = 2.6 + width;
  QPolygonF head;
  head << to << to - u * s + n * s * 0.6 << to - u * s - n * s * 0.6;
  p.setPen(InkPen(colour, 0.8));
  p.setBrush(colour);
  p.drawPolygon(head);
}

// The half span h leaves out the round caps: 3 gives 6 plus the pen's 1.8, or 7.8 across.
void Plus(QPainter& p, QPointF c, qreal h, const QColor& colour) {
  p.setPen(InkPen(colour, 1.8));
  p.drawLine(c - QPointF(h, 0), c + QPointF(h, 0));
  p.drawLine(c - QPointF(0, h), c + QPointF(0, h));
}

void Minus(QPainter& p, QPointF c, qreal h, const QColor& colour) {
  p.setPen(InkPen(colour, 1.8));
  p.drawLine(c - QPointF(h, 0), c + QPointF(h, 0));
}

void Cross(QPainter& p, QPointF c, qreal h, const QColor& colour) {
  p.setPen(InkPen(colour, 2.0));
  p.drawLine(c - QPointF(h, h), c + QPointF(h, h));
  p.drawLine(c + QPointF(-h, h), c + QPointF(h, -h));
}

void Disk(QPainter& p, const QRectF& r) {
  // A floppy disk, the usual picture for "save".
  const QColor body(60, 90, 160);
  p.setPen(InkPen(body.darker(150)));
  p.setBrush(body);
  p.drawRoundedRect(r, 1.2, 1.2);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.5, r.width() * 0.6, r.height() * 0.45));
  p.setBrush(QColor(200, 205, 215));
  p.drawRect(QRectF(r.left() + r.width() * 0.28, r.top(), r.width() * 0.44, r.height() * 0.32));
}

void Question(QPainter& p, const QRectF& r) {
  p.setPen(InkPen(QColor(30, 80, 160)));
  p.setBrush(QColor(70, 130, 220));
  p.drawEllipse(r);
  QFont f = p.font();
  f.setBold(true);
  // Pixels here are grid units, scaled up by the painter: a circle 14 high gets a font size of 11.
  f.setPixelSize(qRound(r.height() * 0.8));
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
}

// Painted from back to front: the paper going in, the body over its lower end, then the printed
// page over the body.
void Printer(QPainter& p, const QRectF& r) {
  const qreal x = r.left(), y = r.top(), w = r.width(), h = r.height();
  p.setPen(InkPen());
  p.setBrush(Qt::white);
  p.drawRect(QRectF(x + w * 0.22, y, w * 0.56, h * 0.45));
  p.setBrush(QColor(150, 158, 170));
  p.drawRoundedRect(QRectF(x, y + h * 0.35, w, h * 0.4), 1, 1);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(x + w * 0.22, y + h * 0.62, w * 0.56, h * 0.38));
  p.setPen(InkPen(Ink, 0.7));
  p.drawLine(QPointF(x + w * 0.32, y + h * 0.78), QPointF(x + w * 0.68, y + h * 0.78));
  p.drawLine(QPointF(x + w * 0.32, y + h * 0.9), QPointF(x + w * 0.6, y + h * 0.9));
}

void Clock(QPainter& p, QPointF c, qreal radius) {
  p.setPen(InkPen(Ink, 1.1));
  p.setBrush(Qt::white);
  p.drawEllipse(c, radius, radius);
  p.setPen(InkPen(Ink, 1.2));
  // y grows downwards, so the negative offset points this hand to twelve.
  p.drawLine(c, c + QPointF(0, -radius * 0.7));
  p.drawLine(c, c + QPointF(radius * 0.5, radius * 0.2));
}

} // namespace IconShapes
