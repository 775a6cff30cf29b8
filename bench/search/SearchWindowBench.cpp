// The search window's "&Find now" on the medium synthetic project with every note a hit: the
// search, the result tree filled and expanded, and the view laid out and painted once, as the
// user sees it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "Container.h"
#include "SearchForm.h"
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

int Nodes(QTreeWidgetItem* item) {
  int n = 1;
  for (int i = 0; i < item->childCount(); ++i) n += Nodes(item->child(i));
  return n;
}

// page 1 with a caption every note holds ("Notes"), or page 0 with the same text ("Global").
void Find(benchmark::State& state, int page) {
  TfrmSearch window;
  window.AttachProject(&Medium());
  window.resize(320, 900);
  window.show();
  window.SelectScope(page);
  if (page == 0) window.cbGlobalText1->setEditText(QStringLiteral("e"));
  else window.edt_notecaption->setText(QStringLiteral("e"));
  QApplication::processEvents();
  for (auto _ : state) {
    window.btn_searchClick();
    window.trvSearchResults->viewport()->repaint();
    QApplication::processEvents();
  }
  state.counters["note_hits"] = window.trvSearchResults->topLevelItem(0)->child(page == 0 ? 1 : 0)->childCount();
  state.counters["nodes"] = Nodes(window.trvSearchResults->topLevelItem(0));
}

void BM_FindNowEveryNoteNotesPage(benchmark::State& state) { Find(state, 1); }
BENCHMARK(BM_FindNowEveryNoteNotesPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindNowEveryNoteGlobalPage(benchmark::State& state) { Find(state, 0); }
BENCHMARK(BM_FindNowEveryNoteGlobalPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
