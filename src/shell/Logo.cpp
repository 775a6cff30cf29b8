/*
 * Paints a gradient background, three linked notes on the left and two lines of text on the right
 * into a transparent pixmap. Positions and font sizes are given in units of 1/109 of the height,
 * so the drawing grows with the height, while the width only sets how much room the text gets.
 */
#include "Logo.h"

#include "IconPainter.h"

#include <QLinearGradient>
#include <QPainter>

QPixmap DorvaneLogo(const QSize& size, qreal dpr) {
  QPixmap pm(size * dpr);
  // The pixmap holds size times dpr real pixels; with the ratio set before the painter is opened,
  // all drawing below stays in logical units.
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF r(0, 0, size.width(), size.height());
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, QColor(44, 90, 160));
  g.setColorAt(1, QColor(24, 52, 100));
  p.fillRect(r, g);

  // Three notes joined by links: what the program is about.
  const qreal s = r.height() / 109.0;
  const QRectF a(r.left() + 12 * s, 14 * s, 30 * s, 22 * s);
  const QRectF b(r.left() + 54 * s, 40 * s, 30 * s, 22 * s);
  const QRectF c(r.left() + 18 * s, 68 * s, 30 * s, 22 * s);
  // The links are drawn before the notes, so the notes paint over their ends: the first starts at
  // (37, 31) units, inside note a, which reaches to (42, 36).
  IconShapes::Arrow(p, a.center() + QPointF(10 * s, 6 * s), b.topLeft() + QPointF(6 * s, 0), Qt::white, 1.6 * s);
  IconShapes::Arrow(p, b.bottomLeft() + QPointF(4 * s, 0), c.topRight() + QPointF(-4 * s, 0), Qt::white, 1.6 * s);
  IconShapes::Note(p, a);
  IconShapes::Note(p, b, QColor(140, 210, 140));
  IconShapes::Note(p, c, QColor(250, 170, 120));

  QFont big(QStringLiteral("Liberation Sans"));
  big.setBold(true);
  big.setPixelSize(qRound(30 * s));
  p.setFont(big);
  p.setPen(Qt::white);
  // The text starts at 96 units and ends 4 units before the right edge, so the width must exceed
  // 100 units to leave any room.
  const QRectF text(r.left() + 96 * s, 18 * s, r.width() - 100 * s, 44 * s);
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Jexarium"));
  QFont small = big;
  small.setBold(false);
  small.setPixelSize(qRound(14 * s));
  small.setLetterSpacing(QFont::AbsoluteSpacing, 2 * s);
  p.setFont(small);
  p.setPen(QColor(255, 226, 84));
  p.drawText(QRectF(text.left(), 62 * s, text.width(), 22 * s), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("DORVANE"));
  return pm;
}
