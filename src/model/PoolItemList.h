#pragma once
// TPoolItem (base of every item), TRelationShip (membership lists tying items to the items they
// depend on) and TPoolItemList (base of every pool: the full list plus a subset view).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Records.h"

class TPoolItemList;
class TProjectHistory;
class TSheetItem;
struct TReplay;

class TPoolItem {
public:
  explicit TPoolItem(TPoolItemList* pool);
  virtual ~TPoolItem();
  TPoolItem(const TPoolItem&) = delete;
  TPoolItem& operator=(const TPoolItem&) = delete;

  // Removes the item from its pool; subclasses first cascade through their membership lists.
  // In a project the removed item is kept by the undo history (the pointer stays valid, the
  // project no longer contains it); in a pool outside a project it is freed.
  virtual void Delete();

  // Never shared by two items of the process, even after one is gone.
  std::uint64_t Id() const { return FId; }
  // In its pool (false once removed, and before it is added).
  bool InPool() const { return FPoolPos >= 0; }
  // Rough bytes the item takes, for the history's memory bound.
  virtual std::size_t Bytes() const { return sizeof(*this); }

  TPoolItemList* Pool() const { return FPool; }
  // The item's position in its pool when it was appended by a load; -1 otherwise.
  int Index() const { return FIndex; }
  void SetIndex(int index) { FIndex = index; }
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

protected:
  // Stores a field of the record, recording the change in the project's history.
  void Put(int& field, int value);
  void Put(TColor& field, TColor value);
  void Put(TByte& field, TByte value);
  void Put(std::uint64_t& field, std::uint64_t value);
  void Put(std::string& field, const std::string& value);
  void Put(TSheetItem*& field, TSheetItem* value);
  TProjectHistory* History() const;

private:
  friend class TPoolItemList;
  friend class TProjectHistory;
  friend struct TReplay;
  TPoolItemList* FPool;
  std::uint64_t FId;
  int FHistoryRefs = 0;  // steps of the history that insert or remove the item
  int FIndex = -1;
  int FPoolPos = -1;  // position in the pool's full list, kept current by the pool
  bool FModified = true;
  bool FInSubset = false;
};

// An ordered list of member items owned by one item. Members are not owned by the list;
// DeleteMembers is the cascade an owner runs when it is deleted. Freeing the list itself
// deletes nothing, so a whole project can be released without cascading.
class TRelationShip {
public:
  explicit TRelationShip(TPoolItem* owner) : FOwner(owner) {}
  TRelationShip(const TRelationShip&) = delete;
  TRelationShip& operator=(const TRelationShip&) = delete;

  TPoolItem* Owner() const { return FOwner; }
  void AddMember(TPoolItem* item);
  // Nothing happens when the item is the owner or not a member.
  void RemoveMember(TPoolItem* item);
  // Member i, or nullptr when i is outside 0..MemberCount()-1.
  TPoolItem* Member(int i) const {
    return i >= 0 && i < MemberCount() ? FMembers[FHead + static_cast<std::size_t>(i)] : nullptr;
  }
  template <class T>
  T* MemberAs(int i) const {
    return static_cast<T*>(Member(i));
  }
  int MemberCount() const { return static_cast<int>(FMembers.size() - FHead); }
  TPoolItem* const* begin() const { return FMembers.data() + FHead; }
  TPoolItem* const* end() const { return FMembers.data() + FMembers.size(); }

  // While members remain, Delete the first one (each Delete takes its item out of this list).
  void DeleteMembers();

private:
  friend struct TReplay;
  TProjectHistory* History(TPoolItem* member) const;
  TPoolItem* FOwner;
  std::vector<TPoolItem*> FMembers;
  std::size_t FHead = 0;  // members before it have left from the front; cascades stay linear
};

// Base of every pool. Owns its items. Count/Items address the subset while SubsetActive is on,
// else all items; IndexOf always addresses all items and takes constant time.
class TPoolItemList {
public:
  TPoolItemList();
  virtual ~TPoolItemList();
  TPoolItemList(const TPoolItemList&) = delete;
  TPoolItemList& operator=(const TPoolItemList&) = delete;

  // The list's own flag (additions and removals).
  bool Modified() const { return FModified; }
  // Sets the list's flag and that of every item (not only the subset).
  void SetModified(bool value);
  // True when any item is modified, else the list's own flag.
  bool IsModified() const;

  // Appends an item the pool then owns. An item already in the pool changes nothing. Returns true.
  bool Add(TPoolItem* item);
  // Takes the item out of the subset and the full list; nothing if not held. With a history the
  // item is kept by it, else freed.
  void Remove(TPoolItem* item);

  // The project's history that records this pool's changes; nullptr outside a project.
  TProjectHistory* History() const { return FHistory; }
  void SetHistory(TProjectHistory* history) { FHistory = history; }
  // Position in the full list, -1 when the (live) item is not in this pool.
  int IndexOf(const TPoolItem* item) const;

  // Item i of the subset (when active) or the full list; throws TModelError when out of range.
  TPoolItem* Items(int i) const;
  int Count() const;

  // The full list, regardless of the subset.
  int AllCount() const;
  TPoolItem* AllItems(int i) const;
  // Whether the pointer is one of Items (compares addresses only, so a deleted item is safe).
  bool Contains(const TPoolItem* item) const;
  // The same, and it is the item of that Id (not another one at a freed item's address).
  bool Contains(const TPoolItem* item, std::uint64_t id) const { return Contains(item) && item->Id() == id; }

  bool SubsetActive() const { return FSubsetActive; }
  void SetSubsetActive(bool value) { FSubsetActive = value; }
  const std::vector<TPoolItem*>& Subset() const { return FSubset; }
  // Subset := all items in order.
  void ResetSubset();
  // Appends item i of the full list to the subset unless already there.
  void AddToSubset(int i);
  void RemoveFromSubset(TPoolItem* item);
  // hits[i] tells whether item i of the full list belongs to the subset. Does what calling
  // AddToSubset or RemoveFromSubset for every item in order would do (the surviving items keep
  // their order, new hits follow in pool order), in one pass. hits must have AllCount() entries.
  void MarkSubset(const std::vector<char>& hits);

protected:
  // The load path: appends without touching the modified flag or the subset.
  void AppendDirect(TPoolItem* item);
  // Frees every item without cascading (the pool is going away).
  void FreeAll();

private:
  friend struct TReplay;
  void Compact() const;
  TProjectHistory* Recorder() const;

  TProjectHistory* FHistory = nullptr;
  mutable std::vector<TPoolItem*> FAll;  // removed items leave a null until the next Compact
  mutable std::size_t FHoles = 0;
  mutable std::size_t FFirstHole = 0;
  mutable std::vector<std::size_t> FHoleSlots;  // the slots of the holes, in order
  std::vector<TPoolItem*> FSubset;
  bool FModified = false;
  bool FSubsetActive = false;
};
