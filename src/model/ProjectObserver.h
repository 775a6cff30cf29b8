#pragma once
// What a project tells the windows that show it. A window implements TProjectObserver and
// registers with the project (TContainer::Register); the project knows it by this interface only.
//
// Changes come in batches: one per step when it ends, one per undo or redo, one per edit made
// outside a step. Within a batch each item is named once: added (it was not in the project
// before the batch and is now), removed (the other way round: the pointer stays valid memory,
// but the project no longer contains it), or changed (a field or one of its membership lists).
// An item added and removed again within one batch is not named. `sheet` is the sheet the item
// is drawn on for positions and links, the sheet itself for a sheet, else nullptr.
class TPoolItem;
class TSheetItem;

class TProjectObserver {
public:
  virtual ~TProjectObserver() = default;
  virtual void ItemAdded(TPoolItem* /*item*/, TSheetItem* /*sheet*/) {}
  virtual void ItemRemoved(TPoolItem* /*item*/, TSheetItem* /*sheet*/) {}
  virtual void ItemChanged(TPoolItem* /*item*/, TSheetItem* /*sheet*/) {}
  // The end of a batch: repaint now.
  virtual void ChangesDone() {}
  // Everything may differ (a load, the history cleared by a replace): rebuild.
  virtual void ProjectReplaced() {}
};
