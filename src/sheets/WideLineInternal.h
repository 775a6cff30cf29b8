#pragma once
// What the aliased filler, the antialiased kernel and the band batch share; only their own
// source files include it.
#include "WideLine.h"

#include <QRect>
#include <QRgb>
#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace WideLines {

// Library code elsewhere in the process (string functions among them) may leave the upper
// halves of the vector registers in use; on some processors every plain SSE instruction then
// waits on them, which made the filling below two to three times slower. Clearing that state
// costs a cycle.
void ClearUpperVectorState();

// floor for values already held within int range; std::floor is a library call on plain x86-64.
inline int FloorInt(double v) {
  const int i = static_cast<int>(v);
  return i - (v < i ? 1 : 0);
}

// floor(v) held within [lo, hi]; v may lie far outside int range.
inline int FloorWithin(double v, int lo, int hi) {
  return FloorInt(std::clamp(v, lo - 1.0, hi + 1.0));
}

// The image under a painter whose opaque solid pen draws straight onto it, antialiased or not
// as asked, or nullptr: only then may a line be filled by hand with the painter's pixels.
QImage* PlainPenImage(QPainter& painter, bool antialiased);

// One segment of an antialiased line. The start is kept in double so that differences to
// pixel centres are exact; the rest in single precision, which four pixels at a time use.
struct TSmoothSegment {
  double Ax, Ay;
  double InvDy;   // 0 for a level segment
  double HalfRow; // half the width of the line, measured along a row
  float Dx, Dy, InvLen2;
  int RowFirst, RowLast; // rows whose pixels it may reach
};

// One antialiased line made ready to be filled band by band: its segments, and for each band
// of rows it crosses the segments that reach into it (band b holds Entries[Offsets[b - BandFirst]]
// up to the next offset). Nothing in it changes while it is filled.
struct TSmoothLine {
  // The painter may hold the image: written where it writes, without detaching a copy.
  uchar* Bits = nullptr;
  qsizetype Stride = 0;
  QRect Clip;
  float Reach = 0;
  QRgb Color = 0;
  int RowFirst = 0, RowLast = -1;
  int BandFirst = 0, BandLast = -1;
  std::vector<TSmoothSegment> Segments;
  std::vector<int> Offsets;
  std::vector<int> Entries;
  std::vector<int> Cursor; // room used while Entries is made

  // False when the line leaves no pixel to fill.
  bool Prepare(QImage& image, const QRect& clipIn, const QPointF* points, int count, double width,
               QRgb color);
};

constexpr int BandRows = TSmoothLineBatch::BandRows;

inline int BandOf(int row) { return row >= 0 ? row / BandRows : -((-row + BandRows - 1) / BandRows); }

// An opaque fill under the lines of a batch, within its image.
struct TGround {
  uchar* Bits = nullptr;
  qsizetype Stride = 0;
  QRect Rect;
  QRgb Color = 0;
};

// What one Flush fills: grounds first, then lines, band by band.
struct TBatchWork {
  TSmoothLine* const* Lines = nullptr;
  std::size_t Count = 0;
  const TGround* Grounds = nullptr;
  std::size_t GroundCount = 0;
};

// Fills the bands that next() gives, one after the other, until it gives none (INT_MIN).
using TNextBand = std::function<int()>;
void FillBands(const TBatchWork& work, const TNextBand& next);
// The bands from bandFirst to bandLast, in order, on the calling thread.
void FillBands(const TBatchWork& work, int bandFirst, int bandLast);

// Coverage eight pixels at a time where the processor can, else four; returns whether eight
// are used.
bool UseEightLanes(bool on);

} // namespace WideLines
