// Sheets and the navigator as tabs: the default for new users, kept as chosen, the sheet's name
// and zoom on each tab, keys that go from tab to tab, and a middle click that closes one.
#include "AppWindows.h"
#include "Container.h"
#include "DrawSheet.h"
#include "Items.h"
#include "JEXMain.h"
#include "ShellTestSupport.h"
#include "TabbedWindows.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTabBar>
#include <QTest>

namespace {
// Builds real main windows and reads the tab bar and active window of their MDI area to check
// tabbed mode. One test creates two main windows in turn, so the view choice can pass between them
// only through the stored settings. The others write the sample project, create the application
// windows, start up, open the project and then open three sheets, which together with the
// navigator makes four tabs. Expected names go through the same TabText() that shortens window
// titles, so tabs and active windows compare directly.
class TabbedWindowsTest : public ShellTest {
protected:
  // The sample project's two sheets and a third, each open in a window, the last in front.
  static QList<TDrawSheet*> OpenThreeSheets(TJEXMain& main) {
    // Added before the loop, so SheetCount() already includes it and it is opened last.
    main.Project().AddSheet(TSheet())->SetCaption("Third");
    QList<TDrawSheet*> out;
    for (int i = 0; i < main.Project().SheetCount(); ++i)
      out << OpenSheetWindow(main.Project(), main.Project().Sheet(i));
    // Lets events queued while opening the windows run before a caller reads the tabs.
    QApplication::processEvents();
    return out;
  }
  static QStringList TabTexts(const TJEXMain& main) {
    QStringList out;
    // Without a tab bar the list stays empty, so callers' size and contains checks fail instead of
    // crashing.
    if (QTabBar* bar = main.Tabs()->TabBar())
      for (int i = 0; i < bar->count(); ++i)
        out << bar->tabText(i);
    return out;
  }
  static QString ActiveTitle(const TJEXMain& main) {
    QMdiSubWindow* sub = main.MdiArea()->activeSubWindow();
    return sub ? TTabbedWindows::TabText(sub->windowTitle()) : QString();
  }
};
} // namespace

TEST_F(TabbedWindowsTest, NewUsersGetTabsAndTheChoiceIsKept) {
  {
    // The block destroys this window before the next is built.
    TJEXMain main;
    EXPECT_EQ(main.MdiArea()->viewMode(), QMdiArea::TabbedView);
    QAction* tabbed = main.Action("MI_ViewTabbed") ? main.Action("MI_ViewTabbed")
                                                   : main.findChild<QAction*>("MI_ViewTabbed");
    ASSERT_NE(tabbed, nullptr);
    EXPECT_EQ(tabbed->text(), "Ta&bbed Windows");
    EXPECT_TRUE(tabbed->isChecked());
    tabbed->trigger();
    EXPECT_EQ(main.MdiArea()->viewMode(), QMdiArea::SubWindowView);
    EXPECT_FALSE(tabbed->isChecked());
  }
  // The second window below confirms this 0: with nothing stored it would come up tabbed.
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("TabbedWindows").toInt(), 0);
  {
    TJEXMain main;
    EXPECT_EQ(main.MdiArea()->viewMode(), QMdiArea::SubWindowView) << "windows of their own, as left";
    main.findChild<QAction*>("MI_ViewTabbed")->trigger();
    EXPECT_EQ(main.MdiArea()->viewMode(), QMdiArea::TabbedView);
  }
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("TabbedWindows").toInt(), 1);
}

TEST_F(TabbedWindowsTest, TabsShowTheSheetsNameAndZoom) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  ASSERT_TRUE(main.OpenProject(plan));
  const QList<TDrawSheet*> sheets = OpenThreeSheets(main);
  ASSERT_EQ(sheets.size(), 3);
  // Only this sheet gets a fixed zoom; the third sheet's expected text is built from its own zoom,
  // so 100 would give "Third (100%)".
  sheets[0]->SetZoom(80);
  QApplication::processEvents();
  const QStringList tabs = TabTexts(main);
  ASSERT_EQ(tabs.size(), 4) << "the navigator and three sheets";
  EXPECT_TRUE(tabs.contains("Plan A (80%)")) << tabs.join(" | ").toStdString();
  EXPECT_TRUE(tabs.contains(QStringLiteral("Third (%1%)").arg(sheets[2]->Sheet()->Zoom())))
      << tabs.join(" | ").toStdString();
  // The whole title stays in the tab's tool tip.
  QTabBar* bar = main.Tabs()->TabBar();
  // If the tab were missing, indexOf() would give -1 and the tool tip would be empty, failing the
  // check.
  EXPECT_TRUE(bar->tabToolTip(int(tabs.indexOf("Plan A (80%)"))).startsWith("Worksheet - Plan A"));
}

TEST_F(TabbedWindowsTest, KeysGoFromTabToTabAndAMiddleClickClosesOne) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  ASSERT_TRUE(main.OpenProject(plan));
  const QList<TDrawSheet*> sheets = OpenThreeSheets(main);
  main.activateWindow();
  // Keyboard focus depends on an active window, so wait for it before sending keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  // In creation order the navigator is 0 and the sheets are 1 to 3, the order the key steps expect
  // of the tabs.
  const QList<QMdiSubWindow*> order = main.MdiArea()->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(order.size(), 4);
  // The last sheet opened is in front, so the walk is set to start from the first sheet.
  main.MdiArea()->setActiveSubWindow(order[1]);
  const QString first = TTabbedWindows::TabText(order[1]->windowTitle());
  const QString second = TTabbedWindows::TabText(order[2]->windowTitle());
  const QString third = TTabbedWindows::TabText(order[3]->windowTitle());
  const QString nav = TTabbedWindows::TabText(order[0]->windowTitle());
  // Each step starts where the previous one ended: first, second, third, navigator, then back to
  // third, second and first. Reordering the rows changes the expected names.
  struct Step {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QString Expected;
  } steps[] = {
      {Qt::Key_Tab, Qt::ControlModifier, second},
      {Qt::Key_PageDown, Qt::ControlModifier, third},
      {Qt::Key_Tab, Qt::ControlModifier, nav}, // round to the first tab
      {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, third},
      {Qt::Key_PageUp, Qt::ControlModifier, second},
      {Qt::Key_PageUp, Qt::ControlModifier, first},
  };
  for (const Step& s : steps) {
    // Looked up again for each step, since changing the active window can move the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
    QTest::keyClick(target, s.Key, s.Modifiers);
    EXPECT_EQ(ActiveTitle(main), s.Expected) << QKeySequence(s.Key | s.Modifiers).toString().toStdString();
  }

  // A middle click on a sheet's tab closes that window only, not the next one that slides
  // under the pointer.
  QTabBar* bar = main.Tabs()->TabBar();
  ASSERT_NE(bar, nullptr);
  const int index = int(TabTexts(main).indexOf(second));
  ASSERT_GE(index, 0);
  QTest::mouseClick(bar, Qt::MiddleButton, {}, bar->tabRect(index).center());
  QApplication::processEvents();
  // processEvents() does not carry out deleteLater() here, so pending deletions are forced before
  // the remaining windows are counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main.SheetWindows().size(), 2);
  EXPECT_FALSE(TabTexts(main).contains(second)) << TabTexts(main).join(" | ").toStdString();
  EXPECT_TRUE(TabTexts(main).contains(first));
  EXPECT_TRUE(TabTexts(main).contains(third));
  // A left click only brings a tab to the front.
  const int keep = int(TabTexts(main).indexOf(first));
  // The index is looked up afresh because closing the second sheet shifted the tabs after it.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(keep).center());
  EXPECT_EQ(main.SheetWindows().size(), 2);
  EXPECT_EQ(ActiveTitle(main), first);
}
