#include "AppWindows.h"

#include "AutoSaveForm.h"
#include "Container.h"
#include "DrawSheet.h"
#include "ItemWindows.h"
#include "JEXMain.h"
#include "JexToExcl.h"
#include "LinkForms.h"
#include "NavigatorLink.h"
#include "NoteEditorWindows.h"
#include "PropertyWindows.h"
#include "RelationForm.h"
#include "SearchForm.h"
#include "OutlineExport.h"
#include "VaultExport.h"
#include "SheetExport.h"
#include "SheetView.h"
#include "SheetWindowServices.h"
#include "WindowLinks.h"
#include "ZoomList.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

// The one place where the windows of the other parts of the program join the main window.
// Each command of the main window that needs one of them stays disabled until it is set here:
//   - the navigator: main.AddMdiChild(navigator) and main.SetNavigator(navigator)
//     (New sheet, Overlap, Fit to screen);
//   - the start-up note editor: main.SetStartupNoteEditor(editor);
//   - TShellWindows: CreateNoteEditor (New note), CreateSearchWindow (Search),
//     ShowRelationTypes (Relation types), ShowAutoSave (Auto save), ExportSpreadsheet
//     (Export to Spreadsheet), NewNoteDragData (the note stack);
//   - sheet windows add themselves with main.AddMdiChild().

namespace {

// A sheet window as the main window drives it.
class TShellDrawSheet final : public TDrawSheet, public TSheetWindowLink {
public:
  QWidget* Window() override { return this; }
  TSheetItem* Sheet() const override { return TDrawSheet::Sheet(); }
  void Redraw() override { RefreshSheet(false); }
  void ZoomIn() override { TDrawSheet::ZoomIn(); }
  void ZoomOut() override { TDrawSheet::ZoomOut(); }
  void SetZoom(int percent) override { TDrawSheet::SetZoom(percent); }
  bool Print(QPrinter& printer) override { return PrintSheet(printer); }
  int SelectedNoteCount() const override { return View ? int(View->Selection().size()) : 0; }
  QPoint ScrollPosition() const override { return {HorzPosition(), VertPosition()}; }
  void ScrollToPosition(QPoint at) override { ScrollTo(at.x(), at.y()); }
};

// A search window as the main window drives it.
class TShellSearch final : public TfrmSearch, public TSearchWindowLink {
public:
  using TfrmSearch::TfrmSearch;
  QWidget* Window() override { return this; }
  void AttachProject(TContainer* project) override { TfrmSearch::AttachProject(project); }
  void SelectScope(int scope) override { TfrmSearch::SelectScope(scope); }
  void FocusFirstCriterion() override { TfrmSearch::FocusFirstCriterion(); }
};

int ToolBarHeight(const TJEXMain& main) {
  const auto* bar = main.findChild<QToolBar*>(QStringLiteral("ToolBarMain"));
  return bar ? bar->height() : 0;
}

void InstallSheetWindowServices(TJEXMain& main) {
  TSheetWindowServices s;
  s.RefreshNavigators = [&main] { main.RefreshNavigators(nullptr); };
  s.RefreshSheetWindows = [&main] { main.RefreshSheetWindows(); };
  s.StorePropertyPages = [&main] { main.StorePropertyPages(); };
  s.ZoomCombo = [&main] { return main.CB_Zoom; };
  s.MainClientHeight = [&main] { return main.MdiArea()->viewport()->height(); };
  s.MainToolBarHeight = [&main] { return ToolBarHeight(main); };
  s.MakeWindow = [] { return new TShellDrawSheet; };
  s.HostWindow = [&main](TDrawSheet* w) { main.AddMdiChild(w); };
  s.CreateSheetEditor = [](QWidget* owner) { return CreateSheetEditor(owner); };
  SetSheetWindowServices(s);
}

void InstallPropertyServices(TJEXMain& main) {
  PropertyServices().RefreshSheetWindows = [&main] { main.RefreshSheetWindows(); };
  PropertyServices().FloatingWindowHeight = [&main] {
    return main.MdiArea()->viewport()->height() - ToolBarHeight(main);
  };
  // Floating property windows point into the project: they go before it does.
  QObject::connect(&main, &TJEXMain::ProjectAboutToBeReplaced, &main,
                   [] { CloseFloatingPropertyWindows(); });
}

// Brings the sheet's window to the front, opening one when the sheet has none.
void ShowSheet(TJEXMain& main, TSheetItem* sheet) {
  for (TSheetWindowLink* w : main.SheetWindows()) {
    if (w->Sheet() == sheet) {
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w->Window()->parentWidget()))
        main.MdiArea()->setActiveSubWindow(sub);
      return;
    }
  }
  TDrawSheet* window = OpenSheetWindow(main.Project(), sheet);
  if (!window)
    return;
  main.FitToScreenClick();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
    main.MdiArea()->setActiveSubWindow(sub);
  window->SyncZoomCombo();
}

void CreateNavigator(TJEXMain& main) {
  auto* nav = new TNavFormAs<TNavigatorLink>(nullptr);
  nav->OpenSheet = [&main](TSheetItem* sheet) { ShowSheet(main, sheet); };
  nav->IsSheetShown = [&main](const TSheetItem* sheet) { return main.IsSheetShown(sheet); };
  QMdiSubWindow* sub = main.AddMdiChild(nav);
  main.SetNavigator(nav);
  sub->showMaximized();
}

} // namespace

void CreateApplicationWindows(TJEXMain& main) {
  // Long-lived windows in the program's start order.
  RelationForm(&main);
  InstallSheetWindowServices(main);
  InstallPropertyServices(main);
  RegisterSheetAndAttachWindows();
  InstallNoteEditorWindows(main);
  CreateNavigator(main);
  CreateNewLinkForm(&main);
  // The zoom list shows the zoom of the sheet the user is looking at.
  QObject::connect(main.MdiArea(), &QMdiArea::subWindowActivated, &main, [&main](QMdiSubWindow* sub) {
    if (auto* sheet = sub ? qobject_cast<TDrawSheet*>(sub->widget()) : nullptr)
      sheet->SyncZoomCombo();
    else if (sub || main.SheetWindows().isEmpty())
      ClearZoomList(*main.CB_Zoom); // no sheet in front (a null one also comes with a dialog)
  });

  SearchServices().StorePropertyPages = [&main] { main.StorePropertyPages(); };
  SearchServices().OpenSheet = [&main](TSheetItem* sheet) { ShowSheet(main, sheet); };

  TShellWindows windows;
  windows.CreateSearchWindow = [](QWidget* owner) -> TSearchWindowLink* { return new TShellSearch(owner); };
  windows.ShowRelationTypes = [](QWidget* owner, TContainer& project) { ShowRelationTypes(owner, project); };
  windows.NewNoteDragData = [] { return NewNoteDragData(); };
  windows.OpenSheet = [&main](TSheetItem* sheet) { ShowSheet(main, sheet); };
  windows.CreateNoteEditor = [](QWidget* owner) { return CreateNoteEditorWindow(owner); };
  auto* autoSave = new TfrmAutoSave(main);
  windows.ShowAutoSave = [autoSave](QWidget*) {
    autoSave->show();
    autoSave->raise();
    autoSave->activateWindow();
  };
  auto* exporter = new TJexToExcl(main);
  windows.ExportSpreadsheet = [exporter](QWidget*, TContainer& project, const QString& caption) {
    exporter->Export(project, caption);
  };
  auto* sheetExporter = new TSheetExporter(&main);
  windows.ExportSheet = [sheetExporter](QWidget* owner, TContainer& project, TSheetItem* sheet, int zoom) {
    sheetExporter->ExportSheet(owner, project, sheet, zoom);
  };
  windows.ExportCanvas = [sheetExporter](QWidget* owner, TContainer& project, TSheetItem* sheet) {
    sheetExporter->ExportCanvas(owner, project, sheet);
  };
  windows.ImportCanvas = [sheetExporter, &main](QWidget* owner, TContainer& project) {
    // The new sheet opens in front, placed as any sheet opened from the navigator.
    if (TSheetItem* sheet = sheetExporter->ImportCanvas(owner, project))
      ShowSheet(main, sheet);
  };
  auto* outlineExporter = new TOutlineExporter(&main);
  windows.ExportOutline = [outlineExporter](QWidget* owner, TContainer& project, const QString& format) {
    outlineExporter->Export(owner, project, format);
  };
  windows.ImportOutline = [outlineExporter, &main](QWidget* owner, TContainer& project, const QString& format) {
    if (TSheetItem* sheet = outlineExporter->Import(owner, project, format))
      ShowSheet(main, sheet);
  };
  auto* vaultExporter = new TVaultExporter(&main);
  windows.ExportVault = [vaultExporter](QWidget* owner, TContainer& project) { vaultExporter->Export(owner, project); };
  windows.ImportVault = [vaultExporter, &main](QWidget* owner, TContainer& project) {
    // The first new sheet opens in front; the navigator has heard of every new item.
    if (TSheetItem* sheet = vaultExporter->Import(owner, project))
      ShowSheet(main, sheet);
  };
  main.SetShellWindows(windows);
}
