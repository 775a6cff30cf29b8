// The main window itself: start-up, placement settings, commands that act on hosted windows.
#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "Cascade.h"
#include "ShellTestSupport.h"
#include "TabbedWindows.h"
#include "StartForm.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

namespace {
// Drives a main window through start-up, stored placement, fonts, menus, zoom, search windows,
// auto-save timers and cascading, and checks both what it shows and what it leaves in the
// settings. The settings are the state that tests and windows share: a test may seed them through
// Store, run a TJEXMain, and read them back. Where a hosted window is needed, a fake is handed in,
// either added and registered directly or made by a factory in TShellWindows that must be set
// before the command using it runs. The cascade arithmetic is also checked on its own, without a
// window.
class MainWindowTest : public ShellTest {
protected:
  // QSettings cannot be copied, so it is returned as a temporary built in place. Qt shares pending
  // changes between QSettings objects on the same store within one process, so a value set through
  // one call is seen by the next without a sync.
  static QSettings Store() { return QSettings("Dorvane", "JEX"); }
};
} // namespace

TEST_F(MainWindowTest, FirstStartShowsTheWindowAndWritesThePlacement) {
  TJEXMain main;
  StartUp(main);
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(main.StartForm(), nullptr);
  EXPECT_EQ(main.StartProgressBar, nullptr);
  EXPECT_EQ(main.windowTitle(), "JEX - Noname.jex");
  EXPECT_EQ(main.CB_Zoom->currentText(), "") << "no sheet window, no zoom to show";
  EXPECT_EQ(main.Project().RelationCount(), 3);
  // Most of the screen, centred on it, and the place written for the next start.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // pos() counts the window frame and size() does not. The same pair is compared with the stored
  // values below, so frameGeometry() here would break those checks on a desktop that draws frames.
  const QRect place(main.pos(), main.size());
  EXPECT_TRUE(screen.contains(place)) << "off the screen";
  // Multiplying first keeps the integer arithmetic useful: a screen 800 wide asks for at least
  // 640, while 8 / 10 on its own would be 0.
  EXPECT_GE(place.width(), screen.width() * 8 / 10);
  EXPECT_GE(place.height(), screen.height() * 8 / 10);
  EXPECT_LE(std::abs(place.center().x() - screen.center().x()), 2);
  EXPECT_LE(std::abs(place.center().y() - screen.center().y()), 2);
  // The settings are read while the window is still open, so this shows that start-up itself
  // writes the placement, without waiting for an exit.
  QSettings s = Store();
  EXPECT_EQ(s.value("MainTop").toInt(), place.top());
  EXPECT_EQ(s.value("MainLeft").toInt(), place.left());
  EXPECT_EQ(s.value("MainHeight").toInt(), place.height());
  EXPECT_EQ(s.value("MainWidth").toInt(), place.width());

  // The picture is a by-product, made only when the variable is set; no check depends on it.
  if (const QByteArray out = qgetenv("JEX_TEST_OUTPUT"); !out.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(out));
    main.grab().save(QString::fromLocal8Bit(out) + "/main_window.png");
  }
}

// A stored LastProject makes start-up load the sample project, and the bar's values are collected
// while StartUp is still running.
TEST_F(MainWindowTest, TheLoaderMovesTheStartBarThroughTheSixFiles) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  Store().setValue("LastProject", plan);
  TJEXMain main;
  QList<int> steps;
  QMetaObject::Connection watch;
  // Watch the bar from the moment the start window appears.
  QTimer poll;
  // A zero interval fires whenever the event loop has nothing else to do. The start window exists
  // only inside StartUp, so its bar can be hooked only from an event handled during that call.
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // A Connection converts to false until a connect succeeds. This keeps the bar from being
    // hooked twice, which would record each step twice.
    if (main.StartForm() && !watch) {
      watch = QObject::connect(main.StartForm()->PB_StartUp, &QProgressBar::valueChanged,
                               [&](int v) { steps << v; });
      poll.stop();
    }
  });
  poll.start();
  StartUp(main);
  // valueChanged is emitted only when the value differs from the last one, so an exact match means
  // no step was skipped and the hook was in place before the first file.
  EXPECT_EQ(steps, QList<int>({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(main.windowTitle(), "JEX - Plan.jex");
}

TEST_F(MainWindowTest, StoredPlacementIsUsedFittedOntoTheScreenAndAHalfWrittenGroupFallsBack) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QRect firstStart;
  {
    // The default place is measured from a real window before any case writes to the settings,
    // then serves as the expected result for the incomplete and unreadable groups.
    TJEXMain main;
    main.RestoreWindowSettings();
    firstStart = QRect(main.pos(), main.size());
  }
  // The off-screen cases use only the size, so they count on the available area starting at (0,
  // 0). On an 800 by 600 screen the stored corner (700, 500) with size 400 by 300 must come back
  // as (400, 300).
  const int w = screen.width(), h = screen.height();
  struct Case {
    std::map<QString, QVariant> Stored;
    // QRect takes left before top, so a stored top of 10 and left of 20 is written QRect(20, 10,
    // ...).
    QRect Expected;
  } cases[] = {
      {{{"MainTop", 10}, {"MainLeft", 20}, {"MainHeight", 500}, {"MainWidth", 600}}, QRect(20, 10, 600, 500)},
      {{{"MainTop", "10"}, {"MainLeft", "20"}, {"MainHeight", "500"}}, firstStart},
      {{{"MainTop", 10}, {"MainLeft", "x"}, {"MainHeight", 500}, {"MainWidth", 600}}, firstStart},
      // Larger than the screen (written at another scale factor): as large as the screen.
      {{{"MainTop", 0}, {"MainLeft", 0}, {"MainHeight", 1720}, {"MainWidth", 2360}}, screen},
      // Partly off the screen's right and bottom edges: moved back on, size kept.
      {{{"MainTop", h - 100}, {"MainLeft", w - 100}, {"MainHeight", 300}, {"MainWidth", 400}},
       QRect(w - 400, h - 300, 400, 300)},
      // Wholly off, on a screen that is gone.
      {{{"MainTop", -900}, {"MainLeft", -3000}, {"MainHeight", 300}, {"MainWidth", 400}}, QRect(0, 0, 400, 300)},
  };
  for (const Case& c : cases) {
    // Without this, keys of the previous case would fill the gap in a group that is meant to be
    // incomplete, and the fallback would not be reached.
    Store().clear();
    for (const auto& [k, v] : c.Stored)
      Store().setValue(k, v);
    TJEXMain main;
    main.RestoreWindowSettings();
    // The map is sorted by key, so its first entry is MainHeight, and a failure is labelled with
    // the stored height.
    EXPECT_EQ(QRect(main.pos(), main.size()), c.Expected) << c.Stored.begin()->second.toString().toStdString();
    if (c.Expected == firstStart) {
      // Falling back also repairs the group: the width is written even where it was missing, and
      // replaces the stored 600 where only MainLeft was unreadable.
      EXPECT_EQ(Store().value("MainWidth").toInt(), c.Expected.width());
    }
  }
}

TEST_F(MainWindowTest, ExitWritesPlacementAndDefaultNoteFont) {
  TJEXMain main;
  main.move(40, 30);
  main.resize(800, 600);
  // The edit texts are set without picking a list entry, so the test does not need these fonts in
  // the list. FontChanged runs after both fields are filled, and so reads the new family and the
  // new size together.
  main.cmbFont->setEditText("Liberation Serif");
  main.cmbFontSize->setEditText("11");
  main.FontChanged();
  EXPECT_EQ(main.DefaultNoteFontName, "Liberation Serif");
  EXPECT_EQ(main.DefaultNoteFontSize, 11);
  main.StoreWindowSettings();
  QSettings s = Store();
  EXPECT_EQ(s.value("MainTop").toInt(), 30);
  EXPECT_EQ(s.value("MainLeft").toInt(), 40);
  EXPECT_EQ(s.value("MainHeight").toInt(), 600);
  EXPECT_EQ(s.value("MainWidth").toInt(), 800);
  EXPECT_EQ(s.value("FontNaam").toString(), "Liberation Serif");
  EXPECT_EQ(s.value("FontMaat").toInt(), 11);
  // The note editor's and overlap window's groups are written only when they exist already.
  EXPECT_FALSE(s.contains("NoteTop"));
  EXPECT_FALSE(s.contains("OvlTop"));
}

namespace {
// Stands in for the note editor and keeps only the last font passed to SetTextStyle. It is both
// the widget and the link, so Window returns the object itself.
class TFontRecordingEditor : public QWidget, public TNoteEditorLink {
public:
  QWidget* Window() override { return this; }
  void AttachProject(TContainer*) override {}
  void ShowItem(TNoteItem*) override {}
  void StoreItem() override {}
  void SetTextStyle(const QString& name, int size) override {
    Name = name;
    Size = size;
  }
  void ShowFirstPage() override {}
  QString Name;
  // Starts at -1 so that an editor that was never given a font cannot be mistaken for one given
  // size 0.
  int Size = -1;
};
} // namespace

// Each case is one whole session: seed the settings, perhaps choose a font, make a note, exit,
// then compare the note's font and what is stored.
TEST_F(MainWindowTest, OnlyAChosenFontIsStoredAndNewNotesOtherwiseGetTheDesktopFont) {
  const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  struct Case {
    const char* Name;
    std::optional<std::pair<QString, int>> Stored; // before the session
    std::optional<std::pair<QString, int>> Chosen; // in the tool bar
    std::optional<std::pair<QString, int>> After;  // stored after Exit; nullopt: nothing
    std::pair<QString, int> NewNote;               // the font a new note gets
  } cases[] = {
      {"untouched first run", std::nullopt, std::nullopt, std::nullopt, {desktop.family(), desktop.pointSize()}},
      {"untouched, a font stored", std::pair<QString, int>{"Liberation Serif", 11}, std::nullopt,
       std::pair<QString, int>{"Liberation Serif", 11}, {"Liberation Serif", 11}},
      {"empty values stored earlier", std::pair<QString, int>{"", 0}, std::nullopt, std::pair<QString, int>{"", 0},
       {desktop.family(), desktop.pointSize()}},
      {"chosen", std::pair<QString, int>{"Liberation Serif", 11}, std::pair<QString, int>{"Liberation Mono", 12},
       std::pair<QString, int>{"Liberation Mono", 12}, {"Liberation Mono", 12}},
  };
  for (const Case& c : cases) {
    Store().clear();
    if (c.Stored) {
      Store().setValue("FontNaam", c.Stored->first);
      Store().setValue("FontMaat", c.Stored->second);
    }
    TJEXMain main;
    TFontRecordingEditor* editor = nullptr;
    TShellWindows windows;
    // The assignment both records the editor for the checks and returns it to the main window. The
    // factory runs only when a note is opened, so the pointer stays null until NewNoteClick.
    windows.CreateNoteEditor = [&](QWidget*) { return editor = new TFontRecordingEditor; };
    main.SetShellWindows(windows);
    // FontChanged is called only for a real choice. In the other cases the tool bar still shows a
    // font, and showing one must not count as choosing it.
    if (c.Chosen) {
      main.cmbFont->setEditText(c.Chosen->first);
      main.cmbFontSize->setEditText(QString::number(c.Chosen->second));
      main.FontChanged();
    }
    main.NewNoteClick();
    ASSERT_NE(editor, nullptr) << c.Name;
    EXPECT_EQ(std::make_pair(editor->Name, editor->Size), c.NewNote) << c.Name;
    main.ExitClick();
    QSettings s = Store();
    // Family and size must be stored or absent together; half a font would be neither a choice nor
    // a default.
    EXPECT_EQ(s.contains("FontNaam"), c.After.has_value()) << c.Name;
    EXPECT_EQ(s.contains("FontMaat"), c.After.has_value()) << c.Name;
    if (c.After) {
      EXPECT_EQ(s.value("FontNaam").toString(), c.After->first) << c.Name;
      EXPECT_EQ(s.value("FontMaat").toInt(), c.After->second) << c.Name;
    }
  }
}

TEST_F(MainWindowTest, MenuAndToolBarAsTheUserKnowsThem) {
  TJEXMain main;
  QStringList menus;
  for (QAction* a : main.menuBar()->actions())
    menus << a->text();
  EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Search", "&View", "&Window", "&Help"}));
  QStringList file;
  // Separators are listed as "-", so the grouping of the File menu is checked along with its order
  // and its accelerator letters.
  for (QAction* a : main.menuBar()->actions().first()->menu()->actions())
    file << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(file, QStringList({"&New", "&Open...", "&Reopen...", "-", "&Save...", "Save &As...", "A&uto Save...",
                               "&Export to Spreadsheet...", "Export &Sheet...", "Export to JSON Canvas...",
                               "Import JSON Canvas...", "Export as &Mind Map...", "Import Mind Map...",
                               "Export as &OPML Outline...", "Import OPML Outline...", "Export as Mar&kdown Folder...", "Import Markdown Folder...",
                               "Export as &Web Pages...", "-",
                               "&Print...", "-", "E&xit"}));
  struct Key {
    const char* Item;
    QKeySequence Shortcut;
  } keys[] = {
      {"MI_FileSave", QKeySequence("Ctrl+S")},    {"MI_FilePrint", QKeySequence("Ctrl+P")},
      {"MI_EditNewNote", QKeySequence("Ins")},    {"MI_EditNewSheet", QKeySequence("Shift+Ins")},
      {"MI_SearchGlobal", QKeySequence("Ctrl+G")}, {"MI_SearchNotes", QKeySequence("Ctrl+N")},
      {"MI_SearchSheets", QKeySequence()},        {"MI_SearchAttachments", QKeySequence("Ctrl+A")},
      {"Overlap1", QKeySequence("Ctrl+O")},       {"MI_ViewZoomIn", QKeySequence("Ctrl+I")},
      {"MI_ViewZoomOut", QKeySequence("Ctrl+U")}, {"MI_ViewRelations", QKeySequence("Ctrl+R")},
  };
  for (const Key& k : keys) {
    QAction* a = main.findChild<QAction*>(k.Item);
    ASSERT_NE(a, nullptr) << k.Item;
    EXPECT_EQ(a->shortcut(), k.Shortcut) << k.Item;
  }
  // Every tool button has its hint and a painted image of its own.
  const char* buttons[] = {"TB_new",     "TB_Open",        "TB_Save",      "TB_Print",   "TB_Exit",
                           "tbImport",   "tbAutoSave",     "TB_Search",    "TB_Tile",    "TB_Cascade",
                           "TB_FitToScreen", "TB_Relations", "TB_NewNote", "TB_NewSheet", "TB_ZoomIn",
                           "TB_ZoomOut", "ToolButton15"};
  QList<QImage> images;
  for (const char* b : buttons) {
    auto* button = main.findChild<QToolButton*>(b);
    ASSERT_NE(button, nullptr) << b;
    EXPECT_FALSE(button->toolTip().isEmpty()) << b;
    // QIcon has no comparison, so each icon is painted at 16 by 16 and compared pixel by pixel
    // with the images of the buttons before it.
    const QImage img = button->icon().pixmap(16, 16).toImage();
    EXPECT_FALSE(img.isNull()) << b;
    EXPECT_FALSE(images.contains(img)) << b << " shares its image";
    images << img;
  }
  EXPECT_EQ(main.findChild<QToolButton*>("TB_Exit")->toolTip(), "Exit JEX");
  QStringList zoom;
  for (int i = 0; i < main.CB_Zoom->count(); ++i)
    zoom << main.CB_Zoom->itemText(i);
  EXPECT_EQ(zoom, QStringList({"200%", "100%", "80%", "60%", "40%", "20%"}));
  // The desktop's own font is the default one.
  const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  EXPECT_EQ(main.cmbFont->currentText(), desktop.family());
  EXPECT_EQ(main.cmbFontSize->currentText(), QString::number(desktop.pointSize()));
  EXPECT_EQ(main.cmbFont->maxVisibleItems(), 20);
  // Windows that do not exist yet leave their commands disabled rather than pretending.
  EXPECT_FALSE(main.findChild<QAction*>("MI_EditNewNote")->isEnabled());
  EXPECT_FALSE(main.findChild<QAction*>("Export1")->isEnabled());
}

TEST_F(MainWindowTest, ZoomAndRefreshActOnSheetWindows) {
  TJEXMain main;
  main.Tabs()->SetTabbed(false); // Fit to screen places windows of their own
  main.show();
  TSheetItem* kept = main.Project().AddSheet(TSheet());
  TSheetItem* gone = main.Project().AddSheet(TSheet());
  auto* keptWindow = new TFakeSheetWindow(kept);
  auto* goneWindow = new TFakeSheetWindow(gone);
  // Becomes null when the window is destroyed; the raw goneWindow pointer must not be used after
  // the refresh.
  QPointer<QWidget> goneGuard(goneWindow);
  auto* nav = new TFakeNavigator;
  main.AddMdiChild(keptWindow);
  main.AddMdiChild(goneWindow);
  QMdiSubWindow* navSub = main.AddMdiChild(nav);
  main.SetNavigator(nav);
  EXPECT_TRUE(main.IsSheetShown(kept));

  main.MdiArea()->setActiveSubWindow(navSub);
  main.CB_Zoom->setCurrentText("200%");
  main.CB_ZoomChange();
  EXPECT_TRUE(keptWindow->Zooms.isEmpty()) << "the navigator is active: nothing happens";

  // A hosted widget's parent is its QMdiSubWindow, and zoom commands go to whichever of those is
  // active.
  main.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(keptWindow->parentWidget()));
  main.CB_ZoomChange();
  main.ZoomInClick();
  main.ZoomOutClick();
  // "200" comes from the second CB_ZoomChange only, and reaches the sheet without its percent
  // sign.
  EXPECT_EQ(keptWindow->Zooms, QStringList({"200", "in", "out"}));

  gone->Delete();
  main.RefreshSheetWindows();
  // No event loop runs here, so a deletion put off with deleteLater would stay pending; sending
  // the deferred events carries it out before goneGuard is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(keptWindow->Redraws, 1);
  EXPECT_TRUE(goneGuard.isNull());
  EXPECT_FALSE(main.IsSheetShown(gone));

  // Fit to screen leaves the navigator's property pages hidden whatever they were.
  for (bool shownBefore : {true, false}) {
    // Starting from both states shows that the command sets the pages hidden and does not toggle
    // them.
    nav->Shown = shownBefore;
    main.FitToScreenClick();
    EXPECT_FALSE(nav->Shown);
    EXPECT_EQ(nav->LeftWidth, 240);
    EXPECT_EQ(navSub->pos(), QPoint(0, 0));
    const QWidget* keptSub = keptWindow->parentWidget();
    // The sheet window starts where the navigator ends and is exactly as high, so the two sit side
    // by side without overlapping.
    EXPECT_EQ(keptSub->x(), navSub->width());
    EXPECT_EQ(keptSub->height(), navSub->height());
  }
  // Items added to the project reach every navigator.
  const int before = nav->Changes;
  main.Project().AddNote(TNote());
  EXPECT_EQ(nav->Changes, before + 1);
}

TEST_F(MainWindowTest, SearchWindowsArePlacedFromSettingsOrBesideTheMainWindow) {
  TJEXMain main;
  main.move(100, 50);
  main.resize(900, 700);
  QList<TFakeSearchWindow*> made;
  TShellWindows w;
  w.CreateSearchWindow = [&](QWidget*) {
    made << new TFakeSearchWindow;
    return made.last();
  };
  main.SetShellWindows(w);
  main.findChild<QAction*>("MI_SearchAttachments")->trigger();
  ASSERT_EQ(made.size(), 1);
  EXPECT_EQ(made[0]->Scope, 3);
  EXPECT_TRUE(made[0]->Focused);
  // Beside the main window's right edge, as high as it, fitted onto the screen.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = made[0]->frameGeometry();
  EXPECT_TRUE(screen.contains(frame));
  EXPECT_EQ(made[0]->width(), 181);
  EXPECT_EQ(made[0]->y(), 50);
  // The right edges line up unless the screen is too narrow: 100 + 900 - 181 gives 819, but an 800
  // wide screen with a frameless window gives 800 - 181 = 619.
  EXPECT_EQ(made[0]->x(), std::min(100 + 900 - 181, screen.right() + 1 - frame.width()));
  // QRect's bottom is the last row inside it, hence the - 1. Without a frame the wanted bottom is
  // 50 + 700 - 1 = 749, cut to 599 on a screen 600 high.
  EXPECT_EQ(frame.bottom(), std::min(50 + 700 + frame.height() - made[0]->height() - 1, screen.bottom()));

  Store().setValue("SearchTop", 5);
  Store().setValue("SearchLeft", 6);
  Store().setValue("SearchHeight", 300);
  Store().setValue("SearchWidth", 200);
  main.findChild<QAction*>("TB_Search")->trigger();
  ASSERT_EQ(made.size(), 2) << "each search opens another window";
  EXPECT_EQ(made[1]->Scope, 1);
  EXPECT_FALSE(made[1]->Focused);
  EXPECT_EQ(QRect(made[1]->pos(), made[1]->size()), QRect(6, 5, 200, 300));
  // The factory gives the fakes no parent, so the test owns them and deletes them while the main
  // window still exists.
  qDeleteAll(made);
}

// Intervals are milliseconds in an int. 596 hours 31 minutes is 2145600000 + 1860000 = 2147460000,
// which just fits; 999999 hours does not, and is held at the largest int instead of wrapping to a
// negative interval.
TEST_F(MainWindowTest, AutoSaveTimersFollowTheSettings) {
  struct Interval {
    const char* Hours;
    const char* Minutes;
    int Expected;
  } intervals[] = {
      {"1", "0", 3600000}, {"1", "30", 5400000}, {"0", "0", 0}, {"", "", 0},
      {"596", "31", 2147460000}, {"999999", "0", 2147483647},
  };
  for (const Interval& i : intervals)
    EXPECT_EQ(TJEXMain::AutoSaveInterval(i.Hours, i.Minutes), i.Expected) << i.Hours << ":" << i.Minutes;

  TJEXMain main;
  EXPECT_EQ(main.trAutoSave->interval(), 1800000);
  main.LoadAutoSaveSettings();
  // This test has stored no interval yet, so loading replaces the initial 30 minutes with the
  // defaults: one hour for the work file and six for the backup.
  EXPECT_EQ(main.trAutoSave->interval(), 3600000);
  EXPECT_EQ(main.trAutoSaveBackup->interval(), 21600000);
  EXPECT_TRUE(main.trAutoSaveBackup->isActive());

  Store().setValue("BackupWorkFileAutoSaveHours", "0");
  Store().setValue("BackupWorkFileAutoSaveMinutes", "0");
  Store().setValue("WorkFileAutoSaveMinutes", "15");
  main.LoadAutoSaveSettings();
  EXPECT_FALSE(main.trAutoSaveBackup->isActive());
  EXPECT_TRUE(main.trAutoSave->isActive());
  // Only the minutes were stored, so the hours keep their default of 1: 3600000 + 900000 =
  // 4500000.
  EXPECT_EQ(main.trAutoSave->interval(), 4500000);
}

TEST(Cascade, TwoThirdsOfTheClientOneTitleBarApartStartingAgainWhenOut) {
  struct Case {
    QSize Client;
    int Count, Step;
    // A 900 by 600 client gives windows of 600 by 400. The ninth corner, (200, 200), still fits
    // because 200 + 400 is exactly 600; the next would end at 625. In the 90 by 60 client only 20
    // pixels are free below, less than one step, so both windows share the corner. An empty client
    // still gives a size of 1 by 1.
    std::vector<QPoint> Corners;
    QSize Size;
  } cases[] = {
      {{900, 600}, 3, 25, {{0, 0}, {25, 25}, {50, 50}}, {600, 400}},
      // 200 pixels of room below: nine steps of 25 fit, the tenth window starts again.
      {{900, 600}, 10, 25, {{0, 0}, {25, 25}, {50, 50}, {75, 75}, {100, 100}, {125, 125}, {150, 150}, {175, 175}, {200, 200}, {0, 0}}, {600, 400}},
      {{90, 60}, 2, 25, {{0, 0}, {0, 0}}, {60, 40}}, // too small for a step
      {{0, 0}, 1, 25, {{0, 0}}, {1, 1}},
      {{900, 600}, 0, 25, {}, {600, 400}},
  };
  for (const Case& c : cases) {
    const std::vector<QRect> rects = CascadeRects(c.Client, c.Count, c.Step);
    // Must stop the test on a mismatch, because the loop below indexes Corners by the number of
    // rectangles returned.
    ASSERT_EQ(rects.size(), c.Corners.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_EQ(rects[i].topLeft(), c.Corners[i]) << c.Client.width() << " #" << i;
      EXPECT_EQ(rects[i].size(), c.Size) << c.Client.width() << " #" << i;
    }
  }
}

TEST_F(MainWindowTest, CascadeGivesEveryWindowAUsefulSizeAndKeepsTheOneInFront) {
  TJEXMain main;
  main.resize(1000, 800);
  main.show();
  QList<QMdiSubWindow*> subs;
  for (int i = 0; i < 3; ++i) {
    auto* w = new TFakeSheetWindow(main.Project().AddSheet(TSheet()));
    subs << main.AddMdiChild(w);
    subs.back()->show();
  }
  // A maximized window would ignore the size given to it, so the command has to restore it first.
  subs[0]->showMaximized();
  main.MdiArea()->setActiveSubWindow(subs[1]);
  main.findChild<QAction*>("MI_WindowCascade")->trigger();
  const QSize client = main.MdiArea()->viewport()->size();
  QList<QPoint> corners;
  for (QMdiSubWindow* sub : subs) {
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(sub->size(), QSize(client.width() * 2 / 3, client.height() * 2 / 3));
    corners << sub->pos();
  }
  // Places follow the stacking order, not the order of creation, so the corners are sorted before
  // their spacing is measured.
  std::sort(corners.begin(), corners.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
  // The step is measured, not fixed, since a title bar's height depends on the desktop style.
  const int step = corners[1].x() - corners[0].x();
  EXPECT_GE(step, 15) << "a title bar apart";
  EXPECT_EQ(corners[0], QPoint(0, 0));
  EXPECT_EQ(corners[2], QPoint(2 * step, 2 * step));
  EXPECT_EQ(main.MdiArea()->activeSubWindow(), subs[1]);
  EXPECT_EQ(subs[1]->pos(), corners[2]) << "the window in front is the last, on top";
}
