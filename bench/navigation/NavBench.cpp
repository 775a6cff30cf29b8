// The navigator on synthetic projects: building the tree, the chronological sort of the Notes
// branch, and adding one note to a built tree.
#include <benchmark/benchmark.h>

#include "Container.h"
#include "ModelUi.h"
#include "Navigator.h"
#include "QtTreeControl.h"
#include "Settings.h"
#include "SyntheticProject.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <map>
#include <memory>

namespace {

QTemporaryDir* Dir() {
  static QTemporaryDir dir;
  return &dir;
}

// The medium project, generated once and saved (the chronological sort reads its note file).
TContainer& Project(bool medium) {
  static std::map<bool, std::unique_ptr<TContainer>> projects;
  auto& p = projects[medium];
  if (!p) {
    p = std::make_unique<TContainer>();
    GenerateProject(*p, medium ? TSyntheticSize::Medium() : TSyntheticSize::Small(), 7);
    const QString file =
        Dir()->filePath(medium ? QStringLiteral("Medium.jex") : QStringLiteral("Small.jex"));
    p->SaveProject(file.toStdString());
    p->SetFileName(file.toStdString());
  }
  return *p;
}

// What the main window does with new items and tree nodes.
class TBenchUi : public TModelUi {
public:
  TNavForm* Nav = nullptr;
  void RefreshNavigators(TPoolItem* item) override {
    if (Nav)
      Nav->ItemChanged(item, false);
  }
  void ShowMessage(const std::string&, TMessageKind) override {}
  void SetNodeText(TTreeNodeHandle node, const std::string& text) override {
    QtTreeNodeSetText(node, text);
  }
  void SetNodeImage(TTreeNodeHandle node, int image, int) override {
    QtTreeNodeSetImage(node, image);
  }
  void DeleteNode(TTreeNodeHandle node) override { QtTreeNodeDelete(node); }
};

void BM_BuildNavigator(benchmark::State& state) {
  TContainer& project = Project(state.range(0) != 0);
  QTreeWidget tree;
  tree.resize(250, 800);
  tree.show();
  TQtTreeControl control(&tree);
  TNavTree nav;
  for (auto _ : state) {
    nav.Attach(&project, &control);
    QApplication::processEvents(); // the view lays out and paints the new tree
  }
  state.counters["nodes"] =
      static_cast<double>(project.SheetTreePool().Count() + project.NoteTreePool().Count() +
                          project.PosTreePool().Count() + project.AttachTreePool().Count());
  nav.Attach(nullptr, nullptr);
}
BENCHMARK(BM_BuildNavigator)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChronoSortNotes(benchmark::State& state) {
  TContainer& project = Project(true);
  TSettings().WriteString(QStringLiteral("LastProject"),
                          Dir()->filePath(QStringLiteral("Medium.jex")));
  TNavForm nav;
  nav.resize(900, 800);
  nav.show();
  nav.AttachProject(&project);
  for (auto _ : state) {
    state.PauseTiming();
    // Reverse the Notes branch so that every round really sorts.
    nav.Tree().SortChildren(
        nav.Builder().NotesNode,
        [&](auto a, auto b) {
          return project.NotePool().IndexOf(nav.Tree().Data(b).Note()) -
                 project.NotePool().IndexOf(nav.Tree().Data(a).Note());
        },
        false);
    QApplication::processEvents();
    state.ResumeTiming();
    nav.SortChronologically(2);
    QApplication::processEvents();
  }
  nav.AttachProject(nullptr);
}
BENCHMARK(BM_ChronoSortNotes)->Unit(benchmark::kMillisecond)->Iterations(5);

// Adding a note (and its node) to a built tree, on the small and the medium project.
void BM_AddNote(benchmark::State& state) {
  TContainer& project = Project(state.range(0) != 0);
  TNavForm nav;
  TBenchUi ui;
  ui.Nav = &nav;
  TScopedModelUi scope(&ui);
  nav.resize(900, 800);
  nav.show();
  nav.AttachProject(&project);
  std::vector<TNoteItem*> added;
  for (auto _ : state) {
    added.push_back(project.AddNote(TNote{}));
    state.PauseTiming();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  for (auto it = added.rbegin(); it != added.rend(); ++it)
    (*it)->Delete();
  nav.AttachProject(nullptr);
  ui.Nav = nullptr;
}
BENCHMARK(BM_AddNote)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
