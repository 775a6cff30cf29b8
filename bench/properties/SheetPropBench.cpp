// The sheet property window (600 x 800 pixels, offscreen) on a medium synthetic project: sheet 0
// holds 2,000 notes with texts of about 1 KB each. "Show" is what the user waits for when the
// sheet is chosen: the notes list and the collected-notes view built, the description loaded and
// the window painted. "Switch" goes back and forth between sheet 0 and sheet 1 in one window, as
// the navigator does.
#include "Container.h"
#include "Items.h"
#include "SheetProp.h"
#include "SyntheticProject.h"

#include <QApplication>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

TContainer& Project() {
  static TContainer* project = [] {
    auto* p = new TContainer;
    GenerateProject(*p, TSyntheticSize::Medium(), 42);
    return p;
  }();
  return *project;
}

std::unique_ptr<TSheetPrp> NewWindow() {
  auto window = std::make_unique<TSheetPrp>();
  window->resize(600, 800);
  window->show();
  QApplication::processEvents();
  return window;
}

void Paint(TSheetPrp& window) {
  QApplication::processEvents();
  benchmark::DoNotOptimize(window.grab());
}

// A fresh window each time, so nothing built before is reused.
void BM_ShowBusySheet(benchmark::State& state) {
  TSheetItem* sheet = Project().Sheet(0);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TSheetPrp> window = NewWindow();
    state.ResumeTiming();
    window->ShowProjectItem(&Project(), sheet);
    Paint(*window);
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
  state.counters["notes"] = sheet->Positions().MemberCount();
}
BENCHMARK(BM_ShowBusySheet)->Unit(benchmark::kMillisecond)->Iterations(5);

// One note of the busy sheet changed since it was last shown: everything is built again.
void BM_ShowBusySheetAfterAChange(benchmark::State& state) {
  TSheetItem* sheet = Project().Sheet(0);
  std::unique_ptr<TSheetPrp> window = NewWindow();
  window->ShowProjectItem(&Project(), sheet);
  auto* note = static_cast<TPosItem*>(sheet->Positions().Member(0))->Note();
  const std::string text = note->Text();
  int round = 0;
  for (auto _ : state) {
    note->SetText(text + (++round % 2 ? " " : ""));
    window->ShowProjectItem(&Project(), sheet);
    Paint(*window);
  }
  note->SetText(text);
}
BENCHMARK(BM_ShowBusySheetAfterAChange)->Unit(benchmark::kMillisecond)->Iterations(5);

// Back and forth between two sheets with nothing changed: one iteration shows both once.
void BM_SwitchBetweenTwoSheets(benchmark::State& state) {
  std::unique_ptr<TSheetPrp> window = NewWindow();
  window->ShowProjectItem(&Project(), Project().Sheet(0));
  window->ShowProjectItem(&Project(), Project().Sheet(1));
  const int builds = window->BuildCount();
  for (auto _ : state) {
    window->ShowProjectItem(&Project(), Project().Sheet(0));
    Paint(*window);
    window->ShowProjectItem(&Project(), Project().Sheet(1));
    Paint(*window);
  }
  state.counters["rebuilds"] = window->BuildCount() - builds;
}
BENCHMARK(BM_SwitchBetweenTwoSheets)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
