#include "Navigator.h"

#include "Container.h"
#include "ContainerProp.h"
#include "DragObjects.h"
#include "HelpPages.h"
#include "ImageList.h"
#include "Items.h"
#include "ModelText.h"
#include "NavSort.h"
#include "OverLap.h"
#include "PoolProp.h"
#include "Prompter.h"
#include "PropertyWindows.h"
#include "QtTreeControl.h"
#include "Settings.h"

#include <QAbstractItemDelegate>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <unordered_set>

namespace {

const QString NewSheetCaption = QStringLiteral("New Sheet");

// The tree hands its keys, clicks, drags and drops to the navigator.
class TNavTreeWidget : public QTreeWidget {
public:
  explicit TNavTreeWidget(TNavForm* form) : QTreeWidget(form), FForm(form) {}

protected:
  static bool OwnKey(const QKeyEvent* e) {
    const int key = e->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete ||
           key == Qt::Key_F2 || (key == Qt::Key_O && e->modifiers() == Qt::ControlModifier);
  }

  bool event(QEvent* e) override {
    // These keys are the tree's own even where the main window has shortcuts on them.
    if (e->type() == QEvent::ShortcutOverride && OwnKey(static_cast<QKeyEvent*>(e))) {
      e->accept();
      return true;
    }
    return QTreeWidget::event(e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (state() != EditingState && OwnKey(e)) {
      FForm->TreeKeyPressed(e->key(), e->modifiers());
      e->accept();
      return;
    }
    QTreeWidget::keyPressEvent(e);
  }

  void keyReleaseEvent(QKeyEvent* e) override {
    QTreeWidget::keyReleaseEvent(e);
    FForm->TreeKeyReleased(e->key());
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) {
      if (QTreeWidgetItem* item = itemAt(e->position().toPoint()))
        setCurrentItem(item);
      return;
    }
    QTreeWidget::mousePressEvent(e);
    FForm->TreeClicked();
  }

  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QTreeWidget::mouseDoubleClickEvent(e);
    FForm->TreeDoubleClicked();
  }

  void contextMenuEvent(QContextMenuEvent* e) override {
    FForm->PopUpOpening(currentItem());
    FForm->TV_PopUp->exec(e->globalPos());
  }

  void startDrag(Qt::DropActions) override {
    std::shared_ptr<TDragObject> object = FForm->StartDrag(currentItem());
    if (!object)
      return;
    auto* drag = new QDrag(this);
    drag->setMimeData(new TDragMimeData(std::move(object)));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
  }

  void dragEnterEvent(QDragEnterEvent* e) override {
    if (TDragMimeData::ObjectOf(e->mimeData()))
      e->acceptProposedAction();
    else
      e->ignore();
  }

  void dragMoveEvent(QDragMoveEvent* e) override {
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    if (FForm->AcceptsDrop(TDragMimeData::ObjectOf(e->mimeData()), target))
      e->acceptProposedAction();
    else
      e->ignore();
  }

  void dropEvent(QDropEvent* e) override {
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    const TDragObject* object = TDragMimeData::ObjectOf(e->mimeData());
    if (!FForm->AcceptsDrop(object, target)) {
      e->ignore();
      return;
    }
    e->acceptProposedAction();
    FForm->DropOn(object, target);
  }

private:
  TNavForm* FForm;
};

QAction* MakeAction(QObject* owner, const char* name, const QString& text, int image) {
  auto* a = new QAction(text, owner);
  a->setObjectName(QString::fromLatin1(name));
  if (image >= 0)
    a->setIcon(IL_Nav().Image(image));
  return a;
}

} // namespace

TNavForm::TNavForm(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("NavForm"));
  setWindowTitle(QString());
  setProperty("helpContext", 1010);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(6);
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

  TV_Container = new TNavTreeWidget(this);
  TV_Container->setParent(Panel1);
  TV_Container->setObjectName(QStringLiteral("TV_Container"));
  TV_Container->setHeaderHidden(true);
  TV_Container->setColumnCount(1);
  TV_Container->setIndentation(19);
  TV_Container->setIconSize(QSize(16, 16));
  TV_Container->setUniformRowHeights(true);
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
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({250, 500});

  CreateToolBar();
  CreatePopUp();
  CreatePages();

  connect(TV_Container, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { FBuilder.ExpandNode(item); });
  connect(TV_Container, &QTreeWidget::currentItemChanged, this, [this] { CurrentChanged(); });
  connect(TV_Container, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item) { NodeCaptionChanged(item); });
  connect(TV_Container->itemDelegate(), &QAbstractItemDelegate::commitData, this,
          [this](QWidget* editor) {
            if (auto* edit = qobject_cast<QLineEdit*>(editor))
              CaptionEdited(edit->text());
          });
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

TNavForm::TNode TNavForm::CurrentNode() const {
  return TV_Container->currentItem();
}

TPropertyFrm* TNavForm::Page(int index) const {
  return index >= 0 && index < static_cast<int>(FPages.size()) ? FPages[static_cast<size_t>(index)]
                                                               : nullptr;
}

int TNavForm::ActivePage() const {
  return PC_Property->currentIndex();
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
  TB_OpenActiveSheet->setEnabled(false);
  TB_Navigator->addAction(TB_NewSheet);
  TB_Navigator->addAction(TB_NewNote);
  TB_Navigator->addAction(TB_NewAttach);
  TB_Navigator->addSeparator();
  TB_Navigator->addAction(TB_OpenActiveSheet);
  TB_Navigator->addSeparator();
  TB_Navigator->addAction(btn_toggleprop);
  TB_Navigator->addAction(ToolButton2);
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
  N1 = TV_PopUp->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  TV_PopUp->addAction(MI_Collapse);
  TV_PopUp->addAction(ChangeName1);
  reeSort1 = TV_PopUp->addMenu(QStringLiteral("Tree &Sort"));
  reeSort1->setObjectName(QStringLiteral("reeSort1"));
  const char* branches[] = {"&Attachments", "&Notes", "&Sheets"};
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

void TNavForm::CreatePages() {
  auto embed = [this](TPropertyFrm* window) {
    auto* page = new QWidget(PC_Property);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (window) {
      window->setParent(page);
      layout->addWidget(window);
      window->show();
    }
    PC_Property->addWidget(page);
    FPages.push_back(window);
  };
  embed(new TContainerPrp);
  embed(new TSheetPoolPrp);
  embed(new TNotePoolPrp);
  embed(new TAttachPoolPrp);
  embed(CreatePropertyWindow(TPropertyKind::Sheet, nullptr));
  embed(CreatePropertyWindow(TPropertyKind::Note, nullptr));
  embed(CreatePropertyWindow(TPropertyKind::Attach, nullptr));
}

void TNavForm::PlaceInMainWindow(const QSize& client, int toolBarHeight) {
  FrameWindow()->setGeometry(10, 10, client.width() - 181, client.height() - toolBarHeight - 4);
  SetLeftPanelClientWidth(250);
}

QWidget* TNavForm::FrameWindow() {
  return qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
}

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

void TNavForm::RefreshSheetWindows() {
  ::RefreshSheetWindows();
}

// ---------------------------------------------------------------- project and refresh

void TNavForm::AttachProject(TContainer* project) {
  if (FOverLp && !project)
    for (TOverLp* w : findChildren<TOverLp*>(QString(), Qt::FindDirectChildrenOnly))
      w->ForgetProject();
  FProject = project;
  LastShownData = nullptr;
  FBusy = true;
  FTree->BeginUpdate();
  FBuilder.Attach(project, FTree.get());
  FTree->EndUpdate();
  FBusy = false;
  if (!project) {
    // The pages must not keep anything of the old project either.
    for (TPropertyFrm* page : FPages)
      if (page)
        page->SetContainer(nullptr);
    if (auto* p = static_cast<TContainerPrp*>(Page(0)))
      p->ShowItem(nullptr);
    static_cast<TSheetPoolPrp*>(Page(1))->ShowItem(nullptr);
    static_cast<TNotePoolPrp*>(Page(2))->ShowItem(nullptr);
    static_cast<TAttachPoolPrp*>(Page(3))->ShowItem(nullptr);
    PC_Property->setCurrentIndex(0);
  }
  ItemChanged(nullptr, false);
}

void TNavForm::ItemChanged(TPoolItem* item, bool refreshSheets) {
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
    if (added)
      ResortAround(added);
  }
  if (TNode node = FTree->Selected(); node && FProject) {
    ShowProperties(node);
    UpdateToolBar(node);
    UpdatePopUp(node);
  } else {
    UpdateToolBar(nullptr);
    UpdatePopUp(nullptr);
  }
  if (refreshSheets)
    RefreshSheetWindows();
}

void TNavForm::ShowProperties(TNode node) {
  const TNodeData data = FTree->Data(node);
  if (data.IsPool() && data.Ptr == LastShownData)
    return;
  int page = -1;
  switch (data.Kind) {
  case TNodeKind::Project:
    static_cast<TContainerPrp*>(Page(0))->ShowItem(data.Project());
    page = 0;
    break;
  case TNodeKind::SheetPool:
    Page(1)->SetContainer(FProject);
    static_cast<TSheetPoolPrp*>(Page(1))->ShowItem(static_cast<TSheetPool*>(data.Ptr));
    page = 1;
    break;
  case TNodeKind::NotePool:
    Page(2)->SetContainer(FProject);
    static_cast<TNotePoolPrp*>(Page(2))->ShowItem(static_cast<TNotePool*>(data.Ptr));
    page = 2;
    break;
  case TNodeKind::AttachPool:
    Page(3)->SetContainer(FProject);
    static_cast<TAttachPoolPrp*>(Page(3))->ShowItem(static_cast<TAttachPool*>(data.Ptr));
    page = 3;
    break;
  case TNodeKind::Sheet:
  case TNodeKind::Note: {
    TNoteItem* note = data.Note();
    TSheetItem* sheet = note ? (note->IsAggregation() ? note->AggSheet() : nullptr) : data.Sheet();
    if (sheet || !note) {
      page = 4;
      if (TPropertyFrm* p = Page(4); p && sheet) {
        try {
          p->ShowProjectItem(FProject, sheet);
        } catch (...) {
          // A sheet whose properties cannot be shown just shows nothing.
        }
      }
    } else {
      page = 5;
      if (TPropertyFrm* p = Page(5))
        p->ShowProjectItem(FProject, note);
    }
    break;
  }
  case TNodeKind::Attachment:
    page = 6;
    if (TPropertyFrm* p = Page(6))
      p->ShowProjectItem(FProject, data.Attachment());
    break;
  case TNodeKind::None:
    break;
  }
  if (page >= 0) {
    PC_Property->setCurrentIndex(page);
    LastShownData = data.Ptr;
  }
}

void TNavForm::StoreProperties() {
  TNode node = FTree->Selected();
  if (!node)
    return;
  const TNodeData data = FTree->Data(node);
  int page = -1;
  if (data.Kind == TNodeKind::Sheet)
    page = 4;
  else if (TNoteItem* note = data.Note())
    page = note->IsAggregation() ? 4 : 5;
  else if (data.Kind == TNodeKind::Attachment)
    page = 6;
  if (TPropertyFrm* p = Page(page))
    p->UpdateItem(true);
}

void TNavForm::UpdateToolBar(TNode node) {
  const bool project = FProject != nullptr;
  TB_NewSheet->setEnabled(project);
  TB_NewNote->setEnabled(project);
  bool attach = false;
  bool open = false;
  if (node) {
    const TNodeData data = FTree->Data(node);
    open = data.Kind == TNodeKind::Sheet;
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
  const QString caption = TQtTreeControl::Item(node)->text(0);
  if (caption == QLatin1String("Sheets") || caption == QLatin1String("Notes") ||
      caption == QLatin1String("Attachments"))
    ChangeName1->setVisible(false);
}

void TNavForm::CurrentChanged() {
  ChangeName1->setVisible(true);
  if (FBusy)
    return;
  if (FAutoExpand)
    if (TNode node = CurrentNode())
      ApplyAutoExpand(node);
}

void TNavForm::ApplyAutoExpand(TNode node) {
  std::unordered_set<TNode> keep;
  for (TNode n = node; n; n = FTree->Parent(n))
    keep.insert(n);
  std::vector<QTreeWidgetItem*> stack;
  for (int i = 0; i < TV_Container->topLevelItemCount(); ++i)
    stack.push_back(TV_Container->topLevelItem(i));
  while (!stack.empty()) {
    QTreeWidgetItem* item = stack.back();
    stack.pop_back();
    if (!item->isExpanded())
      continue;
    if (!keep.count(item)) {
      item->setExpanded(false);
      continue;
    }
    for (int i = 0; i < item->childCount(); ++i)
      stack.push_back(item->child(i));
  }
  FTree->Expand(node);
}

// ---------------------------------------------------------------- new items

void TNavForm::OpenSheetWindow(TSheetItem* sheet) {
  if (!OpenSheet)
    return;
  QWidget* main = window();
  main->setUpdatesEnabled(false);
  try {
    OpenSheet(sheet);
  } catch (...) {
    main->setUpdatesEnabled(true);
    Prompter().Message(
        QStringLiteral(
            "Your system is too low on memory to open another sheet.\rClose one or more sheets."),
        TPrompter::Kind::Error, TPrompter::Ok);
    return;
  }
  main->setUpdatesEnabled(true);
}

void TNavForm::EditCaption(TNode node) {
  if (!node || FTree->Level(node) < 2)
    return;
  FEditable = true;
  QTreeWidgetItem* item = TQtTreeControl::Item(node);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  FEditing = item;
  TV_Container->setFocus();
  TV_Container->editItem(item, 0);
}

void TNavForm::CaptionEdited(const QString& text) {
  QTreeWidgetItem* item = FEditing;
  if (!item || !FProject)
    return;
  const std::string caption = jexui::ToModel(text);
  const TNodeData data = FTree->Data(item);
  if (TSheetItem* sheet = data.Sheet())
    sheet->SetCaption(caption);
  else if (TNoteItem* note = data.Note())
    note->SetCaption(caption);
  else if (TAttachItem* a = data.Attachment())
    a->SetCaption(caption);
  else
    return;
  ItemChanged(nullptr, true);
}

void TNavForm::NewSheet() {
  TV_Container->repaint();
  if (!FProject)
    return;
  bool unnamedOpen = false;
  for (QWidget* child : MdiChildren())
    if (child->windowTitle().contains(NewSheetCaption, Qt::CaseInsensitive))
      unnamedOpen = true;
  if (unnamedOpen) {
    for (int i = 0, n = FProject->SheetCount(); i < n; ++i) {
      if (FProject->Sheet(i)->Caption() == "New Sheet") {
        OpenSheetWindow(FProject->Sheet(i));
        return;
      }
    }
  }
  FBuilder.LastAdded = nullptr;
  TSheetItem* sheet = FProject->AddSheet(TSheet{});
  if (!sheet)
    return;
  OpenSheetWindow(sheet);
  if (TNode node = FBuilder.LastAdded) {
    FTree->Select(node);
    EditCaption(node);
  }
  ItemChanged(nullptr, false);
}

void TNavForm::NewNote() {
  if (!FProject)
    return;
  TSheetItem* target = nullptr;
  if (TNode node = CurrentNode()) {
    target = FTree->Data(node).Sheet();
    if (!target && FTree->Parent(node))
      target = FTree->Data(FTree->Parent(node)).Sheet();
  }
  FBuilder.LastAdded = nullptr;
  TNoteItem* note = FProject->AddNote(TNote{});
  if (target && note) {
    TPosition position;
    position.Note = note;
    position.Sheet = target;
    FProject->AddPosition(position);
  }
  if (TNode node = FBuilder.LastAdded) {
    FTree->Select(node);
    EditCaption(node);
    ItemChanged(nullptr, false);
  }
}

void TNavForm::NewAttachment() {
  if (!FProject)
    return;
  TNoteItem* owner = nullptr;
  if (TNode node = CurrentNode()) {
    owner = FTree->Data(node).Note();
    if (!owner && FTree->Parent(node))
      owner = FTree->Data(FTree->Parent(node)).Note();
  }
  if (owner) {
    FBuilder.LastAdded = nullptr;
    TAttachment record;
    record.Note = owner;
    FProject->AddAttachment(record);
    if (TNode node = FBuilder.LastAdded) {
      FTree->Select(node);
      EditCaption(node);
    }
  }
  ItemChanged(nullptr, false);
}

// ---------------------------------------------------------------- open, delete, rename, collapse

void TNavForm::Open() {
  TNode node = CurrentNode();
  if (!node || !FProject)
    return;
  TSheetItem* sheet = FTree->Data(node).Sheet();
  if (!sheet)
    return;
  if (IsSheetShown && IsSheetShown(sheet)) {
    const QString caption = TQtTreeControl::Item(node)->text(0);
    for (QWidget* child : MdiChildren()) {
      if (child->windowTitle().contains(caption, Qt::CaseInsensitive)) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(child); sub && sub->mdiArea())
          sub->mdiArea()->setActiveSubWindow(sub);
        child->raise();
      }
    }
    return;
  }
  OpenSheetWindow(sheet);
}

void TNavForm::Delete() {
  TNode node = CurrentNode();
  if (!node || !FProject)
    return;
  const int level = FTree->Level(node);
  const QString caption = TQtTreeControl::Item(node)->text(0);
  const TNodeData data = FTree->Data(node);
  TNode parent = FTree->Parent(node);
  TNode grand = parent ? FTree->Parent(parent) : nullptr;
  auto ask = [&](const QString& text, TPrompter::Buttons buttons) {
    return Prompter().Message(text, TPrompter::Kind::Information, buttons);
  };
  const TPrompter::Buttons yesNo = TPrompter::Yes | TPrompter::No;
  bool deleted = false;
  FBusy = true;
  if (level == 1) {
    const char* text = data.Kind == TNodeKind::AttachPool
                           ? "You cannot delete the Attachment-branche from your project."
                       : data.Kind == TNodeKind::NotePool
                           ? "You cannot delete the Notes-branche from your project."
                           : "You cannot delete the Sheets-branche from your project.";
    Prompter().Message(QString::fromLatin1(text), TPrompter::Kind::Information, TPrompter::Ok);
  } else if (level == 2) {
    switch (FTree->Data(parent).Kind) {
    case TNodeKind::AttachPool:
      if (ask(QStringLiteral("You are deleting Attachment [") + caption +
                  QStringLiteral("]. This operation cannot be undone. Are you sure?"),
              yesNo) == TPrompter::Yes) {
        data.Attachment()->Delete();
        deleted = true;
      }
      break;
    case TNodeKind::NotePool:
      if (ask(QStringLiteral("You are deleting Note [") + caption +
                  QStringLiteral("]. This operation cannot be undone. Are you sure?"),
              yesNo) == TPrompter::Yes) {
        data.Note()->Delete();
        deleted = true;
      }
      break;
    case TNodeKind::SheetPool:
      if (ask(QStringLiteral("You are deleting Sheet [") + caption +
                  QStringLiteral("]. Notes created on this Sheet will only be deleted from here. "
                                 "However, Relations "
                                 "between Notes created on this Sheet will be permanently deleted "
                                 "from the whole "
                                 "project. Are you sure?"),
              yesNo) == TPrompter::Yes) {
        data.Sheet()->Delete();
        FProject->SyncAggregationNotes();
        deleted = true;
      }
      break;
    default:
      break;
    }
  } else if (level == 3 && grand) {
    const TNodeKind branch = FTree->Data(grand).Kind;
    if (branch == TNodeKind::NotePool && data.Attachment()) {
      if (ask(QStringLiteral("You are deleting the Attachment [") + caption +
                  QStringLiteral("].\rThis operation cannot be undone. Are you sure?"),
              yesNo) == TPrompter::Yes) {
        data.Attachment()->Delete();
        deleted = true;
      }
    } else if (branch == TNodeKind::SheetPool && data.Note()) {
      const TPrompter::Button answer =
          ask(QStringLiteral("You are deleting the Note [") + caption +
                  QStringLiteral(
                      "] only from the Sheet.\rDo you want to remove it from the project as well?"),
              TPrompter::Yes | TPrompter::No | TPrompter::Cancel);
      if (answer == TPrompter::Yes) {
        data.Note()->Delete();
        deleted = true;
      } else if (answer == TPrompter::No) {
        FBusy = false;
        RemoveFromSheetOnly(node);
        return;
      }
    }
  }
  FBusy = false;
  // Sheet windows may still show what was deleted.
  if (deleted) {
    LastShownData = nullptr;
    ItemChanged(nullptr, true);
  }
}

void TNavForm::RemoveFromSheetOnly(TNode node) {
  if (FEditing)
    return;
  TNode parent = FTree->Parent(node);
  TSheetItem* sheet = parent ? FTree->Data(parent).Sheet() : nullptr;
  TNoteItem* note = FTree->Data(node).Note();
  if (sheet && note)
    if (TPosItem* position = FProject->FindPosition(note, sheet))
      position->Delete();
  LastShownData = nullptr;
  ItemChanged(nullptr, true);
}

void TNavForm::CollapseAll() {
  if (FBuilder.Root)
    FTree->Collapse(FBuilder.Root, true);
  ItemChanged(nullptr, true);
}

void TNavForm::ChangeName() {
  FAutoSort = false;
  EditCaption(CurrentNode());
}

// ---------------------------------------------------------------- sorting

void TNavForm::ResortAround(TNode node) {
  if (!FAutoSort || !node)
    return;
  TNode parent = FTree->Parent(node);
  if (!parent)
    return;
  TChronoSorter sorter(*FTree, TNavTree::SortMode);
  const TNodeKind kind = FTree->Data(parent).Kind;
  const bool sortedBranch = (TNavTree::SortMode == 1 && kind == TNodeKind::AttachPool) ||
                            (TNavTree::SortMode == 2 && kind == TNodeKind::NotePool) ||
                            (TNavTree::SortMode == 3 && kind == TNodeKind::SheetPool);
  if (!sortedBranch && FTree->Level(node) != 1)
    return; // nothing else has an order to keep
  if (sortedBranch)
    sorter.Prepare(parent);
  FBusy = true;
  FTree->SortChildren(
      parent, [&](TNode a, TNode b) { return sorter.TV_ContainerCompare(a, b); }, false);
  FBusy = false;
}

void TNavForm::NodeCaptionChanged(QTreeWidgetItem* item) {
  if (FAutoSort && !FBusy && item)
    ResortAround(item);
}

void TNavForm::SortChronologically(int branch) {
  if (!FProject || branch < 1 || branch > 3)
    return;
  TNavTree::SortMode = branch;
  if (branch == 3)
    FAutoSort = true;
  TNode branchNode = branch == 1   ? FBuilder.AttachmentsNode
                     : branch == 2 ? FBuilder.NotesNode
                                   : FBuilder.SheetsNode;
  TChronoSorter sorter(*FTree, branch);
  // A file that cannot be used leaves every key 0: the branch keeps its order.
  if (branchNode)
    sorter.Prepare(branchNode);
  FBusy = true;
  FTree->SortChildren(
      nullptr, [&](TNode a, TNode b) { return sorter.TV_ContainerCompare(a, b); }, true);
  FBusy = false;
  FAutoExpand = true;
  const char* names[] = {"Attachments", "Notes", "Sheets"};
  const QString name = QString::fromLatin1(names[branch - 1]);
  std::vector<QTreeWidgetItem*> stack;
  for (int i = 0; i < TV_Container->topLevelItemCount(); ++i)
    stack.push_back(TV_Container->topLevelItem(i));
  while (!stack.empty()) {
    QTreeWidgetItem* item = stack.back();
    stack.pop_back();
    if (item->text(0) == name) {
      FTree->Select(item);
      FTree->Expand(item);
    }
    for (int i = item->childCount() - 1; i >= 0; --i)
      stack.push_back(item->child(i));
  }
}

void TNavForm::SortAlphabetically(int branch) {
  if (!FProject || branch < 1 || branch > 3)
    return;
  FAutoExpand = true;
  const char* names[] = {"Attachments", "Notes", "Sheets"};
  const QString name = QString::fromLatin1(names[branch - 1]);
  TAlphaSorter sorter(*FTree);
  std::vector<QTreeWidgetItem*> stack;
  for (int i = 0; i < TV_Container->topLevelItemCount(); ++i)
    stack.push_back(TV_Container->topLevelItem(i));
  while (!stack.empty()) {
    QTreeWidgetItem* item = stack.back();
    stack.pop_back();
    if (item->text(0) == name) {
      FBusy = true;
      FTree->SortChildren(
          item, [&](TNode a, TNode b) { return sorter.Compare(a, b); }, false);
      FBusy = false;
      FTree->Select(item);
      FTree->Expand(item);
    }
    for (int i = item->childCount() - 1; i >= 0; --i)
      stack.push_back(item->child(i));
  }
}

// ---------------------------------------------------------------- properties panel

void TNavForm::ToggleProperties() {
  QWidget* frame = FrameWindow();
  const int splitter = Splitter1->handleWidth();
  if (FPropertiesShown) {
    SavedPropertiesWidth = PC_Property->width() + splitter;
    const int left = Panel1->width();
    Panel2->hide();
    frame->resize(frame->width() - SavedPropertiesWidth, frame->height());
    Splitter1->setSizes({left});
    FPropertiesShown = false;
    btn_toggleprop->setIcon(IL_Nav().Image(NavImage::ShowProperties));
  } else {
    if (SavedPropertiesWidth - splitter < 349)
      SavedPropertiesWidth = splitter + 349;
    const int left = Panel1->width();
    frame->resize(frame->width() + SavedPropertiesWidth, frame->height());
    Panel2->show();
    Splitter1->setSizes({left, SavedPropertiesWidth - splitter});
    FPropertiesShown = true;
    btn_toggleprop->setIcon(IL_Nav().Image(NavImage::HideProperties));
  }
}

void TNavForm::SetLeftPanelClientWidth(int width) {
  QList<int> sizes = Splitter1->sizes();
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
  if (key == Qt::Key_Return || key == Qt::Key_Enter ||
      (key == Qt::Key_O && modifiers == Qt::ControlModifier))
    Open();
  else if (key == Qt::Key_Delete)
    Delete();
  else if (key == Qt::Key_F2)
    ChangeName();
}

void TNavForm::TreeKeyReleased(int key) {
  if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
    ItemChanged(nullptr, false);
}

void TNavForm::TreeClicked() {
  FEditable = false;
  ItemChanged(nullptr, false);
}

void TNavForm::TreeDoubleClicked() {
  if (!FPropertiesShown)
    ToggleProperties();
}

// ---------------------------------------------------------------- drag and drop

std::shared_ptr<TDragObject> TNavForm::StartDrag(TNode node) {
  if (!node)
    return nullptr;
  const TNodeData data = FTree->Data(node);
  std::shared_ptr<TMultiDragObject> drag;
  if (data.Kind == TNodeKind::Note)
    drag = std::make_shared<TDragNotes>(this);
  else if (data.Kind == TNodeKind::Attachment)
    drag = std::make_shared<TDragAttach>(this);
  else if (data.Kind == TNodeKind::Sheet)
    drag = std::make_shared<TDragSheets>(this);
  else
    return nullptr;
  drag->AddItem(static_cast<TPoolItem*>(data.Ptr));
  return drag;
}

bool TNavForm::AcceptsDrop(const TDragObject* object, TNode target) const {
  if (!object || !target || !FProject)
    return false;
  const TNodeKind kind = FTree->Data(target).Kind;
  if (dynamic_cast<const TDragNotes*>(object) || dynamic_cast<const TDragSheets*>(object))
    return kind == TNodeKind::Sheet;
  if (dynamic_cast<const TDragAttach*>(object))
    return kind == TNodeKind::Note;
  return false;
}

void TNavForm::DropOn(const TDragObject* object, TNode target) {
  if (!AcceptsDrop(object, target))
    return;
  const auto* items = static_cast<const TMultiDragObject*>(object);
  const TNodeData data = FTree->Data(target);
  auto error = [](const std::string& text) {
    Prompter().Message(jexui::ToQ(text), TPrompter::Kind::Error, TPrompter::Ok);
  };
  if (dynamic_cast<const TDragNotes*>(object)) {
    TSheetItem* sheet = data.Sheet();
    for (int i = 0; i < items->Count(); ++i) {
      auto* note = dynamic_cast<TNoteItem*>(items->Item(i));
      if (!note || !FProject->ContainsNote(note))
        continue;
      if (!FProject->PlaceNote(note, sheet))
        error(note->Caption() + " is already positioned on " + sheet->Caption() + " ...");
    }
  } else if (dynamic_cast<const TDragAttach*>(object)) {
    TNoteItem* note = data.Note();
    for (int i = 0; i < items->Count(); ++i)
      if (auto* a = dynamic_cast<TAttachItem*>(items->Item(i));
          a && FProject->ContainsAttachment(a))
        FProject->CopyAttachmentTo(a, note);
  } else {
    TSheetItem* target = data.Sheet();
    for (int i = 0; i < items->Count(); ++i) {
      auto* sheet = dynamic_cast<TSheetItem*>(items->Item(i));
      if (!sheet || !FProject->ContainsSheet(sheet))
        continue;
      if (FProject->IsAggregatedOn(sheet, target)) {
        error(sheet->Caption() + " is already positioned on " + target->Caption() +
              " as an aggregation note...");
        continue;
      }
      TNote record;
      record.NoteKind = 0;
      record.Color = sheet->Color();
      record.Caption = sheet->Caption();
      record.AggSheet = sheet;
      TNoteItem* note = FProject->AddNote(record);
      if (!note)
        return;
      FProject->PlaceNote(note, target);
    }
  }
  ItemChanged(nullptr, true);
}

// ---------------------------------------------------------------- overlap

QWidget* TNavForm::OverlapWindow() {
  return FOverLp;
}

void TNavForm::RecreateOverLp() {
  auto* window = new TOverLp(FProject, this);
  window->OnSheetKeyUp = [this, window] { OverlapSheetKeyUp(window); };
  window->OnStartDrag = [this, window] {
    std::shared_ptr<TDragObject> object = OverlapDrag(window);
    if (!object)
      return;
    auto* drag = new QDrag(window->ListBox1);
    drag->setMimeData(new TDragMimeData(std::move(object)));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
  };
  FOverLp = window;
  PlaceOverlapWindow(window);
}

void TNavForm::PlaceOverlapWindow(TOverLp* window) {
  TSettings settings;
  int top = 0, left = window->x(), height = window->height(), width = 200;
  if (settings.ValueExists(QStringLiteral("OvlTop"))) {
    top = settings.ReadInteger(QStringLiteral("OvlTop")).value_or(0);
    left = settings.ReadInteger(QStringLiteral("OvlLeft")).value_or(left);
    height = settings.ReadInteger(QStringLiteral("OvlHeight")).value_or(height);
    width = settings.ReadInteger(QStringLiteral("OvlWidth")).value_or(width);
  }
  if (top == 0) {
    // Docked along the right edge of the main window, its full height.
    const QRect main =
        window->parentWidget() ? window->parentWidget()->window()->geometry() : QRect();
    left = main.x() + main.width() - width;
    top = main.y();
    height = main.height();
  }
  window->setGeometry(left, top, width, height);
}

void TNavForm::OvlapLoop() {
  OvlapLoop(FOverLp);
}

void TNavForm::OvlapLoop(TOverLp* window) {
  TNode selected = FTree->Selected();
  if (!selected || !window || !FProject)
    return;
  const std::string caption = FTree->Caption(selected);
  // The children's captions of each sheet A, read once.
  std::vector<std::vector<std::string>> aChildren;
  for (int i = 0, n = FProject->SheetCount(); i < n; ++i) {
    TSheetItem* a = FProject->Sheet(i);
    if (a->Caption() != caption)
      continue;
    const auto* first = a->TreeNodes().MemberAs<TTreeNodeItem>(0);
    std::vector<std::string> captions;
    if (first)
      for (int k = 0, m = FTree->ChildCount(first->Node()); k < m; ++k)
        captions.push_back(FTree->Caption(FTree->Child(first->Node(), k)));
    aChildren.push_back(std::move(captions));
  }
  QStringList found;
  for (int i = 0, n = FProject->SheetCount(); i < n; ++i) {
    TSheetItem* b = FProject->Sheet(i);
    const auto* first = b->TreeNodes().MemberAs<TTreeNodeItem>(0);
    if (!first)
      continue;
    for (int row = 0; row < window->OvlpSheet->count(); ++row) {
      QListWidgetItem* entry = window->OvlpSheet->item(row);
      if (!entry->isSelected() || jexui::ToModel(entry->text()) != b->Caption())
        continue;
      for (int k = 0, m = FTree->ChildCount(first->Node()); k < m; ++k) {
        const std::string bc = FTree->Caption(FTree->Child(first->Node(), k));
        for (const auto& captions : aChildren)
          for (const std::string& ac : captions)
            if (ac == bc)
              found << jexui::ToQ(bc);
      }
    }
  }
  window->ListBox1->addItems(found);
}

void TNavForm::OverlapSheetKeyUp(TOverLp* window) {
  window->ListBox1->clear();
  OvlapLoop(window);
}

std::shared_ptr<TDragObject> TNavForm::OverlapDrag(TOverLp* window) {
  if (!window || !FProject)
    return nullptr;
  TNoteItem* candidate = nullptr;
  TNoteTreePool& pool = FProject->NoteTreePool();
  for (int row = 0; row < window->ListBox1->count(); ++row) {
    QListWidgetItem* entry = window->ListBox1->item(row);
    if (!entry->isSelected())
      continue;
    const std::string caption = jexui::ToModel(entry->text());
    for (int i = 0, n = pool.Count(); i < n; ++i) {
      TNode node = pool.Items(i)->Node();
      if (node && FTree->Caption(node) == caption)
        if (TNoteItem* note = FTree->Data(node).Note())
          candidate = note;
    }
  }
  if (!candidate)
    return nullptr;
  auto drag = std::make_shared<TDragNotes>(this);
  drag->AddItem(candidate);
  return drag;
}

TNavForm* CreateNavigator(QWidget* parent) {
  return new TNavForm(parent);
}
