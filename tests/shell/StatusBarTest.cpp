// The main window's status bar: the zoom of the sheet in front, the notes selected on it,
// "Modified" or "Saved at", and the sign of long work with the wait cursor.
#include "AppWindows.h"
#include "BusyWork.h"
#include "Container.h"
#include "DrawSheet.h"
#include "Items.h"
#include "JEXMain.h"
#include "SheetView.h"
#include "ShellTestSupport.h"
#include "StatusBar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTime>

namespace {
class StatusBarTest : public ShellTest {};

TSheetItem* SheetNamed(TContainer& project, const char* caption) {
  for (int i = 0; i < project.SheetCount(); ++i)
    if (project.Sheet(i)->Caption() == caption)
      return project.Sheet(i);
  return nullptr;
}
} // namespace

TEST_F(StatusBarTest, ShowsZoomSelectionAndWhetherTheProjectIsSaved) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  ASSERT_TRUE(main.OpenProject(plan));
  TMainStatusBar* status = main.Status();
  ASSERT_NE(status, nullptr);
  status->Refresh();
  // The navigator in front: no sheet, nothing to tell about one.
  EXPECT_EQ(status->ZoomText(), "");
  EXPECT_EQ(status->SelectionText(), "");
  EXPECT_EQ(status->SavedText(), "") << "just opened: neither modified nor saved in this session";

  TSheetItem* sheet = SheetNamed(main.Project(), "Plan A");
  ASSERT_NE(sheet, nullptr);
  TDrawSheet* window = OpenSheetWindow(main.Project(), sheet);
  ASSERT_NE(window, nullptr);
  main.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
  window->SetZoom(80);
  status->Refresh();
  EXPECT_EQ(status->ZoomText(), "Zoom 80%");
  EXPECT_EQ(status->SelectionText(), "0 notes selected");

  window->View->SelectInRect(-1000000, -1000000, 1000000, 1000000);
  status->Refresh();
  EXPECT_EQ(status->SelectionText(), "1 note selected");
  window->ZoomIn();
  status->Refresh();
  EXPECT_EQ(status->ZoomText(), QStringLiteral("Zoom %1%").arg(sheet->Zoom()));
  EXPECT_NE(sheet->Zoom(), 80);

  main.Project().AddNote(TNote());
  status->Refresh();
  EXPECT_EQ(status->SavedText(), "Modified");
  const QTime before = QTime::currentTime();
  ASSERT_TRUE(main.WriteProject(plan));
  const QTime after = QTime::currentTime();
  const QString saved = status->SavedText();
  EXPECT_TRUE(saved == "Saved at " + before.toString("HH:mm") || saved == "Saved at " + after.toString("HH:mm"))
      << saved.toStdString();
  // Shown on the window itself, not only kept.
  auto* label = main.statusBar()->findChild<QLabel*>("StatusSaved");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), saved);
  EXPECT_TRUE(label->isVisible());

  // A fresh project has not been saved yet.
  Prompts.Answers = {TPrompter::Yes};
  main.FileNewClick();
  status->Refresh();
  EXPECT_EQ(status->SavedText(), "");
}

TEST_F(StatusBarTest, LongWorkShowsItsSignAndTheWaitCursorUntilItEnds) {
  TJEXMain main;
  main.show();
  TMainStatusBar* status = main.Status();
  EXPECT_FALSE(status->ProgressShown());
  {
    TBusyWork outer("Searching...");
    EXPECT_TRUE(status->ProgressShown());
    EXPECT_EQ(status->WorkText(), "Searching...");
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      TBusyWork inner("Exporting...");
      inner.Progress(3, 6);
      auto* bar = main.statusBar()->findChild<QProgressBar*>("StatusProgress");
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->maximum(), 6);
      EXPECT_EQ(bar->value(), 3);
    }
    EXPECT_TRUE(status->ProgressShown()) << "the outer work still runs";
  }
  EXPECT_FALSE(status->ProgressShown());
  EXPECT_EQ(status->WorkText(), "");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(StatusBarTest, OpeningAProjectMovesTheStatusBarsProgress) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  TJEXMain main;
  StartUp(main);
  auto* bar = main.statusBar()->findChild<QProgressBar*>("StatusProgress");
  ASSERT_NE(bar, nullptr);
  QList<int> steps;
  bool shownWhileLoading = false;
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
    steps << v;
    shownWhileLoading = shownWhileLoading || bar->isVisible();
  });
  ASSERT_TRUE(main.OpenProject(plan));
  // One step per data file read.
  steps.removeAll(0);
  EXPECT_EQ(steps, QList<int>({1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(shownWhileLoading);
  EXPECT_FALSE(bar->isVisible()) << "gone once the project is open";
}
