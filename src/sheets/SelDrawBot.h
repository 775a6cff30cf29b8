#pragma once
// Draws the XOR frame around the notes being dragged.
#include "DrawBot.h"

#include <vector>

class TSelDrawBot : public TDrawBot {
public:
  explicit TSelDrawBot(TVCanvas* canvas);

  std::vector<TNoteItem*> Notes; // own list, notes not owned
  TSheetItem* Sheet = nullptr;
  int BoundsLeft = 0;
  int BoundsTop = 0;
  int BoundsWidth = 0;
  int BoundsHeight = 0;
  int GrabX = 0;
  int GrabY = 0;
  int MouseX = 0;
  int MouseY = 0;
  int LastX = 0;
  int LastY = 0;

  void BeginDrag(const std::vector<TNoteItem*>& notes, int x, int y);
  void Draw() override;
  void ShowLast();

private:
  void Frame(int mx, int my);
};
