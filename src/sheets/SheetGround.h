#pragma once
// The ground of a sheet picture: the colour outside the sheet, the sheet's own colour and its
// frame, painted so that on a raster picture in the smooth style the plain colours are filled
// with the lines (see TVCanvas::FillGround).
#include <functional>

class QColor;
class QPainter;
class QRect;
class TVCanvas;

// Paints `outside` over all of `whole`, then, within `shown`, the sheet's rectangle
// `sheetRect` as drawSheet draws it (its fill and frame; nothing beyond a unit past the
// rectangle), all in the painter's logical units; the clip is `shown` afterwards where it
// leaves out part of `whole`. Where the canvas can wait with grounds, only the band along the
// frame is painted at once and the plain colours on either side wait for the lines: the same
// pixels. The sheet's fill must be sheetColor.
void PaintSheetGround(TVCanvas& canvas, QPainter& painter, const QRect& whole, const QRect& shown,
                      const QRect& sheetRect, const QColor& outside, const QColor& sheetColor,
                      const std::function<void()>& drawSheet);
