// The File menu's sheet pictures and JSON Canvas commands, through the real main window,
// sheet windows and export dialog.
#include "../common/FileSizeLimit.h"
#include "AppWindows.h"
#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "ShellTestSupport.h"
#include "TabbedWindows.h"
#include "StartForm.h"
#include "WindowLinks.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {
class SheetExportTest : public ShellTest {
protected:
  // Hides the static StartUp of ShellTest, hence the qualified call. The application windows are
  // created first, since the base method already shows the main window and runs its start-up.
  void StartUp() {
    CreateApplicationWindows(Main);
    ShellTest::StartUp(Main);
  }
  QAction* Action(const char* name) { return Main.findChild<QAction*>(QLatin1String(name)); }
  // Opens a new sheet with two linked notes and brings its window to the front.
  TSheetItem* SheetInFront() {
    Main.NewSheetClick();
    // The sheet just added is the last one, so its index is the count less one.
    TSheetItem* sheet = Main.Project().Sheet(Main.Project().SheetCount() - 1);
    sheet->SetCaption("Plan");
    TNote n;
    n.Caption = "Alpha";
    n.Color = 0x000080FF;
    TNoteItem* a = Main.Project().AddNote(n);
    Main.Project().PlaceNoteAt(a, sheet, 100, 100);
    n.Caption = "Beta";
    TNoteItem* b = Main.Project().AddNote(n);
    Main.Project().PlaceNoteAt(b, sheet, 300, 200);
    // AddLink below needs a relation at index 0; one is added only when the project has none.
    if (Main.Project().RelationCount() == 0) {
      TRelation r;
      r.Caption = "leads to";
      Main.Project().AddRelation(r);
    }
    Main.Project().AddLink(a, b, Main.Project().Relation(0), sheet);
    // Window gives the sheet's own widget; its parent is the MDI subwindow, which is what
    // setActiveSubWindow takes. The newest sheet window is last in the list.
    Main.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(Main.SheetWindows().last()->Window()->parentWidget()));
    return sheet;
  }
  TJEXMain Main;
};

struct TCounts {
  int Sheets, Notes, Relations, Positions, Attachments, Links;
  bool operator==(const TCounts&) const = default;
};
// The values must stand in the order of the fields in TCounts, since all are plain int and a swap
// would compile.
TCounts Counts(TContainer& p) {
  return {p.SheetCount(), p.NoteCount(), p.RelationCount(), p.PositionCount(), p.AttachmentCount(), p.LinkCount()};
}
} // namespace

TEST_F(SheetExportTest, FileMenuHasTheCommandsAndSheetExportFollowsTheWindowInFront) {
  StartUp();
  QStringList texts;
  for (QAction* a : Main.findChild<QMenu*>(QStringLiteral("MI_File"))->actions())
    texts << a->text();
  for (const char* t : {"Export &Sheet...", "Export to JSON Canvas...", "Import JSON Canvas..."})
    EXPECT_TRUE(texts.contains(QLatin1String(t))) << t;
  EXPECT_FALSE(Action("MI_FileExportSheet")->isEnabled());
  EXPECT_TRUE(Action("MI_FileImportCanvas")->isEnabled());
  SheetInFront();
  EXPECT_TRUE(Action("MI_FileExportSheet")->isEnabled());
  // With no subwindow active there is no sheet in front, and the command must be disabled again
  // though the sheet window is still open.
  Main.MdiArea()->setActiveSubWindow(nullptr);
  EXPECT_FALSE(Action("MI_FileExportSheet")->isEnabled());
}

TEST_F(SheetExportTest, ExportSheetAsksFileAndOptionsAndWritesThePicture) {
  StartUp();
  SheetInFront();
  const QString file = Path("plan.png");
  Prompts.FileAnswers.push_back(file);
  bool dialogSeen = false;
  // The timer is set before the trigger because the export dialog runs its own event loop and
  // trigger returns only after it closes. The timer fires inside that loop, fills in the dialog
  // and accepts it. Without a modal dialog it leaves dialogSeen false.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    dialogSeen = true;
    dialog->findChild<QSpinBox*>(QStringLiteral("SE_Zoom"))->setValue(200);
    dialog->accept();
  });
  Action("MI_FileExportSheet")->trigger();
  EXPECT_TRUE(dialogSeen);
  ASSERT_EQ(Prompts.FileRequests.size(), 1);
  // The proposed name comes from the sheet's caption, Plan.
  EXPECT_EQ(Prompts.FileRequests[0].FileName.toStdString(), "Plan.png");
  const QImage image(file);
  ASSERT_FALSE(image.isNull());
  // Two notes 200 units apart and their link at 200 %, with the margin: about 600 pixels wide.
  EXPECT_NEAR(image.width(), 2 * (300 + 80 + 5 + 20 - 80), 4);
  EXPECT_TRUE(Prompts.MessageTexts().isEmpty()) << Prompts.MessageTexts().join('|').toStdString();
}

// A full disk while a sheet is exported from the File menu: the window says which file could
// not be written and why, and the file it would have replaced keeps its bytes.
TEST_F(SheetExportTest, AFullDiskIsShownAndTheOldFileStays) {
  StartUp();
  SheetInFront();
  const struct {
    const char* Name;
    const char* Command;
  } cases[] = {{"plan.svg", "MI_FileExportSheet"}, {"plan.pdf", "MI_FileExportSheet"}, {"Plan.canvas", "MI_FileExportCanvas"}};
  for (const auto& c : cases) {
    const QString file = Path(c.Name);
    WriteFile(file, "old");
    const QStringList before = QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden);
    Prompts.Messages.clear();
    Prompts.FileAnswers.push_back(file);
    // The export dialog closed last time leaves no window in front.
    Main.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(Main.SheetWindows().last()->Window()->parentWidget()));
    QTimer::singleShot(0, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->accept();
    });
    {
      TFileSizeLimit full(256);
      Action(c.Command)->trigger();
    }
    ASSERT_EQ(Prompts.Messages.size(), 1) << c.Name;
    EXPECT_TRUE(Prompts.Messages[0].Text.startsWith(QStringLiteral("Cannot write %1: ").arg(c.Name)))
        << Prompts.Messages[0].Text.toStdString();
    EXPECT_EQ(Prompts.Messages[0].MessageKind, TPrompter::Kind::Error);
    EXPECT_EQ(ReadFile(file), "old") << c.Name;
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), before) << c.Name;
  }
}

TEST_F(SheetExportTest, CanvasOutAndBackInAsANewSheetInItsOwnWindow) {
  Main.Tabs()->SetTabbed(false); // windows of their own, placed as the navigator places them
  StartUp();
  SheetInFront();
  const QString file = Path("Plan.canvas");
  Prompts.FileAnswers.push_back(file);
  Action("MI_FileExportCanvas")->trigger();
  ASSERT_TRUE(QFile::exists(file));

  const int windows = Main.SheetWindows().size();
  const int sheets = Main.Project().SheetCount();
  Prompts.FileAnswers.push_back(file);
  Action("MI_FileImportCanvas")->trigger();
  ASSERT_EQ(Main.Project().SheetCount(), sheets + 1);
  TSheetItem* imported = Main.Project().Sheet(sheets);
  EXPECT_EQ(imported->Caption(), "Plan (2)");
  EXPECT_EQ(imported->Positions().MemberCount(), 2);
  EXPECT_EQ(imported->Links().MemberCount(), 1);
  ASSERT_EQ(Main.SheetWindows().size(), windows + 1);
  EXPECT_EQ(Main.SheetWindows().last()->Sheet(), imported);
  EXPECT_TRUE(Main.Project().IsModified());
  // It opens in front and wholly inside the main window, as a sheet opened from the navigator.
  auto* sub = qobject_cast<QMdiSubWindow*>(Main.SheetWindows().last()->Window()->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(Main.MdiArea()->activeSubWindow(), sub);
  auto* first = qobject_cast<QMdiSubWindow*>(Main.SheetWindows().first()->Window()->parentWidget());
  EXPECT_EQ(sub->geometry(), first->geometry());
  EXPECT_TRUE(Main.MdiArea()->viewport()->rect().contains(sub->geometry()));
}

TEST_F(SheetExportTest, BadCanvasIsRefusedAndAddsNothing) {
  StartUp();
  SheetInFront();
  const TCounts before = Counts(Main.Project());
  // Valid nodes first, then a fault: nothing of the file may be added.
  const QString file = Path("broken.canvas");
  WriteFile(file, R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":50,"height":50,"text":"A"},)"
                  R"({"id":"a","type":"text","x":9,"y":0,"width":50,"height":50,"text":"B"}],"edges":[]})");
  Prompts.FileAnswers.push_back(file);
  Action("MI_FileImportCanvas")->trigger();
  // The first node alone would be valid, so equal counts show that it was not kept when the second
  // one failed.
  EXPECT_EQ(Counts(Main.Project()), before);
  ASSERT_EQ(Prompts.MessageTexts().size(), 1);
  // Nodes are counted from 1 in the message.
  EXPECT_EQ(Prompts.MessageTexts()[0].toStdString(),
            "broken.canvas cannot be imported.\nNode 2 (\"a\"): the id is used by an earlier node too.");
}
