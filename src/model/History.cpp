/*
 * Records changes to a project's pools, membership lists and item fields, and plays the records
 * back to undo and redo them. The recording calls append to the open step, CloseOpen files it
 * under the done steps when the outermost EndStep arrives, and Undo and Redo pass whole steps
 * between the done and undone lists through Replay. Replay groups list changes by container and
 * applies each group with ApplyOps. An item out of its pool stays allocated while a closed step
 * holds it, and Release frees it with the last reference. Serials given to closed steps identify
 * project states, which is how the saved point is recognised. Observers get one net result per
 * item once a step closes or has been replayed.
 */
#include "History.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <utility>

#include "Items.h"
#include "ModelError.h"
#include "PoolItemList.h"
#include "ProjectObserver.h"

// Kind decides what Where points to, so a cast back from it must follow Kind, and for Field also
// Type. Index is used only by the insert and remove kinds, Old and New only by Field.
struct TProjectHistory::TChange {
  enum class TKind : std::uint8_t { PoolInsert, PoolRemove, MemberInsert, MemberRemove, Field };
  enum class TType : std::uint8_t { None, Int, Color, Byte, U64, Text, Sheet };
  TKind Kind;
  TType Type = TType::None;
  int Index = 0;             // position in the pool or list
  TPoolItem* Item = nullptr;  // the item inserted, removed, or whose field changed
  void* Where = nullptr;      // the pool, the list, or the field
  std::uint64_t Old = 0;      // field values; texts are indexes into the step's Texts
  std::uint64_t New = 0;
};

// Changes are in the order they happened. Held stays empty while the step is open: CloseOpen fills
// it and counts the references, BeginEdit empties it again when it reopens the step.
struct TProjectHistory::TStep {
  std::string Name;
  std::vector<TChange> Changes;
  std::vector<std::string> Texts;
  std::vector<TPoolItem*> Held;  // every item the step inserts or removes, once
  // Given at each close and never reused, so it names the state the project is in right after this
  // step.
  std::uint64_t Serial = 0;
  // The figure added to FBytes at closing; the same one is subtracted later, so the total balances
  // even if the items have moved since.
  std::size_t Bytes = 0;
  bool Mergeable = false;  // an edit made outside a step, which the next one of its name joins
};

using TChange = TProjectHistory::TChange;
using TKind = TChange::TKind;
using TType = TChange::TType;

// ---------------------------------------------------------------- replaying

// One insert or remove at an index of an ordered list of items (a pool's or a membership list's).
struct TListOp {
  bool Insert;
  int Index;
  TPoolItem* Item;
};

namespace {

// Counts free slots and finds the k-th of them in logarithmic time, so that thousands of inserts
// or removes at shifting indexes apply in one pass over the list.
class TSlots {
public:
  // A binary indexed tree in which each of the n slots starts with one free place. Entry i covers
  // as many slots as its lowest set bit, i & (~i + 1), so that is its initial count: entry 6
  // covers slots 5 and 6 and starts at 2.
  explicit TSlots(std::size_t n) : FTree(n + 1) {
    for (std::size_t i = 1; i <= n; ++i) FTree[i] = static_cast<int>(i & (~i + 1));
    // The largest power of two not above n, where the descent in Take begins.
    FTop = 1;
    while (FTop * 2 <= n) FTop *= 2;
  }
  // The slot holding the (k+1)-th free place, taken.
  std::size_t Take(int k) {
    // Descends to the largest prefix with fewer than k + 1 free places; the slot after it is the
    // one wanted. With 5 free slots, Take(2) has rest 3: step 4 is refused (4 is not below 3),
    // step 2 is accepted (rest becomes 1), step 1 is refused, giving slot 2. A second Take(2)
    // gives slot 3, as slot 2 is now taken.
    std::size_t pos = 0;
    int rest = k + 1;
    for (std::size_t step = FTop; step > 0; step /= 2) {
      if (pos + step < FTree.size() && FTree[pos + step] < rest) {
        pos += step;
        rest -= FTree[pos];
      }
    }
    // pos + 1 is the slot (1-based).
    if (pos + 1 >= FTree.size()) throw TModelError("The undo history is out of step with the project");
    // Each entry covering the taken slot loses one free place.
    for (std::size_t i = pos + 1; i < FTree.size(); i += i & (~i + 1)) --FTree[i];
    return pos;
  }

private:
  std::vector<int> FTree;
  std::size_t FTop = 1;
};

[[noreturn]] void OutOfStep() { throw TModelError("The undo history is out of step with the project"); }

// Applies a run of operations of one kind to v.
void ApplyRun(std::vector<TPoolItem*>& v, const TListOp* first, const TListOp* last) {
  // Up to eight operations are simply done one by one; beyond that, shifting the tail for each
  // would cost more than the single pass below.
  const std::size_t k = static_cast<std::size_t>(last - first);
  if (k <= 8) {
    for (const TListOp* op = first; op != last; ++op) {
      const auto i = static_cast<std::size_t>(op->Index);
      if (op->Insert) {
        if (op->Index < 0 || i > v.size()) OutOfStep();
        v.insert(v.begin() + op->Index, op->Item);
      } else {
        // The recorded item must really be at its index; a mismatch means the list changed without
        // being recorded, and replay stops with an error.
        if (op->Index < 0 || i >= v.size() || v[i] != op->Item) OutOfStep();
        v.erase(v.begin() + op->Index);
      }
    }
    return;
  }
  if (first->Insert) {
    // Each later insert shifts the earlier ones: place the last first, each in the free slot its
    // index names among the slots the later ones left.
    const std::size_t total = v.size() + k;
    // Null marks a slot still free for an old element, so an inserted item must not be null.
    std::vector<TPoolItem*> placed(total, nullptr);
    TSlots slots(total);
    // For example, X inserted at 1 and then Y at 0 into A, B: Y takes slot 0, X takes the second
    // of the free slots 1, 2, 3, which is slot 2, and A and B fill the rest, giving Y, A, X, B.
    for (const TListOp* op = last; op != first;) {
      --op;
      if (op->Index < 0) OutOfStep();
      placed[slots.Take(op->Index)] = op->Item;
    }
    // The old elements keep their relative order in the slots left over.
    std::size_t from = 0;
    for (TPoolItem*& slot : placed)
      if (!slot) slot = v[from++];
    v.swap(placed);
  } else {
    std::vector<char> gone(v.size(), 0);
    TSlots slots(v.size());
    // Removes run forward: each index counts the elements not yet removed, which are exactly the
    // free slots. Removing at 0 twice therefore takes the old positions 0 and 1.
    for (const TListOp* op = first; op != last; ++op) {
      if (op->Index < 0) OutOfStep();
      const std::size_t at = slots.Take(op->Index);
      if (v[at] != op->Item) OutOfStep();
      gone[at] = 1;
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
      if (!gone[i]) v[out++] = v[i];
    v.resize(out);
  }
}

// Cuts the operations into maximal runs of inserts or of removes, because ApplyRun looks only at
// the first operation to choose its method. The order of the runs is kept, since each index refers
// to the list as the earlier operations left it.
void ApplyOps(std::vector<TPoolItem*>& v, const std::vector<TListOp>& ops) {
  std::size_t b = 0;
  while (b < ops.size()) {
    std::size_t e = b + 1;
    while (e < ops.size() && ops[e].Insert == ops[b].Insert) ++e;
    ApplyRun(v, ops.data() + b, ops.data() + e);
    b = e;
  }
}

// The sheet handed to observers along with an item: a position's or link's own sheet, a sheet
// itself, null for other kinds of item.
TSheetItem* SheetOf(TPoolItem* item) {
  if (auto* p = dynamic_cast<TPosItem*>(item)) return p->Sheet();
  if (auto* l = dynamic_cast<TLinkItem*>(item)) return l->Sheet();
  return dynamic_cast<TSheetItem*>(item);
}

}  // namespace

// The only code besides the pools and lists themselves that moves their items.
struct TReplay {
  // Replays one pool's operations directly on FAll, then repairs what depends on it: the owning
  // pool, the subset and the stored positions.
  static void Pool(TPoolItemList& pool, const std::vector<TListOp>& ops) {
    pool.Compact();
    ApplyOps(pool.FAll, ops);
    bool subsetGone = false;
    for (const TListOp& op : ops) {
      TPoolItem* item = op.Item;
      if (op.Insert) {
        item->FPool = &pool;
        if (pool.FSubsetActive && !item->FInSubset) {
          pool.FSubset.push_back(item);
          item->FInSubset = true;
        }
      } else if (item->FInSubset) {
        // Only the flag is cleared here; one sweep after the loop takes the unflagged items out of
        // the subset, instead of a search for each.
        item->FInSubset = false;
        subsetGone = true;
      }
      // Set for inserted items too. The renumbering below gives a position to whatever ended up in
      // FAll, so only items that ended outside it keep -1.
      item->FPoolPos = -1;
    }
    if (subsetGone)
      pool.FSubset.erase(std::remove_if(pool.FSubset.begin(), pool.FSubset.end(),
                                        [](TPoolItem* i) { return !i->FInSubset; }),
                         pool.FSubset.end());
    for (std::size_t i = 0; i < pool.FAll.size(); ++i) pool.FAll[i]->FPoolPos = static_cast<int>(i);
    pool.FModified = true;
  }

  static void List(TRelationShip& list, const std::vector<TListOp>& ops) {
    // Drops the first FHead entries so that index 0 of FMembers is the entry at FHead before the
    // operations index the vector directly.
    if (list.FHead > 0) {
      list.FMembers.erase(list.FMembers.begin(), list.FMembers.begin() + static_cast<std::ptrdiff_t>(list.FHead));
      list.FHead = 0;
    }
    ApplyOps(list.FMembers, ops);
  }

  // The number of closed steps whose Held names the item. Held has no duplicates, so a step counts
  // once however often it moved the item.
  static int& Refs(TPoolItem* item) { return item->FHistoryRefs; }
};

// ---------------------------------------------------------------- TProjectHistory

TProjectHistory::TProjectHistory() = default;

// Release reads the held items, so those still in a pool must not have been freed before the
// history is destroyed. An open step has counted no references and is just deleted.
TProjectHistory::~TProjectHistory() {
  delete FOpen;
  FOpen = nullptr;
  for (TStep* s : FUndone) Release(*s);
  for (TStep* s : FDone) Release(*s);
}

void TProjectHistory::BeginStep(const std::string& name) {
  if (FDepth++ > 0) return;  // joins the open step
  // BeginEdit counts the depth itself, so the increment made above is taken back first.
  // Consecutive unnamed edits all carry the name "Edit" and can merge.
  if (name.empty()) {
    FDepth = 0;
    BeginEdit("Edit");
    return;
  }
  // Even if this step records nothing, a later edit can no longer join the one before it.
  Seal();
  FOpenName = name;
  FOpenMergeable = false;
  FOpenStart = 0;
}

// Opens a step that may merge with the last done one. That needs the same name, a step still
// mergeable and nothing undone.
void TProjectHistory::BeginEdit(const std::string& name) {
  if (FDepth++ > 0) return;
  FOpenName = name;
  FOpenMergeable = true;
  FOpenStart = 0;
  if (!FDone.empty() && FUndone.empty() && FDone.back()->Mergeable && FDone.back()->Name == name) {
    // Reopened: counted again when it closes.
    FOpen = FDone.back();
    FDone.pop_back();
    FBytes -= FOpen->Bytes;
    // Lowered without freeing anything: the step still names these items in its changes, and
    // CloseOpen counts them again.
    for (TPoolItem* item : FOpen->Held) --TReplay::Refs(item);
    FOpen->Held.clear();
    // Changes below this index were announced already. If the step had 3 changes and gains one,
    // closing announces only index 3.
    FOpenStart = FOpen->Changes.size();
  }
}

// Only the outermost end closes the step; an unmatched call is ignored.
void TProjectHistory::EndStep() {
  if (FDepth == 0) return;
  if (--FDepth > 0) return;
  CloseOpen();
}

// The step is created at the first change, so a scope that changes nothing allocates no step.
TProjectHistory::TStep& TProjectHistory::Open() {
  if (!FOpen) {
    FOpen = new TStep;
    FOpen->Name = FOpenName;
  }
  return *FOpen;
}

// Files the open step as the newest done one. FOpen is cleared first, so the history has no open
// step by the time observers are called.
void TProjectHistory::CloseOpen() {
  TStep* s = FOpen;
  FOpen = nullptr;
  // Nothing was recorded, or all of it was rolled back. The undone steps stay, so redo is still
  // possible, and a save requested meanwhile applies to the unchanged state.
  if (!s || s->Changes.empty()) {
    delete s;
    if (FSavePending) {
      FSavedSerial = CurrentSerial();
      FSavePending = false;
    }
    return;
  }
  s->Serial = FNextSerial++;
  s->Mergeable = FOpenMergeable;
  // Inserted items are held as well as removed ones: undoing the step takes them out of their
  // pool, and redo needs the same objects.
  for (const TChange& c : s->Changes)
    if (c.Kind == TKind::PoolInsert || c.Kind == TKind::PoolRemove) s->Held.push_back(c.Item);
  std::sort(s->Held.begin(), s->Held.end());
  s->Held.erase(std::unique(s->Held.begin(), s->Held.end()), s->Held.end());
  for (TPoolItem* item : s->Held) ++TReplay::Refs(item);
  // Only now: an undone step may hold an item this one took out again.
  DropUndone();
  s->Bytes = Estimate(*s);
  FBytes += s->Bytes;
  FDone.push_back(s);
  if (FSavePending) {
    FSavedSerial = s->Serial;
    FSavePending = false;
  }
  Announce(*s, FOpenStart, true);
  Trim();
}

// Takes back the open step's changes from index `to` onward and leaves the earlier ones recorded.
// Observers are not told, as these changes have not been announced.
void TProjectHistory::Rollback(std::size_t to) {
  if (!FOpen || to >= FOpen->Changes.size()) return;
  TStep part;
  part.Changes.assign(FOpen->Changes.begin() + static_cast<std::ptrdiff_t>(to), FOpen->Changes.end());
  part.Texts = FOpen->Texts;  // the part's text indexes point into the whole step's texts
  FOpen->Changes.resize(to);
  Replay(part, false);
  // Items the rolled-back part made and nothing else refers to are gone for good.
  std::vector<TPoolItem*> kept;
  // The open step has counted no references yet, so items its remaining changes name must be
  // spared explicitly; the reference count covers only the closed steps.
  for (const TChange& c : FOpen->Changes)
    if (c.Kind == TKind::PoolInsert || c.Kind == TKind::PoolRemove) kept.push_back(c.Item);
  std::sort(kept.begin(), kept.end());
  std::vector<TPoolItem*> made;
  for (const TChange& c : part.Changes)
    if (c.Kind == TKind::PoolInsert) made.push_back(c.Item);
  std::sort(made.begin(), made.end());
  made.erase(std::unique(made.begin(), made.end()), made.end());
  for (TPoolItem* item : made)
    if (!item->InPool() && TReplay::Refs(item) == 0 && !std::binary_search(kept.begin(), kept.end(), item))
      delete item;
}

// Applies a step forward, or its inverses backward, writing fields and lists directly. FReplaying
// makes Recording() false meanwhile, and the guard resets it even when an exception leaves.
void TProjectHistory::Replay(TStep& step, bool forward) {
  FReplaying = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FReplaying};

  const std::vector<TChange>& cs = step.Changes;
  const std::size_t n = cs.size();
  auto at = [&](std::size_t k) -> const TChange& { return cs[forward ? k : n - 1 - k]; };

  // Fields first: they do not depend on the order of items in any list.
  std::vector<TPoolItem*> touched;
  // Several changes of one field stay in step order: for 1 to 2 and then 2 to 3, undo writes 2 and
  // then 1, redo writes 2 and then 3.
  for (std::size_t k = 0; k < n; ++k) {
    const TChange& c = at(k);
    if (c.Kind != TKind::Field) continue;
    const std::uint64_t v = forward ? c.New : c.Old;
    switch (c.Type) {
      case TType::Int: *static_cast<int*>(c.Where) = static_cast<int>(static_cast<std::int64_t>(v)); break;
      case TType::Color: *static_cast<TColor*>(c.Where) = static_cast<TColor>(v); break;
      case TType::Byte: *static_cast<TByte*>(c.Where) = static_cast<TByte>(v); break;
      case TType::U64: *static_cast<std::uint64_t*>(c.Where) = v; break;
      case TType::Text: *static_cast<std::string*>(c.Where) = step.Texts[v]; break;
      case TType::Sheet: *static_cast<TSheetItem**>(c.Where) = reinterpret_cast<TSheetItem*>(v); break;
      case TType::None: break;
    }
    touched.push_back(c.Item);
  }

  // Each pool and each list depends only on its own earlier operations, so they are replayed
  // one container at a time, in order within each: a whole cascade comes back in one pass per list.
  std::vector<std::pair<const void*, std::size_t>> order;
  order.reserve(n);
  for (std::size_t k = 0; k < n; ++k)
    if (at(k).Kind != TKind::Field) order.emplace_back(at(k).Where, k);
  // Must be stable: within one container the operations have to keep their replay order, because
  // each index depends on the ones before.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TPoolItem*> moved;
  std::vector<TListOp> ops;
  for (std::size_t b = 0; b < order.size();) {
    std::size_t e = b;
    ops.clear();
    while (e < order.size() && order[e].first == order[b].first) {
      const TChange& c = at(order[e].second);
      // Backward, an insert becomes a remove at the same index and a remove becomes an insert.
      const bool insert = (c.Kind == TKind::PoolInsert || c.Kind == TKind::MemberInsert) == forward;
      ops.push_back({insert, c.Index, c.Item});
      ++e;
    }
    const TChange& head = at(order[b].second);
    if (head.Kind == TKind::PoolInsert || head.Kind == TKind::PoolRemove) {
      TReplay::Pool(*static_cast<TPoolItemList*>(head.Where), ops);
      for (const TListOp& op : ops) moved.push_back(op.Item);
    } else {
      TReplay::List(*static_cast<TRelationShip*>(head.Where), ops);
    }
    b = e;
  }

  // What the navigator shows of them (today's screen interface).
  std::sort(moved.begin(), moved.end());
  moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  // Items that also moved are left out here, as the two loops below deal with them.
  for (TPoolItem* item : touched)
    if (item->InPool() && !std::binary_search(moved.begin(), moved.end(), item)) ShowItemChanged(item);
  // Taken out first, so that a node put back does not meet a stale one; then put back in pool
  // order of the step.
  for (TPoolItem* item : moved)
    if (!item->InPool()) ShowItemAgain(item, false);
  // Picks the pool operations that put an item in for this direction: PoolInsert on redo,
  // PoolRemove on undo. An item that a later change took out again is skipped.
  for (std::size_t k = 0; k < n; ++k) {
    const TChange& c = at(k);
    if ((c.Kind == TKind::PoolInsert) == forward && c.Kind != TKind::Field && c.Kind != TKind::MemberInsert &&
        c.Kind != TKind::MemberRemove && c.Item->InPool())
      ShowItemAgain(c.Item, true);
  }
}

// Reduces the changes from `from` onward to one notice per item, in order of first mention. An
// item both added and removed in the batch gives none; one removed and put back counts as changed.
void TProjectHistory::Announce(const TStep& step, std::size_t from, bool forward) {
  if (FObservers.empty() || from >= step.Changes.size()) return;
  struct TSeen {
    TPoolItem* Item;
    int Before;  // -1 not known yet (no pool operation), 0 absent, 1 present
  };
  std::vector<TSeen> seen;
  std::unordered_map<TPoolItem*, std::size_t> index;
  index.reserve((step.Changes.size() - from) * 2);
  auto note = [&](TPoolItem* item) -> TSeen& {
    auto [it, fresh] = index.emplace(item, seen.size());
    if (fresh) seen.push_back({item, -1});
    return seen[it->second];
  };
  const std::size_t n = step.Changes.size();
  for (std::size_t k = from; k < n; ++k) {
    // Backward covers the same range from its end: with n = 5 and from = 2 the indexes are 4, 3,
    // 2.
    const TChange& c = step.Changes[forward ? k : n - 1 - (k - from)];
    switch (c.Kind) {
      case TKind::PoolInsert:
      case TKind::PoolRemove: {
        TSeen& s = note(c.Item);
        // The first operation the batch applied to the item tells where it stood before.
        if (s.Before < 0) s.Before = ((c.Kind == TKind::PoolRemove) == forward) ? 1 : 0;
        break;
      }
      case TKind::MemberInsert:
      case TKind::MemberRemove:
        // A membership change is reported as a change of the list's owner, not of the member.
        note(static_cast<TRelationShip*>(c.Where)->Owner());
        break;
      case TKind::Field:
        note(c.Item);
        break;
    }
  }
  // Copied so that a callback may register or unregister without upsetting the loops; that takes
  // effect from the next announcement.
  const std::vector<TProjectObserver*> observers = FObservers;
  bool any = false;
  for (const TSeen& s : seen) {
    const bool after = s.Item->InPool();
    const bool before = s.Before < 0 ? after : s.Before == 1;
    if (!before && !after) continue;
    any = true;
    TSheetItem* sheet = SheetOf(s.Item);
    for (TProjectObserver* o : observers) {
      if (!before) o->ItemAdded(s.Item, sheet);
      else if (!after) o->ItemRemoved(s.Item, sheet);
      else o->ItemChanged(s.Item, sheet);
    }
  }
  if (any)
    for (TProjectObserver* o : observers) o->ChangesDone();
}

// Gives up the step's references and deletes the step itself, so the caller must not use it
// afterwards. An item still in a pool belongs to that pool and is left alone.
void TProjectHistory::Release(TStep& step) {
  for (TPoolItem* item : step.Held)
    if (--TReplay::Refs(item) == 0 && !item->InPool()) delete item;
  step.Held.clear();
  FBytes -= std::min(FBytes, step.Bytes);
  delete &step;
}

void TProjectHistory::DropUndone() {
  // The newest first: an item an older undone step took out may still be named by a newer one.
  while (!FUndone.empty()) {
    // Undo appends, so the step undone first is at the front: undoing steps 3 and then 2 leaves 3,
    // 2.
    TStep* s = FUndone.front();
    FUndone.erase(FUndone.begin());
    Release(*s);
  }
}

// Drops done steps only, never undone ones, and always leaves one done step even if it alone
// exceeds the limit.
void TProjectHistory::Trim() {
  while (FBytes > FLimit && FDone.size() > 1) {
    TStep* oldest = FDone.front();
    FDone.erase(FDone.begin());
    // Undoing all that remains now ends in the state after the dropped step. With serials 1, 2, 3
    // and step 1 dropped, the base is 1, so a save made at 1 is still recognised but one at 0
    // cannot be reached.
    FBaseSerial = oldest->Serial;
    Release(*oldest);
  }
}

void TProjectHistory::SetMemoryLimit(std::size_t bytes) {
  FLimit = bytes;
  Trim();
}

std::size_t TProjectHistory::Estimate(const TStep& step) const {
  std::size_t bytes = sizeof(TStep) + step.Name.capacity() + step.Changes.capacity() * sizeof(TChange) +
                      step.Held.capacity() * sizeof(TPoolItem*) + step.Texts.capacity() * sizeof(std::string);
  for (const std::string& t : step.Texts) bytes += t.capacity();
  // What the step keeps alive out of the project.
  for (TPoolItem* item : step.Held)
    if (!item->InPool()) bytes += item->Bytes();
  return bytes;
}

void TProjectHistory::Seal() {
  if (!FDone.empty()) FDone.back()->Mergeable = false;
}

// Identifies the present state: the newest done step's serial, or the base when none is done.
std::uint64_t TProjectHistory::CurrentSerial() const { return FDone.empty() ? FBaseSerial : FDone.back()->Serial; }

std::string TProjectHistory::UndoName() const { return CanUndo() ? FDone.back()->Name : std::string(); }
std::string TProjectHistory::RedoName() const { return CanRedo() ? FUndone.back()->Name : std::string(); }

// The next edit must not merge into the step now on top, hence Seal. The saved-point callback runs
// before observers are told, so they already see its effect.
bool TProjectHistory::Undo() {
  if (!CanUndo()) return false;
  TStep* s = FDone.back();
  FDone.pop_back();
  Replay(*s, false);
  s->Mergeable = false;
  FUndone.push_back(s);
  Seal();
  if (AtSavedPoint() && FOnSaved) FOnSaved();
  Announce(*s, 0, false);
  return true;
}

bool TProjectHistory::Redo() {
  if (!CanRedo()) return false;
  TStep* s = FUndone.back();
  FUndone.pop_back();
  Replay(*s, true);
  // No sealing is needed: Undo cleared Mergeable on every step it put among the undone ones.
  FDone.push_back(s);
  if (AtSavedPoint() && FOnSaved) FOnSaved();
  Announce(*s, 0, true);
  return true;
}

std::vector<std::string> TProjectHistory::StepNames() const {
  std::vector<std::string> names;
  names.reserve(FDone.size() + FUndone.size());
  for (const TStep* s : FDone) names.push_back(s->Name);
  for (auto it = FUndone.rbegin(); it != FUndone.rend(); ++it) names.push_back((*it)->Name);
  return names;
}

// Stops where Undo or Redo returns false, so a place out of range ends at the nearest end and an
// open step prevents any move. Each step passed is announced separately.
void TProjectHistory::GoTo(int place) {
  while (Current() > place && Undo()) {
  }
  while (Current() < place && Redo()) {
  }
}

void TProjectHistory::Clear() {
  if (FDepth > 0) return;
  // Read before the steps go, since the current serial changes with them. The fresh base serial
  // matches no earlier save, so the saved point is carried over only if the project stood on it.
  const bool saved = AtSavedPoint();
  DropUndone();
  while (!FDone.empty()) {
    TStep* s = FDone.back();
    FDone.pop_back();
    Release(*s);
  }
  FBaseSerial = FNextSerial++;
  if (saved) FSavedSerial = FBaseSerial;
  FBytes = 0;
}

// During an open step the state has no serial yet, so CloseOpen sets the saved point. Otherwise
// the last step is sealed: an edit merging into it would give it a new serial, and undo could no
// longer return to the saved state.
void TProjectHistory::MarkSaved() {
  if (FDepth > 0) {
    FSavePending = true;
    return;
  }
  Seal();
  FSavedSerial = CurrentSerial();
}

bool TProjectHistory::AtSavedPoint() const {
  if (FOpen && !FOpen->Changes.empty()) return false;
  return CurrentSerial() == FSavedSerial;
}

void TProjectHistory::Register(TProjectObserver* observer) {
  if (observer && std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end())
    FObservers.push_back(observer);
}

void TProjectHistory::Unregister(TProjectObserver* observer) {
  FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), observer), FObservers.end());
}

void TProjectHistory::AnnounceReplaced() {
  const std::vector<TProjectObserver*> observers = FObservers;
  for (TProjectObserver* o : observers) o->ProjectReplaced();
}

// ---------------------------------------------------------------- recording

template <class F>
void TProjectHistory::InStep(TPoolItem* item, F&& add) {
  // Joins the open step, or else makes a mergeable edit named after the item, so consecutive
  // direct changes to an item with the same title form one step.
  if (FDepth > 0) {
    add(Open());
    return;
  }
  // A change outside any step (a pool or list used directly) is an edit of its own.
  BeginEdit("Change " + ItemTitle(item));
  add(Open());
  EndStep();
}

// This and the other recording calls only note a change; they neither make it nor ask Recording(),
// which is up to the caller.
void TProjectHistory::PoolInserted(TPoolItemList* pool, int index, TPoolItem* item) {
  InStep(item, [&](TStep& s) { s.Changes.push_back({TKind::PoolInsert, TType::None, index, item, pool}); });
}

void TProjectHistory::PoolRemoved(TPoolItemList* pool, int index, TPoolItem* item) {
  InStep(item, [&](TStep& s) { s.Changes.push_back({TKind::PoolRemove, TType::None, index, item, pool}); });
}

void TProjectHistory::MemberInserted(TRelationShip* list, int index, TPoolItem* item) {
  InStep(item, [&](TStep& s) { s.Changes.push_back({TKind::MemberInsert, TType::None, index, item, list}); });
}

void TProjectHistory::MemberRemoved(TRelationShip* list, int index, TPoolItem* item) {
  InStep(item, [&](TStep& s) { s.Changes.push_back({TKind::MemberRemove, TType::None, index, item, list}); });
}

// The old value is read from the field, so this must be called before the setter assigns the new
// one. Equal values are recorded too. Going through int64 keeps the sign: -1 comes back as -1 in
// Replay.
void TProjectHistory::FieldSet(TPoolItem* item, int* field, int value) {
  InStep(item, [&](TStep& s) {
    s.Changes.push_back({TKind::Field, TType::Int, 0, item, field,
                         static_cast<std::uint64_t>(static_cast<std::int64_t>(*field)),
                         static_cast<std::uint64_t>(static_cast<std::int64_t>(value))});
  });
}

void TProjectHistory::FieldSet(TPoolItem* item, TColor* field, TColor value) {
  InStep(item, [&](TStep& s) { s.Changes.push_back({TKind::Field, TType::Color, 0, item, field, *field, value}); });
}

void TProjectHistory::FieldSet(TPoolItem* item, TByte* field, TByte value) {
  InStep(item, [&](TStep& s) { s.Changes.push_back({TKind::Field, TType::Byte, 0, item, field, *field, value}); });
}

void TProjectHistory::FieldSet(TPoolItem* item, std::uint64_t* field, std::uint64_t value) {
  InStep(item, [&](TStep& s) { s.Changes.push_back({TKind::Field, TType::U64, 0, item, field, *field, value}); });
}

void TProjectHistory::FieldSet(TPoolItem* item, std::string* field, const std::string& value) {
  InStep(item, [&](TStep& s) {
    s.Texts.push_back(*field);
    s.Texts.push_back(value);
    // Old and New are positions in Texts, not the texts: the first text change of a step gets 0
    // and 1, the second 2 and 3.
    s.Changes.push_back({TKind::Field, TType::Text, 0, item, field, s.Texts.size() - 2, s.Texts.size() - 1});
  });
}

void TProjectHistory::FieldSet(TPoolItem* item, TSheetItem** field, TSheetItem* value) {
  InStep(item, [&](TStep& s) {
    s.Changes.push_back({TKind::Field, TType::Sheet, 0, item, field, reinterpret_cast<std::uint64_t>(*field),
                         reinterpret_cast<std::uint64_t>(value)});
  });
}

// ---------------------------------------------------------------- TStepScope

TStepScope::TStepScope(TProjectHistory& history, const std::string& name) : TStepScope(&history, name) {}

// The savepoint is the number of changes already in the open step, from an outer scope or a merged
// edit; a rollback leaves those alone. It is 0 when no step object exists yet.
TStepScope::TStepScope(TProjectHistory* history, const std::string& name)
    : FHistory(history), FExceptions(std::uncaught_exceptions()) {
  if (!FHistory) return;
  FHistory->BeginStep(name);
  FSavepoint = FHistory->FOpen ? FHistory->FOpen->Changes.size() : 0;
}

TStepScope::TStepScope(TProjectHistory* history, const char* verb, const TPoolItem* item)
    : FHistory(history), FExceptions(std::uncaught_exceptions()) {
  if (!FHistory) return;
  // Joining needs only the depth, so the title is not built.
  if (FHistory->FDepth > 0) ++FHistory->FDepth;
  else FHistory->BeginEdit(std::string(verb) + " " + ItemTitle(item));
  FSavepoint = FHistory->FOpen ? FHistory->FOpen->Changes.size() : 0;
}

TStepScope::~TStepScope() {
  if (!FHistory) return;
  // More exceptions in flight than at construction means one is leaving this scope. A scope
  // created during unwinding starts with a count of 1 and, ending normally with 1, is kept.
  if (std::uncaught_exceptions() > FExceptions) {
    try {
      FHistory->Rollback(FSavepoint);
    } catch (...) {
      // Already unwinding: nothing better to do than keep what is there.
    }
  }
  // Needed after a rollback too, to balance the depth; a step left without changes is then
  // discarded.
  FHistory->EndStep();
}
