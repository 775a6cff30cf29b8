#pragma once
// The common part of the draw bots: the canvas they draw on and the ghost (XOR outline) or full
// drawing mode.
#include "JexSpline.h"
#include "VCanvas.h"

class TDrawBot {
public:
  explicit TDrawBot(TVCanvas* canvas);
  virtual ~TDrawBot() = default;
  TDrawBot(const TDrawBot&) = delete;
  TDrawBot& operator=(const TDrawBot&) = delete;

  TVCanvas* Canvas; // not owned
  bool Xor = false;
  bool Fill = true;
  bool Selected = false;

  virtual void SetGhostMode();
  virtual void SetFullMode();
  virtual void Draw() {}
};
