// The main window with its real navigator and sheet windows, driven through its tool bar and
// menus: nothing a user does may crash it or drop their work without a question.
#include "AppWindows.h"
#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "ShellTestSupport.h"
#include "StartForm.h"
#include "WindowLinks.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
const QString ModifiedQuestion = QStringLiteral(" is modified. Save before closing?");

class MainWindowSafetyTest : public ShellTest {
protected:
  // A click on a tool bar button, as the user makes it.
  static void Click(TJEXMain& main, const char* button) {
    auto* b = main.findChild<QToolButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static QMdiSubWindow* NavigatorFrame(TJEXMain& main) {
    return main.Navigator() ? qobject_cast<QMdiSubWindow*>(main.Navigator()->Window()->parentWidget()) : nullptr;
  }
};
} // namespace

TEST_F(MainWindowSafetyTest, ClosingTheNavigatorHidesItAndEveryCommandThatUsesItStillWorks) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  Click(main, "TB_NewSheet"); // a sheet window opens; the navigator is a window with a close box now
  ASSERT_EQ(main.SheetWindows().size(), 1);
  QPointer<QWidget> nav = main.Navigator()->Window();
  QMdiSubWindow* frame = NavigatorFrame(main);
  ASSERT_NE(frame, nullptr);

  auto closeNavigator = [&] {
    ASSERT_TRUE(nav);
    frame = NavigatorFrame(main);
    ASSERT_NE(frame, nullptr);
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(nav) << "the close box destroyed the navigator";
    EXPECT_FALSE(frame->isVisible());
  };
  struct Command {
    const char* Name;
    std::function<void()> Run;
    bool ShowsNavigator;
  } commands[] = {
      {"New Sheet", [&] { Click(main, "TB_NewSheet"); }, true},
      {"Overlap", [&] { main.Action("Overlap1")->trigger(); }, true},
      {"Fit to screen", [&] { Click(main, "TB_FitToScreen"); }, true},
      {"Window menu",
       [&] {
         auto* menu = main.findChild<QMenu*>(QStringLiteral("MI_window"));
         emit menu->aboutToShow();
         const int index = int(main.MdiArea()->subWindowList().indexOf(frame));
         QList<QAction*> entries;
         for (QAction* a : menu->actions())
           if (a->isCheckable())
             entries << a;
         ASSERT_LT(index, entries.size());
         entries[index]->trigger();
       },
       true},
      {"Open, cancelled", [&] { Click(main, "TB_Open"); }, false},
  };
  for (const Command& c : commands) {
    closeNavigator();
    Prompts.Answers = {TPrompter::No};
    c.Run();
    QCoreApplication::processEvents();
    ASSERT_TRUE(nav) << c.Name;
    EXPECT_EQ(NavigatorFrame(main)->isVisible(), c.ShowsNavigator) << c.Name;
    EXPECT_EQ(main.Navigator()->Window(), nav.data()) << c.Name;
  }
  EXPECT_GE(main.Project().SheetCount(), 1);
  if (QWidget* overlap = main.Navigator()->OverlapWindow())
    overlap->close();

  // Exit with the navigator closed: one question about the new sheet, then the window goes.
  closeNavigator();
  Prompts.Messages.clear();
  Prompts.Answers = {TPrompter::No};
  Click(main, "TB_Exit");
  EXPECT_FALSE(main.isVisible());
  EXPECT_EQ(Prompts.MessageTexts(), QStringList{QString::fromStdString(main.Project().FileName()) + ModifiedQuestion});
}

TEST_F(MainWindowSafetyTest, ImportFollowedByExitAsksToSave) {
  const QString other = WriteSampleProject(Path("Other.jex"));
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  // A fresh project has nothing to ask about, and nothing to undo.
  EXPECT_FALSE(main.Project().IsModified());
  EXPECT_FALSE(main.Project().History().CanUndo());
  Prompts.FileAnswers = {other};
  Click(main, "tbImport");
  EXPECT_EQ(main.Project().NoteCount(), 3);
  EXPECT_EQ(main.Project().History().UndoName(), "Import Project");
  EXPECT_TRUE(Prompts.Messages.isEmpty());

  const QString question = QString::fromStdString(main.Project().FileName()) + ModifiedQuestion;
  Prompts.Answers = {TPrompter::Cancel};
  Click(main, "TB_Exit");
  EXPECT_EQ(Prompts.MessageTexts(), QStringList{question});
  EXPECT_TRUE(main.isVisible()) << "Cancel must keep the imported notes on screen";
  EXPECT_EQ(main.Project().NoteCount(), 3);

  // Yes on a project that was never saved asks where to save it.
  const QString target = Path("Imported.jex");
  Prompts.Answers = {TPrompter::Yes};
  Prompts.FileAnswers = {target};
  Click(main, "TB_Exit");
  EXPECT_FALSE(main.isVisible());
  EXPECT_TRUE(QFile::exists(target));
  EXPECT_FALSE(QFile::exists(Path("Noname.jex")));
}
