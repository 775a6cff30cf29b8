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
#include <cstddef>
#include <memory>

class QImage;
class QPainter;
class QPoint;
class QPointF;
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


// Antialiased: the line of the given width through the points (device pixels, any fractions),
// with round ends and joins. A pixel takes the colour by how far its centre lies inside the
// line's edge, over one pixel of soft edge, and once however many segments reach it, so joins
// are not darker than the rest. Coverage is worked out from differences of coordinates alone:
// points on a grid of 1/16 pixel painted in pieces at whole-pixel offsets (strips, bands) get
// the pixels of the picture painted whole. The image must be 32 bits per pixel and premultiplied
// or opaque; color must be opaque.
void FillSmoothPolyline(QImage& image, const QRect& clip, const QPointF* points, int count,
                        double width, QRgb color);

// Antialiased lines gathered and then filled together, band of rows by band of rows, each
// pixel blended with the lines in the order they were added: the pixels of filling them one
// after the other, but a band stays in the processor's cache while every line crossing it is
// blended in (lines crossing a whole picture otherwise fetch each row from memory again).
// The images must stay alive until Flush.
class TSmoothLineBatch {
public:
  TSmoothLineBatch();
  ~TSmoothLineBatch();
  TSmoothLineBatch(const TSmoothLineBatch&) = delete;
  TSmoothLineBatch& operator=(const TSmoothLineBatch&) = delete;

  static constexpr int BandRows = 32;

  void Add(QImage& image, const QRect& clip, const QPointF* points, int count, double width,
           QRgb color);
  // An opaque fill of the rectangle (device pixels), made at Flush band by band before the
  // lines of each band, in the order added: the ground under the lines is written while the
  // band is in the cache anyway, by the threads that fill it, instead of in a pass of its own.
  void AddGround(QImage& image, const QRect& rect, QRgb color);
  void Flush();
  // Forgets the lines and grounds added since the last Flush without filling them.
  void Clear();
  bool Empty() const;
  // Batches with at least this many pieces of segments in bands are filled by several threads
  // at once (same pixels); tests lower it to reach that path with small pictures.
  static constexpr std::size_t DefaultParallelFrom = 4096;
  static void SetParallelFrom(std::size_t entries);
  // Coverage eight pixels at a time where the processor can (the default), else four; the
  // same pixels either way. Returns whether eight are used.
  static bool SetEightLanes(bool on);

private:
  struct TLines;
  std::unique_ptr<TLines> FLines;
};

// Draws the polyline through FillSmoothPolyline (or adds it to the batch), at least one pixel
// wide as the painter's own thin lines are, when the painter would
// blend an antialiased, solid, opaque pen onto such an image under a uniform scale and
// translation with at most a rectangular clip. Returns false, drawing nothing, when the painter
// has to do it.
bool DrawSmoothPolyline(QPainter& painter, const QPointF* points, int count,
                        TSmoothLineBatch* batch = nullptr);
