#pragma once
// Icons of our own, painted in code on a 16 x 16 grid and rendered at 1x and 2x so they stay
// crisp on high-density screens. The small shapes are shared by the tool bar and the trees.
#include <QColor>
#include <QIcon>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

using TIconDrawing = std::function<void(QPainter&)>;

// A drawing made on a 16 x 16 grid as an icon painted afresh at each size and pixel ratio it is
// asked for (sharp at any scale factor); in a dark palette its dark strokes are drawn light.
QIcon PaintIcon(const TIconDrawing& draw);
QPixmap PaintPixmap(const TIconDrawing& draw, int size, qreal dpr = 1.0);
// The icon of the desktop's icon theme by its freedesktop name, or the painted one where the
// theme has none.
QIcon ThemedIcon(const char* themeName, const QIcon& painted);
// The picture for a dark ground: dark, greyish pixels (outlines, strokes) made light, coloured
// ones left as they are; transparency kept.
QImage ForDarkGround(const QImage& image);

namespace IconShapes {
inline const QColor NoteYellow{255, 226, 84};
inline const QColor Ink{52, 58, 70};
inline const QColor SheetBlue{58, 110, 190};
inline const QColor Green{46, 150, 70};
inline const QColor Red{200, 50, 45};

void Note(QPainter& p, const QRectF& r, const QColor& fill = NoteYellow);
void Sheet(QPainter& p, const QRectF& r);
void Folder(QPainter& p, const QRectF& r);
void Clip(QPainter& p, const QRectF& r);
void Magnifier(QPainter& p, QPointF centre, qreal radius, const QColor& handle = Ink);
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, qreal width = 1.4);
void Plus(QPainter& p, QPointF centre, qreal half, const QColor& colour);
void Minus(QPainter& p, QPointF centre, qreal half, const QColor& colour);
void Cross(QPainter& p, QPointF centre, qreal half, const QColor& colour);
void Disk(QPainter& p, const QRectF& r);
void Question(QPainter& p, const QRectF& r);
void Printer(QPainter& p, const QRectF& r);
void Clock(QPainter& p, QPointF centre, qreal radius);
} // namespace IconShapes
