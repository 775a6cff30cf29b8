#pragma once
// The curves of links: an ordinary link runs from the centre of its from-note to the centre of
// its to-note, shaped by two control vertices; an aggregation link replaces an end that is not
// shown on the sheet by the aggregation note standing for that end's sheet.
#include "BSpline.h"
#include "VCanvas.h"

#include <QPoint>

class TLinkItem;
class TNoteItem;
class TPosItem;
class TSheetItem;

// Samples of the link hit test and of the drawn curve.
constexpr int SplineSamples = 150;

// The position of a note on a sheet: the last one in the note's Positions, or nullptr.
TPosItem* LastPositionOn(const TNoteItem* note, const TSheetItem* sheet);

// Drag square of a control vertex: handle 0 is entry 3 (to-note end), 1 entry 2 (from-note
// end). Any other handle raises EInvalidPointer "TJEXSpline: No Valid Option...".
TRect SplineHandleRect(const TBSpline& spline, int handle);

// The rounded points the link hit test compares with: t from 0 in single-precision steps of
// 1/150 while below 1 (151 of them). Returns their number; out holds MaxHitSamples.
constexpr int MaxHitSamples = 160;
int HitSamples(const TBSpline& spline, QPoint* out);

// How far from the centre line of a link, in sheet units, a point still hits it: half the
// pen's width on screen (at least one pixel) and the usual three pixels beyond, at this scale.
double StrokeReach(int lineWidth, double scaleFactor);
// Whether the point lies closer than reach to the polyline through the points.
bool PolylineNear(const QPoint* points, int count, int x, int y, double reach);

// Bounding box of every table entry the curve is built from; the curve never leaves it.
struct TSplineBounds {
  float Left, Top, Right, Bottom;
};
TSplineBounds SplineHull(const TBSpline& spline);

class TJEXSpline : public TBSpline {
public:
  TLinkItem* Link = nullptr;   // not owned
  TSheetItem* Sheet = nullptr; // not owned

  // Four vertices: from-note centre, its control vertex, the to-note control vertex, the
  // to-note centre. Adds none when either note has no position on the sheet.
  void BuildFromLink(TLinkItem* link, TSheetItem* sheet);
  TPosItem* PositionOn(const TNoteItem* note) const;
  // Some of the 151 samples, rounded, lies within the tolerance of the point in both axes.
  bool IsNear(int x, int y, int tolerance) const;
  // IsNear, or closer than reach to the line through the samples: on the drawn stroke.
  bool IsOnStroke(int x, int y, int tolerance, double reach) const;
  TRect HandleRect(int handle) const { return SplineHandleRect(*this, handle); }
  // 0 or 1 when the point lies strictly inside that handle's square (0 wins), else 2.
  int HandleAt(int x, int y) const;
};

class TAggSpline : public TBSpline {
public:
  TLinkItem* Link = nullptr;
  TSheetItem* Sheet = nullptr;
  TNoteItem* AggNote = nullptr;

  // As BuildFromLink, with each end that is not placed on the sheet replaced by AggNote.
  void BuildAggregate(TNoteItem* aggNote, TLinkItem* link, TSheetItem* sheet);
};

// The four real vertices of a link's spline: every sample of the curve is a function of them
// alone, so samples kept under this key stay right whatever happened to the link meanwhile.
struct TSplineKey {
  float V[8] = {};
  bool operator==(const TSplineKey&) const = default;
};
TSplineKey KeyOf(const TBSpline& spline);

// The four real vertices of a link between two placed boxes with the link's offsets: the
// from-note centre, its control vertex, the to-note control vertex, the to-note centre.
void LinkVertices(const TLinkItem* link, const TNoteItem* from, const TPosItem* fromPos,
                  const TNoteItem* to, const TPosItem* toPos, TVertex out[4]);
TSplineKey KeyOfVertices(const TVertex v[4]);
// Clear, then the four vertices of the key, as BuildFromLink adds them.
void BuildFromKey(TBSpline& spline, const TSplineKey& key);

// Shared by both: the four vertices between two placed boxes with the link's offsets.
void AddLinkVertices(TBSpline& spline, const TLinkItem* link, const TNoteItem* from,
                     const TPosItem* fromPos, const TNoteItem* to, const TPosItem* toPos);
