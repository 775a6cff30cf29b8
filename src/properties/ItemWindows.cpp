/*
 * Registers the factories of the sheet and attachment windows, and wraps a sheet window in an
 * adapter that forwards each call to it.
 */
#include "ItemWindows.h"

#include "AttachmentProp.h"
#include "PropertyWindows.h"
#include "SheetProp.h"
#include "SheetWindowServices.h"

namespace {
// The sheet window drives its sheet editor through TSheetItemEditor.
class TSheetPrpEditor final : public TSheetItemEditor {
public:
  explicit TSheetPrpEditor(TSheetPrp* window) : FWindow(window) {}
  QWidget* Window() override { return FWindow; }
  void ShowItem(TContainer* container, TPoolItem* item) override { FWindow->ShowProjectItem(container, item); }
  void UpdateItem(bool store) override { FWindow->UpdateItem(store); }

private:
  TSheetPrp* FWindow;
};
} // namespace

void RegisterSheetAndAttachWindows() {
  RegisterPropertyWindow(TPropertyKind::Sheet, [](QWidget* parent) { return new TSheetPrp(parent); });
  RegisterPropertyWindow(TPropertyKind::Attach, [](QWidget* parent) { return new TAttachPrp(parent); });
}

TSheetItemEditor* CreateSheetEditor(QWidget* owner) {
  auto* window = new TSheetPrp(owner);
  window->hide();
  auto* editor = new TSheetPrpEditor(window);
  // The editor is freed together with its window, so callers must not delete it themselves or keep
  // the pointer once the owner has destroyed the window.
  QObject::connect(window, &QObject::destroyed, [editor] { delete editor; });
  return editor;
}
