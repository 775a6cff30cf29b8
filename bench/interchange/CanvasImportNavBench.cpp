// Importing the busiest sheet of a medium project as a JSON Canvas into that project while a
// navigator shows it, as the main window does: the navigator adds a node for every new item.
#include "CanvasFile.h"
#include "CanvasSheet.h"
#include "Container.h"
#include "Items.h"
#include "ModelUi.h"
#include "Navigator.h"
#include "QtTreeControl.h"
#include "SyntheticProject.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// What the main window passes on to its navigators.
class TNavUi : public TModelUi {
public:
  TNavForm* Nav = nullptr;
  void RefreshNavigators(TPoolItem* item) override { Nav->ItemChanged(item, false); }
  void ShowMessage(const std::string&, TMessageKind) override {}
  void SetNodeText(TTreeNodeHandle node, const std::string& text) override { QtTreeNodeSetText(node, text); }
  void SetNodeImage(TTreeNodeHandle node, int image, int) override { QtTreeNodeSetImage(node, image); }
  void DeleteNode(TTreeNodeHandle node) override { QtTreeNodeDelete(node); }
};

void BM_CanvasImportIntoNavigator(benchmark::State& state) {
  TContainer project;
  GenerateProject(project, TSyntheticSize::Medium(), 42);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("busy.canvas"));
  WriteCanvasFile(SheetToCanvas(project, project.Sheet(0)), file);
  const TCanvasDocument doc = ReadCanvasFile(file);

  TNavForm nav;
  TNavUi ui;
  ui.Nav = &nav;
  TScopedModelUi scope(&ui);
  nav.resize(900, 800);
  nav.show();
  nav.AttachProject(&project);
  // A user has some item in front: its property page follows every change.
  nav.Tree().Select(nav.Builder().SheetsNode);
  QApplication::processEvents();
  for (auto _ : state) {
    ImportCanvas(project, doc, "Imported");
    QApplication::processEvents(); // the tree lays out and paints
  }
  nav.AttachProject(nullptr);
}
BENCHMARK(BM_CanvasImportIntoNavigator)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
