#pragma once
// TNavForm: the navigator window. On the left a tool bar over the project tree (TV_Container,
// built by TNavTree); on the right a page control with one embedded property window per kind of
// node. It creates sheets, notes and attachments, opens sheets, renames and deletes items, sorts
// the tree, copies attachments and places notes and sheets on sheets by dragging inside the tree,
// and hosts the overlap window.
#include "NavTree.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TDragObject;
class TOverLp;
class TPoolItem;
class TPropertyFrm;
class TQtTreeControl;

class TNavForm : public QWidget {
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

  // --- dragging inside the tree
  std::shared_ptr<TDragObject> StartDrag(TNode node);
  bool AcceptsDrop(const TDragObject* object, TNode target) const;
  void DropOn(const TDragObject* object, TNode target);

  // --- the overlap window
  QWidget* OverlapWindow();
  TOverLp* OverLp() const { return FOverLp; }
  void RecreateOverLp();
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
  bool AutoSort() const { return FAutoSort; }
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
  const void* LastShownData = nullptr;

  // Tree events, called by the tree widget.
  void TreeKeyPressed(int key, Qt::KeyboardModifiers modifiers);
  void TreeKeyReleased(int key);
  void TreeClicked();
  void TreeDoubleClicked();
  void PopUpOpening(TNode node);

private:
  void CreateToolBar();
  void CreatePopUp();
  void CreatePages();
  void ShowProperties(TNode node);
  void UpdateToolBar(TNode node);
  void UpdatePopUp(TNode node);
  void OpenSheetWindow(TSheetItem* sheet);
  void CurrentChanged();
  void EditCaption(TNode node);
  void CaptionEdited(const QString& text);
  void NodeCaptionChanged(QTreeWidgetItem* item);
  void ResortAround(TNode node);
  void ApplyAutoExpand(TNode node);
  void RemoveFromSheetOnly(TNode node);
  void RefreshSheetWindows();
  QWidget* FrameWindow();
  QList<QWidget*> MdiChildren() const;
  void PlaceOverlapWindow(TOverLp* window);
  void OverlapSheetKeyUp(TOverLp* window);
  void OvlapLoop(TOverLp* window);

  TContainer* FProject = nullptr;
  TNavTree FBuilder;
  std::unique_ptr<TQtTreeControl> FTree;
  TOverLp* FOverLp = nullptr;
  std::vector<TPropertyFrm*> FPages;
  bool FPropertiesShown = true;
  bool FAutoSort = false;
  bool FAutoExpand = false;
  bool FEditable = false;
  bool FBusy = false; // a command is changing the tree: selection events wait for its end
  QTreeWidgetItem* FEditing = nullptr;
};

// The navigator the main window creates at start-up.
TNavForm* CreateNavigator(QWidget* parent);
