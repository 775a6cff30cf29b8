// Mind maps, outlines and web pages: a 20,000-node and a 100,000-node mind map read and
// imported into a new project, a map 100,000 levels deep, an outline of 20,000 items, the
// medium project written as a mind map, and the medium project as web pages.
#include "Container.h"
#include "MindMapFile.h"
#include "OpmlFile.h"
#include "OutlineTree.h"
#include "SyntheticProject.h"
#include "WebExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {
// Created on first use and shared by the benchmarks here, so each needs file names of its own. The
// folder is deleted with its contents when the program ends.
QTemporaryDir& Folder() {
  static QTemporaryDir dir;
  return dir;
}

// Stops the program on a failed open or a short write, so that no benchmark times a missing or
// cut-off input. The file is closed on return and can be read at once.
void Save(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    std::abort();
}

// A map of `nodes` nodes, each with 1 to 6 children at random, every tenth with a short note,
// every fiftieth with an arrow link to an earlier node.
QString MindMap(int nodes, unsigned seed) {
  std::mt19937 gen(seed);
  QByteArray out = "<map version=\"1.0.1\">\n";
  std::vector<int> open;
  int made = 0;
  // One entry for each element still open, innermost last: the number of children it may yet get.
  std::vector<int> childrenLeft;
  auto start = [&] {
    ++made;
    out += "<node ID=\"ID_" + QByteArray::number(made) + "\" TEXT=\"Idea number " + QByteArray::number(made) + "\">";
    if (made % 10 == 0)
      out += "<richcontent TYPE=\"NOTE\"><html><head/><body><p>Some <b>words</b> about idea " +
             QByteArray::number(made) + ".</p></body></html></richcontent>";
    // Halving the number gives a destination already written: node 50 points to ID_25.
    if (made % 50 == 0)
      out += "<arrowlink DESTINATION=\"ID_" + QByteArray::number(made / 2) + "\"/>";
    childrenLeft.push_back(std::uniform_int_distribution<int>(1, 6)(gen));
  };
  start();
  while (!childrenLeft.empty()) {
    // Once the requested number is reached nothing more is started, whatever counts are left; the
    // remaining rounds only close elements, so the tags balance.
    if (made < nodes && childrenLeft.back() > 0) {
      --childrenLeft.back();
      start();
    } else {
      out += "</node>\n";
      childrenLeft.pop_back();
    }
  }
  out += "</map>\n";
  // The node count in the name keeps the files of the two registered sizes apart.
  const QString file = Folder().filePath(QStringLiteral("map-%1.mm").arg(nodes));
  Save(file, out);
  return file;
}

// arg: nodes
void BM_MindMapImport(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count. The
  // fixed seed then writes the same map again, outside the timed loop.
  const QString file = MindMap(static_cast<int>(state.range(0)), 7);
  for (auto _ : state) {
    auto project = std::make_unique<TContainer>();
    const TOutlineDocument doc = ReadMindMapFile(file);
    benchmark::DoNotOptimize(ImportOutline(*project, doc, "Map"));
    // Releasing the project is left out of the time. The document is destroyed at the end of the
    // body, after timing has resumed, so its release does count.
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
}
// Wall-clock time, so that waiting for the file counts too.
BENCHMARK(BM_MindMapImport)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each element holds the next, so reading, importing and releasing meet a depth at which a
// recursive call for every level could exhaust the stack.
void BM_MindMapDeep(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  QByteArray out = "<map version=\"1.0.1\">";
  for (int i = 0; i < levels; ++i)
    out += "<node TEXT=\"n\">";
  for (int i = 0; i < levels; ++i)
    out += "</node>";
  out += "</map>";
  const QString file = Folder().filePath(QStringLiteral("deep.mm"));
  Save(file, out);
  for (auto _ : state) {
    auto project = std::make_unique<TContainer>();
    const TOutlineDocument doc = ReadMindMapFile(file);
    benchmark::DoNotOptimize(ImportOutline(*project, doc, "Deep"));
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MindMapDeep)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpmlImport(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  QByteArray out = "<opml version=\"2.0\"><head><title>t</title></head><body>\n";
  // Groups of ten below fifty-item sections.
  for (int i = 0; i < items; ++i) {
    // A section spans 500 items, that is fifty groups: 20,000 items make 40 sections and 2,000
    // groups. From the second section on, the last group and its section are both closed here.
    if (i % 500 == 0)
      out += i == 0 ? "<outline text=\"Section\">" : "</outline></outline><outline text=\"Section\">";
    // At a section start the previous group is already closed, so item 500 only opens one, while
    // item 510 closes one first.
    if (i % 10 == 0)
      out += i % 500 == 0 ? "<outline text=\"Group\">" : "</outline><outline text=\"Group\">";
    // The first item of each group carries a note of two lines; &#10; is the line break inside the
    // attribute.
    out += "<outline text=\"Item " + QByteArray::number(i) + "\"" + (i % 10 == 0 ? " _note=\"A line.&#10;Another.\"" : "") + "/>\n";
  }
  // Closes the last group and section, which relies on at least one item having been written.
  out += "</outline></outline></body></opml>\n";
  const QString file = Folder().filePath(QStringLiteral("outline.opml"));
  Save(file, out);
  for (auto _ : state) {
    auto project = std::make_unique<TContainer>();
    const TOutlineDocument doc = ReadOpmlFile(file);
    benchmark::DoNotOptimize(ImportOutline(*project, doc, "Outline"));
    state.PauseTiming();
    project.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpmlImport)->Arg(20'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Built once and shared by both export benchmarks, which fetch it before their loops so that
// generating it is not timed. A change one of them made to it would reach the other.
TContainer& Medium() {
  static TContainer project;
  static bool made = false;
  if (!made) {
    GenerateProject(project, TSyntheticSize::Medium(), 42);
    project.SetFileName("Medium.jex");
    made = true;
  }
  return project;
}

void BM_MindMapExportMedium(benchmark::State& state) {
  TContainer& project = Medium();
  const QString file = Folder().filePath(QStringLiteral("medium.mm"));
  // Turning the project into an outline is timed together with the writing; each round overwrites
  // the same file.
  for (auto _ : state)
    WriteMindMapFile(ProjectToOutline(project), file);
  state.counters["bytes"] = static_cast<double>(QFileInfo(file).size());
}
BENCHMARK(BM_MindMapExportMedium)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_WebExportMedium(benchmark::State& state) {
  TContainer& project = Medium();
  int n = 0;
  for (auto _ : state) {
    // A new folder for each round, so every export starts without the pages of an earlier one;
    // removing it is not timed.
    const QString folder = Folder().filePath(QStringLiteral("web-%1").arg(++n));
    benchmark::DoNotOptimize(ExportWebPages(project, folder, false));
    state.PauseTiming();
    QDir(folder).removeRecursively();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WebExportMedium)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace
