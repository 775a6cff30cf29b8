#pragma once
// Solid lines wider than one pixel, with round ends and joins, written straight into an image.
//
// A busy sheet crosses the window with a few thousand curves of 150 points each; Qt's stroker
// builds an outline with arcs at every joint and spends most of a repaint on it. A round-ended
// line of width w is exactly the set of points within w/2 of the polyline, so each segment is
// filled row by row as a capsule: two end discs and the band between them. Pixels are sampled
// at their centres with the edges owned on the right and bottom and the band's corners on
// the painter's 1/64 pixel grid, which gives the pixels of Qt's aliased stroke except where it
// approximates the round parts by curves (a rim pixel now and then, on wide pens).
#include <QRgb>

class QImage;
class QPainter;
class QPoint;
class QRect;

// Fills the line through the points (device pixels) into the image's pixels inside clip, in
// colour. The image must be 32 bits per pixel; width must be at least 1.
void FillWidePolyline(QImage& image, const QRect& clip, const QPoint* points, int count, int width,
                      QRgb color);

// Draws the polyline with the painter's pen through FillWidePolyline when that gives the same
// result as the painter would: a solid, opaque, round pen wider than one pixel, copied (not
// combined) onto a 32-bit image, no antialiasing, at most an integer translation and a
// rectangular clip. Returns false, drawing nothing, when the painter has to do it.
bool DrawWidePolyline(QPainter& painter, const QPoint* points, int count);

