/*
 * Switches the shared drawing flags; either mode clears Selected, so select afterwards.
 */
#include "DrawBot.h"

// Overrides in derived classes cannot run yet.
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
