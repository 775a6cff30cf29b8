#include "ItemWindows.h"

#include "AttachmentProp.h"
#include "PropertyWindows.h"

void RegisterSheetAndAttachWindows() {
  RegisterPropertyWindow(TPropertyKind::Attach, [](QWidget* parent) { return new TAttachPrp(parent); });
}
