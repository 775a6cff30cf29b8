// A medium project (20,000 notes, 200 sheets, 60,000 positions, 40,000 links, 5,000 attachments)
// as a folder of Markdown notes and canvases, and that folder back into a new project.
#include "Container.h"
#include "MarkdownVault.h"
#include "SyntheticProject.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
struct TMedium {
  TMedium() {
    GenerateProject(Project, TSyntheticSize::Medium(), 42);
    Exported = Folder.filePath(QStringLiteral("exported"));
    ExportMarkdownVault(Project, Exported);
  }
  TContainer Project;
  QTemporaryDir Folder;
  QString Exported;
};

TMedium& Medium() {
  static TMedium medium;
  return medium;
}

void BM_MarkdownExport(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    const QString folder = Medium().Folder.filePath(QStringLiteral("out%1").arg(++round));
    const TVaultExport result = ExportMarkdownVault(Medium().Project, folder);
    benchmark::DoNotOptimize(result.Notes);
    state.PauseTiming();
    QDir(folder).removeRecursively();
    state.ResumeTiming();
  }
  state.counters["notes"] = Medium().Project.NoteCount();
}
BENCHMARK(BM_MarkdownExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_MarkdownImport(benchmark::State& state) {
  for (auto _ : state) {
    auto project = std::make_unique<TContainer>();
    const TVaultImport result = ImportMarkdownVault(*project, Medium().Exported);
    benchmark::DoNotOptimize(result.Notes);
    if (project->NoteCount() != Medium().Project.NoteCount() || project->LinkCount() != Medium().Project.LinkCount())
      state.SkipWithError("the folder did not come back whole");
    state.PauseTiming();
    project.reset(); // releasing the project is not part of reading the folder
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MarkdownImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
