/*
 * Moves an outline around a group of notes by inverting pixels, so a second stroke at the same
 * place restores them. BeginDrag measures the group, ShowLast toggles the outline at the last
 * point, and Draw carries it on to the mouse.
 */
#include "SelDrawBot.h"

#include "Items.h"
#include "SheetErrors.h"

#include <algorithm>

TSelDrawBot::TSelDrawBot(TVCanvas* canvas) : TDrawBot(canvas) {}

// Sheet must be set first: notes without a position on it are left out of the bounds.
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
  // Grabbing at x = 55 with the left edge at 40 gives 15; a mouse at 100 then puts the edge at 85.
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
  // Erases the old outline, which must already be showing or this would draw it; with the mouse
  // unmoved both strokes cancel.
  Frame(LastX, LastY);
  LastX = MouseX;
  LastY = MouseY;
}

void TSelDrawBot::ShowLast() { Frame(LastX, LastY); }
