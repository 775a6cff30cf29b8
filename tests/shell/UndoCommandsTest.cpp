// Undo, Redo and Undo History on the main window with the real navigator and sheet windows.
#include "AppWindows.h"
#include "Container.h"
#include "DragObjects.h"
#include "DrawSheet.h"
#include "Items.h"
#include "JEXMain.h"
#include "Navigator.h"
#include "PropertyForm.h"
#include "ShellTestSupport.h"
#include "UndoCommands.h"
#include "UndoHistoryForm.h"
#include "WindowLinks.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {
class UndoCommandsTest : public ShellTest {
protected:
  // Written before any main window exists: the items of a project built meanwhile would be
  // shown in its navigator.
  void SetUp() override {
    ShellTest::SetUp();
    Sample = WriteSampleProject(Path("sample.jex"));
  }
  // The main window with its real windows on the sample project, opened from disk (clean).
  void Open(TJEXMain& main) {
    CreateApplicationWindows(main);
    StartUp(main);
    // As a recent project is opened: the navigator shows it from the start.
    main.adpMRU1Click(Sample);
    ASSERT_EQ(main.Project().SheetCount(), 2);
    ASSERT_FALSE(main.Project().IsModified());
    // The start window goes first; the keys go to the window in front.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Activate(main);
  }
  static void Activate(QWidget& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000));
  }
  static TNoteItem* NoteNamed(TContainer& c, const std::string& caption) {
    for (int i = 0; i < c.NoteCount(); ++i)
      if (c.Note(i)->Caption() == caption)
        return c.Note(i);
    return nullptr;
  }
  static TSheetItem* SheetNamed(TContainer& c, const std::string& caption) {
    for (int i = 0; i < c.SheetCount(); ++i)
      if (c.Sheet(i)->Caption() == caption)
        return c.Sheet(i);
    return nullptr;
  }
  // The sheet's window, opened as the navigator opens one; its drags are handed back instead of
  // running a drag loop.
  TDrawSheet* OpenSheet(TJEXMain& main, TSheetItem* sheet) {
    main.ShellWindows().OpenSheet(sheet);
    for (TSheetWindowLink* s : main.SheetWindows())
      if (s->Sheet() == sheet)
        if (auto* w = dynamic_cast<TDrawSheet*>(s->Window())) {
          w->DragRunner = [this](const std::shared_ptr<TDragObject>& drag) { LastDrag = drag; };
          return w;
        }
    return nullptr;
  }
  // The note's node in the navigator's Notes branch.
  static QTreeWidgetItem* NoteNode(TNavForm& nav, const QString& caption) {
    for (QTreeWidgetItem* item : nav.TV_Container->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive))
      if (item->parent() && item->parent()->text(0) == QStringLiteral("Notes"))
        return item;
    return nullptr;
  }
  static int NodesNamed(TNavForm& nav, const QString& caption) {
    return int(nav.TV_Container->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive).size());
  }
  static void Drag(TDrawSheet& w, QPoint from, QPoint to) {
    w.PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, from.x(), from.y());
    w.PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, from.x(), from.y());
    w.PB_SheetMouseMove(Qt::LeftButton, Qt::NoModifier, to.x(), to.y());
  }
  void Drop(TDrawSheet& w, QPoint to) {
    auto* drag = LastDrag.get();
    ASSERT_TRUE(drag);
    w.PB_SheetDragOver(drag, to.x(), to.y(), TDragState::Enter);
    w.PB_SheetDragOver(drag, to.x(), to.y(), TDragState::Move);
    w.PB_SheetDragDrop(drag, to.x(), to.y());
    LastDrag.reset();
  }
  std::shared_ptr<TDragObject> LastDrag;
  QString Sample;
};
} // namespace

// A note dragged on a sheet window comes back with Ctrl+Z on the main window; the project is as
// saved again, and Ctrl+Y and Ctrl+Shift+Z both do the move again.
TEST_F(UndoCommandsTest, CtrlZPutsADraggedNoteBackAndTheProjectIsCleanAgain) {
  TJEXMain main;
  Open(main);
  TContainer& c = main.Project();
  TNoteItem* note = NoteNamed(c, "Note 1");
  TSheetItem* sheet = SheetNamed(c, "Plan A");
  ASSERT_TRUE(note && sheet);
  TDrawSheet* w = OpenSheet(main, sheet);
  ASSERT_TRUE(w);
  // Selected first, as the drag leaves it.
  w->PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, 30, 30);
  w->PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, 30, 30);
  w->PB_SheetMouseUp(Qt::LeftButton, Qt::NoModifier, 30, 30);
  w->RefreshSheet(false);
  const QImage before = w->ScreenImage();
  ASSERT_EQ(c.FindPosition(note, sheet)->X(), 10);

  Drag(*w, {30, 30}, {130, 90});
  Drop(*w, {130, 90});
  ASSERT_NE(c.FindPosition(note, sheet)->X(), 10);
  const int movedX = c.FindPosition(note, sheet)->X();
  ASSERT_TRUE(c.IsModified());
  EXPECT_EQ(main.Action("MI_EditUndo")->text(), QStringLiteral("&Undo Move Note \"Note 1\""));

  Activate(main);
  QTest::keyClick(&main, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(c.FindPosition(note, sheet)->X(), 10);
  EXPECT_EQ(c.FindPosition(note, sheet)->Y(), 20);
  EXPECT_FALSE(c.IsModified()) << "back at the state loaded";
  EXPECT_EQ(w->ScreenImage(), before) << "the sheet window shows the box back in its place";
  EXPECT_FALSE(main.Action("MI_EditUndo")->isEnabled());

  for (QKeyCombination redo : {QKeyCombination(Qt::ControlModifier, Qt::Key_Y),
                               QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)}) {
    QTest::keyClick(&main, redo.key(), redo.keyboardModifiers());
    EXPECT_EQ(c.FindPosition(note, sheet)->X(), movedX);
    EXPECT_TRUE(c.IsModified());
    QTest::keyClick(&main, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(c.FindPosition(note, sheet)->X(), 10);
  }
}

// A note deleted from the project in the navigator: Edit > Undo brings back its node, its box on
// the open sheet window and its property page; Redo takes them away again.
TEST_F(UndoCommandsTest, EditUndoBringsBackANoteDeletedInTheNavigator) {
  TJEXMain main;
  Open(main);
  TContainer& c = main.Project();
  TNoteItem* note = NoteNamed(c, "Note 1");
  TSheetItem* sheet = SheetNamed(c, "Plan A");
  TDrawSheet* w = OpenSheet(main, sheet);
  ASSERT_TRUE(w);
  w->RefreshSheet(false);
  const QImage shown = w->ScreenImage();
  auto* nav = dynamic_cast<TNavForm*>(main.Navigator()->Window());
  ASSERT_TRUE(nav);
  QTreeWidgetItem* node = NoteNode(*nav, "Note 1");
  ASSERT_TRUE(node);
  const int nodes = NodesNamed(*nav, "Note 1");
  EXPECT_EQ(nodes, 2) << "in the Notes branch and under its sheet";
  nav->TV_Container->setCurrentItem(node);

  Prompts.Answers = {TPrompter::Yes};
  nav->Delete();
  ASSERT_FALSE(c.ContainsNote(note));
  EXPECT_EQ(NodesNamed(*nav, "Note 1"), 0);
  EXPECT_NE(w->ScreenImage(), shown);
  EXPECT_EQ(main.Action("MI_EditUndo")->text(), QStringLiteral("&Undo Delete Note \"Note 1\""));

  QAction* undo = main.Action("MI_EditUndo");
  auto* edit = main.menuBar()->findChild<QMenu*>("MI_Edit");
  ASSERT_TRUE(edit);
  ASSERT_TRUE(edit->actions().contains(undo));
  EXPECT_EQ(edit->actions().first(), undo) << "Undo heads the Edit menu";
  undo->trigger();
  EXPECT_TRUE(c.ContainsNote(note));
  ASSERT_TRUE(c.FindPosition(note, sheet));
  EXPECT_EQ(NodesNamed(*nav, "Note 1"), nodes);
  EXPECT_EQ(w->ScreenImage(), shown) << "the open sheet window shows the note again";
  EXPECT_FALSE(c.IsModified());
  // Its property page: selecting the node shows the note again.
  QTreeWidgetItem* back = NoteNode(*nav, "Note 1");
  ASSERT_TRUE(back);
  nav->TV_Container->setCurrentItem(back);
  nav->TreeClicked();
  EXPECT_EQ(nav->Page(nav->ActivePage())->ED_Caption->text(), QStringLiteral("Note 1"));

  main.Action("MI_EditRedo")->trigger();
  EXPECT_FALSE(c.ContainsNote(note));
  EXPECT_EQ(NodesNamed(*nav, "Note 1"), 0);
}

// Ctrl+Z and Edit > Undo with a text field in focus take back the field's typing, not the
// project's last step; without typing to take back, the menu command undoes the project.
TEST_F(UndoCommandsTest, AFocusedTextFieldKeepsItsOwnUndo) {
  TJEXMain main;
  Open(main);
  TContainer& c = main.Project();
  TNoteItem* note = NoteNamed(c, "Note 2");
  note->SetColor(0x123456);
  ASSERT_EQ(c.History().Current(), 1);
  auto* field = new QLineEdit(&main);
  field->setObjectName("Scratch");
  main.statusBar()->addWidget(field);
  field->show();
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 1000));

  QTest::keyClicks(field, "abc");
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field->text(), QString()) << "the field's typing is taken back";
  EXPECT_EQ(c.History().Current(), 1) << "the project's step stays";
  EXPECT_EQ(note->Color(), 0x123456);

  QTest::keyClicks(field, "xy");
  main.Action("MI_EditUndo")->trigger();
  EXPECT_EQ(field->text(), QString());
  EXPECT_EQ(c.History().Current(), 1);

  // Nothing typed left to take back: the command does what it says.
  main.Action("MI_EditUndo")->trigger();
  EXPECT_EQ(c.History().Current(), 0);
  EXPECT_NE(note->Color(), 0x123456);
}

// The commands name the step they would take back or do again and are greyed when there is none;
// the tool bar buttons say the same. A new project starts with nothing to undo.
TEST_F(UndoCommandsTest, CommandTextsNameTheStepAndGreyOut) {
  TJEXMain main;
  Open(main);
  TContainer& c = main.Project();
  QAction* undo = main.Action("MI_EditUndo");
  QAction* redo = main.Action("MI_EditRedo");
  QAction* history = main.Action("MI_EditHistory");
  QAction* undoButton = main.Action("TB_Undo");
  QAction* redoButton = main.Action("TB_Redo");
  ASSERT_TRUE(undo && redo && history && undoButton && redoButton);
  EXPECT_TRUE(main.findChild<QToolButton*>("TB_Undo"));
  EXPECT_EQ(undo->shortcut(), QKeySequence(QKeySequence::Undo));
  EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
  EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));

  struct State {
    const char* Step;
    QString Undo, Redo;
    bool CanUndo, CanRedo;
  };
  auto expect = [&](const State& s) {
    EXPECT_EQ(undo->text(), s.Undo) << s.Step;
    EXPECT_EQ(redo->text(), s.Redo) << s.Step;
    EXPECT_EQ(undo->isEnabled(), s.CanUndo) << s.Step;
    EXPECT_EQ(redo->isEnabled(), s.CanRedo) << s.Step;
    EXPECT_EQ(undoButton->isEnabled(), s.CanUndo) << s.Step;
    EXPECT_EQ(redoButton->isEnabled(), s.CanRedo) << s.Step;
    EXPECT_EQ(history->isEnabled(), s.CanUndo || s.CanRedo) << s.Step;
    EXPECT_EQ(undoButton->toolTip(), s.CanUndo ? QString(s.Undo).remove(0, 1).replace("&&", "&") : QString("Undo"))
        << s.Step;
  };
  expect({"loaded", "&Undo", "&Redo", false, false});
  {
    TStepScope step(c.History(), "Move 3 Notes");
    c.FindPosition(NoteNamed(c, "Note 1"), SheetNamed(c, "Plan A"))->SetX(99);
  }
  expect({"a named step", "&Undo Move 3 Notes", "&Redo", true, false});
  TNoteItem* third = NoteNamed(c, "Note 3");
  third->SetCaption("R&D");
  third->Delete();
  expect({"an ampersand in a caption", "&Undo Delete Note \"R&&D\"", "&Redo", true, false});
  main.Undo()->Undo();
  expect({"one undone", "&Undo Rename Note \"Note 3\"", "&Redo Delete Note \"R&&D\"", true, true});
  main.Undo()->GoTo(0);
  expect({"all undone", "&Undo", "&Redo Move 3 Notes", false, true});

  Prompts.Answers = {TPrompter::Yes};
  main.FileNewClick();
  expect({"a new project", "&Undo", "&Redo", false, false});
  main.Project().AddNote(TNote());
  EXPECT_TRUE(undo->isEnabled()) << "the new project is followed";
}

// Edits waiting in the navigator's property page are stored before going back, so that undo takes
// back the newest edit rather than an older one.
TEST_F(UndoCommandsTest, UndoTakesBackAPendingPropertyEditFirst) {
  TJEXMain main;
  Open(main);
  TContainer& c = main.Project();
  TNoteItem* note = NoteNamed(c, "Note 2");
  note->SetColor(0x00AA00);
  auto* nav = dynamic_cast<TNavForm*>(main.Navigator()->Window());
  QTreeWidgetItem* node = NoteNode(*nav, "Note 2");
  ASSERT_TRUE(node);
  nav->TV_Container->setCurrentItem(node);
  nav->TreeClicked();
  TPropertyFrm* page = nav->Page(nav->ActivePage());
  ASSERT_EQ(page->GetItem(), note);
  page->ED_Caption->setText("Renamed");
  ASSERT_EQ(note->Caption(), "Note 2") << "not stored yet";

  nav->TV_Container->setFocus();
  main.Undo()->Undo();
  EXPECT_EQ(note->Caption(), "Note 2");
  EXPECT_EQ(note->Color(), 0x00AA00u) << "the older edit stays";
  EXPECT_EQ(page->ED_Caption->text(), QStringLiteral("Note 2")) << "the page shows the note as it is";
  EXPECT_TRUE(main.Action("MI_EditRedo")->isEnabled());
  main.Undo()->Redo();
  EXPECT_EQ(note->Caption(), "Renamed");
  EXPECT_EQ(page->ED_Caption->text(), QStringLiteral("Renamed"));
}

// A floating property window follows: it shows its item as undo left it, and closes when undo
// takes its item out of the project.
TEST_F(UndoCommandsTest, FloatingPropertyWindowsAreRefilledOrClosed) {
  struct TNoteWindow : TPropertyFrm {
    using TPropertyFrm::TPropertyFrm;
    TNoteItem* Item = nullptr;
    int Fills = 0;
    void* GetItem() const override { return Item; }
    bool UpdateItem(bool store) override {
      if (!store) {
        ++Fills;
        if (Item && !MembershipLost(Item))
          ED_Caption->setText(QString::fromStdString(Item->Caption()));
      }
      return TPropertyFrm::UpdateItem(store);
    }
    void DropGoneItem() override {
      if (Item && !ItemGone)
        MembershipLost(Item);
    }
  };
  TJEXMain main;
  Open(main);
  TContainer& c = main.Project();
  TNoteItem* kept = NoteNamed(c, "Note 1");
  TNoteItem* added = c.AddNote(TNote());
  kept->SetCaption("Later");
  auto open = [&](TNoteItem* item) {
    auto* w = new TNoteWindow(&main);
    w->SetContainer(&c);
    w->Item = item;
    w->MakeFloating(&main, false);
    w->show();
    return QPointer<TNoteWindow>(w);
  };
  QPointer<TNoteWindow> keptWindow = open(kept);
  QPointer<TNoteWindow> addedWindow = open(added);

  main.Undo()->Undo();
  ASSERT_TRUE(keptWindow);
  EXPECT_EQ(keptWindow->ED_Caption->text(), QStringLiteral("Note 1"));
  EXPECT_TRUE(addedWindow && addedWindow->isVisible());
  main.Undo()->Undo();
  EXPECT_TRUE(!addedWindow || !addedWindow->isVisible()) << "its note is no longer in the project";
  EXPECT_TRUE(keptWindow && keptWindow->isVisible());
}

// Undo History lists every step with the place the project is at; choosing a row goes there.
TEST_F(UndoCommandsTest, UndoHistoryGoesToTheChosenRow) {
  TJEXMain main;
  Open(main);
  TContainer& c = main.Project();
  TNoteItem* note = NoteNamed(c, "Note 1");
  for (int i = 0; i < 3; ++i) {
    TStepScope step(c.History(), "Step " + std::to_string(i + 1));
    note->SetColor(TColor(i + 1));
  }
  main.Undo()->Undo();

  TUndoHistoryForm form;
  form.Fill(c.History().StepNames(), c.History().Current());
  ASSERT_EQ(form.LB_Steps->count(), 4);
  EXPECT_EQ(form.LB_Steps->item(1)->text(), QStringLiteral("Step 1"));
  EXPECT_EQ(form.LB_Steps->currentRow(), 2) << "two steps done";
  EXPECT_NE(form.LB_Steps->item(3)->foreground(), form.LB_Steps->item(2)->foreground())
      << "the step redo would do again looks different";
  form.LB_Steps->setCurrentRow(0);
  QTest::mouseClick(form.BT_GoTo, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.ChosenPlace(), 0);

  struct Case {
    int Place;
    TColor Color;
  } cases[] = {{0, TColor(0)}, {3, TColor(3)}, {1, TColor(1)}, {2, TColor(2)}};
  const TColor original = [&] {
    main.Undo()->GoTo(0);
    return note->Color();
  }();
  for (const Case& k : cases) {
    main.Undo()->GoTo(k.Place);
    EXPECT_EQ(c.History().Current(), k.Place);
    EXPECT_EQ(note->Color(), k.Place == 0 ? original : k.Color) << k.Place;
  }

  // Through the menu command: the dialog, a row chosen by activation.
  main.Undo()->GoTo(3);
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TUndoHistoryForm*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    dialog->LB_Steps->setCurrentRow(1);
    emit dialog->LB_Steps->itemActivated(dialog->LB_Steps->item(1));
  });
  main.Action("MI_EditHistory")->trigger();
  EXPECT_EQ(c.History().Current(), 1);
  EXPECT_EQ(note->Color(), TColor(1));
}
