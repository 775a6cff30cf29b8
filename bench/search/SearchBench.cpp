// The search engine and the export of search results on the medium synthetic project.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "Container.h"
#include "ContainerSearch.h"
#include "ExportProject.h"
#include "Rtf.h"
#include "SyntheticProject.h"

namespace {

TContainer& Medium() {
  static TContainer* p = [] {
    auto* project = new TContainer;
    GenerateProject(*project, TSyntheticSize::Medium(), 1);
    return project;
  }();
  return *p;
}

std::shared_ptr<TPlainTextCache> RtfTexts() {
  return std::make_shared<TPlainTextCache>([](const std::string& rich) { return rtf::PlainTextUtf8(rich); });
}

// The texts the "Global" page sets.
void SetGlobal(TContainerSearch& e, const std::vector<std::string>& texts) {
  using S = TSearchField;
  for (S f : {S::NoteCaption, S::NoteText, S::PlacementCaption, S::SheetCaption, S::AttachmentCaption,
              S::AttachmentLocation})
    for (int k = 1; k <= 4; ++k) {
      const std::string t = k <= static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(k - 1)] : "";
      e.SetTerm(f, k, t);
      e.SetPresent(f, k, !t.empty());
    }
}

void RunGlobal(benchmark::State& state, std::vector<std::string> texts) {
  TContainer& p = Medium();
  TContainerSearch e(&p, RtfTexts());
  SetGlobal(e, texts);
  e.RunSearch("Global");  // the plain texts are converted once per project
  int hits = 0;
  for (auto _ : state) {
    e.RunSearch("Global");
    hits = p.NoteCount();
    p.ClearSubsetMode();
  }
  state.counters["note_hits"] = hits;
}

// Two words that most notes hold both of.
void BM_GlobalTwoWords(benchmark::State& state) { RunGlobal(state, {"budget", "risk"}); }
BENCHMARK(BM_GlobalTwoWords)->Unit(benchmark::kMillisecond);

// A word no item holds: every text is read to its end.
void BM_GlobalNoHit(benchmark::State& state) { RunGlobal(state, {"zebra"}); }
BENCHMARK(BM_GlobalNoHit)->Unit(benchmark::kMillisecond);

// The first search of a project converts every note text and sheet description once.
void BM_GlobalFirstSearch(benchmark::State& state) {
  TContainer& p = Medium();
  for (auto _ : state) {
    TContainerSearch e(&p, RtfTexts());
    SetGlobal(e, {"zebra"});
    e.RunSearch("Global");
    p.ClearSubsetMode();
  }
}
BENCHMARK(BM_GlobalFirstSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string Folder() {
  static const std::string dir = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "jexbench-search-XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return templ + "/";
  }();
  return dir;
}

// Every note matches ("e" is in every caption), so every note, sheet and placement is written.
void Export(benchmark::State& state, TExportMode mode) {
  TContainer& p = Medium();
  TContainerSearch e(&p, RtfTexts());
  SetGlobal(e, {"e"});
  e.RunSearch("Global");
  p.ClearSubsetMode();
  for (auto _ : state) ExportProject(e, "Global", mode, Folder() + "out");
  state.counters["notes"] = p.NoteCount();
}
void BM_ExportAllHitsBig(benchmark::State& state) { Export(state, TExportMode::Big); }
void BM_ExportAllHitsSmall(benchmark::State& state) { Export(state, TExportMode::Small); }
BENCHMARK(BM_ExportAllHitsBig)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAllHitsSmall)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
