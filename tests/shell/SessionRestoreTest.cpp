// Where the user left off: the sheets open at exit come back at the next start with their zoom
// and scroll position, and the window that had the focus has it again.
#include "AppWindows.h"
#include "Container.h"
#include "DrawSheet.h"
#include "Items.h"
#include "JEXMain.h"
#include "ShellTestSupport.h"
#include "TabbedWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

namespace {
class SessionRestoreTest : public ShellTest {
protected:
  // The sheets' windows of `main`, creation order, as captions with their zoom.
  static QStringList OpenSheets(const TJEXMain& main) {
    QStringList out;
    for (TSheetWindowLink* w : main.SheetWindows())
      out << QStringLiteral("%1 %2%").arg(QString::fromStdString(w->Sheet()->Caption())).arg(w->Sheet()->Zoom());
    return out;
  }
  static TDrawSheet* Window(TJEXMain& main, const char* caption) {
    for (TSheetWindowLink* w : main.SheetWindows())
      if (w->Sheet()->Caption() == caption)
        return dynamic_cast<TDrawSheet*>(w);
    return nullptr;
  }
  static void Exit(TJEXMain& main) {
    // As the program ends: the close, then the settings once more.
    main.close();
    main.StoreWindowSettings();
  }
};
} // namespace

TEST_F(SessionRestoreTest, SheetsOpenAtExitComeBackWithZoomScrollAndFocus) {
  for (const bool tabbed : {true, false}) {
    QSettings("Dorvane", "JEX").clear();
    QSettings("Dorvane", "JEX").setValue("TabbedWindows", tabbed ? 1 : 0);
    const QString plan = WriteSampleProject(Path("Plan.jex"));
    QSettings("Dorvane", "JEX").setValue("LastProject", plan);
    QPoint scrolled;
    {
      TJEXMain main;
      CreateApplicationWindows(main);
      StartUp(main);
      main.ShellWindows().OpenSheet(main.Project().Sheet(0));
      main.ShellWindows().OpenSheet(main.Project().Sheet(1));
      ASSERT_EQ(main.SheetWindows().size(), 2);
      TDrawSheet* planA = Window(main, "Plan A");
      ASSERT_NE(planA, nullptr);
      planA->SetZoom(200);
      Window(main, "New Sheet")->SetZoom(40);
      QApplication::processEvents();
      planA->ScrollTo(120, 90);
      scrolled = QPoint(planA->HorzPosition(), planA->VertPosition());
      ASSERT_NE(scrolled, QPoint(0, 0)) << "the window cannot scroll; the test shows nothing";
      // Plan A in front and focused.
      main.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(planA->parentWidget()));
      main.Project().SetModified(false);
      Exit(main);
    }
    TJEXMain main;
    CreateApplicationWindows(main);
    StartUp(main);
    EXPECT_EQ(OpenSheets(main), QStringList({"Plan A 200%", "New Sheet 40%"})) << "tabbed " << tabbed;
    TDrawSheet* planA = Window(main, "Plan A");
    ASSERT_NE(planA, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.MdiArea()->activeSubWindow() == planA->parentWidget(); }, 1000))
        << "the window that had the focus is in front again";
    EXPECT_EQ(QPoint(planA->HorzPosition(), planA->VertPosition()), scrolled) << "tabbed " << tabbed;
    EXPECT_EQ(planA->Sheet()->Zoom(), 200);
    EXPECT_FALSE(main.Project().IsModified()) << "coming back is no change to save";
  }
}

TEST_F(SessionRestoreTest, AnotherProjectOrAGoneSheetOpensNothingOfTheOldSession) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  const QString other = WriteSampleProject(Path("Other.jex"));
  QSettings("Dorvane", "JEX").setValue("LastProject", plan);
  {
    TJEXMain main;
    CreateApplicationWindows(main);
    StartUp(main);
    main.ShellWindows().OpenSheet(main.Project().Sheet(0));
    main.ShellWindows().OpenSheet(main.Project().Sheet(1));
    main.Project().SetModified(false);
    Exit(main);
  }
  struct Case {
    const char* What;
    std::function<void()> Before;
    QStringList Expected;
  } cases[] = {
      {"a sheet renamed and another added since",
       [&] {
         QSettings("Dorvane", "JEX").setValue("LastProject", plan);
         TContainer p;
         p.LoadProject(plan.toStdString());
         p.Sheet(0)->SetCaption("Renamed");
         p.SaveProject(plan.toStdString());
       },
       {"New Sheet 80%"}}, // the zoom it has in the sample
      {"a broken stored line",
       [&] {
         QSettings("Dorvane", "JEX").setValue("SessionSheets", "x\ty\n1\t100\t0\t0\tNew Sheet");
       },
       {"New Sheet 100%"}},
      {"another project", [&] { QSettings("Dorvane", "JEX").setValue("LastProject", other); }, {}},
  };
  for (const Case& c : cases) {
    c.Before();
    TJEXMain main;
    CreateApplicationWindows(main);
    StartUp(main);
    QApplication::processEvents();
    EXPECT_EQ(OpenSheets(main), c.Expected) << c.What;
    main.Project().SetModified(false);
    Exit(main);
  }
}
