/*
 * Builds the program's main window and joins the model to the screen. The constructor first sets
 * up the project, the area for child windows and the auto-save timers, then a table of named
 * actions. The menus and tool bars fetch those actions by name, so one call can switch a menu item
 * and its tool button together. Commands that need another window run through functions handed in
 * by SetShellWindows or through the navigator from SetNavigator, and they stay disabled while
 * these are absent. Messages and tree changes from the model arrive through the methods at the end
 * and go on to the prompter and the tree control.
 */
#include "JEXMain.h"

#include "AboutForm.h"
#include "Container.h"
#include "HelpPages.h"
#include "ImageList.h"
#include "QtTreeControl.h"
#include "ProjectLock.h"
#include "Prompter.h"
#include "ShellText.h"
#include "StatusBar.h"
#include "TabbedWindows.h"
#include "SmoothDrawing.h"
#include "Theme.h"
#include "ToolIcons.h"
#include "UndoCommands.h"
#include "WindowLinks.h"
#include "WindowPlacement.h"
#include "adpMRU.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QDrag>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// Used twice: as the window's own "helpContext" and as the topic F1 falls back to when no widget
// from the focus upwards has one.
constexpr int MainHelpContext = 1010;
// In milliseconds: 1800000 / 1000 / 60 = 30 minutes. Both auto-save timers begin with it.
constexpr int DesignTimerInterval = 1800000;

// The stack of notes a new note is dragged from.
class TNoteStack : public QLabel {
public:
  TNoteStack(TJEXMain* main, QWidget* parent) : QLabel(parent), Main(main) {
    setObjectName(QStringLiteral("PN_NewNote"));
    setFixedSize(28, 24);
    setAlignment(Qt::AlignCenter);
    setPixmap(NoteStackPixmap(20, devicePixelRatioF()));
    setToolTip(QStringLiteral("Drag and Drop On Sheet"));
    setStatusTip(QStringLiteral("Stack of Notes (to drag from)"));
    setProperty("helpContext", 107);
    setCursor(Qt::OpenHandCursor);
  }

protected:
  // Remembers where the press began, in the label's own coordinates, which are also those
  // mouseMoveEvent measures in. Other buttons leave the old position alone, as a drag needs the
  // left one.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton)
      PressPos = e->position().toPoint();
  }
  // Starts a drag once the left button is held and the pointer has gone far enough.
  // NewNoteDragData is tested first because calling an empty function would throw; without it the
  // stack does nothing.
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::LeftButton) || !Main->ShellWindows().NewNoteDragData)
      return;
    // Horizontal and vertical travel are added together. With a start distance of 10, a move of 6
    // right and 3 down (9) is still a click, while 6 right and 4 down (10) starts the drag.
    if ((e->position().toPoint() - PressPos).manhattanLength() < QApplication::startDragDistance())
      return;
    // Qt disposes of the drag object when the drag is over, so it is not deleted here. The drag
    // also takes ownership of its mime data, so NewNoteDragData must hand over a new object for
    // each drag.
    auto* drag = new QDrag(this);
    drag->setMimeData(Main->ShellWindows().NewNoteDragData());
    drag->setPixmap(NoteStackPixmap(24, devicePixelRatioF()));
    // Blocks in a nested event loop until the note is dropped or the drag is cancelled. Copy is
    // the one action offered, so the stack itself never loses anything.
    drag->exec(Qt::CopyAction);
  }

private:
  // Not owned: the main window holds the tool bar in which this label sits.
  TJEXMain* Main;
  QPoint PressPos;
};

// The navigator lives as long as the program: its close box only hides it.
class THideOnClose : public QObject {
public:
  using QObject::QObject;

protected:
  // Returning true ends the handling here, so the sub-window's own close code never runs and
  // cannot remove it from the area. Events of other types return false and pass through unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Close)
      return false;
    // An ignored close event makes QWidget::close() report false, so the caller learns that the
    // window is still there.
    event->ignore();
    if (auto* w = qobject_cast<QWidget*>(watched))
      w->hide();
    return true;
  }
};
} // namespace

// The order of the steps matters: CreateMenu needs the actions from CreateActions and the FTabs
// object, and the list of recent files needs the Reopen submenu that CreateMenu makes.
TJEXMain::TJEXMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("JEXMain"));
  setProperty("helpContext", MainHelpContext);
  FProject = std::make_unique<TContainer>();
  // From here on the model's messages and tree changes come to this window, until the destructor
  // takes the registration back.
  SetModelUi(this);
  ReadIDLoad();

  FMdi = new QMdiArea(this);
  FMdi->setObjectName(QStringLiteral("MdiArea"));
  FMdi->setBackground(palette().brush(QPalette::Dark));
  setCentralWidget(FMdi);
  // Commands for the sheet in front follow the active window.
  connect(FMdi, &QMdiArea::subWindowActivated, this, [this] { UpdateCommandStates(); });

  // Both timers get an interval here but are not started; setInterval alone does not make a
  // stopped timer run.
  trAutoSave = new QTimer(this);
  trAutoSave->setObjectName(QStringLiteral("trAutoSave"));
  trAutoSave->setInterval(DesignTimerInterval);
  trAutoSaveBackup = new QTimer(this);
  trAutoSaveBackup->setObjectName(QStringLiteral("trAutoSaveBackup"));
  trAutoSaveBackup->setInterval(DesignTimerInterval);
  connect(trAutoSave, &QTimer::timeout, this, &TJEXMain::trAutoSaveTimer);
  connect(trAutoSaveBackup, &QTimer::timeout, this, &TJEXMain::trAutoSaveBackupTimer);
  AutoSave.LocateBackupWorkFiles = DefaultBackupPath();

  CreateActions();
  // May come after CreateActions although the undo actions use it: their lambdas read FUndo when
  // they are triggered, not when they are built.
  FUndo = new TUndoCommands(*this);
  // Has to exist before CreateMenu, which puts its action into the View menu.
  FTabs = new TTabbedWindows(*this, *FMdi);
  CreateMenu();
  CreateToolBar();
  statusBar(); // hints are shown there

  // Reopen is still unset before CreateMenu has run, so the recent files cannot be attached any
  // earlier.
  adpMRU1 = new TadpMRU(this);
  adpMRU1->setObjectName(QStringLiteral("adpMRU1"));
  adpMRU1->SetParentMenuItem(Reopen);
  adpMRU1->SetRegistryPath(QStringLiteral("\\Software\\Dorvane\\JEX"));
  adpMRU1->OnClick = [this](QObject*, const QString& fileName) { adpMRU1Click(fileName); };

  FAbout = new Tfrm_about(this);
  // Brings the new actions into line with what is available so far. SetShellWindows and
  // SetNavigator run this again when they bring more.
  UpdateCommandStates();
  InstallWindowPlacement(*this);
  FStatus = new TMainStatusBar(*this);
  connect(this, &TJEXMain::ProjectSaved, FStatus, [this] { FStatus->ProjectSaved(); });
}

// Takes the window down in a fixed order: listeners are told first, navigators let go of the
// project, and then the child windows are closed and deleted. FProject is a member, so it is freed
// after this body has run and still exists during all these steps.
TJEXMain::~TJEXMain() {
  // Windows that still hold the project go before it does.
  emit ProjectAboutToBeReplaced(FProject.get());
  for (TNavigatorLink* nav : Navigators())
    nav->AttachProject(nullptr);
  FMdi->closeAllSubWindows();
  // Child widgets are freed only after the project; a closed window may still exist (the
  // navigator lives for the whole run, others wait for a deferred delete): free them now.
  QList<QPointer<QMdiSubWindow>> subs;
  // Guarded pointers are collected first, because deleting one sub-window can take others with it.
  // Their entries then turn null, and deleting null does nothing.
  for (QMdiSubWindow* sub : FMdi->findChildren<QMdiSubWindow*>())
    subs << sub;
  for (const QPointer<QMdiSubWindow>& sub : subs)
    delete sub.data();
  // Clears the registration just when it still names this window, so that one made by another
  // object in the meantime is kept.
  if (ModelUi() == this)
    SetModelUi(nullptr);
}

// Turns a table into QActions stored in FActions under their names. Menus, tool bars and
// UpdateCommandStates find them by that name, so renaming an entry means changing the lookups too.
void TJEXMain::CreateActions() {
  struct Def {
    const char* Name;
    const char* Text;
    TToolImage Image;
    // When false, Image is a filler that the loop skips: "Export1" names the Print picture but
    // gets no icon.
    bool HasImage;
    // 0 means no topic; the property is then not set at all, rather than set to 0.
    int HelpContext;
    QKeySequence Shortcut;
    std::function<void()> Run;
  };
  // Many commands stand here twice, as a tool button and as a menu item, with the same Run.
  // Shortcuts are given to the menu items alone: with one key on two enabled actions Qt sees an
  // ambiguous shortcut and triggers neither.
  const Def defs[] = {
      // Tool buttons: their text is the hint.
      {"TB_new", "New Project", TToolImage::NewProject, true, 2046, {}, [this] { FileNewClick(); }},
      {"TB_Open", "Open Project", TToolImage::OpenProject, true, 0, {}, [this] { FileOpenClick(); }},
      {"TB_Save", "Save Project", TToolImage::SaveProject, true, 0, {}, [this] { FileSaveClick(); }},
      {"TB_Print", "Print the active sheet", TToolImage::Print, true, 2123, {}, [this] { PrintClick(); }},
      {"TB_Exit", "Exit JEX", TToolImage::Exit, true, 0, {}, [this] { ExitClick(); }},
      {"tbImport", "Import file", TToolImage::Import, true, 1040, {}, [this] { ImportClick(); }},
      {"tbAutoSave", "Auto save", TToolImage::AutoSave, true, 1070, {}, [this] { AutoSaveClick(); }},
      {"TB_Search", "Search", TToolImage::Search, true, 2107, {}, [this] { SearchClick(1, false); }},
      {"TB_Tile", "Tile windows", TToolImage::Tile, true, 2082, {}, [this] { TileClick(); }},
      {"TB_Cascade", "Cascade windows", TToolImage::Cascade, true, 0, {}, [this] { CascadeClick(); }},
      {"TB_FitToScreen", "Fit to screen", TToolImage::FitToScreen, true, 2081, {}, [this] { FitToScreenClick(); }},
      {"TB_Relations", "Relation types", TToolImage::Relations, true, 2108, {}, [this] { RelationsClick(); }},
      {"TB_NewNote", "New Note", TToolImage::NewNote, true, 2075, {}, [this] { NewNoteClick(); }},
      {"TB_NewSheet", "New Sheet", TToolImage::NewSheet, true, 2074, {}, [this] { NewSheetClick(); }},
      {"TB_ZoomIn", "Open Sheet zoom in", TToolImage::ZoomIn, true, 2106, {}, [this] { ZoomInClick(); }},
      {"TB_ZoomOut", "Open Sheet zoom out", TToolImage::ZoomOut, true, 2106, {}, [this] { ZoomOutClick(); }},
      {"TB_Undo", "Undo", TToolImage::Undo, true, 0, {}, [this] { FUndo->Undo(); }},
      {"TB_Redo", "Redo", TToolImage::Redo, true, 0, {}, [this] { FUndo->Redo(); }},
      {"ToolButton15", "Helpfile", TToolImage::Help, true, 2163, {}, [this] { HelpClick(); }},
      // Menu items.
      {"MI_FileNew", "&New", TToolImage::NewProject, true, 0, {}, [this] { FileNewClick(); }},
      {"MI_FileOpen", "&Open...", TToolImage::OpenProject, true, 0, {}, [this] { FileOpenClick(); }},
      {"MI_FileSave", "&Save...", TToolImage::SaveProject, true, 0, QKeySequence(Qt::CTRL | Qt::Key_S), [this] { FileSaveClick(); }},
      {"MI_FileSaveAs", "Save &As...", TToolImage::SaveProject, false, 0, {}, [this] { FileSaveAsClick(); }},
      {"SaveBackup1", "A&uto Save...", TToolImage::AutoSave, true, 0, {}, [this] { AutoSaveClick(); }},
      {"Export1", "&Export to Spreadsheet...", TToolImage::Print, false, 0, {}, [this] { ExportClick(); }},
      {"MI_FileExportSheet", "Export &Sheet...", TToolImage::Print, false, 0, {}, [this] { ExportSheetClick(); }},
      {"MI_FileExportCanvas", "Export to JSON Canvas...", TToolImage::Print, false, 0, {}, [this] { ExportCanvasClick(); }},
      {"MI_FileImportCanvas", "Import JSON Canvas...", TToolImage::Import, false, 0, {}, [this] { ImportCanvasClick(); }},
      {"MI_FileExportMindMap", "Export as &Mind Map...", TToolImage::Print, false, 0, {}, [this] { OutlineClick(QStringLiteral("mm"), false); }},
      {"MI_FileImportMindMap", "Import Mind Map...", TToolImage::Import, false, 0, {}, [this] { OutlineClick(QStringLiteral("mm"), true); }},
      {"MI_FileExportOpml", "Export as &OPML Outline...", TToolImage::Print, false, 0, {}, [this] { OutlineClick(QStringLiteral("opml"), false); }},
      {"MI_FileImportOpml", "Import OPML Outline...", TToolImage::Import, false, 0, {}, [this] { OutlineClick(QStringLiteral("opml"), true); }},
      {"MI_FileExportMarkdown", "Export as Mar&kdown Folder...", TToolImage::Print, false, 0, {}, [this] { VaultClick(false); }},
      {"MI_FileImportMarkdown", "Import Markdown Folder...", TToolImage::Import, false, 0, {}, [this] { VaultClick(true); }},
      {"MI_FileExportWeb", "Export as &Web Pages...", TToolImage::Print, false, 0, {}, [this] { OutlineClick(QStringLiteral("web"), false); }},
      {"MI_FilePrint", "&Print...", TToolImage::Print, true, 0, QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintClick(); }},
      {"MI_FileExit", "E&xit", TToolImage::Exit, true, 0, {}, [this] { ExitClick(); }},
      {"MI_EditUndo", "&Undo", TToolImage::Undo, true, 0, QKeySequence(QKeySequence::Undo), [this] { FUndo->Undo(); }},
      {"MI_EditRedo", "&Redo", TToolImage::Redo, true, 0, {}, [this] { FUndo->Redo(); }},
      {"MI_EditHistory", "Undo &History...", TToolImage::Undo, false, 0, {}, [this] { FUndo->ShowHistory(); }},
      {"MI_EditNewNote", "New &Note...", TToolImage::NewNote, true, 0, QKeySequence(Qt::Key_Insert), [this] { NewNoteClick(); }},
      {"MI_EditNewSheet", "New &Sheet...", TToolImage::NewSheet, true, 0, QKeySequence(Qt::SHIFT | Qt::Key_Insert), [this] { NewSheetClick(); }},
      {"MI_SearchGlobal", "&Global...", TToolImage::Search, false, 0, QKeySequence(Qt::CTRL | Qt::Key_G), [this] { SearchClick(0, true); }},
      {"MI_SearchNotes", "&Notes...", TToolImage::Search, false, 0, QKeySequence(Qt::CTRL | Qt::Key_N), [this] { SearchClick(1, true); }},
      // Ctrl+S belongs to "&Save..."; it is only shown here.
      {"MI_SearchSheets", "&Sheets...", TToolImage::Search, false, 0, {}, [this] { SearchClick(2, true); }},
      {"MI_SearchAttachments", "&Attachments...", TToolImage::Search, false, 0, QKeySequence(Qt::CTRL | Qt::Key_A), [this] { SearchClick(3, true); }},
      {"Overlap1", "&Overlap", TToolImage::Search, false, 0, QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OverlapClick(); }},
      {"MI_ViewZoomIn", "Zoom &In", TToolImage::ZoomIn, true, 0, QKeySequence(Qt::CTRL | Qt::Key_I), [this] { ZoomInClick(); }},
      {"MI_ViewZoomOut", "Zoom &Out", TToolImage::ZoomOut, true, 0, QKeySequence(Qt::CTRL | Qt::Key_U), [this] { ZoomOutClick(); }},
      {"MI_ViewRelations", "&Relation types...", TToolImage::Relations, true, 0, QKeySequence(Qt::CTRL | Qt::Key_R), [this] { RelationsClick(); }},
      {"MI_WindowCascade", "&Cascade", TToolImage::Cascade, true, 0, {}, [this] { CascadeClick(); }},
      {"MI_WindowTile", "&Tile", TToolImage::Tile, true, 0, {}, [this] { TileClick(); }},
      {"MI_WindowFit", "&Fit to screen", TToolImage::FitToScreen, true, 0, {}, [this] { FitToScreenClick(); }},
      {"MI_HelpContents", "&Contents", TToolImage::Help, true, 0, {}, [this] { HelpClick(); }},
      {"MI_HelpAbout", "&About", TToolImage::Help, false, 0, {}, [this] { AboutClick(); }},
  };
  for (const Def& d : defs) {
    auto* a = new QAction(QString::fromUtf8(d.Text), this);
    const QString name = QString::fromLatin1(d.Name);
    a->setObjectName(name);
    if (d.HasImage)
      a->setIcon(ToolIcon(d.Image));
    if (!d.Shortcut.isEmpty())
      a->setShortcut(d.Shortcut);
    if (d.HelpContext)
      a->setProperty("helpContext", d.HelpContext);
    // Menu items are known by the prefix "MI_" or by one of three names without it; everything
    // else counts as a tool button. A new menu item with another kind of name has to be added to
    // this test, or its menu text, "&" included, becomes its hint.
    const bool toolButton = !name.startsWith(QStringLiteral("MI_")) && name != QStringLiteral("SaveBackup1") &&
                            name != QStringLiteral("Export1") && name != QStringLiteral("Overlap1");
    if (toolButton) {
      a->setToolTip(a->text());
      a->setStatusTip(a->text());
    }
    // Copied out of the table because defs is gone when this method returns, while the connection
    // lives on. Capturing d by reference would leave the lambda with a dangling one.
    auto run = d.Run;
    connect(a, &QAction::triggered, this, [run] { run(); });
    FActions.insert(name, a);
  }
  FActions.value(QStringLiteral("Overlap1"))->setStatusTip(QStringLiteral("First open a Sheet.."));
}

// Fills the menu bar from FActions. The lookup yields null for an unknown name, so each name
// written here must match an entry in the table of CreateActions.
void TJEXMain::CreateMenu() {
  auto* mainMenu = menuBar();
  mainMenu->setObjectName(QStringLiteral("MainMenu"));
  auto A = [this](const char* n) { return FActions.value(QString::fromLatin1(n)); };

  QMenu* file = mainMenu->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("MI_File"));
  file->addAction(A("MI_FileNew"));
  file->addAction(A("MI_FileOpen"));
  // Kept in a member since the recent-files object attaches to it later in the constructor.
  Reopen = file->addMenu(QStringLiteral("&Reopen..."));
  Reopen->setObjectName(QStringLiteral("Reopen"));
  file->addSeparator();
  file->addAction(A("MI_FileSave"));
  file->addAction(A("MI_FileSaveAs"));
  file->addAction(A("SaveBackup1"));
  file->addAction(A("Export1"));
  file->addAction(A("MI_FileExportSheet"));
  file->addAction(A("MI_FileExportCanvas"));
  file->addAction(A("MI_FileImportCanvas"));
  file->addAction(A("MI_FileExportMindMap"));
  file->addAction(A("MI_FileImportMindMap"));
  file->addAction(A("MI_FileExportOpml"));
  file->addAction(A("MI_FileImportOpml"));
  file->addAction(A("MI_FileExportMarkdown"));
  file->addAction(A("MI_FileImportMarkdown"));
  file->addAction(A("MI_FileExportWeb"));
  file->addSeparator();
  file->addAction(A("MI_FilePrint"));
  file->addSeparator();
  file->addAction(A("MI_FileExit"));

  QMenu* edit = mainMenu->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("MI_Edit"));
  edit->addAction(A("MI_EditUndo"));
  edit->addAction(A("MI_EditRedo"));
  edit->addAction(A("MI_EditHistory"));
  edit->addSeparator();
  edit->addAction(A("MI_EditNewNote"));
  edit->addAction(A("MI_EditNewSheet"));

  QMenu* search = mainMenu->addMenu(QStringLiteral("&Search"));
  search->setObjectName(QStringLiteral("MI_Search"));
  search->addAction(A("MI_SearchGlobal"));
  search->addAction(A("MI_SearchNotes"));
  search->addAction(A("MI_SearchSheets"));
  search->addAction(A("MI_SearchAttachments"));
  search->addAction(A("Overlap1"));
  // Qt menus show no tool tips unless told to; without this the tip set on "Overlap1" would not
  // appear in the menu.
  search->setToolTipsVisible(true);
  A("Overlap1")->setToolTip(QStringLiteral("First open a Sheet.."));
  // Show Ctrl+S beside "&Sheets..." as the menu always did, without a second binding.
  A("MI_SearchSheets")->setText(QStringLiteral("&Sheets...\tCtrl+S"));

  QMenu* view = mainMenu->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("MI_View"));
  view->addAction(A("MI_ViewZoomIn"));
  view->addAction(A("MI_ViewZoomOut"));
  view->addSeparator();
  view->addAction(A("MI_ViewRelations"));
  view->addSeparator();
  view->addAction(CreateSmoothDrawingAction(this));
  view->addMenu(CreateThemeMenu(this));
  view->addAction(FTabs->Action());

  FWindowMenu = mainMenu->addMenu(QStringLiteral("&Window"));
  FWindowMenu->setObjectName(QStringLiteral("MI_window"));
  // The list of windows is rebuilt at each opening, so nothing has to update it when child windows
  // open, close or change their titles.
  connect(FWindowMenu, &QMenu::aboutToShow, this, &TJEXMain::FillWindowMenu);
  FillWindowMenu();

  QMenu* help = mainMenu->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("MI_Help"));
  help->addAction(A("MI_HelpContents"));
  help->addAction(A("MI_HelpAbout"));
}

void TJEXMain::FillWindowMenu() {
  // The fixed items, then one item per open child window.
  FWindowMenu->clear();
  // These three belong to the main window, so clearing the menu removes them from it without
  // deleting them. The items made below for the windows belong to the menu and are deleted by the
  // next clear.
  FWindowMenu->addAction(FActions.value(QStringLiteral("MI_WindowCascade")));
  FWindowMenu->addAction(FActions.value(QStringLiteral("MI_WindowTile")));
  FWindowMenu->addAction(FActions.value(QStringLiteral("MI_WindowFit")));
  const auto windows = FMdi->subWindowList();
  if (!windows.isEmpty())
    FWindowMenu->addSeparator();
  int n = 0;
  for (QMdiSubWindow* w : windows) {
    QString title = w->windowTitle();
    // A single "&" would be taken as a mnemonic mark and vanish: "R&D" becomes "R&&D" here and is
    // shown as "R&D" again.
    title.replace('&', QStringLiteral("&&"));
    // The first nine windows get their digit as mnemonic: n = 0 gives "&1 Title", n = 8 gives "&9
    // Title". From the tenth on there is none, as "&10" would claim the 1 a second time. The title
    // is inserted last, so a "%1" inside it is left as it is.
    QAction* a = FWindowMenu->addAction(n < 9 ? QStringLiteral("&%1 %2").arg(n + 1).arg(title) : title);
    a->setCheckable(true);
    a->setChecked(w == FMdi->activeSubWindow());
    // The window may be deleted between the filling of the menu and the click; the guarded pointer
    // is null then and the click does nothing.
    connect(a, &QAction::triggered, this, [this, w = QPointer<QMdiSubWindow>(w)] {
      if (!w)
        return;
      // A hidden window (the navigator after its close box) comes back.
      w->show();
      FMdi->setActiveSubWindow(w);
    });
    ++n;
  }
}

// Makes one fixed outer tool bar and places the smaller bars inside it as widgets. Like
// CreateMenu, it relies on the actions already being in FActions.
void TJEXMain::CreateToolBar() {
  auto A = [this](const char* n) { return FActions.value(QString::fromLatin1(n)); };
  auto* main = new QToolBar(QStringLiteral("ToolBarMain"), this);
  main->setObjectName(QStringLiteral("ToolBarMain"));
  main->setMovable(false);
  main->setFloatable(false);
  main->setIconSize(QSize(16, 16));
  addToolBar(Qt::TopToolBarArea, main);
  FToolBarMain = main;

  auto bar = [&](const char* name) {
    auto* b = new QToolBar(main);
    b->setObjectName(QString::fromLatin1(name));
    b->setIconSize(QSize(16, 16));
    b->setMovable(false);
    main->addWidget(b);
    return b;
  };
  auto button = [&](QToolBar* b, const char* name) {
    QAction* a = A(name);
    b->addAction(a);
    // The tool bar creates the button for an action itself, so the button has to be fetched back
    // to receive the action's name.
    if (QWidget* w = b->widgetForAction(a))
      w->setObjectName(QString::fromLatin1(name));
  };

  QToolBar* project = bar("ToolBarFile");
  for (const char* n : {"TB_new", "TB_Open", "TB_Save", "TB_Print", "TB_Exit"})
    button(project, n);
  project->addSeparator();
  for (const char* n : {"tbImport", "tbAutoSave", "TB_Search"})
    button(project, n);
  project->addSeparator();
  for (const char* n : {"TB_Undo", "TB_Redo"})
    button(project, n);

  QToolBar* windows = bar("ToolBarWindows");
  for (const char* n : {"TB_Tile", "TB_Cascade", "TB_FitToScreen"})
    button(windows, n);
  windows->addSeparator();
  for (const char* n : {"TB_Relations", "TB_NewNote", "TB_NewSheet"})
    button(windows, n);
  windows->addWidget(new TNoteStack(this, windows));

  QToolBar* font = bar("ToolBarFont");
  cmbFont = new QComboBox(font);
  cmbFont->setObjectName(QStringLiteral("cmbFont"));
  cmbFont->setEditable(true);
  cmbFont->setMaxVisibleItems(20);
  cmbFont->addItems(QFontDatabase::families());
  // The desktop's own font until the user chooses one.
  const QFont desktopFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  cmbFont->setEditText(desktopFont.family());
  cmbFont->setMinimumContentsLength(14);
  cmbFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbFont->setToolTip(QStringLiteral("Default new Note font"));
  cmbFont->setStatusTip(cmbFont->toolTip());
  font->addWidget(cmbFont);
  cmbFontSize = new QComboBox(font);
  cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
  cmbFontSize->setEditable(true);
  // Offers 6 to 12 points; since the box is editable, other sizes can be typed.
  for (int s = 6; s <= 12; ++s)
    cmbFontSize->addItem(QString::number(s));
  // pointSize() is -1 for a font whose size is set in pixels; the box then starts at 10.
  cmbFontSize->setEditText(QString::number(desktopFont.pointSize() > 0 ? desktopFont.pointSize() : 10));
  cmbFontSize->setMinimumContentsLength(3);
  cmbFontSize->setToolTip(QStringLiteral("Default new Note font size"));
  cmbFontSize->setStatusTip(cmbFontSize->toolTip());
  font->addWidget(cmbFontSize);
  // Only a change by the user sets the default font; the initial texts do not.
  connect(cmbFont, &QComboBox::textActivated, this, &TJEXMain::FontChanged);
  connect(cmbFontSize, &QComboBox::textActivated, this, &TJEXMain::FontChanged);
  // Catches text that is typed instead of picked. One entry confirmed with Return can raise both
  // signals, so FontChanged has to bear being called again with the same values. lineEdit() is
  // null unless setEditable(true) came before.
  connect(cmbFont->lineEdit(), &QLineEdit::editingFinished, this, &TJEXMain::FontChanged);
  connect(cmbFontSize->lineEdit(), &QLineEdit::editingFinished, this, &TJEXMain::FontChanged);

  QToolBar* zoom = bar("ToolBarZoom");
  button(zoom, "TB_ZoomIn");
  button(zoom, "TB_ZoomOut");
  CB_Zoom = new QComboBox(zoom);
  CB_Zoom->setObjectName(QStringLiteral("CB_Zoom"));
  CB_Zoom->addItems({QStringLiteral("200%"), QStringLiteral("100%"), QStringLiteral("80%"), QStringLiteral("60%"),
                     QStringLiteral("40%"), QStringLiteral("20%")});
  // Adding items to an empty box selects the first, which would show "200%" before any zoom was
  // chosen; -1 leaves the box blank.
  CB_Zoom->setCurrentIndex(-1);
  CB_Zoom->setToolTip(QStringLiteral("Open Sheet zoom %"));
  CB_Zoom->setStatusTip(CB_Zoom->toolTip());
  CB_Zoom->setProperty("helpContext", 2106);
  // Emitted for a choice by the user and not when code sets the index, so the box can be updated
  // from code without zooming again.
  connect(CB_Zoom, &QComboBox::activated, this, &TJEXMain::CB_ZoomChange);
  zoom->addWidget(CB_Zoom);
  zoom->addSeparator();
  button(zoom, "ToolButton15");
}

// Works out the enabled state of the listed commands afresh, so it can be called at any time and
// as often as needed. Names without an action are skipped, and commands not listed here keep their
// state. A function in FWindows counts as available when it is not empty.
void TJEXMain::UpdateCommandStates() {
  auto enable = [this](std::initializer_list<const char*> names, bool on) {
    for (const char* n : names)
      if (QAction* a = FActions.value(QString::fromLatin1(n)))
        a->setEnabled(on);
  };
  enable({"TB_NewNote", "MI_EditNewNote"}, bool(FWindows.CreateNoteEditor));
  enable({"TB_Search", "MI_SearchGlobal", "MI_SearchNotes", "MI_SearchSheets", "MI_SearchAttachments"},
         bool(FWindows.CreateSearchWindow));
  enable({"TB_Relations", "MI_ViewRelations"}, bool(FWindows.ShowRelationTypes));
  enable({"tbAutoSave", "SaveBackup1"}, bool(FWindows.ShowAutoSave));
  enable({"Export1"}, bool(FWindows.ExportSpreadsheet));
  // The one command here that also depends on the window in front, which is why the constructor
  // ties this method to subWindowActivated.
  enable({"MI_FileExportSheet"}, FWindows.ExportSheet && ActiveSheetWindow());
  enable({"MI_FileExportCanvas"}, bool(FWindows.ExportCanvas));
  enable({"MI_FileImportCanvas"}, bool(FWindows.ImportCanvas));
  enable({"MI_FileExportMindMap", "MI_FileExportOpml", "MI_FileExportWeb"}, bool(FWindows.ExportOutline));
  enable({"MI_FileImportMindMap", "MI_FileImportOpml"}, bool(FWindows.ImportOutline));
  enable({"MI_FileExportMarkdown"}, bool(FWindows.ExportVault));
  enable({"MI_FileImportMarkdown"}, bool(FWindows.ImportVault));
  enable({"TB_NewSheet", "MI_EditNewSheet", "Overlap1", "TB_FitToScreen", "MI_WindowFit"}, Navigator() != nullptr);
}

// Replaces the whole set: a function left empty in the new one disables its commands even if it
// was there before.
void TJEXMain::SetShellWindows(const TShellWindows& windows) {
  FWindows = windows;
  UpdateCommandStates();
}

// Makes the given navigator the current one, or none for null. Its window should already sit in
// the child area, because the close box is taken over just when the parent is a QMdiSubWindow.
void TJEXMain::SetNavigator(TNavigatorLink* navigator) {
  // Drops the old window's connection to this object, so its later destruction no longer triggers
  // an update here.
  if (FNavigatorWindow)
    disconnect(FNavigatorWindow, nullptr, this, nullptr);
  FNavigator = navigator;
  FNavigatorWindow = navigator ? navigator->Window() : nullptr;
  if (FNavigatorWindow) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(FNavigatorWindow->parentWidget())) {
      // Reverses what AddMdiChild sets, so that closing the sub-window does not free the
      // navigator.
      sub->setAttribute(Qt::WA_DeleteOnClose, false);
      // The sub-window is the filter's parent and frees it along with itself.
      sub->installEventFilter(new THideOnClose(sub));
    }
    // Should it go after all, the commands that use it go with it.
    connect(FNavigatorWindow, &QObject::destroyed, this, [this] { UpdateCommandStates(); });
  }
  UpdateCommandStates();
}

// Brings a hidden navigator back, as a child window or as a window of its own. One that is already
// visible is left as it is and is not brought to the front.
void TJEXMain::ShowNavigator() {
  if (!FNavigatorWindow)
    return;
  QWidget* nav = FNavigatorWindow;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(nav->parentWidget())) {
    if (!sub->isVisible()) {
      sub->show();
      FMdi->setActiveSubWindow(sub);
    }
  } else if (!nav->isVisible()) {
    nav->show();
  }
}

// The returned sub-window belongs to the area and deletes itself once it is closed, so callers who
// keep it need a guarded pointer.
QMdiSubWindow* TJEXMain::AddMdiChild(QWidget* window) {
  QMdiSubWindow* sub = FMdi->addSubWindow(window);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return sub;
}

// Answers F1 by walking from the focused widget up through its parents. Focus in the zoom box
// gives its own 2106; the font box has no topic, and neither do the bars around it, so the walk
// ends at the main window with 1010. Other keys go to the base class.
void TJEXMain::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    // The topic of the control in focus, or of its nearest parent that has one.
    int context = MainHelpContext;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
      if (w->property("helpContext").isValid()) {
        context = w->property("helpContext").toInt();
        break;
      }
    OpenHelpPage(HelpContextPage(context));
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// --- the model's way to the screen

void TJEXMain::ShowMessage(const std::string& text, TMessageKind kind) {
  // Kinds other than errors and confirmations are shown as information.
  const TPrompter::Kind k = kind == TMessageKind::Error         ? TPrompter::Kind::Error
                            : kind == TMessageKind::Confirmation ? TPrompter::Kind::Confirmation
                                                                 : TPrompter::Kind::Information;
  // OK is the single button, even for a confirmation, so no answer goes back to the model.
  Prompter().Message(FromModel(text), k, TPrompter::Ok);
}

// Tree node handles are the trees' QTreeWidgetItems.
// Tree nodes belong to the navigator's tree control, which keeps each node's image index.
void TJEXMain::SetNodeText(TTreeNodeHandle node, const std::string& text) { QtTreeNodeSetText(node, text); }

// The last argument is required by the interface but not used: one image per node is passed on.
void TJEXMain::SetNodeImage(TTreeNodeHandle node, int image, int) { QtTreeNodeSetImage(node, image); }

void TJEXMain::DeleteNode(TTreeNodeHandle node) { QtTreeNodeDelete(node); }
