// The main window with the real navigator and sheet windows joined to it.
#include "AppWindows.h"
#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "ShellTestSupport.h"
#include "StartForm.h"
#include "Navigator.h"
#include "PoolProp.h"
#include "PropertyWindows.h"
#include "SearchForm.h"
#include "WindowLinks.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QPointer>
#include <QPrinter>
#include <QSignalSpy>
#include <QPointer>
#include <QTest>
#include <QTabWidget>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPushButton>

namespace {
class AppWindowsTest : public ShellTest {
protected:
  // Goes straight to the project instead of through NewSheetClick, so the test chooses the caption
  // and gets the item back.
  static TSheetItem* AddSheet(TJEXMain& main, const char* caption) {
    TSheet sheet;
    sheet.Caption = caption;
    return main.Project().AddSheet(sheet);
  }
};
} // namespace

TEST_F(AppWindowsTest, NewSheetOpensOneWindowAndReopensItWhileUnnamed) {
  TJEXMain main;
  // Every test here starts in this order: the main window, then the real windows joined to it,
  // then StartUp. After that the navigator exists and the commands can be called.
  CreateApplicationWindows(main);
  StartUp(main);
  ASSERT_NE(main.Navigator(), nullptr);
  // Compares the class name in the meta-object, which shows that the real navigator was joined.
  EXPECT_TRUE(main.Navigator()->Window()->inherits("TNavForm"));
  EXPECT_EQ(main.Navigators().size(), 1);

  main.NewSheetClick();
  ASSERT_EQ(main.Project().SheetCount(), 1);
  ASSERT_EQ(main.SheetWindows().size(), 1);
  TSheetWindowLink* window = main.SheetWindows().first();
  EXPECT_EQ(window->Sheet(), main.Project().Sheet(0));
  EXPECT_TRUE(main.IsSheetShown(main.Project().Sheet(0)));

  // A sheet still called "New Sheet" and open is shown again instead of adding another.
  main.NewSheetClick();
  EXPECT_EQ(main.Project().SheetCount(), 1);
  EXPECT_EQ(main.SheetWindows().size(), 1);

  // The new caption ends the "New Sheet" case, so the next click adds a sheet: the count goes 1,
  // 1, 2 over the three clicks.
  main.Project().Sheet(0)->SetCaption("Plans");
  main.RefreshSheetWindows();
  main.NewSheetClick();
  EXPECT_EQ(main.Project().SheetCount(), 2);
  EXPECT_EQ(main.SheetWindows().size(), 2);
}

TEST_F(AppWindowsTest, ZoomCommandsAndPrintReachTheActiveSheetWindow) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  main.NewSheetClick();
  ASSERT_EQ(main.SheetWindows().size(), 1);
  TSheetItem* sheet = main.Project().Sheet(0);
  // The sheet window is the content of a QMdiSubWindow, and the MDI area activates that frame,
  // hence the step to the parent. Zoom and print act on the active sheet window, so this has to
  // come first.
  main.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(main.SheetWindows().first()->Window()->parentWidget()));
  ASSERT_NE(main.ActiveSheetWindow(), nullptr);

  const int before = sheet->Zoom();
  main.ZoomInClick();
  EXPECT_GT(sheet->Zoom(), before);
  // The text is set in code and the handler is then called directly, which stands for the user
  // picking 40%.
  main.CB_Zoom->setCurrentText("40%");
  main.CB_ZoomChange();
  EXPECT_EQ(sheet->Zoom(), 40);

  // Gives the page something to draw.
  TNote note;
  note.Caption = "Printed";
  TNoteItem* item = main.Project().AddNote(note);
  main.Project().PlaceNoteAt(item, sheet, 10, 10);
  const QString pdf = Path("sheet.pdf");
  {
    // The inner block destroys the printer before the size of its file is read.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    main.ActiveSheetWindow()->Print(printer);
  }
  // A file that was never written has size 0 and fails here too.
  EXPECT_GT(QFileInfo(pdf).size(), 500);
}

// Print asks through the print dialog and prints the active sheet there; it says so when no
// printer is set up (the dialog can still print to a PDF file) and when the printing fails.
TEST_F(AppWindowsTest, PrintAsksThroughThePrintDialogAndSaysWhatWentWrong) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  main.NewSheetClick();
  ASSERT_EQ(main.SheetWindows().size(), 1);
  main.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(main.SheetWindows().first()->Window()->parentWidget()));
  const QString written = Path("sheet.pdf");
  const QString noPrinter = QStringLiteral("No printer is set up. The sheet can still be printed to a PDF file.");
  const QString failed = QStringLiteral("The sheet could not be printed.");
  // Each row pairs what the user meets (printers or none, and the file chosen in the dialog) with
  // the messages expected and whether the PDF must exist afterwards.
  struct Case {
    const char* Name;
    bool Printers;
    QString Answer;  // empty: the dialog is cancelled
    QStringList Messages;
    bool Written;
  } cases[] = {
      {"cancelled", true, QString(), {}, false},
      {"printed", true, written, {}, true},
      {"no printer, cancelled", false, QString(), {noPrinter}, false},
      {"no printer, printed to a file", false, written, {noPrinter}, true},
      {"printing fails", true, Path("no such folder/sheet.pdf"), {failed}, false},
  };
  for (const Case& c : cases) {
    // All rows share one main window and one file name, so the records and the PDF are cleared
    // each time. Otherwise the file from "printed" would make "no printer, cancelled" look as if
    // it had been written.
    Prompts.Messages.clear();
    Prompts.PrintDialogs = 0;
    Prompts.Printers = c.Printers;
    Prompts.PrintAnswers = {c.Answer};
    QFile::remove(written);
    main.PrintClick();
    // The dialog opens once in every row, also without a printer: that message comes in addition
    // to the dialog, not in its place.
    EXPECT_EQ(Prompts.PrintDialogs, 1) << c.Name;
    EXPECT_EQ(Prompts.MessageTexts(), c.Messages) << c.Name;
    // Looks at the regular path even in the failing row, whose own target lies in a folder that
    // does not exist. Nothing was written there, so 0 > 500 is false, as Written says.
    EXPECT_EQ(QFileInfo(written).size() > 500, c.Written) << c.Name;
  }
}

TEST_F(AppWindowsTest, ZoomListFollowsTheSheetWindowInFront) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  main.NewSheetClick();
  // Without this name the second click would show the open "New Sheet" again and there would be
  // only one window.
  main.Project().Sheet(0)->SetCaption("First");
  main.NewSheetClick();
  ASSERT_EQ(main.SheetWindows().size(), 2);
  const auto sub = [](TSheetWindowLink* w) { return qobject_cast<QMdiSubWindow*>(w->Window()->parentWidget()); };
  TSheetWindowLink* first = main.SheetWindows()[0];
  TSheetWindowLink* second = main.SheetWindows()[1];

  main.MdiArea()->setActiveSubWindow(sub(first));
  main.CB_Zoom->setCurrentText("80%");
  main.CB_ZoomChange();
  // Six steps from 80% must end at 140%, which is ten points a step, and both the title and the
  // list must show it.
  for (int i = 0; i < 6; ++i)
    main.ZoomInClick();
  EXPECT_EQ(first->Window()->windowTitle(), "Worksheet - First (140%)");
  EXPECT_EQ(main.CB_Zoom->currentText(), "140%");

  main.MdiArea()->setActiveSubWindow(sub(second));
  // These steps must leave the second sheet at 10% without touching the first, which still shows
  // 140% when it is brought back to the front below.
  for (int i = 0; i < 12; ++i)
    main.ZoomOutClick();
  EXPECT_EQ(second->Sheet()->Zoom(), 10);
  EXPECT_EQ(main.CB_Zoom->currentText(), "10%");

  // Bringing a window to the front shows its zoom; the navigator in front shows none.
  main.MdiArea()->setActiveSubWindow(sub(first));
  EXPECT_EQ(main.CB_Zoom->currentText(), "140%");
  // The navigator is an MDI window like the sheets but has no zoom, so the list must drop its
  // selection: index -1.
  main.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(main.Navigator()->Window()->parentWidget()));
  EXPECT_EQ(main.CB_Zoom->currentIndex(), -1);
  main.MdiArea()->setActiveSubWindow(sub(second));
  EXPECT_EQ(main.CB_Zoom->currentText(), "10%");
  // Choosing an entry of the list zooms the window in front to it.
  main.CB_Zoom->setCurrentText("60%");
  main.CB_ZoomChange();
  EXPECT_EQ(second->Sheet()->Zoom(), 60);
  // Stepping to 140% and 10%, which the list displayed on the way, must leave it with six entries.
  EXPECT_EQ(main.CB_Zoom->count(), 6);
}

TEST_F(AppWindowsTest, FloatingPropertyWindowsGoWithTheProject) {
  // A note window as the note editor provides one: it keeps the item it shows.
  struct TNoteWindow : TPropertyFrm {
    using TPropertyFrm::TPropertyFrm;
    // A bare pointer to an item the project owns, so this window must not outlive the project.
    TPoolItem* Item = nullptr;
    void* GetItem() const override { return Item; }
    void ShowProjectItem(TContainer* project, TPoolItem* item) override {
      // The container is set before ShowItem, so the page already has its project when it displays
      // the item.
      SetContainer(project);
      Item = item;
      ShowItem();
    }
  };
  // The registration is not tied to a main window, so it is taken back with nullptr at the end of
  // the test to keep this local class out of later ones.
  RegisterPropertyWindow(TPropertyKind::Note, [](QWidget* parent) { return new TNoteWindow(parent); });
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  TNote note;
  note.Caption = "Kept";
  main.Project().AddNote(note);
  auto* nav = dynamic_cast<TNavForm*>(main.Navigator()->Window());
  ASSERT_TRUE(nav);
  // The cast is unchecked and relies on page 2 being the page of the note pool.
  auto* notes = static_cast<TNotePoolPrp*>(nav->Page(2));
  notes->SetContainer(&main.Project());
  notes->ShowItem(&main.Project().NotePool());
  // The double-click handler is called without a mouse position, so the row it should open is made
  // current first.
  notes->LV_Contents->setCurrentItem(notes->LV_Contents->topLevelItem(0));
  // QPointer turns null when the window is deleted, which is how the end of the test sees that it
  // is gone.
  QPointer<TPropertyFrm> floating = notes->LV_ContentsDblClick();
  ASSERT_TRUE(floating);
  ASSERT_TRUE(floating->isVisible());

  // The project is marked unmodified and a Yes is queued, so that FileNewClick can go through
  // without a person to answer.
  main.Project().SetModified(false);
  Prompts.Answers = {TPrompter::Yes};
  main.FileNewClick();
  // Objects given to deleteLater wait for an event loop, and none is running here, so their
  // deletion is forced before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(floating.isNull()) << "no window may keep pointing into the freed project";
  RegisterPropertyWindow(TPropertyKind::Note, nullptr);
}

TEST_F(AppWindowsTest, OverlapCommandKeepsOneWindowWhichFileNewCloses) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  main.NewSheetClick(); // its notes go onto an open sheet
  ASSERT_EQ(main.SheetWindows().size(), 1);
  main.OverlapClick();
  // Follows the widget itself, so the test can tell a hidden window that is shown again from a new
  // one and later see it destroyed.
  QPointer<QWidget> first = main.Navigator()->OverlapWindow();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  // Closing must only hide the window: the next command has to return the same pointer.
  first->close();
  main.OverlapClick();
  EXPECT_EQ(main.Navigator()->OverlapWindow(), first.data());
  EXPECT_TRUE(first->isVisible()) << "the command brings it back";
  // Counts hidden windows as well, so a second copy could not go unnoticed.
  EXPECT_EQ(main.findChildren<QWidget*>(QStringLiteral("OverLp")).size(), 1);

  main.Project().SetModified(false);
  main.FileNewClick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull()) << "the window of the old project is gone";
  EXPECT_EQ(main.Navigator()->OverlapWindow(), nullptr);
}

TEST_F(AppWindowsTest, SearchCommandsOpenSearchWindowsThatOpenSheets) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  TSheetItem* plans = AddSheet(main, "Plans");
  // Page is the search tab the command must open on, and Focus the field that must be ready for
  // typing; nullptr leaves the focus unchecked.
  struct {
    const char* Action;
    int Page;
    const char* Focus;
  } rows[] = {{"MI_SearchGlobal", 0, "cbGlobalText1"}, {"MI_SearchNotes", 1, "edt_notecaption"},
              {"MI_SearchSheets", 2, "edt_sheetcaption"}, {"MI_SearchAttachments", 3, "edt_attachmentcaption"},
              {"TB_Search", 1, nullptr}};
  QList<TfrmSearch*> windows;
  for (const auto& r : rows) {
    QAction* action = main.Action(QString::fromLatin1(r.Action));
    ASSERT_TRUE(action && action->isEnabled()) << r.Action;
    action->trigger();
    QList<TfrmSearch*> now = main.findChildren<TfrmSearch*>();
    // Earlier search windows stay open, so the count grows by one a row, from 1 to 5.
    ASSERT_EQ(now.size(), windows.size() + 1) << r.Action << ": each command opens another window";
    TfrmSearch* made = nullptr;
    // The new window is the one not seen before, whatever order findChildren returns them in.
    for (TfrmSearch* w : now)
      if (!windows.contains(w)) made = w;
    windows << made;
    EXPECT_TRUE(made->isVisible());
    EXPECT_TRUE(made->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(made->Project(), &main.Project());
    EXPECT_EQ(made->SearchKind->currentIndex(), r.Page) << r.Action;
    if (r.Focus) {
      ASSERT_TRUE(made->focusWidget()) << r.Action;
      const QWidget* focus = made->focusWidget();
      // In a composite control the focus can sit on an inner widget, for example the line edit of
      // an editable combo box, so the parent's name is accepted too.
      EXPECT_TRUE(focus->objectName() == r.Focus || focus->parentWidget()->objectName() == r.Focus) << r.Action;
    }
  }
  // A sheet hit opens in a sheet window of the main window.
  TfrmSearch* sheets = windows[2];
  // Lower case on purpose: the sheet is called "Plans" and must still be found.
  sheets->edt_sheetcaption->setText(QStringLiteral("plans"));
  sheets->btn_search->click();
  QTreeWidgetItem* root = sheets->trvSearchResults->topLevelItem(0);
  // Results lie two levels below the root: one group, and in it the one sheet found. The child
  // calls below rely on this.
  ASSERT_TRUE(root && root->childCount() == 1 && root->child(0)->childCount() == 1);
  sheets->trvSearchResults->setCurrentItem(root->child(0)->child(0));
  sheets->TreeDoubleClicked();
  ASSERT_EQ(main.SheetWindows().size(), 1);
  EXPECT_EQ(main.SheetWindows().first()->Sheet(), plans);
  sheets->TreeDoubleClicked();
  EXPECT_EQ(main.SheetWindows().size(), 1) << "an open sheet is not opened twice";
}

// Typing a name in a property page and then opening a sheet: the page stores its name when the
// new window takes the focus, which repaints the sheet windows, the new one among them before it
// has its sheet. It must survive that.
TEST_F(AppWindowsTest, TheNavigatorOpensASheetWhileAPageNameHasTheFocus) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  TSheetItem* sheet = AddSheet(main, "Route");
  // The sheet was added behind the navigator's back, so the tree has to be refreshed before its
  // node can be found.
  main.RefreshNavigators(nullptr);
  auto* nav = dynamic_cast<TNavForm*>(main.Navigator()->Window());
  ASSERT_TRUE(nav);
  const QList<QTreeWidgetItem*> nodes =
      nav->TV_Container->findItems("Route", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(nodes.size(), 1);
  nav->TV_Container->setCurrentItem(nodes.first());
  // Called by hand after the item is made current, so that the page with the sheet's name is on
  // show.
  nav->ItemChanged(nullptr, false);
  QLineEdit* name = nullptr;
  // Several pages have a field of this name; the visible one belongs to the page on show.
  for (QLineEdit* e : nav->findChildren<QLineEdit*>(QStringLiteral("ED_Caption")))
    if (e->isVisible())
      name = e;
  ASSERT_NE(name, nullptr);
  // A widget has the focus only while its window is active. Activation may take a moment, so the
  // test waits up to a second for it.
  QApplication::setActiveWindow(&main);
  name->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, 1000));

  nav->MI_Open->trigger();
  // Runs the event loop so that pending focus and paint events are delivered, then carries out
  // deferred deletions; a window lost on the way would show up in the checks below.
  QTest::qWait(50);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(main.SheetWindows().size(), 1);
  EXPECT_EQ(main.SheetWindows().first()->Sheet(), sheet);
  EXPECT_TRUE(main.SheetWindows().first()->Window()->isVisible());
}

TEST_F(AppWindowsTest, TheNavigatorsRootFollowsTheNameTheProjectIsSavedUnder) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  auto* nav = dynamic_cast<TNavForm*>(main.Navigator()->Window());
  ASSERT_NE(nav, nullptr);
  // Reads the tree afresh at each call, so no item pointer is kept across a save.
  auto root = [&] { return nav->TV_Container->topLevelItem(0)->text(0); };
  ASSERT_EQ(root(), "Noname.jex");
  main.Project().AddNote(TNote());
  // The extra dots in the later names check that the root shows the full file name and does not
  // cut it at the first or last dot.
  const struct {
    const char* Command;
    const char* Name;
  } steps[] = {{"Save", "First.jex"}, {"Save As", "Second.v2.jex"}, {"Save As", "third.old.v3.jex"}};
  for (const auto& step : steps) {
    // The project has no file name yet at the first step, so even plain Save has to ask for one
    // and takes this answer.
    Prompts.FileAnswers = {Path(step.Name)};
    if (QString(step.Command) == "Save")
      main.FileSaveClick();
    else
      main.FileSaveAsClick();
    ASSERT_TRUE(QFileInfo::exists(Path(step.Name))) << step.Name;
    EXPECT_EQ(root(), step.Name) << step.Command;
    // Only the beginning is compared, which leaves room for more text after the name.
    EXPECT_TRUE(main.windowTitle().startsWith(QString("JEX - ") + step.Name)) << main.windowTitle().toStdString();
  }
}

TEST_F(AppWindowsTest, PrintAndOverlapWithoutAnOpenSheetSayWhy) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  struct Case {
    const char* What;
    std::function<void()> Run;
    const char* Says;
  } cases[] = {
      {"Print", [&] { main.Action("TB_Print")->trigger(); }, "first open a sheet"},
      {"Print from the menu", [&] { main.Action("MI_FilePrint")->trigger(); }, "first open a sheet"},
      {"Overlap", [&] { main.Action("Overlap1")->trigger(); }, "First open a Sheet.."},
  };
  for (const Case& c : cases) {
    Prompts.Messages.clear();
    Prompts.PrintDialogs = 0;
    c.Run();
    // Must stop the test on failure, since the next line reads the first message.
    ASSERT_EQ(Prompts.Messages.size(), 1) << c.What << ": nothing happened and nothing was said";
    EXPECT_TRUE(Prompts.Messages[0].Text.contains(c.Says)) << Prompts.Messages[0].Text.toStdString();
    // After the message the command must end there: no print dialog, and no overlap window left
    // behind.
    EXPECT_EQ(Prompts.PrintDialogs, 0) << c.What;
    EXPECT_EQ(main.Navigator()->OverlapWindow(), nullptr) << c.What;
  }
}
