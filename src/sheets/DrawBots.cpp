#include "DrawBots.h"

#include "ImageCache.h"
#include "Items.h"
#include "SheetErrors.h"
#include "SheetText.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>

TDrawBot::TDrawBot(TVCanvas* canvas) : Canvas(canvas) { TDrawBot::SetFullMode(); }

void TDrawBot::SetGhostMode() {
  Xor = true;
  Fill = false;
  Selected = false;
}

void TDrawBot::SetFullMode() {
  Xor = false;
  Fill = true;
  Selected = false;
}

// ---------------------------------------------------------------------------------------------
// Note boxes

TNoteDrawBot::TNoteDrawBot(TVCanvas* canvas) : TDrawBot(canvas) { TNoteDrawBot::SetFullMode(); }

void TNoteDrawBot::SetGhostMode() {
  TDrawBot::SetGhostMode();
  DrawImage = DrawLogo = DrawCaption = false;
}

void TNoteDrawBot::SetFullMode() {
  TDrawBot::SetFullMode();
  DrawImage = DrawLogo = DrawCaption = true;
}

QString TNoteDrawBot::CaptionText(const TNoteItem* note) {
  const int links = note->LinksOut().MemberCount() + note->LinksIn().MemberCount();
  return FromCp1252(note->Caption()) + QStringLiteral(" <") + QString::number(links) +
         QLatin1Char('>');
}

TRect TNoteDrawBot::LogoRect(int x, int y, int w, int h, int k) {
  const int c = k % 3;
  const int r = k / 3;
  // Integer division truncates toward zero, also for boxes narrower than the grid.
  const int sx = (w - 2 - 96) / 2 + 32;
  const int sy = (h - 2 - 96) / 2 + 32;
  const int left = x + c * sx + 1;
  const int top = y + r * sy + 1;
  return TRect{left, top, left + 32, top + 32};
}

QImage TNoteDrawBot::LoadImage(const std::string& file) {
  if (file.empty())
    return {};
  TImageCache& cache = Images ? *Images : TImageCache::Shared();
  // File names are the file system's own bytes (UTF-8 here), not text of the data files.
  const QString path = QFile::decodeName(QByteArray::fromStdString(file));
  if (QFileInfo(path).isFile())
    return cache.Image(path);
  if (ProjectFolder.isEmpty())
    return {};
  // The name after the last separator of either system.
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const QString name = path.mid(cut + 1);
  if (name.isEmpty())
    return {};
  QString folder = ProjectFolder;
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return cache.Image(folder + name);
}

int TNoteDrawBot::Width(const QString& s) { return Canvas->Scale(Canvas->TextWidth(s)); }
int TNoteDrawBot::Height(const QString& s) { return Canvas->Scale(Canvas->TextHeight(s)); }

void TNoteDrawBot::Draw() {
  if (!Note || !Sheet)
    throw EInvalidPointer("TNoteDrawBot: Members not initialized...");
  const TPosItem* p = LastPositionOn(Note, Sheet);
  if (!p)
    throw EInvalidPointer("TNoteDrawBot: No Position...");
  if (!Note->IsPlacedOn(Sheet))
    return;
  const int px = p->X();
  const int py = p->Y();
  int w = Note->Width();
  int h = Note->Height();
  if (px + w >= Sheet->Width())
    w = Sheet->Width() - px;
  if (py + h >= Sheet->Height())
    h = Sheet->Height() - py;

  TVCanvas& c = *Canvas;
  c.Pen->SetWidth(0);
  c.Pen->SetColor(0);
  c.Pen->SetStyle(TPenStyle::Solid);
  if (Note->IsAggregation()) {
    c.Brush().SetColor(0);
    c.Brush().SetStyle(TBrushStyle::Solid);
    c.Rectangle(px + 5, py + 5, px + 5 + w, py + 5 + h);
  }
  if (Fill) {
    c.Brush().SetColor(Note->Color());
    c.Brush().SetStyle(TBrushStyle::Solid);
  } else {
    c.Brush().SetStyle(TBrushStyle::Clear);
  }
  c.Pen->SetMode(Xor ? TPenMode::Xor : TPenMode::Copy);
  c.Rectangle(px, py, px + w, py + h);
  c.Pen->SetMode(TPenMode::Copy);
  c.Pen->SetStyle(TPenStyle::Solid);
  c.Brush().SetColor(Note->Color());
  c.Brush().SetStyle(TBrushStyle::Solid);

  if (DrawImage && !Note->IsAggregation()) {
    const QImage picture = LoadImage(Note->PictureFile());
    if (!picture.isNull())
      c.StretchDraw(TRect{px + 1, py + 1, px + w - 1, py + h - 1}, picture);
  }
  if (DrawLogo && !Note->IsAggregation()) {
    const QImage logo = LoadImage(Note->LogoFile());
    if (!logo.isNull())
      c.StretchDraw(LogoRect(px, py, w, h, Note->LogoPos()), logo);
  }
  if (DrawCaption)
    DrawCaptionText(px, py);

  if (Selected) {
    c.Pen->SetColor(0xFFFFFF);
    c.Pen->SetStyle(TPenStyle::Dot);
    c.Brush().SetColor(0);
    c.Brush().SetStyle(TBrushStyle::BDiagonal);
    c.Rectangle(px, py, px + w, py + h);
    c.Pen->SetColor(0);
    c.Pen->SetStyle(TPenStyle::Solid);
    c.Brush().SetColor(0);
    c.Brush().SetStyle(TBrushStyle::Solid);
    c.Rectangle(px, py, px + 7, py + 7);
    c.Rectangle(px, py + h, px + 7, py + h - 7);
    c.Rectangle(px + w, py, px + w - 7, py + 7);
    c.Rectangle(px + w, py + h, px + w - 7, py + h - 7);
    c.Pen->SetMode(TPenMode::Copy);
    c.Brush().SetColor(Note->Color());
  }
}

// The caption wraps greedily at spaces inside the note's own (unclipped) box; lines are not
// clipped on the right, and nothing is drawn below the box after the first line.
void TNoteDrawBot::DrawCaptionText(int px, int py) {
  TVCanvas& c = *Canvas;
  const QString text = CaptionText(Note);
  const int avail = Note->Width() - 8;
  const int x0 = px + 3;
  const int y0 = py + 3;
  const int bottom = py + 1 + Note->Height();
  if (Width(text) <= avail) {
    c.TextOut(x0, y0, text);
    return;
  }
  QString rest = text + QLatin1Char(' ');
  QString pending;
  const int lineHeight = Height(rest);
  int y = y0;
  for (;;) {
    QString line;
    int count = 0;
    while (count < 100 && Width(line + pending) < avail) {
      ++count;
      line += pending;
      const qsizetype space = rest.indexOf(QLatin1Char(' '));
      const qsizetype take = space < 0 ? rest.size() : space + 1;
      pending = rest.left(take);
      rest.remove(0, take);
    }
    if (line.isEmpty() && !pending.isEmpty()) {
      line = pending;
      pending.clear();
    }
    c.TextOut(x0, y, line);
    y += lineHeight;
    // A line height of 0 (at extreme zooms) would never reach the bottom.
    if (lineHeight <= 0 || Width(pending + rest) < avail || y + lineHeight > bottom ||
        count >= 100)
      break;
  }
  if (y + lineHeight < bottom)
    c.TextOut(x0, y, pending + rest);
}

bool TNoteDrawBot::MayShowIn(const QRect& area) {
  if (!Note || !Sheet)
    return true; // let Draw raise its error
  const TPosItem* p = LastPositionOn(Note, Sheet);
  if (!p)
    return true;
  if (!Note->IsPlacedOn(Sheet))
    return false;
  const int px = p->X();
  const int py = p->Y();
  int w = Note->Width();
  int h = Note->Height();
  if (px + w >= Sheet->Width())
    w = Sheet->Width() - px;
  if (py + h >= Sheet->Height())
    h = Sheet->Height() - py;
  // Box and shadow (corners in any order, so a clipped box may reach back to the left).
  QRect box = QRect(QPoint(std::min(px, px + w), std::min(py, py + h)),
                    QPoint(std::max(px, px + w) + 5, std::max(py, py + h) + 5));
  if (DrawLogo && !Note->IsAggregation() && !Note->LogoFile().empty()) {
    for (const int k : {0, 8, Note->LogoPos()}) {
      const TRect r = LogoRect(px, py, w, h, k);
      box |= QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
    }
  }
  box.adjust(-2, -2, 2, 2);
  if (box.intersects(area))
    return true;
  if (!DrawCaption)
    return false;
  // Caption lines start at x + 3 and may run past the box on the right; every line is a
  // piece of the whole text, and none lies below the lower limit but the first.
  const int y0 = py + 3;
  const int lineHeight = std::max(Height(QStringLiteral("X")), Canvas->TextHeight(QString()));
  const int bottom = std::max(y0 + lineHeight, py + 1 + Note->Height());
  const int drawnLine = Canvas->ScaleFactor > 0
                            ? static_cast<int>(Canvas->DrawnTextHeight() / Canvas->ScaleFactor)
                            : 0;
  const int top = y0 - 2;
  const int low = std::max(bottom, y0 + drawnLine) + lineHeight + 2;
  if (low < area.top() || top > area.bottom())
    return false;
  const int x0 = px + 3;
  if (x0 - 2 > area.right())
    return false;
  if (Canvas->ScaleFactor <= 0)
    return true;
  const QString text = CaptionText(Note) + QLatin1Char(' ');
  const double drawn = Canvas->DrawnTextWidth(text) / Canvas->ScaleFactor;
  return x0 + drawn * 1.1 + 8 >= area.left();
}

// ---------------------------------------------------------------------------------------------
// Links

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
                                const TPosItem* fromBox) {
  Link = link;
  Sheet = sheet;
  TJEXSpline& jex = OwnJexSpline();
  BuildFromKey(jex, key);
  jex.Link = link;
  jex.Sheet = sheet;
  FFromBox = fromBox;
  FFromBoxKnown = true;
}

TJEXSpline* TLinkDrawBot::JexSpline() const { return dynamic_cast<TJEXSpline*>(Spline.get()); }

QString TLinkDrawBot::RelationName() const {
  return Link && Link->Relation() ? FromCp1252(Link->Relation()->Caption()) : QString();
}

QString TLinkDrawBot::LabelText() const {
  const QString name = RelationName();
  return Link && Link->Sheet() != Sheet ? QStringLiteral("* ") + name : name;
}

void TLinkDrawBot::Draw() {
  if (!Link)
    throw EInvalidPointer("TLinkDrawBot: Member not initialized...");
  // Without a position for an end there is no curve to draw.
  if (!Spline || Spline->VertexCount() < 4)
    return;
  TVCanvas& c = *Canvas;
  const TBSpline& s = *Spline;

  if (DrawCurve) {
    c.Pen->SetWidth(Link->LineWidth());
    if (Xor) {
      c.Pen->SetWidth(0);
      c.Pen->SetColor(0xFFFFFF);
      c.Pen->SetMode(TPenMode::Xor);
    } else {
      c.Pen->SetColor(Link->LineColor());
      c.Pen->SetMode(TPenMode::Copy);
    }
    TSamples& cache = SamplesFor(s);
    if (!cache.HasCurve) {
      for (int i = 1; i <= SplineSamples; ++i) {
        const TVertex v = s.Evaluate(static_cast<float>(i) / static_cast<float>(SplineSamples));
        cache.Curve[i - 1] = QPoint(Nearest(v.X), Nearest(v.Y));
      }
      cache.HasCurve = true;
    }
    QPoint points[SplineSamples];
    int n = 0;
    const bool identity = c.ScaleFactor == 1.0;
    for (const QPoint& q : cache.Curve) {
      const QPoint d = identity ? QPoint(q.x() + c.OffsetX, q.y() + c.OffsetY)
                                : QPoint(c.MapX(q.x()), c.MapY(q.y()));
      // A repeated point is a line of no length: it draws nothing.
      if (n == 0 || points[n - 1] != d)
        points[n++] = d;
    }
    StrokeVisible(points, n);
  }

  if (Selected) {
    c.Pen->SetWidth(1);
    c.Pen->SetColor(0);
    c.Pen->SetMode(TPenMode::Copy);
    c.Brush().SetColor(0);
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
  const QPaintDevice* device = SkipHiddenSegments ? c.Canvas->device() : nullptr;
  const auto outside = [device](const QRect& r, int margin) {
    return device && !r.adjusted(-margin, -margin, margin, margin)
                          .intersects(QRect(0, 0, device->width(), device->height()));
  };

  if (DrawEndMark) {
    const TVertex p = EndMark(s);
    c.Pen->SetWidth(1);
    c.Pen->SetColor(0);
    c.Brush().SetStyle(TBrushStyle::Clear);
    const int left = Nearest(p.X - 4), top = Nearest(p.Y - 4);
    const QRect r = DeviceRect(c.MapX(left), c.MapY(top), c.MapX(left + 8), c.MapY(top + 8));
    if (!outside(r, c.Canvas->pen().width() + 2))
      c.Ellipse(left, top, left + 8, top + 8);
  }

  if (DrawLabel) {
    const QPoint at = LabelOrigin();
    const QString text = LabelText();
    QRect r;
    if (device)
      r = QRect(c.MapX(at.x()), c.MapY(at.y()), c.DrawnTextWidth(text) + 1, c.DrawnTextHeight() + 1);
    // Glyphs may reach a little past their advance and line box.
    if (outside(r, c.DrawnTextHeight() + 2))
      c.Brush().SetStyle(TBrushStyle::Clear);
    else
      c.TextOut(at.x(), at.y(), text);
  }
}

TLinkDrawBot::TSamples& TLinkDrawBot::SamplesFor(const TBSpline& s) {
  if (FSamples.size() > 100000)
    FSamples.clear();
  TSamples& e = FSamples[Link];
  const TSplineKey key = KeyOf(s);
  if (!(e.Key == key) || s.VertexCount() != 4) {
    e.Key = key;
    e.HasCurve = e.HasEnd = false;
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
// Segments with both ends beyond the same side of the device (widened by the pen) cannot
// touch it, so the stroke is cut there into the runs that can.
void TLinkDrawBot::StrokeVisible(const QPoint* points, int n) {
  TVCanvas& c = *Canvas;
  const QPaintDevice* device = c.Canvas->device();
  if (!SkipHiddenSegments || !device || n < 2) {
    c.PolylineDevice(points, n);
    return;
  }
  const int m = c.Canvas->pen().width() + 3;
  const int left = -m, top = -m, right = device->width() + m, bottom = device->height() + m;
  const auto hidden = [&](const QPoint& a, const QPoint& b) {
    return (a.x() < left && b.x() < left) || (a.x() > right && b.x() > right) ||
           (a.y() < top && b.y() < top) || (a.y() > bottom && b.y() > bottom);
  };
  int start = 0;
  for (int i = 0; i + 1 < n; ++i) {
    if (hidden(points[i], points[i + 1])) {
      if (i > start)
        c.PolylineDevice(points + start, i - start + 1);
      start = i + 1;
    }
  }
  if (start < n - 1)
    c.PolylineDevice(points + start, n - start);
  else
    c.PolylineDevice(points + n - 1, 1); // only moves the current point to the end
}

QPoint TLinkDrawBot::LabelOrigin() {
  const TVertex p = Spline->Evaluate(0.5f);
  const QString name = RelationName();
  const int w = Canvas->Scale(Canvas->TextWidth(name));
  const int h = Canvas->Scale(Canvas->TextHeight(name));
  // Centred on the name alone; a "* " in front pushes the name right.
  return QPoint(Nearest(p.X - w / 2.0), Nearest(p.Y - h / 2.0));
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

void TAggLinkDrawBot::SetAggregate(TNoteItem* aggNote, TLinkItem* link, TSheetItem* sheet) {
  AggNote = aggNote;
  Link = link;
  Sheet = sheet;
  auto* agg = dynamic_cast<TAggSpline*>(Spline.get());
  if (!agg) {
    Spline = std::make_unique<TAggSpline>();
    agg = static_cast<TAggSpline*>(Spline.get());
  }
  agg->BuildAggregate(aggNote, link, sheet);
  FFromBoxKnown = false;
}

// The same drawing on the aggregation curve; the end mark still walks out of the real
// from-note's box when that note is on the sheet.
void TAggLinkDrawBot::Draw() { TLinkDrawBot::Draw(); }

// ---------------------------------------------------------------------------------------------
// Selection frame

TSelDrawBot::TSelDrawBot(TVCanvas* canvas) : TDrawBot(canvas) {}

void TSelDrawBot::BeginDrag(const std::vector<TNoteItem*>& notes, int x, int y) {
  Notes = notes;
  bool first = true;
  int right = 0, bottom = 0;
  for (const TNoteItem* note : Notes) {
    const TPosItem* p = LastPositionOn(note, Sheet);
    if (!p)
      continue;
    const int r = p->X() + note->Width();
    const int b = p->Y() + note->Height();
    if (first) {
      BoundsLeft = p->X();
      BoundsTop = p->Y();
      right = r;
      bottom = b;
      first = false;
    } else {
      BoundsLeft = std::min(BoundsLeft, p->X());
      BoundsTop = std::min(BoundsTop, p->Y());
      right = std::max(right, r);
      bottom = std::max(bottom, b);
    }
  }
  if (first) {
    BoundsLeft = BoundsTop = 0;
  }
  BoundsWidth = right - BoundsLeft;
  BoundsHeight = bottom - BoundsTop;
  GrabX = x - BoundsLeft;
  GrabY = y - BoundsTop;
  LastX = x;
  LastY = y;
}

void TSelDrawBot::Frame(int mx, int my) {
  TVCanvas& c = *Canvas;
  c.Pen->SetMode(TPenMode::Xor);
  c.Pen->SetColor(0xFFFFFF);
  c.Brush().SetStyle(TBrushStyle::Clear);
  c.Rectangle(mx - GrabX, my - GrabY, mx - GrabX + BoundsWidth, my - GrabY + BoundsHeight);
  c.Pen->SetMode(TPenMode::Copy);
}

void TSelDrawBot::Draw() {
  if (Notes.empty() || !Sheet)
    throw EInvalidPointer("TSelDrawBot: Members not initialized...");
  Frame(MouseX, MouseY);
  Frame(LastX, LastY);
  LastX = MouseX;
  LastY = MouseY;
}

void TSelDrawBot::ShowLast() { Frame(LastX, LastY); }
