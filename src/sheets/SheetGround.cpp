#include "SheetGround.h"

#include "VCanvas.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cmath>

void PaintSheetGround(TVCanvas& canvas, QPainter& painter, const QRect& whole, const QRect& shown,
                      const QRect& sheetRect, const QColor& outside, const QColor& sheetColor,
                      const std::function<void()>& drawSheet) {
  const bool clipped = !shown.contains(whole);
  const QPaintDevice* device = painter.device();
  const double scale = canvas.DeviceScale();
  // Clip regions and grounds fall on whole device pixels only at whole scales; other devices
  // (documents) keep one plain fill.
  if (!canvas.Smooth() || !canvas.DeferGround || sheetColor.alpha() != 255 || !device ||
      device->devType() != QInternal::Image || scale != std::floor(scale)) {
    painter.fillRect(whole, outside);
    if (clipped)
      painter.setClipRect(shown);
    drawSheet();
    return;
  }
  // Three units either side of the rectangle hold every pixel of the frame, its soft edge
  // included.
  const QRect visible = clipped ? shown & whole : whole;
  const QRect outer = sheetRect.adjusted(-3, -3, 3, 3) & visible;
  const QRect inner = sheetRect.adjusted(3, 3, -3, -3) & visible;
  for (const QRect& r : QRegion(whole).subtracted(QRegion(outer)))
    canvas.FillGround(r, outside);
  // An empty clip paints nothing, and leaves the painter's pens as drawSheet sets them.
  painter.setClipRegion(QRegion(outer).subtracted(QRegion(inner)));
  painter.fillRect(whole, outside);
  drawSheet();
  painter.setClipping(false);
  canvas.FillGround(inner, sheetColor);
  if (clipped)
    painter.setClipRect(shown);
}
