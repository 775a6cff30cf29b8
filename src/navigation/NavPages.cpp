/*
 * Keeps seven property windows in a page stack and brings the one that suits a tree node to the
 * front. PageFor turns the node's kind into an index, and that index follows the order in which
 * the constructor embeds the windows. Show fills the page and records the node's pointer together
 * with the stack's index, Store has the page write back what it holds, and Detach empties the
 * pages before the project goes away. Store takes no item of its own to the page, so it has to run
 * before Show puts another item there.
 */
#include "NavPages.h"

#include "Container.h"
#include "ContainerProp.h"
#include "Items.h"
#include "PoolProp.h"
#include "PropertyWindows.h"

#include <QStackedWidget>
#include <QVBoxLayout>

TNavPages::TNavPages(QStackedWidget* stack) : FStack(stack) {
  // The stack and FPages both grow by one even for a null window, so an index means the same page
  // in both. Leaving a missing window out would shift the later pages away from the numbers
  // PageFor returns.
  auto embed = [this](TPropertyFrm* window) {
    auto* page = new QWidget(FStack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (window) {
      window->setParent(page);
      layout->addWidget(window);
      window->show();
    }
    FStack->addWidget(page);
    FPages.push_back(window);
  };
  // The order of these calls fixes the indexes 0 to 6. PageFor and the casts in Show and Detach
  // rely on it, so all of them have to change together.
  embed(new TContainerPrp);
  embed(new TSheetPoolPrp);
  embed(new TNotePoolPrp);
  embed(new TAttachPoolPrp);
  embed(CreatePropertyWindow(TPropertyKind::Sheet, nullptr));
  embed(CreatePropertyWindow(TPropertyKind::Note, nullptr));
  embed(CreatePropertyWindow(TPropertyKind::Attach, nullptr));
}

TPropertyFrm* TNavPages::Page(int index) const {
  return index >= 0 && index < static_cast<int>(FPages.size()) ? FPages[static_cast<size_t>(index)]
                                                               : nullptr;
}

int TNavPages::ActivePage() const {
  return FStack->currentIndex();
}

int TNavPages::PageFor(TNodeData data) {
  switch (data.Kind) {
  case TNodeKind::Project:
    return 0;
  case TNodeKind::SheetPool:
    return 1;
  case TNodeKind::NotePool:
    return 2;
  case TNodeKind::AttachPool:
    return 3;
  case TNodeKind::Sheet:
    return 4;
  case TNodeKind::Note:
    // An aggregation note without a sheet falls through to the note page, 5, as there is nothing
    // to show on page 4.
    return data.Note() && data.Note()->IsAggregation() && data.Note()->AggSheet() ? 4 : 5;
  case TNodeKind::Attachment:
    return 6;
  case TNodeKind::None:
    break;
  }
  return -1;
}

void TNavPages::Show(TContainer* project, TNodeData data) {
  // The return also skips setCurrentIndex, which relies on FLastShown being set only together with
  // the page index. Items get past this test and are filled each time.
  if (data.IsPool() && data.Ptr == FLastShown)
    return;
  const int page = PageFor(data);
  switch (data.Kind) {
  case TNodeKind::Project:
    static_cast<TContainerPrp*>(Page(0))->ShowItem(data.Project());
    break;
  case TNodeKind::SheetPool:
    Page(1)->SetContainer(project);
    static_cast<TSheetPoolPrp*>(Page(1))->ShowItem(static_cast<TSheetPool*>(data.Ptr));
    break;
  case TNodeKind::NotePool:
    Page(2)->SetContainer(project);
    static_cast<TNotePoolPrp*>(Page(2))->ShowItem(static_cast<TNotePool*>(data.Ptr));
    break;
  case TNodeKind::AttachPool:
    Page(3)->SetContainer(project);
    static_cast<TAttachPoolPrp*>(Page(3))->ShowItem(static_cast<TAttachPool*>(data.Ptr));
    break;
  case TNodeKind::Sheet:
  case TNodeKind::Note: {
    TNoteItem* note = data.Note();
    TSheetItem* sheet = note ? note->AggSheet() : data.Sheet();
    if (page == 4) {
      if (TPropertyFrm* p = Page(4); p && sheet) {
        try {
          p->ShowProjectItem(project, sheet);
        } catch (...) {
          // A sheet whose properties cannot be shown just shows nothing.
        }
      }
    } else if (TPropertyFrm* p = Page(5)) {
      p->ShowProjectItem(project, note);
    }
    break;
  }
  case TNodeKind::Attachment:
    if (TPropertyFrm* p = Page(6))
      p->ShowProjectItem(project, data.Attachment());
    break;
  case TNodeKind::None:
    break;
  }
  // A node without a page leaves both the visible page and FLastShown as they were.
  if (page >= 0) {
    FStack->setCurrentIndex(page);
    FLastShown = data.Ptr;
  }
}

void TNavPages::Store(TNodeData data) {
  if (!data.IsItem())
    return;
  if (TPropertyFrm* p = Page(PageFor(data)))
    p->UpdateItem(true);
}

void TNavPages::Detach() {
  // A pool of the next project could get the same address and would then count as already shown.
  FLastShown = nullptr;
  for (TPropertyFrm* page : FPages)
    if (page) {
      page->SetContainer(nullptr);
      page->ClearItem();
    }
  // Show fills the first four pages through their own ShowItem, so they are emptied the same way;
  // the item pages were let go by ClearItem above.
  static_cast<TContainerPrp*>(Page(0))->ShowItem(nullptr);
  static_cast<TSheetPoolPrp*>(Page(1))->ShowItem(nullptr);
  static_cast<TNotePoolPrp*>(Page(2))->ShowItem(nullptr);
  static_cast<TAttachPoolPrp*>(Page(3))->ShowItem(nullptr);
  FStack->setCurrentIndex(0);
}
