#include "SheetView.h"

#include <QFile>
#include <QtGlobal>

#include "Container.h"
#include "DrawBots.h"
#include "SheetText.h"
#include "VCanvas.h"

#include <QHash>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <unordered_set>

// The pools are walked through the items' membership lists rather than in full: a sheet's
// Positions list and a note's LinksOut hold exactly what the sheet needs, and the pools'
// constant-time IndexOf restores pool order where it matters (draw order, first hit). While a
// pool shows a search subset its own order rules, so the full walk is used then.

TSheetView::TSheetView(TContainer* container, TSheetItem* sheet, TVCanvas* canvas)
    : TView(container), Sheet(sheet), Canvas(canvas),
      NoteBot(std::make_unique<TNoteDrawBot>(canvas)),
      LinkBot(std::make_unique<TLinkDrawBot>(canvas)),
      AggBot(std::make_unique<TAggLinkDrawBot>(canvas)) {
  NoteBot->Sheet = sheet;
}

TSheetView::~TSheetView() = default;

const std::vector<TPosItem*>& TSheetView::SheetPositions() {
  FPositions.clear();
  const TPosPool& pool = Container->PosPool();
  if (pool.SubsetActive()) {
    for (int i = 0, n = Container->PositionCount(); i < n; ++i) {
      TPosItem* p = Container->Position(i);
      if (p->Sheet() == Sheet)
        FPositions.push_back(p);
    }
    return FPositions;
  }
  bool ordered = true;
  int last = -1;
  for (TPoolItem* item : Sheet->Positions()) {
    const int at = pool.IndexOf(item);
    if (at < last)
      ordered = false;
    last = at;
    FPositions.push_back(static_cast<TPosItem*>(item));
  }
  if (!ordered)
    std::sort(FPositions.begin(), FPositions.end(), [&pool](TPosItem* a, TPosItem* b) {
      return pool.IndexOf(a) < pool.IndexOf(b);
    });
  return FPositions;
}

const std::vector<TSheetView::TOrderedLink>& TSheetView::DrawableLinks() {
  FLinks.clear();
  const TLinkPool& pool = Container->LinkPool();
  TVertex v[4];
  if (pool.SubsetActive()) {
    for (int i = 0, n = Container->LinkCount(); i < n; ++i) {
      TLinkItem* link = Container->Link(i);
      if (!Container->LinkVisibleOn(link, Sheet))
        continue;
      const TNoteItem* from = link->FromNote();
      const TNoteItem* to = link->ToNote();
      const TPosItem* fromBox = LastPositionOn(from, Sheet);
      const TPosItem* toBox = LastPositionOn(to, Sheet);
      LinkVertices(link, from, fromBox, to, toBox, v);
      FLinks.push_back({i, link, KeyOfVertices(v), fromBox, toBox});
    }
    return FLinks;
  }
  // Each placed note's outgoing links once, from its first placed position here; one walk
  // over a note's positions gives both whether it is placed and where its box is.
  for (TPoolItem* item : Sheet->Positions()) {
    const auto* p = static_cast<const TPosItem*>(item);
    if (!p->IsPlaced())
      continue;
    const TNoteItem* from = p->Note();
    const TPosItem* firstPlaced = nullptr;
    const TPosItem* fromBox = nullptr;
    for (TPoolItem* m : from->Positions()) {
      const auto* q = static_cast<const TPosItem*>(m);
      if (q->Sheet() != Sheet)
        continue;
      fromBox = q;
      if (!firstPlaced && q->IsPlaced())
        firstPlaced = q;
    }
    if (firstPlaced != p)
      continue;
    for (TPoolItem* l : from->LinksOut()) {
      auto* link = static_cast<TLinkItem*>(l);
      const TNoteItem* to = link->ToNote();
      const TPosItem* toBox = nullptr;
      bool placed = false;
      for (TPoolItem* m : to->Positions()) {
        const auto* q = static_cast<const TPosItem*>(m);
        if (q->Sheet() != Sheet)
          continue;
        toBox = q;
        placed = placed || q->IsPlaced();
      }
      if (!placed)
        continue;
      LinkVertices(link, from, fromBox, to, toBox, v);
      FLinks.push_back({pool.IndexOf(link), link, KeyOfVertices(v), fromBox, toBox});
    }
  }
  return FLinks;
}

const std::vector<TSheetView::TLinkCache*>& TSheetView::LinkEntries() {
  // Entries of links deleted since are only dropped all at once.
  if (FCache.size() > 4 * FLinks.size() + 1000) {
    FCache.clear();
    FLastLinks.clear();
    FLastEntries.clear();
  }
  FEntries.clear();
  for (std::size_t i = 0; i < FLinks.size(); ++i) {
    const TOrderedLink& o = FLinks[i];
    TLinkCache* e = i < FLastLinks.size() && FLastLinks[i] == o.Link ? FLastEntries[i]
                                                                      : &FCache[o.Link];
    if (!e->Filled || !(e->Key == o.Key)) {
      TBSpline spline;
      BuildFromKey(spline, o.Key);
      e->Key = o.Key;
      e->Filled = true;
      e->HitFilled = false;
      e->Hull = SplineHull(spline);
      e->Middle = spline.Evaluate(0.5f);
    }
    FEntries.push_back(e);
  }
  FLastLinks.resize(FLinks.size());
  for (std::size_t i = 0; i < FLinks.size(); ++i)
    FLastLinks[i] = FLinks[i].Link;
  FLastEntries = FEntries;
  return FEntries;
}

// Only the mouse needs the samples: a paint leaves them to the first hit test.
void TSheetView::FillHitSamples(TLinkCache& e) {
  if (e.HitFilled)
    return;
  e.HitFilled = true;
  TBSpline spline;
  BuildFromKey(spline, e.Key);
  e.Count = HitSamples(spline, e.Points);
  e.Runs = 0;
  e.HitBox = QRect();
  for (int start = 0; start < e.Count; start += RunLength) {
    // The box holds the next run's first sample too: the segment to it is this run's.
    const int end = std::min(start + RunLength + 1, e.Count);
    int left = e.Points[start].x(), right = left;
    int top = e.Points[start].y(), bottom = top;
    for (int k = start + 1; k < end; ++k) {
      left = std::min(left, e.Points[k].x());
      right = std::max(right, e.Points[k].x());
      top = std::min(top, e.Points[k].y());
      bottom = std::max(bottom, e.Points[k].y());
    }
    const QRect box(QPoint(left, top), QPoint(right, bottom));
    e.RunBox[e.Runs++] = box;
    e.HitBox = start == 0 ? box : e.HitBox.united(box);
  }
}

void TSheetView::Prune() {
  if (FSelection.empty())
    return;
  // Only addresses are compared: a position deleted since is never touched.
  const TRelationShip& live = Sheet->Positions();
  if (FSelection.size() <= 8) {
    for (auto i = FSelection.size(); i-- > 0;)
      if (std::find(live.begin(), live.end(), FSelection[i]) == live.end())
        FSelection.erase(FSelection.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
  const std::unordered_set<const TPoolItem*> set(live.begin(), live.end());
  std::erase_if(FSelection, [&set](const TPosItem* p) { return !set.count(p); });
}

const std::vector<TPosItem*>& TSheetView::Selection() {
  Prune();
  return FSelection;
}

std::vector<TNoteItem*> TSheetView::SelectedNotes() {
  Prune();
  std::vector<TNoteItem*> notes;
  notes.reserve(FSelection.size());
  for (const TPosItem* p : FSelection)
    notes.push_back(p->Note());
  return notes;
}

bool TSheetView::IsSelected(const TNoteItem* note) {
  Prune();
  return std::any_of(FSelection.begin(), FSelection.end(),
                     [note](const TPosItem* p) { return p->Note() == note; });
}

void TSheetView::Select(TNoteItem* note) {
  if (!note)
    return;
  // The note's first position on this sheet in pool order.
  TPosItem* first = nullptr;
  int firstAt = 0;
  if (Container->PosPool().SubsetActive()) {
    for (TPosItem* p : SheetPositions())
      if (p->Note() == note) {
        first = p;
        break;
      }
  } else {
    for (TPoolItem* item : note->Positions()) {
      auto* p = static_cast<TPosItem*>(item);
      const int at = Container->PosPool().IndexOf(p);
      if (p->Sheet() == Sheet && (!first || at < firstAt)) {
        first = p;
        firstAt = at;
      }
    }
  }
  if (first && std::find(FSelection.begin(), FSelection.end(), first) == FSelection.end())
    FSelection.push_back(first);
}

void TSheetView::SelectInRect(int x1, int y1, int x2, int y2) {
  if (x2 < x1)
    std::swap(x1, x2);
  if (y2 < y1)
    std::swap(y1, y2);
  x1 = Canvas->Unscale(x1);
  y1 = Canvas->Unscale(y1);
  x2 = Canvas->Unscale(x2);
  y2 = Canvas->Unscale(y2);
  // Select changes no position, so the list stays valid while it is walked.
  const std::vector<TPosItem*> positions = SheetPositions();
  for (const TPosItem* p : positions)
    if (x1 <= p->X() && p->X() < x2 && y1 <= p->Y() && p->Y() < y2 &&
        p->Note()->IsPlacedOn(Sheet))
      Select(p->Note());
}

TLinkItem* TSheetView::FocusedLink() const {
  return FFocusedLink && Container->LinkPool().Contains(FFocusedLink) ? FFocusedLink : nullptr;
}

void TSheetView::FocusLink(TLinkItem* link) {
  if (link)
    FFocusedLink = link;
}

TNoteItem* TSheetView::NoteAt(int x, int y) {
  const int sx = Canvas->Unscale(x);
  const int sy = Canvas->Unscale(y);
  for (const TPosItem* p : SheetPositions()) {
    TNoteItem* note = p->Note();
    if (p->X() <= sx && sx < p->X() + note->Width() && p->Y() <= sy &&
        sy < p->Y() + note->Height() && note->IsPlacedOn(Sheet))
      return note;
  }
  return nullptr;
}

int TSheetView::CornerAt(int x, int y) {
  const TNoteItem* note = NoteAt(x, y);
  if (!note)
    return 4;
  const TPosItem* p = LastPositionOn(note, Sheet);
  if (!p)
    return 4;
  const int sx = Canvas->Unscale(x);
  const int sy = Canvas->Unscale(y);
  const int px = p->X(), py = p->Y(), w = note->Width(), h = note->Height();
  const bool left = std::abs(sx - px) < 7;
  const bool right = std::abs(sx - (px + w)) < 7;
  const bool top = std::abs(sy - py) < 7;
  const bool bottom = std::abs(sy - (py + h)) < 7;
  if (left && top)
    return 0;
  if (right && top)
    return 1;
  if (left && bottom)
    return 2;
  if (right && bottom)
    return 3;
  return 4;
}

TLinkItem* TSheetView::LinkAt(int x, int y) {
  const int sx = Canvas->Unscale(x);
  const int sy = Canvas->Unscale(y);
  const int tolerance = Canvas->Unscale(3);
  // A point hits a link near one of IsNear's samples, or anywhere on its drawn stroke: within
  // half the pen width and the tolerance of the line through the samples. A run's samples can
  // only do so when the run's box, widened by that much, holds the point. The earliest link in
  // the pool wins.
  const std::vector<TOrderedLink>& links = DrawableLinks();
  const std::vector<TLinkCache*>& entries = LinkEntries();
  TLinkItem* best = nullptr;
  int bestOrder = 0;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const TOrderedLink& o = links[i];
    if (best && o.Order > bestOrder)
      continue;
    const double reach = StrokeReach(o.Link->LineWidth(), Canvas->ScaleFactor);
    const int widen = std::max(tolerance, static_cast<int>(std::ceil(reach)));
    const auto near = [&](const QRect& b) {
      return b.left() - widen < sx && sx < b.right() + widen && b.top() - widen < sy &&
             sy < b.bottom() + widen;
    };
    TLinkCache& e = *entries[i];
    // Every sample lies in the hull of the vertices (rounded to the nearest unit).
    const QRect hull(QPoint(static_cast<int>(std::floor(e.Hull.Left)) - 1, static_cast<int>(std::floor(e.Hull.Top)) - 1),
                     QPoint(static_cast<int>(std::ceil(e.Hull.Right)) + 1, static_cast<int>(std::ceil(e.Hull.Bottom)) + 1));
    if (!near(hull))
      continue;
    FillHitSamples(e);
    if (!near(e.HitBox))
      continue;
    bool hit = false;
    for (int r = 0; r < e.Runs && !hit; ++r) {
      if (!near(e.RunBox[r]))
        continue;
      const int begin = r * RunLength, end = std::min(begin + RunLength, e.Count);
      for (int k = begin; k < end; ++k)
        if (std::abs(e.Points[k].x() - sx) < tolerance &&
            std::abs(e.Points[k].y() - sy) < tolerance) {
          hit = true;
          break;
        }
      // The segment to the next run's first sample belongs to this run.
      if (!hit)
        hit = PolylineNear(&e.Points[begin], std::min(end + 1, e.Count) - begin, sx, sy, reach);
    }
    if (hit) {
      best = o.Link;
      bestOrder = o.Order;
    }
  }
  return best;
}

int TSheetView::LinkHandleAt(int x, int y) {
  const int sx = Canvas->Unscale(x);
  const int sy = Canvas->Unscale(y);
  // The drag squares of HandleRect, straight from the vertices: handle 0 on the to-note's
  // control vertex (entry 3), handle 1 on the from-note's (entry 2).
  // Vertices are whole numbers, which Nearest leaves as they are.
  const auto whole = [](float v) {
    const int i = static_cast<int>(v);
    return static_cast<float>(i) == v ? i : Nearest(v);
  };
  const auto inside = [sx, sy, &whole](float vx, float vy) {
    const int cx = whole(vx), cy = whole(vy);
    return cx - 4 < sx && sx < cx + 4 && cy - 4 < sy && sy < cy + 4;
  };
  int best = 2;
  int bestOrder = 0;
  for (const TOrderedLink& o : DrawableLinks()) {
    if (best != 2 && o.Order > bestOrder)
      continue;
    const float* v = o.Key.V;
    const int handle = inside(v[4], v[5]) ? 0 : inside(v[2], v[3]) ? 1 : 2;
    if (handle != 2) {
      best = handle;
      bestOrder = o.Order;
    }
  }
  return best;
}

float TSheetView::LabelAt(const TLinkItem* link) const {
  const auto place = FLabelPlaces.find(link);
  return place == FLabelPlaces.end() ? 0.5f : place->second.At;
}

void TSheetView::PlaceSharedLabels(const std::vector<const TOrderedLink*>& links) {
  FLabelPlaces.clear();
  // The links by their pair of notes (either way round), each pair in link-pool order; most
  // pairs have one link and need nothing.
  std::vector<TPairEntry>& entries = FPairs;
  entries.clear();
  for (const TOrderedLink* o : links) {
    const void* a = o->Link->FromNote();
    const void* b = o->Link->ToNote();
    entries.push_back(a < b ? TPairEntry{a, b, o} : TPairEntry{b, a, o});
  }
  std::sort(entries.begin(), entries.end(), [](const TPairEntry& x, const TPairEntry& y) {
    return std::tie(x.A, x.B, x.Link->Order) < std::tie(y.A, y.B, y.Link->Order);
  });
  TLinkDrawBot& bot = *LinkBot;
  std::vector<QRectF>& taken = FTaken;
  for (std::size_t first = 0, next = 0; first < entries.size(); first = next) {
    next = first + 1;
    while (next < entries.size() && entries[next].A == entries[first].A &&
           entries[next].B == entries[first].B)
      ++next;
    const std::size_t count = next - first;
    if (count < 2)
      continue;
    taken.clear();
    TBSpline spline;
    for (std::size_t i = 0; i < count; ++i) {
      const TOrderedLink& o = *entries[first + i].Link;
      BuildFromKey(spline, o.Key);
      bot.Link = o.Link;
      bot.Sheet = Sheet;
      const QString name = bot.RelationName();
      const double w = Canvas->Scale(Canvas->TextWidth(name));
      const double h = Canvas->Scale(Canvas->TextHeight(name));
      const double drawn = Canvas->Scale(Canvas->TextWidth(bot.LabelText()));
      // The label's box with a little room around it, centred on the name as Draw does.
      const auto boxAt = [&](float t) {
        const TVertex p = spline.Evaluate(t);
        return QRectF(p.X - w / 2 - 5, p.Y - h / 2 - 1, drawn + 10, h + 2);
      };
      const auto clear = [&](const QRectF& r) {
        return std::none_of(taken.begin(), taken.end(),
                            [&r](const QRectF& k) { return k.intersects(r); });
      };
      // Outward from the middle, alternating sides, until the box is clear of those placed.
      float at = 0.5f;
      bool found = clear(boxAt(at));
      for (int step = 1; !found && step <= 15; ++step)
        for (const float t : {0.5f + 0.03f * step, 0.5f - 0.03f * step})
          if (!found && clear(boxAt(t))) {
            at = t;
            found = true;
          }
      if (!found) // no free place: spread them evenly at least
        at = 0.15f + 0.7f * static_cast<float>(i) / static_cast<float>(count - 1);
      taken.push_back(boxAt(at));
      FLabelPlaces[o.Link] = TLabelPlace{at, spline.Evaluate(at)};
    }
  }
  bot.Link = nullptr;
}

void TSheetView::Paint() {
  Prune();
  const QRect area = SkipHidden ? Canvas->VisibleSheetRect()
                                : QRect(QPoint(-1000000000, -1000000000),
                                        QPoint(1000000000, 1000000000));
  const double s = Canvas->ScaleFactor;
  TLinkItem* focused = FocusedLink();
  bool focusedMet = false;
  NoteBot->ProjectFolder = QFile::decodeName(QByteArray::fromStdString(Container->Directory()));

  // Kept from the first paint while the project is fixed.
  const bool kept = ProjectFixed && FFixedKept;
  FFixedKept = false;
  std::unordered_map<const void*, TLabelSize>& labels = FLabelSizes;
  if (!kept)
    labels.clear();
  const auto labelSize = [&](const TLinkItem* link) -> const TLabelSize& {
    auto it = labels.find(link->Relation());
    if (it != labels.end())
      return it->second;
    TLabelSize l;
    const QString name =
        link->Relation() ? FromModelText(link->Relation()->Caption()) : QString();
    l.Centre = Canvas->Scale(Canvas->TextWidth(name));
    l.Height = Canvas->Scale(Canvas->TextHeight(name));
    if (s > 0) {
      l.Drawn = Canvas->DrawnTextWidth(name) / s;
      l.DrawnStar = Canvas->DrawnTextWidth(QStringLiteral("* ") + name) / s;
      l.DrawnHeight = Canvas->DrawnTextHeight() / s;
    }
    return labels.emplace(link->Relation(), l).first->second;
  };
  // Whether anything the bot would draw for its current spline falls inside the area.
  const auto linkShows = [&](TLinkDrawBot& bot) {
    if (s <= 0)
      return true;
    if (bot.CurveExtent().intersects(area))
      return true;
    if (!bot.DrawLabel || !bot.Spline || bot.Spline->VertexCount() < 4)
      return false;
    const TLabelSize& l = labelSize(bot.Link);
    const TVertex p = bot.Spline->Evaluate(bot.LabelAt);
    const int left = Nearest(p.X - l.Centre / 2.0);
    const int top = Nearest(p.Y - l.Height / 2.0);
    const double width = bot.Link->Sheet() != Sheet ? l.DrawnStar : l.Drawn;
    const QRect r(QPoint(left - 3, top - 3),
                  QPoint(left + static_cast<int>(width * 1.1) + 6,
                         top + static_cast<int>(l.DrawnHeight) + 6));
    return r.intersects(area);
  };

  // The same test from what is kept of a link's vertices, as the link bot in full mode would
  // see it after SetLink.
  const auto linkShowsKept = [&](const TLinkItem* link, const TLinkCache& e) {
    if (s <= 0)
      return true;
    const int margin = std::max(link->LineWidth(), 1) + 7;
    const QRect extent(QPoint(static_cast<int>(std::floor(e.Hull.Left)) - margin,
                              static_cast<int>(std::floor(e.Hull.Top)) - margin),
                       QPoint(static_cast<int>(std::ceil(e.Hull.Right)) + margin,
                              static_cast<int>(std::ceil(e.Hull.Bottom)) + margin));
    if (extent.intersects(area))
      return true;
    const TLabelSize& l = labelSize(link);
    const auto place = FLabelPlaces.find(link);
    const TVertex middle = place == FLabelPlaces.end() ? e.Middle : place->second.Point;
    const int left = Nearest(middle.X - l.Centre / 2.0);
    const int top = Nearest(middle.Y - l.Height / 2.0);
    const double width = link->Sheet() != Sheet ? l.DrawnStar : l.Drawn;
    const QRect r(QPoint(left - 3, top - 3),
                  QPoint(left + static_cast<int>(width * 1.1) + 6,
                         top + static_cast<int>(l.DrawnHeight) + 6));
    return r.intersects(area);
  };

  // Links in link-pool order, the focused one held back.
  const std::vector<TOrderedLink>& drawable = kept ? FLinks : DrawableLinks();
  const std::vector<TLinkCache*>& entries = kept ? FEntries : LinkEntries();
  if (!kept) {
    std::vector<const TOrderedLink*>& shown = FShown;
    shown.clear();
    for (const TOrderedLink& o : drawable)
      if (ShowAllRelations || o.Link->Sheet() == Sheet)
        shown.push_back(&o);
    PlaceSharedLabels(shown);
  }
  const bool smooth = Canvas->Smooth();
  FLabels.clear();
  LinkBot->LabelSink = &FLabels;
  AggBot->LabelSink = &FLabels;

  std::vector<TOrderedLink>& links = FDrawList;
  links.clear();
  for (std::size_t i = 0; i < drawable.size(); ++i) {
    const TOrderedLink& o = drawable[i];
    if (!ShowAllRelations && o.Link->Sheet() != Sheet)
      continue;
    if (o.Link == focused) {
      focusedMet = true;
      continue;
    }
    if (linkShowsKept(o.Link, *entries[i]))
      links.push_back(o);
  }
  std::sort(links.begin(), links.end(),
            [](const TOrderedLink& a, const TOrderedLink& b) { return a.Order < b.Order; });
  // In the smooth style the curves are filled together, and the end marks drawn over them
  // afterwards: each circle still hides its own line, and no curve runs over a mark.
  // The gathered lines are filled even when a failure cuts the paint short.
  struct TLinesGuard {
    TVCanvas* Canvas;
    ~TLinesGuard() {
      if (Canvas)
        Canvas->EndLines();
    }
    void End() {
      Canvas->EndLines();
      Canvas = nullptr;
    }
  } lines{smooth ? Canvas : nullptr};
  if (smooth)
    Canvas->BeginLines();
  for (const TOrderedLink& o : links)
    DrawGuarded([&] {
      LinkBot->SetFullMode();
      LinkBot->SetKnownLink(o.Link, Sheet, o.Key, o.FromBox, o.ToBox);
      LinkBot->LabelAt = LabelAt(o.Link);
      LinkBot->DrawEndMark = !smooth;
      LinkBot->Draw();
    });
  if (smooth) {
    lines.End();
    for (const TOrderedLink& o : links) {
      // Marks too small to be seen at this zoom are left out: this pass draws nothing then.
      if (!Canvas->MarkVisible(8) && !Canvas->MarkVisible(TLinkDrawBot::ArrowLength(o.Link->LineWidth())))
        continue;
      // A link that failed was reported by the pass above.
      try {
        LinkBot->SetFullMode();
        LinkBot->SetKnownLink(o.Link, Sheet, o.Key, o.FromBox, o.ToBox);
        LinkBot->LabelAt = LabelAt(o.Link);
        LinkBot->DrawCurve = false;
        LinkBot->DrawLabel = false;
        LinkBot->Draw();
      } catch (const std::exception&) {
      }
    }
  }

  if (ShowAllRelations && kept) {
    AggBot->SetFullMode();
    for (const auto& aggregated : FFixedAggregated)
      DrawGuarded([&] {
        for (TLinkItem* link : aggregated.second)
          DrawGuarded([&] {
            AggBot->SetAggregate(aggregated.first, link, Sheet);
            if (linkShows(*AggBot))
              AggBot->Draw();
          });
      });
  } else if (ShowAllRelations) {
    AggBot->SetFullMode();
    FFixedAggregated.clear();
    // Which notes are placed: every link of the aggregated sheets asks, so the answer is one
    // probe of a table kept from paint to paint.
    bool anyAggregation = false;
    for (TPoolItem* item : Sheet->Positions()) {
      const auto* p = static_cast<const TPosItem*>(item);
      if (p->IsPlaced() && p->Note()->IsAggregation()) {
        anyAggregation = true;
        break;
      }
    }
    if (anyAggregation) {
      FPlaced.Clear(Sheet->Positions().MemberCount());
      for (TPoolItem* item : Sheet->Positions()) {
        const auto* p = static_cast<const TPosItem*>(item);
        if (p->IsPlaced())
          FPlaced.Insert(p->Note());
      }
      const auto isPlaced = [this](const TNoteItem* n) { return FPlaced.Contains(n); };
      for (TPoolItem* item : Sheet->Positions()) {
        TNoteItem* note = static_cast<TPosItem*>(item)->Note();
        if (!note->IsAggregation() || !isPlaced(note))
          continue;
        DrawGuarded([&] {
          Container->AggregatedLinks(note, Sheet, isPlaced, FAggregated);
          if (ProjectFixed)
            FFixedAggregated.emplace_back(note, FAggregated);
          for (TLinkItem* link : FAggregated)
            DrawGuarded([&] {
              AggBot->SetAggregate(note, link, Sheet);
              if (linkShows(*AggBot))
                AggBot->Draw();
            });
        });
      }
    }
  }
  LinkBot->LabelSink = nullptr;
  AggBot->LabelSink = nullptr;

  std::vector<const TPosItem*>& selected = FSelectedSorted;
  selected.assign(FSelection.begin(), FSelection.end());
  std::sort(selected.begin(), selected.end());
  for (TPosItem* p : SheetPositions()) {
    NoteBot->SetFullMode();
    NoteBot->Selected = std::binary_search(selected.begin(), selected.end(), p);
    NoteBot->Note = p->Note();
    DrawGuarded([&] {
      if (NoteBot->MayShowIn(area))
        NoteBot->Draw();
    });
  }

  // Labels over every curve and every note, each on its halo: a box never hides one.
  const std::uint32_t ink = InkOn(Sheet->Color());
  for (const TPendingLabel& l : FLabels)
    DrawGuarded([&] {
      if (smooth) {
        Canvas->HaloTextOut(l.At.x(), l.At.y(), l.Text, Sheet->Color());
      } else {
        const std::uint32_t textInk = Canvas->TextInk;
        Canvas->TextInk = ink;
        Canvas->TextOut(l.At.x(), l.At.y(), l.Text);
        Canvas->TextInk = textInk;
      }
    });
  FLabels.clear();

  if (focusedMet)
    DrawGuarded([&] {
      LinkBot->SetFullMode();
      LinkBot->SetLink(focused, Sheet);
      LinkBot->LabelAt = LabelAt(focused);
      LinkBot->Selected = true;
      LinkBot->Draw();
    });
  // Only a paint that got through may be kept.
  FFixedKept = ProjectFixed;
}

void TSheetView::TAddressSet::Clear(std::size_t expected) {
  std::size_t size = 16;
  while (size < 2 * expected)
    size *= 2;
  FSlots.assign(size, nullptr);
  FMask = size - 1;
}

std::size_t TSheetView::TAddressSet::Slot(const void* p, std::size_t mask) {
  // Items are allocated apart by at least a few words: the low bits say little.
  auto h = reinterpret_cast<std::uintptr_t>(p);
  h ^= h >> 17;
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 20) & mask;
}

void TSheetView::TAddressSet::Insert(const void* p) {
  if (!p || FSlots.empty())
    return;
  for (std::size_t i = Slot(p, FMask);; i = (i + 1) & FMask) {
    if (FSlots[i] == p)
      return;
    if (!FSlots[i]) {
      FSlots[i] = p;
      return;
    }
  }
}

bool TSheetView::TAddressSet::Contains(const void* p) const {
  if (!p || FSlots.empty())
    return false;
  for (std::size_t i = Slot(p, FMask);; i = (i + 1) & FMask) {
    if (FSlots[i] == p)
      return true;
    if (!FSlots[i])
      return false;
  }
}

void TSheetView::ReportDrawFailure(const char* what) {
  ++FDrawFailures;
  if (FDrawFailures == 1)
    qWarning("Sheet \"%s\": an element could not be drawn and was left out (%s)",
             Sheet ? Sheet->Caption().c_str() : "", what);
}
