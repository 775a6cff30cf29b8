/*
 * Keeps a pool's ordered list of items, the subset view over it and the member lists that tie
 * items together, and reports changes to the undo history while it records. Removing an item
 * leaves a null hole in FAll; Compact closes the holes before positions are looked up or items
 * appended. FPoolPos is an item's slot in FAll and FInSubset mirrors its presence in FSubset, so
 * both must change together with the lists. An item's Delete ends in Remove, which hands the item
 * to the history or frees it.
 */
#include "PoolItemList.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "History.h"
#include "ModelError.h"

// ---------------------------------------------------------------- TPoolItem

namespace {
// Only uniqueness matters, so relaxed order is enough; ids start at 1.
std::uint64_t NextId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

TPoolItem::TPoolItem(TPoolItemList* pool) : FPool(pool), FId(NextId()) {}

TPoolItem::~TPoolItem() = default;

void TPoolItem::Delete() {
  if (FPool) FPool->Remove(this);
}

TProjectHistory* TPoolItem::History() const {
  TProjectHistory* h = FPool ? FPool->History() : nullptr;
  return h && h->Recording() ? h : nullptr;
}

// Equal values record nothing: a store that changes nothing leaves no step behind.
template <class T>
static void PutField(TProjectHistory* h, TPoolItem* item, T& field, const T& value) {
  // Runs before the store, while the field still holds the old value. FModified is not touched
  // here; that is left to the caller.
  if (h && field != value) h->FieldSet(item, &field, value);
  field = value;
}

void TPoolItem::Put(int& field, int value) { PutField(History(), this, field, value); }
void TPoolItem::Put(TColor& field, TColor value) { PutField(History(), this, field, value); }
void TPoolItem::Put(TByte& field, TByte value) { PutField(History(), this, field, value); }
void TPoolItem::Put(std::uint64_t& field, std::uint64_t value) { PutField(History(), this, field, value); }
void TPoolItem::Put(std::string& field, const std::string& value) { PutField(History(), this, field, value); }
void TPoolItem::Put(TSheetItem*& field, TSheetItem* value) { PutField(History(), this, field, value); }

// ---------------------------------------------------------------- TRelationShip

// Tree-node members belong to the navigator and are not recorded: their pools have no history.
TProjectHistory* TRelationShip::History(TPoolItem* member) const {
  TProjectHistory* h = member && member->Pool() ? member->Pool()->History() : nullptr;
  return h && h->Recording() ? h : nullptr;
}

void TRelationShip::AddMember(TPoolItem* item) {
  if (FHead > 0 && FHead == FMembers.size()) {
    FMembers.clear();
    FHead = 0;
  }
  FMembers.push_back(item);
  // Positions are counted from the head: with FHead 2 and 5 slots after the push, the new member
  // is recorded at 2.
  if (TProjectHistory* h = History(item)) h->MemberInserted(this, MemberCount() - 1, item);
}

void TRelationShip::RemoveMember(TPoolItem* item) {
  if (item == FOwner) return;
  if (FHead < FMembers.size() && FMembers[FHead] == item) {
    // Cascades delete from the front; moving the head keeps that linear.
    ++FHead;
    if (FHead == FMembers.size()) {
      FMembers.clear();
      FHead = 0;
    }
    if (TProjectHistory* h = History(item)) h->MemberRemoved(this, 0, item);
    return;
  }
  // Links leave their lists in any order; the last members are the likeliest.
  for (std::size_t i = FMembers.size(); i > FHead; --i) {
    if (FMembers[i - 1] == item) {
      FMembers.erase(FMembers.begin() + static_cast<std::ptrdiff_t>(i - 1));
      // The slot less the head: slot 5 with FHead 2 is member 3.
      if (TProjectHistory* h = History(item)) h->MemberRemoved(this, static_cast<int>(i - 1 - FHead), item);
      return;
    }
  }
}

void TRelationShip::DeleteMembers() {
  // The front is read again on each pass because one Delete can cascade and take further members
  // with it.
  while (MemberCount() > 0) {
    TPoolItem* first = Member(0);
    first->Delete();
    // An item that fails to leave the list would loop forever; take it out ourselves.
    if (MemberCount() > 0 && Member(0) == first) RemoveMember(first);
  }
}

// ---------------------------------------------------------------- TPoolItemList

TPoolItemList::TPoolItemList() { ResetSubset(); }

TPoolItemList::~TPoolItemList() { FreeAll(); }

void TPoolItemList::FreeAll() {
  // Holes are null, which delete ignores; removed items are no longer in the list and are not
  // freed here.
  for (TPoolItem* item : FAll) delete item;
  FAll.clear();
  FSubset.clear();
  FHoles = 0;
  FFirstHole = 0;
  FHoleSlots.clear();
}

// Slides the items down over the holes in order and rewrites their FPoolPos: A, null, B, null, C
// is worked from slot 1 and becomes A, B, C with C at 2. It is const, on mutable members, so that
// lookups can call it.
void TPoolItemList::Compact() const {
  if (FHoles == 0) return;
  std::size_t out = FFirstHole;
  for (std::size_t i = FFirstHole; i < FAll.size(); ++i) {
    if (TPoolItem* item = FAll[i]) {
      item->FPoolPos = static_cast<int>(out);
      FAll[out++] = item;
    }
  }
  FAll.resize(out);
  FHoles = 0;
  FFirstHole = 0;
  FHoleSlots.clear();
}

void TPoolItemList::SetModified(bool value) {
  FModified = value;
  for (TPoolItem* item : FAll)
    if (item) item->FModified = value;
}

bool TPoolItemList::IsModified() const {
  for (TPoolItem* item : FAll)
    if (item && item->FModified) return true;
  return FModified;
}

TProjectHistory* TPoolItemList::Recorder() const { return FHistory && FHistory->Recording() ? FHistory : nullptr; }

bool TPoolItemList::Add(TPoolItem* item) {
  if (!item) return true;
  if (IndexOf(item) >= 0) return true;
  // With the holes closed first, the new slot is also the position recorded in the history.
  Compact();
  item->FPool = this;
  item->FPoolPos = static_cast<int>(FAll.size());
  FAll.push_back(item);
  FModified = true;
  if (FSubsetActive && !item->FInSubset) {
    FSubset.push_back(item);
    item->FInSubset = true;
  }
  if (TProjectHistory* h = Recorder()) h->PoolInserted(this, item->FPoolPos, item);
  return true;
}

// Checks neither null nor presence, so the item must be new; a recording history still gets the
// insert.
void TPoolItemList::AppendDirect(TPoolItem* item) {
  Compact();
  item->FPool = this;
  item->FPoolPos = static_cast<int>(FAll.size());
  FAll.push_back(item);
  if (TProjectHistory* h = Recorder()) h->PoolInserted(this, item->FPoolPos, item);
}

void TPoolItemList::Remove(TPoolItem* item) {
  // The item's slot is known without compacting (each removal compacting made a cascade of
  // thousands quadratic); its place among the items is its slot less the holes before it.
  if (!item || item->FPool != this || item->FPoolPos < 0) return;
  const auto slot = static_cast<std::size_t>(item->FPoolPos);
  if (slot >= FAll.size() || FAll[slot] != item) return;
  // Counts the holes before the slot by binary search: holes at 1 and 4 put slot 6 at position 4,
  // and the hole list becomes 1, 4, 6. The position is worked out before the insert, which
  // invalidates the iterator.
  const auto before = std::lower_bound(FHoleSlots.begin(), FHoleSlots.end(), slot);
  const int pos = static_cast<int>(slot - static_cast<std::size_t>(before - FHoleSlots.begin()));
  FHoleSlots.insert(before, slot);
  if (item->FInSubset) RemoveFromSubset(item);
  FAll[slot] = nullptr;
  if (FHoles == 0 || slot < FFirstHole) FFirstHole = slot;
  ++FHoles;
  FModified = true;
  // Makes IndexOf give -1 and a second Remove do nothing; FPool stays set, so a kept item still
  // reaches the history.
  item->FPoolPos = -1;
  if (TProjectHistory* h = Recorder()) h->PoolRemoved(this, pos, item);
  // Kept by a step that refers to it; otherwise nothing can bring it back.
  else if (item->FHistoryRefs == 0) delete item;
}

int TPoolItemList::IndexOf(const TPoolItem* item) const {
  if (!item || item->FPool != this || item->FPoolPos < 0) return -1;
  // An item that names this pool and has a position is held here: a removed item loses its
  // position.
  Compact();
  // Read after Compact, which may have lowered it.
  return item->FPoolPos;
}

TPoolItem* TPoolItemList::Items(int i) const {
  if (FSubsetActive) {
    if (i < 0 || static_cast<std::size_t>(i) >= FSubset.size())
      throw TModelError("List index out of bounds (" + std::to_string(i) + ")");
    return FSubset[static_cast<std::size_t>(i)];
  }
  return AllItems(i);
}

int TPoolItemList::Count() const { return FSubsetActive ? static_cast<int>(FSubset.size()) : AllCount(); }

int TPoolItemList::AllCount() const { return static_cast<int>(FAll.size() - FHoles); }

TPoolItem* TPoolItemList::AllItems(int i) const {
  // The holes must go first, or the range check would count them and a null could be returned.
  Compact();
  if (i < 0 || static_cast<std::size_t>(i) >= FAll.size())
    throw TModelError("List index out of bounds (" + std::to_string(i) + ")");
  return FAll[static_cast<std::size_t>(i)];
}

bool TPoolItemList::Contains(const TPoolItem* item) const {
  // Holes are null, so a null argument could otherwise be found.
  if (!item) return false;
  if (FSubsetActive) return std::find(FSubset.begin(), FSubset.end(), item) != FSubset.end();
  return std::find(FAll.begin(), FAll.end(), item) != FAll.end();
}

void TPoolItemList::ResetSubset() {
  for (TPoolItem* item : FSubset) item->FInSubset = false;
  FSubset.clear();
  Compact();
  FSubset.reserve(FAll.size());
  for (TPoolItem* item : FAll) {
    FSubset.push_back(item);
    item->FInSubset = true;
  }
}

void TPoolItemList::AddToSubset(int i) {
  TPoolItem* item = AllItems(i);
  if (item->FInSubset) return;
  FSubset.push_back(item);
  item->FInSubset = true;
}

void TPoolItemList::MarkSubset(const std::vector<char>& hits) {
  Compact();
  // Checked before any flag changes, so a failure leaves the subset as it was.
  if (hits.size() != FAll.size())
    throw TModelError("MarkSubset: " + std::to_string(hits.size()) + " marks for " + std::to_string(FAll.size()) +
                      " items");
  // Flags are cleared first, then the subset is filtered by them, and last the unflagged hits are
  // appended. With pool A, B, C, D, subset C, A and marks 1, 0, 1, 1 the result is C, A, D.
  for (std::size_t i = 0; i < FAll.size(); ++i)
    if (!hits[i]) FAll[i]->FInSubset = false;
  std::size_t out = 0;
  for (TPoolItem* item : FSubset)
    if (item->FInSubset) FSubset[out++] = item;
  FSubset.resize(out);
  for (std::size_t i = 0; i < FAll.size(); ++i) {
    if (hits[i] && !FAll[i]->FInSubset) {
      FSubset.push_back(FAll[i]);
      FAll[i]->FInSubset = true;
    }
  }
}

void TPoolItemList::RemoveFromSubset(TPoolItem* item) {
  if (!item || !item->FInSubset || item->FPool != this) return;
  auto it = std::find(FSubset.begin(), FSubset.end(), item);
  if (it != FSubset.end()) FSubset.erase(it);
  item->FInSubset = false;
}
