#include "AppIcon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

void PaintAppIcon(QPainter& p, int size) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 256.0, size / 256.0);
  // The sheet: a rounded blue tile with a pale page.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2f, 0x5f, 0xa8));
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
  p.setBrush(QColor(0xf7, 0xf3, 0xe8));
  p.drawRoundedRect(QRectF(32, 32, 192, 192), 16, 16);
  // The link: a curve from the first note to the second, with its arrow head.
  QPainterPath link(QPointF(96, 116));
  link.cubicTo(96, 168, 100, 178, 114, 178);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0xc8, 0x32, 0x2d), 12, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(link);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xc8, 0x32, 0x2d));
  p.drawPolygon(QPolygonF({{134, 178}, {108, 162}, {108, 194}}));
  // The two notes, with a dark outline so they hold at 16 pixels.
  p.setPen(QPen(QColor(0x34, 0x3a, 0x46), 8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(QColor(0xff, 0xe2, 0x54));
  p.drawRect(QRectF(48, 52, 100, 64));
  p.setBrush(QColor(0x7f, 0xd0, 0x8f));
  p.drawRect(QRectF(136, 150, 76, 56));
  p.restore();
}

QImage AppIconImage(int size) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  PaintAppIcon(p, size);
  p.end();
  return img;
}

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
  return icon;
}
