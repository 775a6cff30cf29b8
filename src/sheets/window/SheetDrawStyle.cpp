#include "SheetDrawStyle.h"

#include "DrawSheet.h"

namespace {
TDrawStyle& CurrentStyle() {
  static TDrawStyle style = TDrawStyle::Classic;
  return style;
}
} // namespace

TDrawStyle SheetDrawStyle() { return CurrentStyle(); }

void SetSheetDrawStyle(TDrawStyle style) {
  CurrentStyle() = style;
  // A copy: a repaint may close a window whose sheet has gone.
  const std::vector<TDrawSheet*> windows = TDrawSheet::OpenWindows();
  for (TDrawSheet* w : windows)
    w->SetDrawStyle(style);
}
