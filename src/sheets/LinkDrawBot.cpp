#include "LinkDrawBot.h"

#include "Items.h"
#include "SheetErrors.h"
#include "SheetText.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

TLinkDrawBot::TLinkDrawBot(TVCanvas* canvas) : TDrawBot(canvas) { TLinkDrawBot::SetFullMode(); }

void TLinkDrawBot::SetGhostMode() {
  TDrawBot::SetGhostMode();
  DrawCurve = true;
  DrawEndMark = DrawLabel = false;
}

void TLinkDrawBot::SetFullMode() {
  TDrawBot::SetFullMode();
  DrawCurve = DrawEndMark = DrawLabel = true;
}

void TLinkDrawBot::SetLink(TLinkItem* link, TSheetItem* sheet) {
  Link = link;
  Sheet = sheet;
  LabelAt = 0.5f;
  OwnJexSpline().BuildFromLink(link, sheet);
  FFromBoxKnown = false;
}

// The spline is rebuilt from scratch; the object is reused when it already has the kind.
TJEXSpline& TLinkDrawBot::OwnJexSpline() {
  auto* jex = dynamic_cast<TJEXSpline*>(Spline.get());
  if (!jex) {
    Spline = std::make_unique<TJEXSpline>();
    jex = static_cast<TJEXSpline*>(Spline.get());
  }
  return *jex;
}

void TLinkDrawBot::SetKnownLink(TLinkItem* link, TSheetItem* sheet, const TSplineKey& key,
                                const TPosItem* fromBox, const TPosItem* toBox) {
  Link = link;
  Sheet = sheet;
  LabelAt = 0.5f;
  TJEXSpline& jex = OwnJexSpline();
  BuildFromKey(jex, key);
  jex.Link = link;
  jex.Sheet = sheet;
  FFromBox = fromBox;
  FToBox = toBox;
  FFromBoxKnown = true;
}

TJEXSpline* TLinkDrawBot::JexSpline() const { return dynamic_cast<TJEXSpline*>(Spline.get()); }

QString TLinkDrawBot::ElidedLabel(const QString& name) {
  const QFontMetrics metrics(TVCanvas::BaseFont());
  if (metrics.horizontalAdvance(name) <= MaxLabelWidth)
    return name;
  return metrics.elidedText(name, Qt::ElideRight, MaxLabelWidth);
}

// Every link drawn asks for its label: the texts are converted again only when the link's
// relation or its name differ from the last link's.
const TLinkDrawBot::TNames& TLinkDrawBot::Names() const {
  const TRelationItem* relation = Link ? Link->Relation() : nullptr;
  if (!relation) {
    if (!FNoNames.Valid) {
      FNoNames.Valid = true;
      FNoNames.Starred = QStringLiteral("* ");
    }
    return FNoNames;
  }
  if (!FLastNames || FLastNames->Of != relation) {
    // Entries of relations deleted since are only dropped all at once.
    if (FNames.size() > 1000)
      FNames.clear();
    FLastNames = &FNames[relation];
  }
  TNames& names = *FLastNames;
  if (!names.Valid || names.Of != relation || names.Bytes != relation->Caption()) {
    names.Valid = true;
    names.Of = relation;
    names.Bytes = relation->Caption();
    names.Name = ElidedLabel(FromModelText(names.Bytes));
    names.Starred = QStringLiteral("* ") + names.Name;
    names.Generation = 0;
  }
  return names;
}

const TLinkDrawBot::TNames& TLinkDrawBot::MeasuredNames() {
  const TNames& names = Names();
  TNames& n = const_cast<TNames&>(names); // one of this bot's own
  const std::uint64_t generation = Canvas->TextGeneration();
  if (n.Generation != generation) {
    n.Generation = generation;
    n.Centre = Canvas->Scale(Canvas->TextWidth(n.Name));
    n.Height = Canvas->Scale(Canvas->TextHeight(n.Name));
    n.DrawnName = Canvas->DrawnTextWidth(n.Name);
    n.DrawnStarred = Canvas->DrawnTextWidth(n.Starred);
  }
  return n;
}

QString TLinkDrawBot::RelationName() const { return Names().Name; }

QString TLinkDrawBot::LabelText() const {
  const TNames& names = Names();
  return Link && Link->Sheet() != Sheet ? names.Starred : names.Name;
}

void TLinkDrawBot::Draw() {
  if (!Link)
    throw EInvalidPointer("TLinkDrawBot: Member not initialized...");
  // Without a position for an end there is no curve to draw.
  if (!Spline || Spline->VertexCount() < 4)
    return;
  TVCanvas& c = *Canvas;
  const TBSpline& s = *Spline;
  const bool smooth = c.Smooth() && !Xor;
  // Marks, handles and the label in the ink of the sheet's ground.
  const std::uint32_t ground = Sheet ? Sheet->Color() : 0xFFFFFF;
  const std::uint32_t ink = InkOn(ground);
  if (DrawCurve) {
    c.Pen->SetWidth(Link->LineWidth());
    if (Xor) {
      c.Pen->SetWidth(0);
      c.Pen->SetColor(0xFFFFFF);
      c.Pen->SetMode(TPenMode::Xor);
    } else {
      c.Pen->SetColor(LineInkOn(Link->LineColor(), ground));
      c.Pen->SetMode(TPenMode::Copy);
    }
    if (smooth) {
      DrawCurveSmooth(s);
    } else {
      TSamples& cache = SamplesFor(s);
      if (!cache.HasCurve) {
        for (int i = 1; i <= SplineSamples; ++i) {
          const TVertex v = s.Evaluate(static_cast<float>(i) / static_cast<float>(SplineSamples));
          cache.Curve[i - 1] = QPoint(Nearest(v.X), Nearest(v.Y));
        }
        cache.HasCurve = true;
      }
      // The polyline at a zero offset depends only on the scale: it is worked out once and
      // moved by the offset each paint.
      if (!cache.HasDevice || cache.DeviceScale != c.ScaleFactor) {
        KeepDevicePoints(cache, c.ScaleFactor);
        cache.HasDevice = true;
        cache.DeviceScale = c.ScaleFactor;
      }
      // Straight runs joined give the same pixels only for a copied one-pixel line on the
      // device's own pixels that the painter need not cut at the edge of what it paints (it
      // cuts a segment by moving its end, and a longer segment is cut elsewhere); under XOR
      // the painter's joints between segments show.
      const QPoint offset(c.OffsetX, c.OffsetY);
      bool joined = c.Canvas->pen().widthF() <= 1 && !Xor && c.DeviceScale() == 1.0 && c.Canvas->device();
      if (joined) {
        const QRect area = c.PaintArea().adjusted(1, 1, -1, -1);
        joined = area.contains(cache.DeviceBox.translated(offset));
      }
      if (joined && !cache.HasJoined) {
        JoinStraightRuns(cache);
        cache.HasJoined = true;
      }
      const std::vector<QPoint>& kept = joined ? cache.Joined : cache.Device;
      QPoint points[SplineSamples];
      const int n = static_cast<int>(kept.size());
      for (int i = 0; i < n; ++i)
        points[i] = kept[static_cast<std::size_t>(i)] + offset;
      StrokeVisible(points, n);
    }
  }

  if (Selected) {
    c.Pen->SetWidth(1);
    c.Pen->SetColor(ink);
    c.Pen->SetMode(TPenMode::Copy);
    c.Brush().SetColor(ink);
    c.Brush().SetStyle(TBrushStyle::Solid);
    const auto line = [&](int from, int to) {
      const TVertex a = s.GetVertex(from), b = s.GetVertex(to);
      c.MoveTo(Nearest(a.X), Nearest(a.Y));
      c.LineTo(Nearest(b.X), Nearest(b.Y));
    };
    c.FillRect(SplineHandleRect(s, 1));
    line(2, 1);
    c.FillRect(SplineHandleRect(s, 0));
    line(3, 4);
  }

  // The end mark and the label of a link crossing the window mostly lie outside it; they are
  // left out there, the pen and brush set all the same.
  const QRect area = SkipHiddenSegments && c.Canvas->device() ? c.PaintArea() : QRect();
  const bool cull = SkipHiddenSegments && c.Canvas->device();
  const auto outside = [cull, &area](const QRect& r, int margin) {
    return cull && !r.adjusted(-margin, -margin, margin, margin).intersects(area);
  };

  if (DrawEndMark) {
    c.Pen->SetWidth(1);
    c.Pen->SetColor(ink);
    c.Brush().SetStyle(TBrushStyle::Clear);
    // Smooth style: a mark too small to be seen is not looked for.
    const bool markShows = !smooth || c.MarkVisible(8);
    const TVertex p = markShows ? EndMark(s) : TVertex{};
    const int left = Nearest(p.X - 4), top = Nearest(p.Y - 4);
    const QRect r = DeviceRect(c.MapX(left), c.MapY(top), c.MapX(left + 8), c.MapY(top + 8));
    if (smooth) {
      // The arrowhead lies within 1.12 of its length of its tip, which lies on the edge of
      // the box the curve ends in: one that cannot reach the area is not looked for.
      const double arrow = ArrowLength(Link->LineWidth());
      const double reach = arrow * 1.2 + 1;
      bool arrowShows = c.MarkVisible(arrow);
      QRect end;
      if (arrowShows && cull && EndBox(end)) {
        const int r = static_cast<int>(std::ceil(reach));
        end.adjust(-r, -r, r, r);
        arrowShows = !outside(DeviceRect(c.MapX(end.left()), c.MapY(end.top()),
                                         c.MapX(end.left() + end.width()), c.MapY(end.top() + end.height())),
                              2);
      }
      TVertex tip, direction;
      if (arrowShows && ArrowEntry(tip, direction)) {
        const double k = c.ScaleFactor;
        const double x = tip.X * k + c.OffsetX, y = tip.Y * k + c.OffsetY, d = reach * k + 2;
        const QRect head(QPoint(static_cast<int>(std::floor(x - d)), static_cast<int>(std::floor(y - d))),
                         QPoint(static_cast<int>(std::ceil(x + d)), static_cast<int>(std::ceil(y + d))));
        if (!outside(head, 0))
          DrawArrow(tip, direction);
      }
      // The circle is filled with the sheet's colour: the line does not run through it.
      if (markShows && !outside(r, c.Canvas->pen().width() + 2)) {
        QPainter& painter = *c.Canvas;
        const double k = c.ScaleFactor;
        const double radius = 4 * k - painter.pen().widthF() / 2;
        c.PrepareSmooth();
        painter.setBrush(ColorFromBgr(ground));
        painter.drawEllipse(QPointF(p.X * k + c.OffsetX, p.Y * k + c.OffsetY), radius, radius);
        c.Brush().SetStyle(TBrushStyle::Clear);
      }
    } else if (!outside(r, c.Canvas->pen().width() + 2)) {
      c.Ellipse(left, top, left + 8, top + 8);
    }
  }

  if (DrawLabel) {
    const QPoint at = LabelOrigin();
    const bool starred = Link->Sheet() != Sheet;
    const TNames& names = MeasuredNames();
    const QString& text = starred ? names.Starred : names.Name;
    QRect r;
    if (cull)
      r = QRect(c.MapX(at.x()), c.MapY(at.y()), (starred ? names.DrawnStarred : names.DrawnName) + 1,
                c.DrawnTextHeight() + 1);
    // Glyphs may reach a little past their advance and line box.
    if (outside(r, c.DrawnTextHeight() + 2) || (smooth && !c.TextReadable()))
      c.Brush().SetStyle(TBrushStyle::Clear);
    else if (LabelSink && !Xor)
      LabelSink->push_back({at, text});
    else if (smooth)
      c.HaloTextOut(at.x(), at.y(), text, ground);
    else {
      const std::uint32_t textInk = c.TextInk;
      c.TextInk = ink;
      c.TextOut(at.x(), at.y(), text);
      c.TextInk = textInk;
    }
  }
}

// Unrounded samples, mapped without rounding either: the antialiased line follows the curve
// itself. Which samples are kept depends only on the scale and the line centre, not on where
// the picture lies: they are chosen once and moved by the whole-pixel offset each paint.
void TLinkDrawBot::DrawCurveSmooth(const TBSpline& s) {
  TVCanvas& c = *Canvas;
  TSamples& cache = SamplesFor(s);
  if (!cache.HasCurveF) {
    for (int i = 1; i <= SplineSamples; ++i) {
      const TVertex v = s.Evaluate(static_cast<float>(i) / static_cast<float>(SplineSamples));
      cache.CurveF[i - 1] = QPointF(v.X, v.Y);
    }
    cache.HasCurveF = true;
  }
  const double k = c.ScaleFactor;
  // Lines of an odd pixel width centred on pixel centres stay sharp where they run level.
  const double centre = c.LineCentre();
  if (!cache.HasPath || cache.PathScale != k || cache.PathCentre != centre) {
    KeepPathSamples(cache, k, centre);
    cache.HasPath = true;
    cache.PathScale = k;
    cache.PathCentre = centre;
  }
  // Whole pixels added to points on a grid of 1/16 pixel stay exact: a strip painted on its
  // own gets the points of the whole picture.
  const QPointF offset(c.OffsetX, c.OffsetY);
  const int n = static_cast<int>(cache.Path.size());
  QPointF points[SplineSamples];
  for (int i = 0; i < n; ++i)
    points[i] = cache.Path[static_cast<std::size_t>(i)] + offset;
  StrokeVisible(points, n);
}

void TLinkDrawBot::KeepPathSamples(TSamples& cache, double k, double centre) {
  // On a grid of 1/16 pixel: single-precision noise would otherwise leave a straight level
  // line a hair off the pixel centre, and antialiasing would smear it over two rows.
  // Ties round the same way wherever the picture's origin lies.
  const auto snap = [](double v) {
    // floor by hand (a library call on plain x86-64), for the values a sheet can hold
    const double u = v * 16 + 0.5;
    if (!(std::abs(u) < 1e15))
      return std::floor(u) / 16;
    const double t = static_cast<double>(static_cast<long long>(u));
    return (t > u ? t - 1 : t) / 16;
  };
  QPointF mapped[SplineSamples];
  for (int i = 0; i < SplineSamples; ++i)
    mapped[i] = QPointF(snap(cache.CurveF[i].x() * k + centre), snap(cache.CurveF[i].y() * k + centre));
  std::vector<QPointF>& points = cache.Path;
  points.clear();
  // Samples are left out where the chord from the last one kept to the next candidate passes
  // within a small fraction of a pixel of every sample between them: each segment costs the
  // line filler (and a painter's stroke its trigonometry at every join). Segments stay short
  // all the same: a painter drawing on other devices fills an outline far slower when it
  // reaches far outside the picture.
  const double tolerance = 0.2;
  const double longest2 = 48.0 * 48.0;
  // Every candidate checks the samples it would leave out: runs are held to a few dozen samples
  // so that a short curve at a small zoom is not checked over and over.
  const int longestRun = 24;
  const auto near = [&](int from, int to) {
    const QPointF& a = mapped[from];
    const QPointF& b = mapped[to];
    const double ex = b.x() - a.x(), ey = b.y() - a.y();
    const double len2 = ex * ex + ey * ey;
    if (len2 > longest2 || to - from > longestRun)
      return false;
    if (len2 == 0) {
      for (int k = from + 1; k < to; ++k) {
        const QPointF d = mapped[k] - a;
        if (d.x() * d.x() + d.y() * d.y() > tolerance * tolerance)
          return false;
      }
      return true;
    }
    for (int k = from + 1; k < to; ++k) {
      const QPointF& q = mapped[k];
      const double cross = (q.x() - a.x()) * ey - (q.y() - a.y()) * ex;
      const double dot = (q.x() - a.x()) * ex + (q.y() - a.y()) * ey;
      if (cross * cross > tolerance * tolerance * len2 || dot < 0 || dot > len2)
        return false;
    }
    return true;
  };
  points.push_back(mapped[0]);
  int anchor = 0;
  for (int i = 1; i + 1 < SplineSamples; ++i) {
    if (!near(anchor, i + 1)) {
      points.push_back(mapped[i]);
      anchor = i;
    }
  }
  points.push_back(mapped[SplineSamples - 1]);
}

void TLinkDrawBot::KeepDevicePoints(TSamples& cache, double k) {
  std::vector<QPoint>& points = cache.Device;
  points.clear();
  points.reserve(SplineSamples);
  QRect box;
  for (const QPoint& q : cache.Curve) {
    const QPoint d(Nearest(q.x() * k), Nearest(q.y() * k));
    // A repeated point is a line of no length: it draws nothing.
    if (points.empty() || points.back() != d) {
      points.push_back(d);
      box |= QRect(d, QSize(1, 1));
    }
  }
  cache.DeviceBox = box;
  cache.HasJoined = false;
}

// A one-pixel line through points on one level, upright or diagonal line meets the same pixels
// drawn as one segment: at small zoom most samples are a pixel apart, and the painter's cost
// goes by the segment.
void TLinkDrawBot::JoinStraightRuns(TSamples& cache) {
  std::vector<QPoint>& joined = cache.Joined;
  joined.clear();
  joined.reserve(cache.Device.size());
  const auto straight = [](QPoint v) { return v.x() == 0 || v.y() == 0 || v.x() == v.y() || v.x() == -v.y(); };
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const QPoint& d : cache.Device) {
    const std::size_t n = joined.size();
    if (n >= 2) {
      const QPoint a = joined[n - 1] - joined[n - 2];
      const QPoint b = d - joined[n - 1];
      if (straight(a) && straight(b) && sign(a.x()) == sign(b.x()) && sign(a.y()) == sign(b.y())) {
        joined.back() = d;
        continue;
      }
    }
    joined.push_back(d);
  }
}

void TLinkDrawBot::DrawArrow(const TVertex& tip, const TVertex& direction) {
  TVCanvas& c = *Canvas;
  QPainter& p = *c.Canvas;
  const double k = c.ScaleFactor;
  const double length = ArrowLength(Link->LineWidth()) * k;
  const double half = length * 0.5;
  const QPointF t(tip.X * k + c.OffsetX, tip.Y * k + c.OffsetY);
  const QPointF d(direction.X, direction.Y);
  const QPointF n(-d.y(), d.x());
  const QPointF base = t - d * length;
  const QPointF head[4] = {t, base + n * half, t - d * (length * 0.75), base - n * half};
  const QPen pen = p.pen();
  const QBrush brush = p.brush();
  c.PrepareSmooth();
  p.setPen(Qt::NoPen);
  p.setBrush(ColorFromBgr(LineInkOn(Link->LineColor(), Sheet ? Sheet->Color() : 0xFFFFFF)));
  p.drawPolygon(head, 4);
  p.setPen(pen);
  p.setBrush(brush);
}

bool TLinkDrawBot::EndBox(QRect& box) const {
  const TNoteItem* to = Link ? Link->ToNote() : nullptr;
  const TPosItem* p = !to ? nullptr : FFromBoxKnown ? FToBox : LastPositionOn(to, Sheet);
  if (!p)
    return false;
  box = QRect(p->X(), p->Y(), to->Width(), to->Height());
  return true;
}

bool TLinkDrawBot::ArrowEntry(TVertex& tip, TVertex& direction) {
  if (!Spline || Spline->VertexCount() < 4)
    return false;
  QRect box;
  if (!EndBox(box))
    return false;
  const TBSpline& s = *Spline;
  TSamples& cache = SamplesFor(s);
  if (!cache.HasArrow || cache.ArrowBox != box) {
    cache.HasArrow = true;
    cache.ArrowBox = box;
    cache.ArrowFound = false;
    // The box as drawn spans from its left edge to left + width.
    const double left = box.left(), top = box.top();
    const double right = left + box.width(), bottom = top + box.height();
    const auto inside = [&](float t) {
      const TVertex v = s.Evaluate(t);
      return left < v.X && v.X < right && top < v.Y && v.Y < bottom;
    };
    // Back from the end, which lies in the box, to the last sample outside it; then halve the
    // step between the two down to a small fraction of a unit.
    float in = 1.0f, out = -1.0f;
    for (int i = SplineSamples; i-- > 0;) {
      const float t = static_cast<float>(i) / static_cast<float>(SplineSamples);
      if (!inside(t)) {
        out = t;
        break;
      }
      in = t;
    }
    if (out >= 0 && inside(1.0f)) {
      for (int i = 0; i < 24; ++i) {
        const float mid = (in + out) / 2;
        (inside(mid) ? in : out) = mid;
      }
      const TVertex a = s.Evaluate(std::max(0.0f, out - 0.01f));
      const TVertex b = s.Evaluate(std::min(1.0f, out + 0.01f));
      const double dx = b.X - a.X, dy = b.Y - a.Y;
      const double len = std::hypot(dx, dy);
      if (len > 0) {
        cache.ArrowFound = true;
        cache.Tip = s.Evaluate(out);
        cache.Direction = TVertex{static_cast<float>(dx / len), static_cast<float>(dy / len), 0};
      }
    }
  }
  if (!cache.ArrowFound)
    return false;
  tip = cache.Tip;
  direction = cache.Direction;
  return true;
}

TLinkDrawBot::TSamples& TLinkDrawBot::SamplesFor(const TBSpline& s) {
  // The curve, the end mark and the arrowhead of one link ask in turn: the entry found last
  // is tried first.
  if (!FLastSamples || FLastSamplesOf != Link) {
    if (FSamples.size() > 100000)
      FSamples.clear();
    FLastSamples = &FSamples[Link];
    FLastSamplesOf = Link;
  }
  TSamples& e = *FLastSamples;
  const TSplineKey key = KeyOf(s);
  if (!(e.Key == key) || s.VertexCount() != 4) {
    e.Key = key;
    e.HasCurve = e.HasEnd = e.HasCurveF = e.HasPath = e.HasArrow = e.HasLabel = e.HasDevice = false;
  }
  return e;
}

// Walks out of the from-note's box along the curve.
TVertex TLinkDrawBot::EndMark(const TBSpline& s) {
  const TNoteItem* from = Link->FromNote();
  const TPosItem* box = FFromBoxKnown ? FFromBox : LastPositionOn(from, Sheet);
  const int boxKey[5] = {box ? 1 : 0, box ? box->X() : 0, box ? box->Y() : 0, from->Width(),
                         from->Height()};
  TSamples& cache = SamplesFor(s);
  if (cache.HasEnd && std::equal(boxKey, boxKey + 5, cache.EndBox))
    return cache.End;
  TVertex p;
  for (float t = 0; t < 1.0f; t += 0.01f) {
    p = s.Evaluate(t);
    if (box) {
      const int x = Nearest(p.X), y = Nearest(p.Y);
      const bool inside = box->X() < x && x < box->X() + from->Width() && box->Y() < y &&
                          y < box->Y() + from->Height();
      if (!inside)
        break;
    }
  }
  std::copy(boxKey, boxKey + 5, cache.EndBox);
  cache.End = p;
  cache.HasEnd = true;
  return p;
}

// A long link crosses a window only in part; stroking it whole costs most of a repaint.
// Segments with both ends beyond the same side of the paint area (widened by the pen) cannot
// touch it, so the stroke is cut there into the runs that can.
static void Polyline(TVCanvas& c, const QPoint* points, int n) { c.PolylineDevice(points, n); }
static void Polyline(TVCanvas& c, const QPointF* points, int n) { c.PolylineDeviceF(points, n); }

template <class P>
void TLinkDrawBot::StrokeVisible(const P* points, int n) {
  TVCanvas& c = *Canvas;
  if (!SkipHiddenSegments || !c.Canvas->device() || n < 2) {
    Polyline(c, points, n);
    return;
  }
  const QRect area = c.PaintArea();
  const int m = c.Canvas->pen().width() + 3;
  const double left = area.left() - m, top = area.top() - m;
  const double right = area.left() + area.width() + m, bottom = area.top() + area.height() + m;
  const auto hidden = [&](const P& a, const P& b) {
    return (a.x() < left && b.x() < left) || (a.x() > right && b.x() > right) ||
           (a.y() < top && b.y() < top) || (a.y() > bottom && b.y() > bottom);
  };
  int start = 0;
  for (int i = 0; i + 1 < n; ++i) {
    if (hidden(points[i], points[i + 1])) {
      if (i > start)
        Polyline(c, points + start, i - start + 1);
      start = i + 1;
    }
  }
  if (start < n - 1)
    Polyline(c, points + start, n - start);
  else
    Polyline(c, points + n - 1, 1); // only moves the current point to the end
}

QPoint TLinkDrawBot::LabelOrigin() {
  TVertex p;
  if (Spline->VertexCount() == 4) {
    TSamples& cache = SamplesFor(*Spline);
    if (!cache.HasLabel || cache.LabelT != LabelAt) {
      cache.HasLabel = true;
      cache.LabelT = LabelAt;
      cache.LabelPoint = Spline->Evaluate(LabelAt);
    }
    p = cache.LabelPoint;
  } else {
    p = Spline->Evaluate(LabelAt);
  }
  const TNames& names = MeasuredNames();
  // Centred on the name alone; a "* " in front pushes the name right.
  return QPoint(Nearest(p.X - names.Centre / 2.0), Nearest(p.Y - names.Height / 2.0));
}

QRect TLinkDrawBot::CurveExtent() const {
  if (!Spline || Spline->VertexCount() < 4)
    return {};
  const TSplineBounds b = SplineHull(*Spline);
  // Pen width, end-mark circle and handle squares around the hull.
  const int margin = std::max(Link ? Link->LineWidth() : 1, 1) + 7;
  return QRect(QPoint(static_cast<int>(std::floor(b.Left)) - margin,
                      static_cast<int>(std::floor(b.Top)) - margin),
               QPoint(static_cast<int>(std::ceil(b.Right)) + margin,
                      static_cast<int>(std::ceil(b.Bottom)) + margin));
}
