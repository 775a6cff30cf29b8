// Load and save of synthetic projects, with the peak resident memory of each run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "Container.h"
#include "SyntheticProject.h"

namespace {

// Peak resident set size of the process in MB (VmHWM).
double PeakRssMb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  // The value follows the six characters of the label; strtod skips the blanks and stops at the
  // unit. The kernel reports kB, so 204800 becomes 200.
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  // Without a readable status file or that entry, the counters show 0.
  return 0;
}

// Restarts the peak measurement at the current resident size.
void ResetPeakRss() {
  // If this file cannot be opened the write does nothing, and later readings still include earlier
  // peaks.
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

std::string Folder() {
  static const std::string dir = [] {
    std::string templ = (std::filesystem::temp_directory_path() / "jexbench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so templ holds the real name afterwards.
    if (!::mkdtemp(templ.data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return templ + "/";
  }();
  return dir;
}

// The project file of a preset, generated and saved once per process.
const std::string& ProjectFile(const std::string& preset) {
  // Map entries do not move when others are added, so returned references stay valid. A preset
  // other than "large" gets the medium size.
  static std::map<std::string, std::string> files;
  auto it = files.find(preset);
  if (it != files.end()) return it->second;
  TContainer p;
  GenerateProject(p, preset == "large" ? TSyntheticSize::Large() : TSyntheticSize::Medium(), 1);
  const std::string name = Folder() + preset + ".jex";
  p.SaveProject(name);
  return files[preset] = name;
}

// The project file is made before the peak is reset, keeping generation out of both time and
// memory figures. Each iteration also times the container's destruction.
void Load(benchmark::State& state, const std::string& preset) {
  const std::string file = ProjectFile(preset);
  ResetPeakRss();
  const double base = PeakRssMb();
  for (auto _ : state) {
    TContainer p;
    p.LoadProject(file);
    benchmark::DoNotOptimize(p.NoteCount());
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
  state.counters["peak_rss_growth_mb"] = PeakRssMb() - base;
}

void Save(benchmark::State& state, const std::string& preset) {
  const std::string file = ProjectFile(preset);
  auto p = std::make_unique<TContainer>();
  p->LoadProject(file);
  // Reset after loading, so the reported peak includes the loaded project as well as what saving
  // adds.
  ResetPeakRss();
  // A separate name leaves the input of the load benchmarks unchanged.
  const std::string out = Folder() + preset + "-saved.jex";
  for (auto _ : state) p->SaveProject(out);
  state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_LoadMedium(benchmark::State& s) { Load(s, "medium"); }
void BM_SaveMedium(benchmark::State& s) { Save(s, "medium"); }
void BM_LoadLarge(benchmark::State& s) { Load(s, "large"); }
void BM_SaveLarge(benchmark::State& s) { Save(s, "large"); }

// Numbering a reference must not depend on the pool's size.
void BM_IndexOfLarge(benchmark::State& state) {
  // The library may call this function several times while choosing an iteration count; the
  // statics load the project just once.
  static TContainer p;
  static bool loaded = (p.LoadProject(ProjectFile("large")), true);
  benchmark::DoNotOptimize(loaded);
  const int n = p.LinkCount();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.LinkPool().IndexOf(p.Link(i)));
    // 7919 is prime and does not divide the 400,000 links, so the walk jumps about the pool and
    // visits each link before repeating.
    i = (i + 7919) % n;
  }
}

}  // namespace

BENCHMARK(BM_LoadMedium)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SaveMedium)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count of two replaces the library's own search for one.
BENCHMARK(BM_LoadLarge)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SaveLarge)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_IndexOfLarge);

BENCHMARK_MAIN();
