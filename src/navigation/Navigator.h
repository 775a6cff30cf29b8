#pragma once
// TNavForm: the navigator window. On the left a tool bar over the project tree (TV_Container,
// built by TNavTree); on the right a page control with one embedded property window per kind of
// node. The form lays them out, wires the tool bar and pop-up menu, takes projects and item
// changes, and hosts the overlap window; the jobs themselves live beside it: the tree's events
// (NavTreeWidget), the property pages (NavPages), the item commands (NavCommands), the drag and
// drop rules (NavDrop) and the sort commands (NavSortControl).
#include "NavCommands.h"
#include "NavTree.h"
#include "NavTreeWidget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TDragObject;
class TNavPages;
class TNavSortControl;
class TOverLp;
class TPoolItem;
class TPropertyFrm;
class TQtTreeControl;

class TNavForm : public QWidget, public TNavTreeEvents, private TNavCommandHost {
  Q_OBJECT
public:
  using TNode = TTreeControl::TNode;

  explicit TNavForm(QWidget* parent = nullptr);
  ~TNavForm() override;

  // --- set by the main window
  // Creates a sheet window for the sheet, fits the windows to the screen and brings the new
  // one to front. Throws when the window cannot be created.
  std::function<void(TSheetItem*)> OpenSheet;
  // Whether a sheet window shows the sheet.
  std::function<bool(const TSheetItem*)> IsSheetShown;

  // --- what the main window calls
  QWidget* Window() { return this; }
  // nullptr lets go of the current project.
  void AttachProject(TContainer* project);
  // The one refresh entry: adds the node of a new item, shows the selected node's properties,
  // updates the tool bar and pop-up menu, and with refreshSheets redraws the sheet windows.
  void ItemChanged(TPoolItem* item, bool refreshSheets);
  void StoreProperties();
  bool PropertiesShown() const { return FPropertiesShown; }
  void ToggleProperties();
  void SetLeftPanelClientWidth(int width);
  // Size and place the window inside a main window whose client area is `client`.
  void PlaceInMainWindow(const QSize& client, int toolBarHeight);

  // --- commands
  void NewSheet();
  void NewNote();
  void NewAttachment();
  void Open();
  void Delete();
  void CollapseAll();
  void ChangeName();
  // branch: 1 Attachments, 2 Notes, 3 Sheets.
  void SortChronologically(int branch);
  void SortAlphabetically(int branch);
  void HelpClick();

  // --- tree events (TNavTreeEvents), called by the tree widget
  void TreeKeyPressed(int key, Qt::KeyboardModifiers modifiers) override;
  void TreeKeyReleased(int key) override;
  void TreeClicked() override;
  void TreeDoubleClicked() override;
  void TreeContextMenu(TNode node, const QPoint& globalPos) override;
  std::shared_ptr<TDragObject> StartDrag(TNode node) override;
  bool AcceptsDrop(const TDragObject* object, TNode target) const override;
  void DropOn(const TDragObject* object, TNode target) override;
  void PopUpOpening(TNode node);

  // --- the overlap window
  QWidget* OverlapWindow();
  TOverLp* OverLp() const;
  // Opens the overlap window, or brings the one there is to the front with the project's
  // sheets; there is one at a time.
  void RecreateOverLp();
  // Fills the overlap window's notes list afresh.
  void OvlapLoop();
  // The drag of the selected entries of an overlap window's notes list.
  std::shared_ptr<TDragObject> OverlapDrag(TOverLp* window);

  // --- parts
  TContainer* Project() const { return FProject; }
  TNavTree& Builder() { return FBuilder; }
  TTreeControl& Tree();
  TNode CurrentNode() const;
  TPropertyFrm* Page(int index) const;
  int ActivePage() const;
  TNavPages& Pages() { return *FPages; }
  bool AutoSort() const;
  bool TreeEditable() const { return FEditable; }

  QWidget* Panel1 = nullptr;
  QToolBar* TB_Navigator = nullptr;
  QTreeWidget* TV_Container = nullptr;
  QSplitter* Splitter1 = nullptr;
  QWidget* Panel2 = nullptr;
  QStackedWidget* PC_Property = nullptr;
  QAction* TB_NewSheet = nullptr;
  QAction* TB_NewNote = nullptr;
  QAction* TB_NewAttach = nullptr;
  QAction* TB_OpenActiveSheet = nullptr;
  QAction* btn_toggleprop = nullptr;
  QAction* ToolButton2 = nullptr;
  QMenu* TV_PopUp = nullptr;
  QAction* MI_Delete = nullptr;
  QAction* MI_Open = nullptr;
  QAction* N1 = nullptr;
  QAction* MI_Collapse = nullptr;
  QAction* ChangeName1 = nullptr;
  QMenu* reeSort1 = nullptr;
  int SavedPropertiesWidth = 0;

private:
  // TNavCommandHost
  void Refresh(bool refreshSheets) override;
  void StartCaptionEdit(TNode node) override;
  bool Editing() const override { return FEditing != nullptr; }
  void OpenSheetWindow(TSheetItem* sheet) override;
  bool RaiseSheetWindow(const TSheetItem* sheet) override;
  bool UnnamedSheetWindowOpen() const override;
  std::optional<QPoint> VisibleSheetOrigin(const TSheetItem* sheet) const override;
  void SetBusy(bool busy) override { FBusy = busy; }
  void ErrorAfterEdit(const QString& text) override;

  void CreateToolBar();
  void CreatePopUp();
  void UpdateToolBar(TNode node);
  void UpdatePopUp(TNode node);
  void CurrentChanged();
  void NodeCaptionChanged(QTreeWidgetItem* item);
  void RefreshSheetWindows();
  QWidget* FrameWindow();
  QList<QWidget*> MdiChildren() const;
  void PlaceOverlapWindow(TOverLp* window);
  void OverlapSheetKeyUp(TOverLp* window);
  void OvlapLoop(TOverLp* window);
  // The project is going: the overlap window closes (storing its place) and is freed.
  void CloseOverLp();

  TContainer* FProject = nullptr;
  TNavTree FBuilder;
  std::unique_ptr<TQtTreeControl> FTree;
  std::unique_ptr<TNavPages> FPages;
  std::unique_ptr<TNavCommands> FCommands;
  std::unique_ptr<TNavSortControl> FSort;
  QPointer<TOverLp> FOverLp;
  bool FPropertiesShown = true;
  bool FEditable = false;
  bool FBusy = false; // a command is changing the tree: selection events wait for its end
  QTreeWidgetItem* FEditing = nullptr;
};

// The navigator the main window creates at start-up.
TNavForm* CreateNavigator(QWidget* parent);
