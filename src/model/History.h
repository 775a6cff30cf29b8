#pragma once
// TProjectHistory: the undo history of one project, and the journal it is built from.
//
// Every primitive change of stored state is recorded in one narrow place: a pool inserting or
// removing an item at an index (PoolItemList.cpp), a membership list doing the same
// (TRelationShip), a record field going from an old to a new value (the item setters). A step is
// the list of those changes; undo replays their inverses in reverse order and redo replays them
// forward, so cascades, aggregation notes and the file order of every pool come back exactly.
// Tree-node items are the navigator's and are never recorded.
//
// Removed items are not freed: they leave their pool and lists and are kept by the step that
// removed them, so a window's pointer stays valid memory (the container no longer contains it)
// and undo puts the very same object back. An item is freed when no step in the history refers
// to it any more and it is out of its pool.
//
// How a window makes one step:
//
//   {
//     TStepScope step(project.History(), "Move 3 Notes");
//     for (TNoteItem* note : selected) project.PlaceNoteAt(note, sheet, x, y);
//   }  // closed here; an exception leaving the block rolls the step back instead
//
// Scopes nest: an inner scope joins the outer step. An edit made outside any scope (a setter, a
// Delete, one container operation) becomes a step of its own, named after the operation;
// consecutive such edits of the same name (say, a property window storing several fields of one
// note) merge into one step until the next undo, redo, save or named step.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Records.h"

class TPoolItem;
class TPoolItemList;
class TRelationShip;
class TSheetItem;
class TProjectObserver;

class TProjectHistory {
public:
  TProjectHistory();
  ~TProjectHistory();
  TProjectHistory(const TProjectHistory&) = delete;
  TProjectHistory& operator=(const TProjectHistory&) = delete;

  static constexpr std::size_t DefaultMemoryLimit = 256u * 1024u * 1024u;

  // --- steps. An empty name joins an open step, or else makes an unnamed edit (see above).
  void BeginStep(const std::string& name);
  void EndStep();
  bool StepOpen() const { return FDepth > 0; }

  bool CanUndo() const { return FDepth == 0 && !FDone.empty(); }
  bool CanRedo() const { return FDepth == 0 && !FUndone.empty(); }
  // Names of the step undo or redo would take back or do again; empty when there is none.
  std::string UndoName() const;
  std::string RedoName() const;
  // Each returns false (and changes nothing) when there is nothing to do or a step is open.
  bool Undo();
  bool Redo();

  // Every step, oldest first, and how many of them are done (the rest can be redone).
  std::vector<std::string> StepNames() const;
  int Current() const { return static_cast<int>(FDone.size()); }
  // Undoes or redoes until `Current() == place`.
  void GoTo(int place);

  // Drops every step (the project was replaced or loaded) and frees what they kept.
  void Clear();

  // --- memory. Oldest steps go first once the estimate passes the limit; the newest stays.
  std::size_t MemoryLimit() const { return FLimit; }
  void SetMemoryLimit(std::size_t bytes);
  std::size_t MemoryUsed() const { return FBytes; }

  // --- the saved point. Saved or loaded now: undo or redo back here makes AtSavedPoint true.
  void MarkSaved();
  bool AtSavedPoint() const;
  // Called when undo or redo reaches the saved point, so the container can clear the items' own
  // modified flags.
  void SetOnSavedPointReached(std::function<void()> f) { FOnSaved = std::move(f); }

  // --- observers (the container's Register and Unregister come here).
  void Register(TProjectObserver* observer);
  void Unregister(TProjectObserver* observer);
  // Told that everything may have changed (a load, a clear).
  void AnnounceReplaced();

  // --- the journal, called by the pools, lists and setters.
  // False while nothing is recorded (a load, a replay): changes then go unrecorded and a removed
  // item is freed at once.
  bool Recording() const { return !FSuspended && !FReplaying; }
  void Suspend(bool on) { FSuspended = on; }
  void PoolInserted(TPoolItemList* pool, int index, TPoolItem* item);
  void PoolRemoved(TPoolItemList* pool, int index, TPoolItem* item);
  void MemberInserted(TRelationShip* list, int index, TPoolItem* item);
  void MemberRemoved(TRelationShip* list, int index, TPoolItem* item);
  void FieldSet(TPoolItem* item, int* field, int value);
  void FieldSet(TPoolItem* item, TColor* field, TColor value);
  void FieldSet(TPoolItem* item, TByte* field, TByte value);
  void FieldSet(TPoolItem* item, std::uint64_t* field, std::uint64_t value);
  void FieldSet(TPoolItem* item, std::string* field, const std::string& value);
  void FieldSet(TPoolItem* item, TSheetItem** field, TSheetItem* value);

  // One recorded change. Public for the replay helpers in History.cpp only.
  struct TChange;
  struct TStep;

private:
  void BeginEdit(const std::string& name);
  template <class F>
  void InStep(TPoolItem* item, F&& add);
  TStep& Open();
  void CloseOpen();
  void Rollback(std::size_t to);
  void Replay(TStep& step, bool forward);
  void Announce(const TStep& step, std::size_t from, bool forward);
  void Release(TStep& step);
  void Trim();
  void DropUndone();
  std::size_t Estimate(const TStep& step) const;
  void Seal();
  std::uint64_t CurrentSerial() const;

  std::vector<TStep*> FDone;    // oldest first; the last one is undone next
  std::vector<TStep*> FUndone;  // the last one is redone next
  TStep* FOpen = nullptr;
  std::string FOpenName;
  bool FOpenMergeable = false;
  std::size_t FOpenStart = 0;  // changes before it were announced when the step first closed
  int FDepth = 0;
  bool FSuspended = false;
  bool FReplaying = false;
  bool FSavePending = false;
  std::size_t FLimit = DefaultMemoryLimit;
  std::size_t FBytes = 0;
  std::uint64_t FNextSerial = 1;
  std::uint64_t FBaseSerial = 0;   // the state with every remaining step undone
  std::uint64_t FSavedSerial = 0;
  std::function<void()> FOnSaved;
  std::vector<TProjectObserver*> FObservers;
  friend class TStepScope;
};

// One step for the lifetime of the scope. A null history makes it do nothing (pools outside a
// project). When an exception leaves the scope, what it recorded is rolled back.
class TStepScope {
public:
  TStepScope(TProjectHistory& history, const std::string& name);
  TStepScope(TProjectHistory* history, const std::string& name);
  // For the model's own operations: named `verb` and the item ("Delete Note "Budget"") when it
  // is an edit of its own; the name is only built then.
  TStepScope(TProjectHistory* history, const char* verb, const TPoolItem* item);
  ~TStepScope();
  TStepScope(const TStepScope&) = delete;
  TStepScope& operator=(const TStepScope&) = delete;

private:
  TProjectHistory* FHistory;
  std::size_t FSavepoint = 0;
  int FExceptions = 0;
};
