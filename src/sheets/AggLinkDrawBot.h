#pragma once
// Draws a link along the aggregation curve to the note that stands in for its to-note.
#include "LinkDrawBot.h"

class TAggLinkDrawBot : public TLinkDrawBot {
public:
  explicit TAggLinkDrawBot(TVCanvas* canvas) : TLinkDrawBot(canvas) {}

  TNoteItem* AggNote = nullptr; // not owned

  void SetAggregate(TNoteItem* aggNote, TLinkItem* link, TSheetItem* sheet);
  void Draw() override;

protected:
  // The to-note's box, or the aggregation note's where it stands in for the to-note.
  bool EndBox(QRect& box) const override;
};
