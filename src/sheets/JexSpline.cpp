/*
 * Turns a link's notes and control offsets into the four vertices of a spline, and tests whether a
 * point hits the resulting curve or its handles. Both builders clear the spline, look up the
 * notes' positions on the sheet and add the vertices worked out by LinkVertices. A key holds the
 * same vertices as eight floats, from which BuildFromKey can restore the spline. The hit tests
 * read the spline as it stands, so it must be built first.
 */
#include "JexSpline.h"

#include "Items.h"
#include "SheetErrors.h"

#include <algorithm>
#include <cstdlib>

TPosItem* LastPositionOn(const TNoteItem* note, const TSheetItem* sheet) {
  TPosItem* found = nullptr;
  for (TPoolItem* item : note->Positions()) {
    auto* pos = static_cast<TPosItem*>(item);
    if (pos->Sheet() == sheet)
      found = pos;
  }
  return found;
}

TRect SplineHandleRect(const TBSpline& spline, int handle) {
  int entry;
  if (handle == 0)
    entry = 3;
  else if (handle == 1)
    entry = 2;
  else
    throw EInvalidPointer("TJEXSpline: No Valid Option...");
  const TVertex v = spline.GetVertex(entry);
  const int cx = Nearest(v.X);
  const int cy = Nearest(v.Y);
  return TRect{cx - 4, cy - 4, cx + 4, cy + 4};
}

TSplineBounds SplineHull(const TBSpline& spline) {
  const int n = spline.VertexCount();
  TVertex v = spline.GetVertex(0);
  TSplineBounds b{v.X, v.Y, v.X, v.Y};
  // Runs past the real vertices on both sides: with four of them it covers entries 0 to 5, because
  // the end entries shape the curve as well.
  for (int i = 1; i <= n + 1; ++i) {
    v = spline.GetVertex(i);
    b.Left = std::min(b.Left, v.X);
    b.Right = std::max(b.Right, v.X);
    b.Top = std::min(b.Top, v.Y);
    b.Bottom = std::max(b.Bottom, v.Y);
  }
  return b;
}

TSplineKey KeyOf(const TBSpline& spline) {
  TSplineKey k;
  for (int i = 0; i < 4; ++i) {
    // The real vertices start at entry 1, so this reads entries 1 to 4.
    const TVertex v = spline.GetVertex(i + 1);
    k.V[2 * i] = v.X;
    k.V[2 * i + 1] = v.Y;
  }
  return k;
}

void LinkVertices(const TLinkItem* link, const TNoteItem* from, const TPosItem* fromPos,
                  const TNoteItem* to, const TPosItem* toPos, TVertex out[4]) {
  // For a straight link each control vertex stays one unit right of and below its box centre: a
  // centre at (50, 20) gives (51, 21).
  int dFx = 1, dFy = 1, dTx = 1, dTy = 1;
  // Only 0 draws a curve; anything else, including a damaged value, draws straight.
  if (link->LineStyle() == 0) {
    // The pairs are crossed: Ctrl2 belongs to the from end and Ctrl1 to the to end. Each is an
    // offset from that note's centre, so it moves along with the note.
    dFx = link->Ctrl2X();
    dFy = link->Ctrl2Y();
    dTx = link->Ctrl1X();
    dTy = link->Ctrl1Y();
  }
  const int x1 = NearestHalf(from->Width()) + fromPos->X();
  const int y1 = NearestHalf(from->Height()) + fromPos->Y();
  const int x4 = NearestHalf(to->Width()) + toPos->X();
  const int y4 = NearestHalf(to->Height()) + toPos->Y();
  out[0] = TVertex{static_cast<float>(x1), static_cast<float>(y1), 0};
  out[1] = TVertex{static_cast<float>(x1 + dFx), static_cast<float>(y1 + dFy), 0};
  out[2] = TVertex{static_cast<float>(x4 + dTx), static_cast<float>(y4 + dTy), 0};
  out[3] = TVertex{static_cast<float>(x4), static_cast<float>(y4), 0};
}

TSplineKey KeyOfVertices(const TVertex v[4]) {
  TSplineKey k;
  for (int i = 0; i < 4; ++i) {
    k.V[2 * i] = v[i].X;
    k.V[2 * i + 1] = v[i].Y;
  }
  return k;
}

void BuildFromKey(TBSpline& spline, const TSplineKey& key) {
  spline.Clear();
  for (int i = 0; i < 4; ++i)
    spline.AddVertex(key.V[2 * i], key.V[2 * i + 1], 0);
}

void AddLinkVertices(TBSpline& spline, const TLinkItem* link, const TNoteItem* from,
                     const TPosItem* fromPos, const TNoteItem* to, const TPosItem* toPos) {
  TVertex v[4];
  LinkVertices(link, from, fromPos, to, toPos, v);
  for (const TVertex& q : v)
    spline.AddVertex(q.X, q.Y, q.Z);
}

void TJEXSpline::BuildFromLink(TLinkItem* link, TSheetItem* sheet) {
  Clear();
  Link = link;
  // Must be set before PositionOn is called, which searches the member Sheet.
  Sheet = sheet;
  TNoteItem* from = link->FromNote();
  TNoteItem* to = link->ToNote();
  const TPosItem* pF = PositionOn(from);
  const TPosItem* pT = PositionOn(to);
  if (!pF || !pT)
    return;
  AddLinkVertices(*this, link, from, pF, to, pT);
}

TPosItem* TJEXSpline::PositionOn(const TNoteItem* note) const {
  return LastPositionOn(note, Sheet);
}

int HitSamples(const TBSpline& spline, QPoint* out) {
  const float step = 1.0f / SplineSamples;
  int n = 0;
  // t is a running float sum that is still just below 1 after 150 additions, hence the extra
  // sample. The bound on n protects out however the rounding falls.
  for (float t = 0; t < 1.0f && n < MaxHitSamples; t += step) {
    const TVertex p = spline.Evaluate(t);
    out[n++] = QPoint(Nearest(p.X), Nearest(p.Y));
  }
  return n;
}

bool TJEXSpline::IsNear(int x, int y, int tolerance) const {
  QPoint samples[MaxHitSamples];
  const int n = HitSamples(*this, samples);
  for (int i = 0; i < n; ++i)
    if (std::abs(samples[i].x() - x) < tolerance && std::abs(samples[i].y() - y) < tolerance)
      return true;
  return false;
}

double StrokeReach(int lineWidth, double scaleFactor) {
  // Line width 2 at scale 0.5 gives a pen of 1 pixel, so 3.5 pixels or 7 sheet units. A scale of
  // zero or less skips the division and returns the pixel value.
  const int pen = std::max(1, Nearest(lineWidth * scaleFactor));
  const double pixels = 3 + pen / 2.0;
  return scaleFactor > 0 ? pixels / scaleFactor : pixels;
}

bool PolylineNear(const QPoint* points, int count, int x, int y, double reach) {
  const double r2 = reach * reach;
  for (int i = 0; i < count; ++i) {
    const double ax = points[i].x(), ay = points[i].y();
    double dx = x - ax, dy = y - ay;
    // The last point has no segment after it and is tested by plain distance, so a single point
    // works too.
    if (i + 1 < count) {
      // The nearest point of the segment to the next sample.
      const double sx = points[i + 1].x() - ax, sy = points[i + 1].y() - ay;
      const double len2 = sx * sx + sy * sy;
      // Repeated samples give a zero length, which would divide by zero below.
      if (len2 > 0) {
        // For a segment from (0, 0) to (10, 0) and the point (4, 3), t is 0.4 and the remaining
        // offset (0, 3). Clamping keeps the nearest point within the segment's ends.
        const double t = std::clamp((dx * sx + dy * sy) / len2, 0.0, 1.0);
        dx -= t * sx;
        dy -= t * sy;
      }
    }
    if (dx * dx + dy * dy < r2)
      return true;
  }
  return false;
}

bool TJEXSpline::IsOnStroke(int x, int y, int tolerance, double reach) const {
  // On a long link the samples can lie further apart than the tolerance, so a miss here goes on to
  // test the lines between them.
  if (IsNear(x, y, tolerance))
    return true;
  QPoint samples[MaxHitSamples];
  const int n = HitSamples(*this, samples);
  return PolylineNear(samples, n, x, y, reach);
}

int TJEXSpline::HandleAt(int x, int y) const {
  for (int handle = 0; handle < 2; ++handle) {
    const TRect r = HandleRect(handle);
    // A handle centred at 100 spans 96 to 104 and, with strict comparisons, is hit from 97 to 103.
    if (r.Left < x && x < r.Right && r.Top < y && y < r.Bottom)
      return handle;
  }
  return 2;
}

void TAggSpline::BuildAggregate(TNoteItem* aggNote, TLinkItem* link, TSheetItem* sheet) {
  Clear();
  AggNote = aggNote;
  Link = link;
  Sheet = sheet;
  TNoteItem* from = link->FromNote();
  TNoteItem* to = link->ToNote();
  // With neither note placed, both ends become aggNote and share one centre. If aggNote has no
  // position here either, the spline stays empty.
  if (!from->IsPlacedOn(sheet))
    from = aggNote;
  if (!to->IsPlacedOn(sheet))
    to = aggNote;
  const TPosItem* pF = LastPositionOn(from, sheet);
  const TPosItem* pT = LastPositionOn(to, sheet);
  if (!pF || !pT)
    return;
  AddLinkVertices(*this, link, from, pF, to, pT);
}
