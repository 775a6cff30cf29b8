#include "SheetView.h"

#include "Container.h"
#include "DrawBots.h"
#include "SheetText.h"
#include "VCanvas.h"

#include <QHash>
#include <algorithm>
#include <cstdlib>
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

// The first placed position of the note on the sheet: links leaving a note with two
// positions here are gathered once.
static bool IsFirstPlaced(const TPosItem* p, const TSheetItem* sheet) {
  for (TPoolItem* item : p->Note()->Positions()) {
    const auto* q = static_cast<const TPosItem*>(item);
    if (q->Sheet() == sheet && q->IsPlaced())
      return q == p;
  }
  return false;
}

const std::vector<TSheetView::TOrderedLink>& TSheetView::DrawableLinks() {
  FLinks.clear();
  const TLinkPool& pool = Container->LinkPool();
  if (pool.SubsetActive()) {
    for (int i = 0, n = Container->LinkCount(); i < n; ++i) {
      TLinkItem* link = Container->Link(i);
      if (Container->LinkVisibleOn(link, Sheet))
        FLinks.push_back({i, link});
    }
    return FLinks;
  }
  for (TPoolItem* item : Sheet->Positions()) {
    const auto* p = static_cast<const TPosItem*>(item);
    if (!p->IsPlaced() || !IsFirstPlaced(p, Sheet))
      continue;
    for (TPoolItem* l : p->Note()->LinksOut()) {
      auto* link = static_cast<TLinkItem*>(l);
      if (link->ToNote()->IsPlacedOn(Sheet))
        FLinks.push_back({pool.IndexOf(link), link});
    }
  }
  return FLinks;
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

const TSheetView::THitSamples& TSheetView::HitSamplesFor(const TLinkItem* link,
                                                         const TBSpline& spline) {
  if (FHits.size() > 100000)
    FHits.clear();
  THitSamples& e = FHits[link];
  const TSplineKey key = KeyOf(spline);
  if (e.Filled && e.Key == key)
    return e;
  e.Key = key;
  e.Filled = true;
  e.Count = HitSamples(spline, e.Points);
  e.Left = e.Right = e.Points[0].x();
  e.Top = e.Bottom = e.Points[0].y();
  for (int i = 1; i < e.Count; ++i) {
    e.Left = std::min(e.Left, e.Points[i].x());
    e.Right = std::max(e.Right, e.Points[i].x());
    e.Top = std::min(e.Top, e.Points[i].y());
    e.Bottom = std::max(e.Bottom, e.Points[i].y());
  }
  return e;
}

TLinkItem* TSheetView::LinkAt(int x, int y) {
  const int sx = Canvas->Unscale(x);
  const int sy = Canvas->Unscale(y);
  const int tolerance = Canvas->Unscale(3);
  // Only links whose samples' box (widened by the tolerance) holds the point are looked at
  // sample by sample, earliest in the pool first; the samples are IsNear's own.
  std::vector<std::pair<TOrderedLink, const THitSamples*>> near;
  TJEXSpline spline;
  for (const TOrderedLink& o : DrawableLinks()) {
    spline.BuildFromLink(o.Link, Sheet);
    if (spline.VertexCount() < 4)
      continue;
    const THitSamples& h = HitSamplesFor(o.Link, spline);
    if (sx <= h.Left - tolerance || sx >= h.Right + tolerance || sy <= h.Top - tolerance ||
        sy >= h.Bottom + tolerance)
      continue;
    near.push_back({o, &h});
  }
  std::sort(near.begin(), near.end(),
            [](const auto& a, const auto& b) { return a.first.Order < b.first.Order; });
  for (const auto& [o, h] : near)
    for (int i = 0; i < h->Count; ++i)
      if (std::abs(h->Points[i].x() - sx) < tolerance && std::abs(h->Points[i].y() - sy) < tolerance)
        return o.Link;
  return nullptr;
}

int TSheetView::LinkHandleAt(int x, int y) {
  const int sx = Canvas->Unscale(x);
  const int sy = Canvas->Unscale(y);
  int best = 2;
  int bestOrder = 0;
  TJEXSpline spline;
  for (const TOrderedLink& o : DrawableLinks()) {
    if (best != 2 && o.Order > bestOrder)
      continue;
    spline.BuildFromLink(o.Link, Sheet);
    if (spline.VertexCount() < 4)
      continue;
    const int handle = spline.HandleAt(sx, sy);
    if (handle != 2 && (best == 2 || o.Order < bestOrder)) {
      best = handle;
      bestOrder = o.Order;
    }
  }
  return best;
}

namespace {
// What the label of a relation type needs, measured once per paint.
struct TLabelSize {
  int Centre = 0; // the width Draw centres on (the name alone)
  int Height = 0;
  double Drawn = 0;     // sheet-unit width of the name as drawn
  double DrawnStar = 0; // the same with "* " in front
  double DrawnHeight = 0;
};
} // namespace

void TSheetView::Paint() {
  Prune();
  const QRect area = SkipHidden ? Canvas->VisibleSheetRect()
                                : QRect(QPoint(-1000000000, -1000000000),
                                        QPoint(1000000000, 1000000000));
  const double s = Canvas->ScaleFactor;
  TLinkItem* focused = FocusedLink();
  bool focusedMet = false;
  NoteBot->ProjectFolder = FromCp1252(Container->Directory());

  QHash<const void*, TLabelSize> labels;
  const auto labelSize = [&](const TLinkItem* link) -> const TLabelSize& {
    auto it = labels.find(link->Relation());
    if (it != labels.end())
      return it.value();
    TLabelSize l;
    const QString name =
        link->Relation() ? FromCp1252(link->Relation()->Caption()) : QString();
    l.Centre = Canvas->Scale(Canvas->TextWidth(name));
    l.Height = Canvas->Scale(Canvas->TextHeight(name));
    if (s > 0) {
      l.Drawn = Canvas->DrawnTextWidth(name) / s;
      l.DrawnStar = Canvas->DrawnTextWidth(QStringLiteral("* ") + name) / s;
      l.DrawnHeight = Canvas->DrawnTextHeight() / s;
    }
    return labels.insert(link->Relation(), l).value();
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
    const TVertex p = bot.Spline->Evaluate(0.5f);
    const int left = Nearest(p.X - l.Centre / 2.0);
    const int top = Nearest(p.Y - l.Height / 2.0);
    const double width = bot.Link->Sheet() != Sheet ? l.DrawnStar : l.Drawn;
    const QRect r(QPoint(left - 3, top - 3),
                  QPoint(left + static_cast<int>(width * 1.1) + 6,
                         top + static_cast<int>(l.DrawnHeight) + 6));
    return r.intersects(area);
  };

  // Links in link-pool order, the focused one held back.
  std::vector<TOrderedLink> links;
  for (const TOrderedLink& o : DrawableLinks()) {
    if (!ShowAllRelations && o.Link->Sheet() != Sheet)
      continue;
    if (o.Link == focused) {
      focusedMet = true;
      continue;
    }
    LinkBot->SetFullMode();
    LinkBot->SetLink(o.Link, Sheet);
    if (linkShows(*LinkBot))
      links.push_back(o);
  }
  std::sort(links.begin(), links.end(),
            [](const TOrderedLink& a, const TOrderedLink& b) { return a.Order < b.Order; });
  for (const TOrderedLink& o : links) {
    LinkBot->SetFullMode();
    LinkBot->SetLink(o.Link, Sheet);
    LinkBot->Draw();
  }

  if (ShowAllRelations) {
    AggBot->SetFullMode();
    for (TPoolItem* item : Sheet->Positions()) {
      TNoteItem* note = static_cast<TPosItem*>(item)->Note();
      if (!note->IsAggregation() || !note->IsPlacedOn(Sheet))
        continue;
      for (TLinkItem* link : Container->AggregatedLinks(note, Sheet)) {
        AggBot->SetAggregate(note, link, Sheet);
        if (linkShows(*AggBot))
          AggBot->Draw();
      }
    }
  }

  std::unordered_set<const TPosItem*> selected;
  if (FSelection.size() > 8)
    selected.insert(FSelection.begin(), FSelection.end());
  for (TPosItem* p : SheetPositions()) {
    NoteBot->SetFullMode();
    NoteBot->Selected = FSelection.size() > 8
                            ? selected.count(p) > 0
                            : std::find(FSelection.begin(), FSelection.end(), p) != FSelection.end();
    NoteBot->Note = p->Note();
    if (NoteBot->MayShowIn(area))
      NoteBot->Draw();
  }

  if (focusedMet) {
    LinkBot->SetFullMode();
    LinkBot->SetLink(focused, Sheet);
    LinkBot->Selected = true;
    LinkBot->Draw();
  }
}
