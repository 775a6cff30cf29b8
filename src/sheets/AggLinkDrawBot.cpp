#include "AggLinkDrawBot.h"

#include "Items.h"

#include <memory>

void TAggLinkDrawBot::SetAggregate(TNoteItem* aggNote, TLinkItem* link, TSheetItem* sheet) {
  AggNote = aggNote;
  Link = link;
  Sheet = sheet;
  LabelAt = 0.5f;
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

bool TAggLinkDrawBot::EndBox(QRect& box) const {
  if (!Link || !Link->ToNote() || Link->ToNote()->IsPlacedOn(Sheet) || !AggNote)
    return TLinkDrawBot::EndBox(box);
  const TPosItem* p = LastPositionOn(AggNote, Sheet);
  if (!p)
    return false;
  box = QRect(p->X(), p->Y(), AggNote->Width(), AggNote->Height());
  return true;
}
