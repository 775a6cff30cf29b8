/*
 * Builds the navigator window, with tool bar and tree on the left and property pages on the right,
 * and routes its events to helpers. Commands go to FCommands, sorting to FSort, node building to
 * FBuilder and property display to FPages. ItemChanged is the meeting point: it adds nodes for a
 * new item, then brings page, tool bar and menu in line with the selected node. AttachProject
 * hands a new project, or null, to these helpers in a fixed order. FBusy is set while nodes are
 * rebuilt or reordered, so that the tree's own signals are ignored meanwhile.
 */
#include "Navigator.h"

#include "Container.h"
#include "DragObjects.h"
#include "DrawSheet.h"
#include "HelpPages.h"
#include "ImageList.h"
#include "Items.h"
#include "ModelText.h"
#include "NavDrop.h"
#include "NavPages.h"
#include "NavSortControl.h"
#include "OverLap.h"
#include "PropertyForm.h"
#include "PropertyWindows.h"
#include "Prompter.h"
#include "QtTreeControl.h"
#include "Settings.h"
#include "VCanvas.h"

#include <QAbstractItemDelegate>
#include <QDrag>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// UnnamedSheetWindowOpen searches the window titles for this text.
const QString NewSheetCaption = QStringLiteral("New Sheet");

// A negative image means no icon, as for the menu entries. The owner is the action's QObject
// parent and deletes it.
QAction* MakeAction(QObject* owner, const char* name, const QString& text, int image) {
  auto* a = new QAction(text, owner);
  a->setObjectName(QString::fromLatin1(name));
  if (image >= 0)
    a->setIcon(IL_Nav().Image(image));
  return a;
}

} // namespace

// The order matters: the tree widget comes before FTree, which wraps it, and FTree before the
// commands and the sorter, which keep references to it. The signals are connected last, when the
// helpers their handlers use exist.
TNavForm::TNavForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NavForm"));
  // The Window menu lists the navigator by this.
  setWindowTitle(QStringLiteral("Navigator"));
  setProperty("helpContext", 1010);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(6);
  // Dragging the splitter cannot shrink a side to nothing; the pages are hidden through
  // ToggleProperties, which also adjusts the window width.
  Splitter1->setChildrenCollapsible(false);
  layout->addWidget(Splitter1);

  Panel1 = new QWidget(Splitter1);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* left = new QVBoxLayout(Panel1);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  TB_Navigator = new QToolBar(Panel1);
  TB_Navigator->setObjectName(QStringLiteral("TB_Navigator"));
  TB_Navigator->setIconSize(QSize(16, 16));
  left->addWidget(TB_Navigator);

  TV_Container = new TNavTreeWidget(this, Panel1);
  TV_Container->setObjectName(QStringLiteral("TV_Container"));
  TV_Container->setAccessibleName(QStringLiteral("Project"));
  TV_Container->setHeaderHidden(true);
  TV_Container->setColumnCount(1);
  TV_Container->setIndentation(19);
  TV_Container->setIconSize(QSize(16, 16));
  TV_Container->setUniformRowHeights(true);
  // No click or key opens an editor by itself. StartCaptionEdit makes one item editable and starts
  // the edit.
  TV_Container->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TV_Container->setSelectionMode(QAbstractItemView::SingleSelection);
  TV_Container->setDragEnabled(true);
  TV_Container->setAcceptDrops(true);
  TV_Container->setDragDropMode(QAbstractItemView::DragDrop);
  TV_Container->setContextMenuPolicy(Qt::DefaultContextMenu);
  left->addWidget(TV_Container, 1);
  FTree = std::make_unique<TQtTreeControl>(TV_Container);

  Panel2 = new QWidget(Splitter1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* right = new QVBoxLayout(Panel2);
  right->setContentsMargins(0, 0, 0, 0);
  PC_Property = new QStackedWidget(Panel2);
  PC_Property->setObjectName(QStringLiteral("PC_Property"));
  right->addWidget(PC_Property);
  // When the window grows, the extra width goes to the pages while the tree keeps its own.
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({250, 500});

  FPages = std::make_unique<TNavPages>(PC_Property);
  TNavCommandHost& host = *this;
  FCommands = std::make_unique<TNavCommands>(*FTree, FBuilder, host);
  FSort = std::make_unique<TNavSortControl>(*FTree, FBuilder);
  // The sorter raises FBusy around a reordering, so CurrentChanged and NodeCaptionChanged do not
  // react to nodes being moved.
  FSort->SetBusy = [this](bool busy) { FBusy = busy; };
  CreateToolBar();
  CreatePopUp();

  // Fills a node whose children were deleted; ExpandNode leaves a node that has children alone.
  connect(TV_Container, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { FBuilder.ExpandNode(item); });
  connect(TV_Container, &QTreeWidget::currentItemChanged, this, [this] { CurrentChanged(); });
  connect(TV_Container, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item) { NodeCaptionChanged(item); });
  // Comes when an edit is accepted, while the editor still holds the text. Escape closes the
  // editor without it, so a cancelled edit does not reach CaptionEdited.
  connect(TV_Container->itemDelegate(), &QAbstractItemDelegate::commitData, this,
          [this](QWidget* editor) {
            if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && FEditing)
              FCommands->CaptionEdited(FEditing, edit->text());
          });
  // Runs after accepted and cancelled edits alike. The item becomes read-only again, and clearing
  // FEditing keeps the pointer from outliving the edit.
  connect(TV_Container->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    if (FEditing)
      FEditing->setFlags(FEditing->flags() & ~Qt::ItemIsEditable);
    FEditing = nullptr;
  });
}

TNavForm::~TNavForm() {
  // The tree-node items of the project must not keep handles of the nodes going away with us.
  FBuilder.Attach(nullptr, nullptr);
}

TTreeControl& TNavForm::Tree() {
  return *FTree;
}

// A node handle is the widget's item pointer; it is null when no item is current.
TNavForm::TNode TNavForm::CurrentNode() const {
  return TV_Container->currentItem();
}

TPropertyFrm* TNavForm::Page(int index) const {
  return FPages->Page(index);
}

int TNavForm::ActivePage() const {
  return FPages->ActivePage();
}

bool TNavForm::AutoSort() const {
  return FSort->AutoSort;
}

void TNavForm::CreateToolBar() {
  TB_NewSheet = MakeAction(this, "TB_NewSheet", QStringLiteral("New Sheet"), NavImage::Sheet);
  TB_NewNote = MakeAction(this, "TB_NewNote", QStringLiteral("New Note"), NavImage::Note);
  TB_NewAttach =
      MakeAction(this, "TB_NewAttach", QStringLiteral("New Attachment"), NavImage::Attachment);
  TB_OpenActiveSheet = MakeAction(this, "TB_OpenActiveSheet", QStringLiteral("Open active sheet"),
                                  NavImage::OpenSheet);
  btn_toggleprop = MakeAction(this, "btn_toggleprop", QStringLiteral("Show / Hide Properties"),
                              NavImage::HideProperties);
  ToolButton2 = MakeAction(this, "ToolButton2", QString(), NavImage::Help);
  // Stays off until UpdateToolBar finds a sheet selected.
  TB_OpenActiveSheet->setEnabled(false);
  TB_Navigator->addAction(TB_NewSheet);
  TB_Navigator->addAction(TB_NewNote);
  TB_Navigator->addAction(TB_NewAttach);
  TB_Navigator->addSeparator();
  TB_Navigator->addAction(TB_OpenActiveSheet);
  TB_Navigator->addSeparator();
  TB_Navigator->addAction(btn_toggleprop);
  TB_Navigator->addAction(ToolButton2);
  // The tool bar's own overflow button comes without a name.
  if (auto* more = TB_Navigator->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setAccessibleName(QStringLiteral("More tools"));
  connect(TB_NewSheet, &QAction::triggered, this, [this] { NewSheet(); });
  connect(TB_NewNote, &QAction::triggered, this, [this] { NewNote(); });
  connect(TB_NewAttach, &QAction::triggered, this, [this] { NewAttachment(); });
  connect(TB_OpenActiveSheet, &QAction::triggered, this, [this] { Open(); });
  connect(btn_toggleprop, &QAction::triggered, this, [this] { ToggleProperties(); });
  connect(ToolButton2, &QAction::triggered, this, [this] { HelpClick(); });
}

void TNavForm::CreatePopUp() {
  TV_PopUp = new QMenu(this);
  TV_PopUp->setObjectName(QStringLiteral("TV_PopUp"));
  MI_Delete = MakeAction(this, "MI_Delete", QStringLiteral("&Delete"), -1);
  MI_Delete->setShortcut(QKeySequence(Qt::Key_Delete));
  MI_Delete->setStatusTip(QStringLiteral(
      "Note from Notes-branch is permanently deleted; Note from Sheet is deleted only from Sheet"));
  MI_Open = MakeAction(this, "MI_Open", QStringLiteral("&Open..."), -1);
  MI_Open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  MI_Collapse = MakeAction(this, "MI_Collapse", QStringLiteral("&Collapse All"), -1);
  ChangeName1 = MakeAction(this, "ChangeName1", QStringLiteral("Change &Name"), -1);
  ChangeName1->setShortcut(QKeySequence(Qt::Key_F2));
  // The keys are handled by the tree itself; the menu only shows them.
  for (QAction* a : {MI_Delete, MI_Open, ChangeName1})
    a->setShortcutContext(Qt::WidgetShortcut);
  TV_PopUp->addAction(MI_Delete);
  TV_PopUp->addAction(MI_Open);
  // Kept as a member because UpdatePopUp hides the separator together with Delete.
  N1 = TV_PopUp->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  TV_PopUp->addAction(MI_Collapse);
  TV_PopUp->addAction(ChangeName1);
  reeSort1 = TV_PopUp->addMenu(QStringLiteral("Tree &Sort"));
  reeSort1->setObjectName(QStringLiteral("reeSort1"));
  const char* branches[] = {"&Attachments", "&Notes", "&Sheets"};
  // b is the branch number the sorter expects, while the array starts at 0: b = 2 takes "&Notes".
  // The lambdas copy b, since the loop variable is gone when the menu is used.
  for (int b = 1; b <= 3; ++b) {
    QMenu* sub = reeSort1->addMenu(QString::fromLatin1(branches[b - 1]));
    QAction* chrono = sub->addAction(QStringLiteral("&Chronologically"));
    QAction* alpha = sub->addAction(QStringLiteral("&Alphabetically"));
    connect(chrono, &QAction::triggered, this, [this, b] { SortChronologically(b); });
    connect(alpha, &QAction::triggered, this, [this, b] { SortAlphabetically(b); });
  }
  connect(MI_Delete, &QAction::triggered, this, [this] { Delete(); });
  connect(MI_Open, &QAction::triggered, this, [this] { Open(); });
  connect(MI_Collapse, &QAction::triggered, this, [this] { CollapseAll(); });
  connect(ChangeName1, &QAction::triggered, this, [this] { ChangeName(); });
}

// With a client area of 1200 by 800 and a tool bar 30 high, the window gets 1019 by 766 at (10,
// 10).
void TNavForm::PlaceInMainWindow(const QSize& client, int toolBarHeight) {
  FrameWindow()->setGeometry(10, 10, client.width() - 181, client.height() - toolBarHeight - 4);
  SetLeftPanelClientWidth(250);
}

// Inside an MDI area the surrounding subwindow has to be moved and resized, not the form within
// it. Elsewhere the form is its own frame.
QWidget* TNavForm::FrameWindow() {
  return qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
}

// Climbs the parents to the nearest MDI area and lists its subwindows, the navigator's own
// included. Without such an area the list is empty.
QList<QWidget*> TNavForm::MdiChildren() const {
  QList<QWidget*> out;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* mdi = qobject_cast<QMdiArea*>(w)) {
      for (QMdiSubWindow* sub : mdi->subWindowList())
        out << sub;
      break;
    }
  }
  return out;
}

// The leading :: picks the free function; without it the method would call itself forever.
void TNavForm::RefreshSheetWindows() {
  ::RefreshSheetWindows();
}

// ---------------------------------------------------------------- project and refresh

void TNavForm::AttachProject(TContainer* project) {
  // The overlap window was given the project too, so it is made to forget it and closed before the
  // rest lets go.
  if (!project)
    CloseOverLp();
  FProject = project;
  // The commands keep their own project pointer, which must change together with FProject.
  FCommands->Project = project;
  // The pages recognise a pool by its address, and a pool of the new project could lie where an
  // old one was.
  FPages->Forget();
  // Clearing and refilling moves the selection. With FBusy set, CurrentChanged does not start
  // auto-expand on a half-built tree.
  FBusy = true;
  FTree->BeginUpdate();
  FBuilder.Attach(project, FTree.get());
  FTree->EndUpdate();
  FBusy = false;
  if (!project)
    FPages->Detach(); // the pages must not keep anything of the old project either
  // Rebuild has selected the root, so this shows the project's page and sets the buttons. With a
  // null project it turns them off.
  ItemChanged(nullptr, false);
}

void TNavForm::ItemChanged(TPoolItem* item, bool refreshSheets) {
  // Told of no item in particular: the project itself may have a new name.
  if (!item)
    FBuilder.RenameRoot();
  // An item passed in is taken as new: nothing checks for an existing node, so a second call with
  // the same item would add a second one. For mere changes pass null.
  if (item && FProject) {
    TNode added = nullptr;
    if (auto* sheet = dynamic_cast<TSheetItem*>(item))
      added = FBuilder.AddSheetNode(sheet);
    else if (auto* position = dynamic_cast<TPosItem*>(item))
      added = FBuilder.AddPositionNode(position);
    else if (auto* note = dynamic_cast<TNoteItem*>(item))
      added = FBuilder.AddNoteNode(note);
    else if (auto* attachment = dynamic_cast<TAttachItem*>(item))
      added = FBuilder.AddAttachmentNodes(attachment);
    // Null when the item's branch is switched off or its sheet has no node; then there is nothing
    // to place.
    if (added)
      FSort->ResortAround(added);
  }
  // The page follows the selected node, not the item passed in. Adding a node does not select it
  // here.
  if (TNode node = FTree->Selected(); node && FProject) {
    FPages->Show(FProject, FTree->Data(node));
    UpdateToolBar(node);
    UpdatePopUp(node);
  } else {
    UpdateToolBar(nullptr);
    UpdatePopUp(nullptr);
  }
  // Comes last, when tree, page and buttons already show the new state.
  if (refreshSheets)
    RefreshSheetWindows();
}

void TNavForm::Refresh(bool refreshSheets) {
  if (refreshSheets)
    FPages->Forget(); // what the pages show may have changed too
  ItemChanged(nullptr, refreshSheets);
}

// The page is picked from the current selection, so call this while the node that was edited is
// still selected.
void TNavForm::StoreProperties() {
  if (TNode node = FTree->Selected())
    FPages->Store(FTree->Data(node));
}

void TNavForm::UpdateToolBar(TNode node) {
  const bool project = FProject != nullptr;
  TB_NewSheet->setEnabled(project);
  TB_NewNote->setEnabled(project);
  // Both stay off for a null node, so UpdateToolBar(nullptr) also serves as the reset.
  bool attach = false;
  bool open = false;
  if (node) {
    const TNodeData data = FTree->Data(node);
    open = data.Kind == TNodeKind::Sheet;
    // A new attachment needs a note to belong to. An attachment below a note qualifies through its
    // parent; the same attachment below the Attachments branch does not, as its parent there is
    // the pool.
    if (data.Kind == TNodeKind::Note)
      attach = true;
    else if (data.Kind == TNodeKind::Attachment)
      attach = FTree->Parent(node) && FTree->Data(FTree->Parent(node)).Kind == TNodeKind::Note;
  }
  TB_NewAttach->setEnabled(attach);
  TB_OpenActiveSheet->setEnabled(open);
}

void TNavForm::UpdatePopUp(TNode node) {
  const TNodeData data = node ? FTree->Data(node) : TNodeData{};
  MI_Open->setVisible(data.Kind == TNodeKind::Sheet);
  MI_Delete->setVisible(data.IsItem());
  N1->setVisible(data.IsItem());
}

void TNavForm::PopUpOpening(TNode node) {
  if (!node)
    return;
  // The three branch names are fixed, so renaming is not offered on them. CurrentChanged brings
  // the entry back when the selection moves on.
  const std::string caption = FTree->Caption(node);
  if (caption == "Sheets" || caption == "Notes" || caption == "Attachments")
    ChangeName1->setVisible(false);
}

void TNavForm::CurrentChanged() {
  // Stands before the busy test, so the entry PopUpOpening hid comes back even when a rebuild or
  // sort moves the selection.
  ChangeName1->setVisible(true);
  if (FBusy)
    return;
  FSort->ApplyAutoExpand(CurrentNode());
}

// Qt also sends itemChanged when an item's icon or flags change, so this can run without a new
// caption.
void TNavForm::NodeCaptionChanged(QTreeWidgetItem* item) {
  if (!FBusy && item)
    FSort->ResortAround(item);
}

// ---------------------------------------------------------------- commands

void TNavForm::OpenSheetWindow(TSheetItem* sheet) {
  // OpenSheet is a callback set from outside; while it is empty the request is dropped.
  if (!OpenSheet)
    return;
  // The windows are arranged before anything is drawn; drawing resumes however it ends.
  QWidget* main = window();
  main->setUpdatesEnabled(false);
  struct TResume {
    QWidget* W;
    ~TResume() { W->setUpdatesEnabled(true); }
  } resume{main};
  OpenSheet(sheet);
}

// The result follows IsSheetShown alone: it is true even if no MDI window with the sheet turns up.
// The loop does not stop at the first match, so with several windows the last one ends up in
// front.
bool TNavForm::RaiseSheetWindow(const TSheetItem* sheet) {
  if (!IsSheetShown || !IsSheetShown(sheet))
    return false;
  // The window is found by what it shows: captions of different sheets may contain each other.
  for (QWidget* child : MdiChildren()) {
    auto* sub = qobject_cast<QMdiSubWindow*>(child);
    auto* window = sub ? qobject_cast<TDrawSheet*>(sub->widget()) : nullptr;
    if (!window || window->Sheet() != sheet)
      continue;
    // Activating goes through the area, which gives the window the focus; raise just changes the
    // stacking.
    if (sub->mdiArea())
      sub->mdiArea()->setActiveSubWindow(sub);
    sub->raise();
  }
  return true;
}

// A title that merely contains the text counts, in any case: "Plan - new sheet 2" is a match.
bool TNavForm::UnnamedSheetWindowOpen() const {
  for (QWidget* child : MdiChildren())
    if (child->windowTitle().contains(NewSheetCaption, Qt::CaseInsensitive))
      return true;
  return false;
}

std::optional<QPoint> TNavForm::VisibleSheetOrigin(const TSheetItem* sheet) const {
  for (QWidget* child : MdiChildren()) {
    auto* sub = qobject_cast<QMdiSubWindow*>(child);
    auto* window = sub ? qobject_cast<TDrawSheet*>(sub->widget()) : nullptr;
    // Scroll positions are in zoomed units, and Unscale turns them into the sheet's own. A window
    // without a canvas cannot convert them and is passed over; if no window fits, the result is
    // empty.
    if (window && window->Sheet() == sheet && window->BufferCanvas)
      return QPoint(window->BufferCanvas->Unscale(window->HorzPosition()),
                    window->BufferCanvas->Unscale(window->VertPosition()));
  }
  return std::nullopt;
}

void TNavForm::StartCaptionEdit(TNode node) {
  FEditable = true;
  QTreeWidgetItem* item = TQtTreeControl::Item(node);
  // editItem refuses an item that lacks this flag. The closeEditor handler takes it away again.
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  // Set before the editor opens, because the commit handler ignores text while FEditing is null.
  FEditing = item;
  TV_Container->setFocus();
  TV_Container->editItem(item, 0);
}

void TNavForm::ErrorAfterEdit(const QString& text) {
  // The zero timer shows the message once control is back in the event loop, so the dialog does
  // not open in the middle of the editor's commit. The text is copied into the lambda, and the
  // timer does not fire if the form is destroyed first.
  QTimer::singleShot(0, this, [text] { Prompter().Message(text, TPrompter::Kind::Error, TPrompter::Ok); });
}

void TNavForm::NewSheet() {
  // repaint draws at once instead of waiting for the event loop, so the tree is up to date before
  // the command starts.
  TV_Container->repaint();
  FCommands->NewSheet();
}

void TNavForm::NewNote() {
  FCommands->NewNote(CurrentNode());
}

void TNavForm::NewAttachment() {
  FCommands->NewAttachment(CurrentNode());
}

void TNavForm::Open() {
  FCommands->Open(CurrentNode());
}

void TNavForm::Delete() {
  FCommands->Delete(CurrentNode());
}

void TNavForm::CollapseAll() {
  if (FBuilder.Root)
    FTree->Collapse(FBuilder.Root, true);
  ItemChanged(nullptr, true);
}

void TNavForm::ChangeName() {
  // Automatic sorting ends as soon as a rename is asked for, even if the edit is then cancelled.
  // It is off before the editor opens.
  FSort->AutoSort = false;
  FCommands->Rename(CurrentNode());
}

void TNavForm::SortChronologically(int branch) {
  // Nothing here disables the sort menu without a project, so the command checks for itself.
  if (FProject)
    FSort->SortChronologically(branch);
}

void TNavForm::SortAlphabetically(int branch) {
  if (FProject)
    FSort->SortAlphabetically(branch);
}

// ---------------------------------------------------------------- properties panel

void TNavForm::ToggleProperties() {
  QWidget* frame = FrameWindow();
  const int splitter = Splitter1->handleWidth();
  if (FPropertiesShown) {
    // The width must be read before the panel is hidden. Pages 500 wide with a splitter of 6 store
    // 506, and a frame of 756 shrinks to 250, leaving the tree as wide as it was.
    SavedPropertiesWidth = TPagesToggle::HideWidth(PC_Property->width(), splitter);
    const int left = Panel1->width();
    Panel2->hide();
    frame->resize(frame->width() - SavedPropertiesWidth, frame->height());
    Splitter1->setSizes({left});
    FPropertiesShown = false;
    btn_toggleprop->setIcon(IL_Nav().Image(NavImage::ShowProperties));
  } else {
    // A stored 506 comes back as 506, giving pages of 500. A stored 100 would leave 94, below the
    // minimum of 349, so it becomes 355 and the pages get 349.
    SavedPropertiesWidth = TPagesToggle::ShowWidth(SavedPropertiesWidth, splitter);
    const int left = Panel1->width();
    // The frame grows before the panel appears, so the pages take the new space and not the
    // tree's.
    frame->resize(frame->width() + SavedPropertiesWidth, frame->height());
    Panel2->show();
    Splitter1->setSizes({left, SavedPropertiesWidth - splitter});
    FPropertiesShown = true;
    btn_toggleprop->setIcon(IL_Nav().Image(NavImage::HideProperties));
  }
}

void TNavForm::SetLeftPanelClientWidth(int width) {
  QList<int> sizes = Splitter1->sizes();
  // The handle takes part of the width: a splitter 756 wide with a handle of 6 leaves 750, so a
  // tree of 250 gives the pages 500. A tree wider than the total leaves them 0, not a negative
  // size.
  const int total = Splitter1->width() - Splitter1->handleWidth();
  if (sizes.size() == 2 && Panel2->isVisible())
    Splitter1->setSizes({width, std::max(0, total - width)});
  else
    Splitter1->setSizes({width, 0});
}

void TNavForm::HelpClick() {
  OpenHelpPage(QStringLiteral("html/showhideproperties.htm"));
}

// ---------------------------------------------------------------- tree events

void TNavForm::TreeKeyPressed(int key, Qt::KeyboardModifiers modifiers) {
  // Ctrl must be the sole modifier for O, while Return and Enter open the sheet with any
  // modifiers.
  if (key == Qt::Key_Return || key == Qt::Key_Enter ||
      (key == Qt::Key_O && modifiers == Qt::ControlModifier))
    Open();
  else if (key == Qt::Key_Delete)
    Delete();
  else if (key == Qt::Key_F2)
    ChangeName();
}

// CurrentChanged does not refresh the page, so arrow keys do it here. By the time the key is
// released, the selection has already moved.
void TNavForm::TreeKeyReleased(int key) {
  if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
    ItemChanged(nullptr, false);
}

void TNavForm::TreeClicked() {
  FEditable = false;
  ItemChanged(nullptr, false);
}

void TNavForm::TreeDoubleClicked() {
  // A double click can bring the pages up but does not hide them again.
  if (!FPropertiesShown)
    ToggleProperties();
}

void TNavForm::TreeContextMenu(TNode node, const QPoint& globalPos) {
  // Decides Change Name just before the menu opens. Open and Delete keep the state from the last
  // UpdatePopUp. exec then waits until the menu closes.
  PopUpOpening(node);
  TV_PopUp->exec(globalPos);
}

// ---------------------------------------------------------------- drag and drop

std::shared_ptr<TDragObject> TNavForm::StartDrag(TNode node) {
  return node ? NavStartDrag(FTree->Data(node), this) : nullptr;
}

bool TNavForm::AcceptsDrop(const TDragObject* object, TNode target) const {
  // Testing FProject here also covers DropOn, which dereferences it right after this check.
  return object && target && FProject &&
         NavAcceptsDrop(NavDragKind(object), FTree->Data(target).Kind);
}

void TNavForm::DropOn(const TDragObject* object, TNode target) {
  // The check is repeated at the drop itself. The refresh, sheet windows included, follows just
  // when NavDrop reports success.
  if (AcceptsDrop(object, target) && NavDrop(*FProject, object, FTree->Data(target)))
    ItemChanged(nullptr, true);
}

// The parent deletes the form; with a null parent that is up to the caller.
TNavForm* CreateNavigator(QWidget* parent) {
  return new TNavForm(parent);
}
