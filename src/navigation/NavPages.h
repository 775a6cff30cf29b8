#pragma once
// TNavPages: the navigator's property pages, one embedded property window per kind of node, in
// a page stack: which page shows a node, filling it, storing it, letting go of a project, and
// the arithmetic of hiding and showing the pages beside the tree.
#include "TreeControl.h"

#include <vector>

class QStackedWidget;
class TPropertyFrm;

class TNavPages {
public:
  // Makes the seven pages inside `stack`: project, sheet pool, note pool, attachment pool,
  // sheet, note, attachment. An item kind whose window is not registered gets an empty page.
  explicit TNavPages(QStackedWidget* stack);

  TPropertyFrm* Page(int index) const;
  int ActivePage() const;

  // The page that shows a node with `data`: 0..6, or -1 for none. An aggregation note shows
  // its sheet.
  static int PageFor(TNodeData data);
  // Fills the page for `data` and makes it the active one. A pool shown last time is not
  // filled again (its list may be long).
  void Show(TContainer* project, TNodeData data);
  // The item page for `data` writes its controls back.
  void Store(TNodeData data);
  // Lets go of the project: no page keeps anything of it; the project page is in front.
  void Detach();
  // The next Show fills the page even when it shows the same pool again.
  void Forget() { FLastShown = nullptr; }
  const void* LastShown() const { return FLastShown; }

private:
  QStackedWidget* FStack;
  std::vector<TPropertyFrm*> FPages;
  const void* FLastShown = nullptr;
};

// Hiding and showing the pages: the width the navigator gives up or takes back.
struct TPagesToggle {
  static constexpr int MinimumPagesWidth = 349;
  // Hiding pages `pagesWidth` wide beside a splitter `splitterWidth` wide: the width to give
  // up and remember.
  static int HideWidth(int pagesWidth, int splitterWidth) { return pagesWidth + splitterWidth; }
  // Showing them again after `saved` was remembered: never narrower than the minimum.
  static int ShowWidth(int saved, int splitterWidth) {
    return saved - splitterWidth < MinimumPagesWidth ? splitterWidth + MinimumPagesWidth : saved;
  }
};
