// Undo and redo on the medium project: a delete of every note of the busiest sheet, one note move,
// and the memory a history of 1,000 mixed steps takes beyond the project.
#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Container.h"
#include "SyntheticProject.h"

namespace {

using TClock = std::chrono::steady_clock;

// A fresh medium project with an empty history.
std::unique_ptr<TContainer> Medium() {
  // Each call builds a separate project, since the benchmarks change theirs. GenerateProject
  // suspends the history, so the first recorded step is the caller's.
  auto p = std::make_unique<TContainer>();
  GenerateProject(*p, TSyntheticSize::Medium(), 1);
  return p;
}

// Returns a copy of the list because callers delete the notes while walking it, and a deleted note
// takes its positions off the sheet.
std::vector<TNoteItem*> NotesOn(TSheetItem* sheet) {
  std::vector<TNoteItem*> notes;
  for (TPoolItem* m : sheet->Positions()) notes.push_back(static_cast<TPosItem*>(m)->Note());
  return notes;
}

// Times one call with a clock that never goes back. The result goes to SetIterationTime, so the
// opposite step that resets the project stays out of the measurement.
template <class F>
double Seconds(F&& f) {
  const auto t0 = TClock::now();
  f();
  return std::chrono::duration<double>(TClock::now() - t0).count();
}

// Deleting the busiest sheet's 2,000 notes from the project takes 6,000 positions, thousands of
// links and hundreds of attachments with them.
struct TBusyDelete {
  // Initialised before the constructor body runs, so the body can already use it.
  std::unique_ptr<TContainer> P = Medium();
  TBusyDelete() {
    TSheetItem* busy = P->Sheet(0);
    const std::vector<TNoteItem*> notes = NotesOn(busy);
    // Gathers all the deletions into one step, so a single Undo brings back every note.
    TStepScope step(P->History(), "Delete " + std::to_string(notes.size()) + " Notes");
    for (TNoteItem* n : notes) n->Delete();
  }
};

// Shared by the three delete benchmarks. Each must find the notes deleted, with that step ready to
// undo, and must leave them so.
TBusyDelete& Busy() {
  static TBusyDelete b;
  return b;
}

void BM_UndoDeleteBusySheetNotes(benchmark::State& state) {
  TProjectHistory& h = Busy().P->History();
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] { h.Undo(); }));
    // Deletes the notes again, untimed, for the next round and for the next benchmark. The counter
    // below is therefore read with the busy notes gone.
    h.Redo();
  }
  state.counters["notes"] = static_cast<double>(Busy().P->NoteCount());
}

void BM_RedoDeleteBusySheetNotes(benchmark::State& state) {
  TProjectHistory& h = Busy().P->History();
  for (auto _ : state) {
    // Brings the notes back, untimed, so that the timed Redo has them to delete and ends in the
    // shared state.
    h.Undo();
    state.SetIterationTime(Seconds([&] { h.Redo(); }));
  }
}

// The delete itself, for comparison: it runs the cascade, the undo replays it.
void BM_DeleteBusySheetNotes(benchmark::State& state) {
  TContainer& p = *Busy().P;
  TProjectHistory& h = p.History();
  // The shared project arrives with the notes deleted; they must be back before they can be
  // deleted again.
  h.Undo();
  for (auto _ : state) {
    // Collected afresh in each round, so that nothing depends on pointers from before the last
    // delete and undo.
    const std::vector<TNoteItem*> notes = NotesOn(p.Sheet(0));
    state.SetIterationTime(Seconds([&] {
      // The scope ends inside the timed call, so closing the step is part of the cost.
      TStepScope step(h, "Delete Notes");
      for (TNoteItem* n : notes) n->Delete();
    }));
    h.Undo();
  }
  // Leave it as the other two expect it.
  const std::vector<TNoteItem*> notes = NotesOn(p.Sheet(0));
  TStepScope step(h, "Delete Notes");
  for (TNoteItem* n : notes) n->Delete();
}

void BM_UndoNoteMove(benchmark::State& state) {
  // Static because the library may call this function repeatedly to settle the iteration count,
  // and a medium project is slow to build.
  static std::unique_ptr<TContainer> p = Medium();
  TSheetItem* sheet = p->Sheet(0);
  TNoteItem* note = NotesOn(sheet).front();
  {
    // The inner block closes the step before the loop, so the first Undo meets a finished one.
    TStepScope step(p->History(), "Move Note");
    p->PlaceNoteAt(note, sheet, 4321, 1234);
  }
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] { p->History().Undo(); }));
    p->History().Redo();
  }
}

// Bytes in use on the heap.
double HeapMb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// 1,000 steps of the kinds a user makes, each on a random note, sheet or link of the project.
void BM_History1000MixedSteps(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TContainer> p = Medium();
    malloc_trim(0);
    // Taken once the project exists, so the growth reported below leaves out the project as
    // generated.
    const double before = HeapMb();
    state.ResumeTiming();
    std::mt19937 rng(7);
    auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    TProjectHistory& h = p->History();
    for (int i = 0; i < 1000; ++i) {
      // Drawn for every step, even where the case uses neither. The counts are read anew each time
      // because earlier steps add and delete notes.
      TNoteItem* note = p->Note(below(p->NoteCount()));
      TSheetItem* sheet = p->Sheet(below(p->SheetCount()));
      // Each of the ten kinds comes up 100 times in the 1,000 rounds.
      switch (i % 10) {
        case 0: {
          TStepScope step(h, "Move Note");
          p->PlaceNoteAt(note, sheet, below(9000), below(9000));
          break;
        }
        case 1: {
          // A note without positions is passed over, and no step is opened for it.
          TPosItem* pos = note->Positions().MemberCount() ? note->Positions().MemberAs<TPosItem>(0) : nullptr;
          if (pos) {
            TStepScope step(h, "Resize Note");
            // The call sets the place as well as the size, so a negative coordinate is replaced by
            // 0; a position at -1, 300 would go to 0, 300. The new sides are 20 to 219.
            p->SetNoteBounds(pos->X() < 0 ? 0 : pos->X(), pos->Y() < 0 ? 0 : pos->Y(), 20 + below(200),
                             20 + below(200), note, pos->Sheet());
          }
          break;
        }
        case 2: {
          TStepScope step(h, "Rename Note");
          note->SetCaption("Renamed " + std::to_string(i));
          break;
        }
        case 3: {
          TStepScope step(h, "Colour");
          note->SetColor(static_cast<TColor>(below(0xFFFFFF)));
          break;
        }
        case 4: {
          // A burst of typing: the text with a few words more.
          TStepScope step(h, "Edit Text");
          note->SetText(note->Text() + " more words " + std::to_string(i));
          break;
        }
        case 5: {
          TStepScope step(h, "Add Note");
          // Adding and placing share one step, so they are undone together.
          p->PlaceNoteAt(p->AddNote(TNote{}), sheet, below(9000), below(9000));
          break;
        }
        case 6: {
          std::vector<TNoteItem*> on = NotesOn(sheet);
          // A sheet with fewer than two notes gets no link and no step. The ends are drawn
          // independently and can be the same note.
          if (on.size() >= 2) {
            TStepScope step(h, "New Link");
            p->AddLink(on[static_cast<std::size_t>(below(static_cast<int>(on.size())))],
                       on[static_cast<std::size_t>(below(static_cast<int>(on.size())))], p->Relation(0), sheet);
          }
          break;
        }
        case 7: {
          TStepScope step(h, "Delete Note");
          note->Delete();
          break;
        }
        case 8: {
          TStepScope step(h, "Delete Link");
          p->Link(below(p->LinkCount()))->Delete();
          break;
        }
        case 9: {
          TStepScope step(h, "Change Relation");
          p->ChangeLinkRelation(p->Link(below(p->LinkCount())), p->Relation(below(p->RelationCount())));
          break;
        }
      }
    }
    state.PauseTiming();
    malloc_trim(0);
    // Can be below 1,000, since the resize and new link cases may open no step.
    state.counters["steps"] = h.Current();
    // Includes what the steps changed in the project itself, such as added and deleted notes, as
    // well as the history; the estimate below is the history's own figure.
    state.counters["heap_growth_mb"] = HeapMb() - before;
    state.counters["history_estimate_mb"] = static_cast<double>(h.MemoryUsed()) / (1024.0 * 1024.0);
    // Only after the counters are read, because h refers to the history inside this project.
    p.reset();
    state.ResumeTiming();
  }
}

}  // namespace

// With manual time the library reports only the seconds handed to SetIterationTime. The fixed
// count limits the untimed work, which is as heavy as the timed part.
BENCHMARK(BM_UndoDeleteBusySheetNotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RedoDeleteBusySheetNotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DeleteBusySheetNotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UndoNoteMove)->UseManualTime()->Unit(benchmark::kMicrosecond);
// One iteration already holds the 1,000 steps, and its counters describe that single run.
BENCHMARK(BM_History1000MixedSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
