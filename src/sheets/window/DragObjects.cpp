/*
 * Keeps dragged items as unowned pointers in one ordered list, with note offsets in two lists
 * matched to it by index, and wraps a drag object in MIME data for the drop to unwrap. Offsets are
 * a snapshot, so ComputeOffsets has to run again after the items change.
 */
#include "DragObjects.h"

#include "Items.h"

int TMultiDragObject::AddItem(TPoolItem* item) {
  FItems.push_back(item);
  return Count() - 1;
}

void TMultiDragObject::SetItems(const std::vector<TPoolItem*>& items) {
  FItems.clear();
  for (TPoolItem* item : items)
    AddItem(item);
}

TPoolItem* TMultiDragObject::Item(int i) const {
  return i >= 0 && i < Count() ? FItems[static_cast<size_t>(i)] : nullptr;
}

void TMultiDragObject::InsertItem(int i, TPoolItem* item) {
  // An index equal to Count appends.
  if (i >= 0 && i <= Count())
    FItems.insert(FItems.begin() + i, item);
}

void TDragNotes::ComputeOffsets(const TSheetItem* sheet, int x, int y) {
  FOffsetsX.clear();
  FOffsetsY.clear();
  for (int i = 0; i < Count(); ++i) {
    int dx = 0, dy = 0;
    if (auto* note = dynamic_cast<TNoteItem*>(Item(i))) {
      for (int k = 0; k < note->Positions().MemberCount(); ++k) {
        auto* pos = static_cast<TPosItem*>(note->Positions().Member(k));
        if (pos->Sheet() == sheet) {
          dx = pos->X() - x;
          dy = pos->Y() - y;
          break;
        }
      }
    }
    // Pushed even for an item without a match, so indexes stay aligned; a position at (130, 80)
    // pressed at (100, 90) gives 30, -10.
    FOffsetsX.push_back(dx);
    FOffsetsY.push_back(dy);
  }
}

int TDragNotes::OffsetX(int i) const {
  return i >= 0 && i < static_cast<int>(FOffsetsX.size()) ? FOffsetsX[static_cast<size_t>(i)] : -1;
}

int TDragNotes::OffsetY(int i) const {
  return i >= 0 && i < static_cast<int>(FOffsetsY.size()) ? FOffsetsY[static_cast<size_t>(i)] : -1;
}

const char* const TDragMimeData::MimeType = "application/x-jexarium-drag-object";

TDragMimeData::TDragMimeData(std::shared_ptr<TDragObject> object) : FObject(std::move(object)) {
  // Announces the format only; the object itself travels in FObject.
  setData(MimeType, QByteArray());
}

TDragObject* TDragMimeData::ObjectOf(const QMimeData* data) {
  // The cast gives null for foreign or null data; the returned object stays owned by the MIME
  // data.
  auto* ours = qobject_cast<const TDragMimeData*>(data);
  return ours ? ours->Object() : nullptr;
}
