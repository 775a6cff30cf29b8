#pragma once
// Draws one link: its curve, end mark, arrowhead and label.
#include "DrawBot.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// A link label waiting to be drawn over all the curves.
struct TPendingLabel {
  QPoint At; // top-left, sheet units
  QString Text;
};

class TLinkDrawBot : public TDrawBot {
public:
  explicit TLinkDrawBot(TVCanvas* canvas);

  TLinkItem* Link = nullptr;   // not owned
  TSheetItem* Sheet = nullptr; // not owned
  std::unique_ptr<TBSpline> Spline;
  bool DrawCurve = true;
  bool DrawEndMark = true;
  bool DrawLabel = true;
  // Pieces of the curve wholly outside the device are left out of the stroke; the pixels are
  // the same (off only to compare).
  bool SkipHiddenSegments = true;
  // Where along the curve (0..1) the label sits; links between the same two notes have theirs
  // moved apart.
  float LabelAt = 0.5f;
  // Smooth style: labels are handed here instead of drawn, so that the caller can put them
  // over every curve; without it they are drawn on their halo at once.
  std::vector<TPendingLabel>* LabelSink = nullptr;

  void SetGhostMode() override;
  void SetFullMode() override;
  void Draw() override;

  void SetLink(TLinkItem* link, TSheetItem* sheet);
  // As SetLink, for a caller that has the vertices and the notes' last positions on the
  // sheet at hand already (the sheet view works them out once per repaint for every link).
  void SetKnownLink(TLinkItem* link, TSheetItem* sheet, const TSplineKey& key,
                    const TPosItem* fromBox, const TPosItem* toBox);
  TJEXSpline* JexSpline() const;

  // Sheet-unit rectangle that holds every pixel of the curve, handles and end mark of the
  // current spline.
  QRect CurveExtent() const;
  // Top-left corner, in sheet units, where Draw puts the label.
  QPoint LabelOrigin();
  // The label: the relation's name, after "* " when the link was made on another sheet.
  QString LabelText() const;
  // The relation's name as the label shows it: a long one cut with an ellipsis.
  QString RelationName() const;
  // Widest label name, in sheet units of the base font: a longer one is cut with "…".
  static constexpr int MaxLabelWidth = 220;
  static QString ElidedLabel(const QString& name);
  // Smooth style: the point where the curve enters the box it ends in, and the unit direction
  // of the curve there; false when the curve never leaves that box.
  bool ArrowEntry(TVertex& tip, TVertex& direction);
  // Smooth style: length of the arrowhead in sheet units for a line width.
  static double ArrowLength(int lineWidth) { return 7.0 + 2.0 * std::max(lineWidth, 1); }

protected:
  // The box, in sheet units, the curve ends in: the to-note's.
  virtual bool EndBox(QRect& box) const;
  // The from-box given by SetKnownLink, until the next SetLink or SetAggregate.
  bool FFromBoxKnown = false;
  const TPosItem* FFromBox = nullptr;
  const TPosItem* FToBox = nullptr;

private:
  TJEXSpline& OwnJexSpline();
  template <class P>
  void StrokeVisible(const P* points, int n);
  TVertex EndMark(const TBSpline& s);
  void DrawCurveSmooth(const TBSpline& s);
  void DrawArrow(const TVertex& tip, const TVertex& direction);

  // Rounded curve samples and end marks of the links drawn, reused while their vertices (and
  // for the end mark the from-box) stay the same: a repaint of an unchanged sheet evaluates
  // no curve again.
  struct TSamples {
    TSplineKey Key;
    bool HasCurve = false;
    QPoint Curve[SplineSamples];
    bool HasEnd = false;
    int EndBox[5] = {};
    TVertex End;
    bool HasCurveF = false;
    QPointF CurveF[SplineSamples];
    // Smooth style: the samples kept for the stroke, mapped at a zero offset, for the scale,
    // line centre and line kind they were chosen at. Scrolling moves them by whole pixels only.
    bool HasPath = false;
    double PathScale = 0, PathCentre = 0;
    std::vector<QPointF> Path;
    bool HasArrow = false;
    QRect ArrowBox;
    bool ArrowFound = false;
    TVertex Tip, Direction;
    bool HasLabel = false;
    float LabelT = 0;
    TVertex LabelPoint;
    // Classic style: the rounded samples mapped at a zero offset for the scale, repeats left
    // out; the same with straight runs joined, and the box of the points.
    bool HasDevice = false;
    double DeviceScale = 0;
    std::vector<QPoint> Device;
    bool HasJoined = false;
    std::vector<QPoint> Joined;
    QRect DeviceBox;
  };
  std::unordered_map<const void*, TSamples> FSamples;
  TSamples* FLastSamples = nullptr;
  const void* FLastSamplesOf = nullptr;
  // The relation name of the last link drawn, plain and starred.
  struct TNames {
    bool Valid = false;
    const void* Of = nullptr;
    std::string Bytes;
    QString Name;
    QString Starred;
    // Measures for the canvas's text generation: the label's centring width and height in
    // sheet units, and the drawn widths of the plain and the starred text.
    std::uint64_t Generation = 0;
    int Centre = 0, Height = 0, DrawnName = 0, DrawnStarred = 0;
  };
  // By relation: links of a few relation types come in any order.
  mutable std::unordered_map<const void*, TNames> FNames;
  mutable TNames* FLastNames = nullptr;
  mutable TNames FNoNames;
  const TNames& Names() const;
  const TNames& MeasuredNames();
  TSamples& SamplesFor(const TBSpline& s);
  static void KeepPathSamples(TSamples& cache, double k, double centre);
  static void KeepDevicePoints(TSamples& cache, double k);
  static void JoinStraightRuns(TSamples& cache);
};
