// The navigator window, offscreen: tool bar and menu states, property pages, new items, delete
// dialogs, rename, sorting and the show/hide toggle.
#include "NavFormSupport.h"

#include "../common/ModalScript.h"

#include "Container.h"
#include "ContainerProp.h"
#include "DragObjects.h"
#include "Items.h"
#include "PoolProp.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include "DrawSheet.h"
#include "PropertyForm.h"
#include "PropertyWindows.h"
#include "Settings.h"
#include "VCanvas.h"

using Captions = std::vector<std::string>;

// Drives the navigator form against a small fixture project and checks what the user would see. A
// test typically selects a tree node, calls a command or sends a key, then compares the project's
// items, the tree's captions and the recorded messages. The form, the project and the prompt
// recorder are shared through the fixture, so steps within one test build on each other. Hooks
// such as OpenSheet and IsSheetShown stand in for the surrounding application. Tests that put the
// form into an MDI area take it out again before the area is destroyed.
TEST_F(NavFormTest, ToolBarMenuAndPageFollowTheSelectedNode) {
  struct Case {
    const char* Name;
    // A function rather than a stored node, so the lookup happens when the row runs.
    std::function<TTreeControl::TNode()> Node;
    bool NewAttach, Open, MenuOpen, MenuDelete;
    // Index of the property page. An aggregation note gives 4, the sheet's page, and not 5 like
    // other notes, because it stands for a sheet.
    int Page;
  } cases[] = {
      {"project", [&] { return Nav->Builder().Root; }, false, false, false, false, 0},
      {"Sheets branch", [&] { return Nav->Builder().SheetsNode; }, false, false, false, false, 1},
      {"Notes branch", [&] { return Nav->Builder().NotesNode; }, false, false, false, false, 2},
      {"Attachments branch", [&] { return Nav->Builder().AttachmentsNode; }, false, false, false,
       false, 3},
      {"sheet", [&] { return NodeOf(F.Alpha); }, false, true, true, true, 4},
      {"note", [&] { return NodeOf(F.A); }, true, false, false, true, 5},
      {"note below a sheet", [&] { return NodeOn(F.B, F.Alpha); }, true, false, false, true, 5},
      {"aggregation note", [&] { return NodeOf(F.Agg); }, true, false, false, true, 4},
      {"attachment in its branch", [&] { return AttachmentNode(F.Doc, false); }, false, false,
       false, true, 6},
      {"attachment below its note", [&] { return AttachmentNode(F.Doc, true); }, true, false, false,
       true, 6},
  };
  // One form runs through all rows, so a state left over from the previous node fails too: Open is
  // switched on by the sheet row and must be off again for the note after it.
  for (const Case& c : cases) {
    Select(c.Node());
    EXPECT_TRUE(Nav->TB_NewSheet->isEnabled()) << c.Name;
    EXPECT_TRUE(Nav->TB_NewNote->isEnabled()) << c.Name;
    EXPECT_EQ(Nav->TB_NewAttach->isEnabled(), c.NewAttach) << c.Name;
    EXPECT_EQ(Nav->TB_OpenActiveSheet->isEnabled(), c.Open) << c.Name;
    EXPECT_EQ(Nav->MI_Open->isVisible(), c.MenuOpen) << c.Name;
    EXPECT_EQ(Nav->MI_Delete->isVisible(), c.MenuDelete) << c.Name;
    EXPECT_EQ(Nav->N1->isVisible(), c.MenuDelete) << c.Name;
    EXPECT_EQ(Nav->ActivePage(), c.Page) << c.Name;
  }
}

TEST_F(NavFormTest, PagesShowTheProjectAndItsPools) {
  Select(Nav->Builder().Root);
  auto* stats = static_cast<TContainerPrp*>(Nav->Page(0));
  EXPECT_EQ(stats->InfoBarText(), QStringLiteral("Project - /work/projects/Plan.jex"));
  // The count includes the aggregation note: A, B and the one captioned Beta make 3.
  EXPECT_EQ(stats->LB_NumNotes->text(), QStringLiteral("3"));
  Select(Nav->Builder().NotesNode);
  auto* notes = static_cast<TNotePoolPrp*>(Nav->Page(2));
  // Compares addresses, so the page has to be bound to the project's own pool.
  EXPECT_EQ(notes->GetItem(), &F.P.NotePool());
  EXPECT_EQ(notes->LV_Contents->topLevelItemCount(), 3);
  EXPECT_EQ(notes->InfoBarText(), QStringLiteral("Project Notes"));
}

TEST_F(NavFormTest, BranchesCannotBeDeleted) {
  // The nodes can be fetched up front because no row removes anything from the tree. The texts are
  // compared letter by letter, spelling included.
  const std::pair<TTreeControl::TNode, QString> cases[] = {
      {Nav->Builder().AttachmentsNode,
       "You cannot delete the Attachment-branche from your project."},
      {Nav->Builder().NotesNode, "You cannot delete the Notes-branche from your project."},
      {Nav->Builder().SheetsNode, "You cannot delete the Sheets-branche from your project."}};
  for (const auto& [node, text] : cases) {
    // Emptied for each branch, so that a size of 1 below means one message for this call and not a
    // running total.
    Prompts.Messages.clear();
    Select(node);
    Nav->Delete();
    ASSERT_EQ(Prompts.Messages.size(), 1);
    EXPECT_EQ(Prompts.Messages[0].Text, text);
    // With OK as the sole button there is nothing to decide, which is why no answer is queued
    // here.
    EXPECT_EQ(Prompts.Messages[0].MessageButtons, TPrompter::Ok);
  }
  EXPECT_EQ(F.P.NoteCount(), 3);
}

// The rows run in order on one project and depend on it. An answer that keeps the item comes
// before the one that removes it: the attachment survives No and is then deleted with Yes, and B
// stays on Alpha after Cancel and leaves it after No. Reordering rows changes the expected
// captions of the later ones.
TEST_F(NavFormTest, DeleteAsksWithTheTextOfTheNodesPlaceAndActsOnTheAnswer) {
  struct Case {
    const char* Name;
    // Has to be looked up late, since earlier rows delete nodes and a node fetched in advance
    // could be gone by then.
    std::function<TTreeControl::TNode()> Node;
    TPrompter::Button Answer;
    // Compared exactly, including the \r that separates the lines in some of the texts.
    QString Text;
    TPrompter::Buttons Buttons;
    std::function<void()> Check;
  };
  const TPrompter::Buttons yesNo = TPrompter::Yes | TPrompter::No;
  const Case cases[] = {
      {"attachment, no", [&] { return AttachmentNode(F.Doc, false); }, TPrompter::No,
       "You are deleting Attachment [Doc]. Are you sure?", yesNo,
       [&] { EXPECT_EQ(F.P.AttachmentCount(), 1); }},
      {"attachment below note, yes", [&] { return AttachmentNode(F.Doc, true); }, TPrompter::Yes,
       "You are deleting the Attachment [Doc].\rAre you sure?",
       yesNo,
       [&] {
         // Deleting through the node below the note removes the attachment itself, so the node in
         // the Attachments branch has to vanish as well.
         EXPECT_EQ(F.P.AttachmentCount(), 0);
         EXPECT_EQ(Tree().ChildCount(Nav->Builder().AttachmentsNode), 0) << "gone from both places";
       }},
      {"note below sheet, cancel", [&] { return NodeOn(F.B, F.Alpha); }, TPrompter::Cancel,
       "You are deleting the Note [B] only from the Sheet.\rDo you want to remove it from the "
       "project as well?",
       TPrompter::Yes | TPrompter::No | TPrompter::Cancel,
       [&] { EXPECT_TRUE(F.P.FindPosition(F.B, F.Alpha)); }},
      {"note below sheet, no", [&] { return NodeOn(F.B, F.Alpha); }, TPrompter::No,
       "You are deleting the Note [B] only from the Sheet.\rDo you want to remove it from the "
       "project as well?",
       TPrompter::Yes | TPrompter::No | TPrompter::Cancel,
       [&] {
         // No does not mean "keep" in this dialog: the note leaves the sheet but stays in the
         // project. Cancel is the answer that changes nothing.
         EXPECT_FALSE(F.P.FindPosition(F.B, F.Alpha));
         EXPECT_TRUE(F.P.ContainsNote(F.B));
         EXPECT_EQ(Kids(Nav->Builder().NotesNode), (Captions{"A", "B", "Beta"}));
         EXPECT_EQ(Kids(NodeOf(F.Alpha)), (Captions{"A", "Beta"}));
       }},
      {"note, yes", [&] { return NodeOf(F.B); }, TPrompter::Yes,
       "You are deleting Note [B]. Are you sure?", yesNo,
       [&] {
         EXPECT_EQ(Kids(Nav->Builder().NotesNode), (Captions{"A", "Beta"}));
       }},
      {"sheet, yes", [&] { return NodeOf(F.Beta); }, TPrompter::Yes,
       "You are deleting Sheet [Beta]. Notes created on this Sheet will only be deleted from here. "
       "However, "
       "Relations between Notes created on this Sheet will be permanently deleted from the whole "
       "project. Are you "
       "sure?",
       yesNo,
       [&] {
         // Beta the sheet is gone, and with it the note of the same caption that stood for it.
         EXPECT_EQ(Kids(Nav->Builder().SheetsNode), (Captions{"Alpha"}));
         // Its notes stay; the aggregation note standing for it goes.
         EXPECT_EQ(Kids(Nav->Builder().NotesNode), (Captions{"A"}));
         // Alpha began with A, B and Beta. B went with the "note, yes" row and Beta goes now,
         // which leaves A.
         EXPECT_EQ(Kids(NodeOf(F.Alpha)), (Captions{"A"}));
       }},
  };
  for (const Case& c : cases) {
    Prompts.Messages.clear();
    // Replaces the whole queue, so an answer that an earlier row did not use cannot slip into this
    // one.
    Prompts.Answers = {c.Answer};
    Select(c.Node());
    Nav->Delete();
    ASSERT_EQ(Prompts.Messages.size(), 1) << c.Name;
    EXPECT_EQ(Prompts.Messages[0].Text, c.Text) << c.Name;
    EXPECT_EQ(Prompts.Messages[0].MessageButtons, c.Buttons) << c.Name;
    c.Check();
  }
}

// The selected node is a note, not the sheet itself, so NewNote has to work out the target sheet
// from the node's parent.
TEST_F(NavFormTest, NewNoteBelowASheetIsPlacedOnItAndEdited) {
  Select(NodeOn(F.A, F.Alpha));
  Nav->NewNote();
  ASSERT_EQ(F.P.NoteCount(), 4);
  // The fixture has three notes, at 0 to 2, and the new one is appended at 3.
  TNoteItem* note = F.P.Note(3);
  ASSERT_TRUE(F.P.FindPosition(note, F.Alpha));
  // A position alone only says that the note belongs to the sheet; being placed on it is checked
  // separately.
  EXPECT_TRUE(note->IsPlacedOn(F.Alpha));
  TTreeControl::TNode node = Nav->CurrentNode();
  // The note gets two nodes, one below Alpha and one in the Notes branch. The current one must be
  // the node below Alpha, where the user was working.
  EXPECT_EQ(Tree().Parent(node), NodeOf(F.Alpha));
  EXPECT_EQ(Tree().Caption(node), "New Note");
  EXPECT_EQ(Tree().Image(node), 4) << "shown as placed";
  EXPECT_TRUE(Nav->TreeEditable());
  EXPECT_EQ(Kids(Nav->Builder().NotesNode).back(), "New Note");
}

TEST_F(NavFormTest, NewAttachmentGoesBelowTheSelectedNote) {
  Select(NodeOf(F.B));
  Nav->NewAttachment();
  ASSERT_EQ(F.P.AttachmentCount(), 2);
  // Attachment 0 is the fixture's Doc, so 1 is the new one.
  EXPECT_EQ(F.P.Attachment(1)->Note(), F.B);
  EXPECT_EQ(Tree().Parent(Nav->CurrentNode()), NodeOf(F.B));
  // A branch names no note that could own an attachment, so the count has to stay at 2.
  Select(Nav->Builder().SheetsNode);
  Nav->NewAttachment();
  EXPECT_EQ(F.P.AttachmentCount(), 2) << "no owning note: nothing added";
}

TEST_F(NavFormTest, NewSheetReopensAnUnnamedSheetWhileOneIsOpen) {
  QMdiArea mdi;
  // The area takes the form in as a child although the fixture's smart pointer owns it. The two
  // calls at the end of the test undo this.
  mdi.addSubWindow(Nav.get());
  std::vector<TSheetItem*> opened;
  // Only records the request and creates no window, so the test adds the window of the new sheet
  // itself.
  Nav->OpenSheet = [&](TSheetItem* s) { opened.push_back(s); };
  Nav->NewSheet();
  ASSERT_EQ(F.P.SheetCount(), 3);
  TSheetItem* fresh = F.P.Sheet(2);
  EXPECT_EQ(opened, std::vector<TSheetItem*>{fresh});
  EXPECT_EQ(Nav->CurrentNode(), NodeOf(fresh));

  // Plays the window of the open new sheet. It is a plain widget whose title will not follow the
  // sheet's caption.
  auto* window = new QWidget;
  window->setWindowTitle(QStringLiteral("Sheet: new sheet"));
  mdi.addSubWindow(window);
  Nav->NewSheet();
  EXPECT_EQ(F.P.SheetCount(), 3) << "no second new sheet while one is open";
  EXPECT_EQ(opened.back(), fresh);

  // The window and its title stay as they are and only the item is renamed. No unnamed sheet is
  // left to reopen, so the next call adds a fourth one.
  fresh->SetCaption("Named");
  Nav->NewSheet();
  EXPECT_EQ(F.P.SheetCount(), 4);
  // Without this the area would delete the form at the end of the scope, and the fixture would
  // then delete it a second time.
  mdi.removeSubWindow(Nav.get());
  Nav->setParent(nullptr);
}

TEST_F(NavFormTest, OpenShowsASheetOrSaysMemoryIsLow) {
  int created = 0;
  bool shown = false;
  // Reads the local flag by reference, so that changing it later switches the same form from "not
  // shown" to "shown".
  Nav->IsSheetShown = [&](const TSheetItem*) { return shown; };
  Nav->OpenSheet = [&](TSheetItem*) {
    // Counted before the throw, so a failed attempt is counted too. Open has to catch the
    // exception and turn it into the message checked below.
    ++created;
    throw std::bad_alloc();
  };
  Select(NodeOf(F.Alpha));
  Nav->Open();
  EXPECT_EQ(created, 1);
  ASSERT_EQ(Prompts.Messages.size(), 1);
  EXPECT_EQ(
      Prompts.Messages[0].Text,
      QStringLiteral(
          "Your system is too low on memory to open another sheet.\rClose one or more sheets."));
  shown = true;
  Nav->Open();
  EXPECT_EQ(created, 1) << "an open sheet is brought to front, not opened again";
  Select(NodeOf(F.A));
  Nav->Open();
  EXPECT_EQ(created, 1) << "only sheets open";
}

TEST_F(NavFormTest, RenameInPlaceRenamesEveryNodeOfTheItem) {
  Select(Nav->Builder().NotesNode);
  Nav->ChangeName();
  // The tree's in-place editor is a QLineEdit child of the tree, so finding none means that no
  // edit was started.
  EXPECT_EQ(Nav->TV_Container->findChild<QLineEdit*>(), nullptr) << "branches cannot be renamed";
  Nav->show();
  // The edit starts at the node below Beta, while the checks look at the Notes branch and below
  // Alpha. The new name can only get there through the item.
  Select(NodeOn(F.A, F.Beta));
  Nav->ChangeName();
  auto* editor = Nav->TV_Container->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  editor->setText(QStringLiteral("Renamed"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents(); // the editor commits after its own key handling
  EXPECT_EQ(F.A->Caption(), "Renamed");
  EXPECT_EQ(Tree().Caption(NodeOf(F.A)), "Renamed");
  EXPECT_EQ(Tree().Caption(NodeOn(F.A, F.Alpha)), "Renamed");
  Nav->hide();
}

// The real message box, answered with OK as the user does: its own event loop runs while the
// tree's editor is still closing, so this is where an editor freed under the view shows.
TEST_F(NavFormTest, AnEmptyNameTypedInTheTreeIsRefusedWithTheRealMessageBox) {
  struct Case {
    const char* Name;
    std::function<TTreeControl::TNode()> Node;
    // Reads the name from the item itself, once before the edit and again after the refusal.
    std::function<std::string()> Caption;
    Qt::Key Ends; // the key that ends the edit; Key_unknown: the focus moves away
  } cases[] = {
      {"note, Enter", [&] { return NodeOf(F.A); }, [&] { return F.A->Caption(); }, Qt::Key_Return},
      {"sheet, Enter", [&] { return NodeOf(F.Alpha); }, [&] { return F.Alpha->Caption(); }, Qt::Key_Enter},
      {"note below a sheet, click away", [&] { return NodeOn(F.B, F.Alpha); },
       [&] { return F.B->Caption(); }, Qt::Key_unknown},
  };
  Nav->resize(900, 500);
  Nav->show();
  QApplication::setActiveWindow(Nav.get());
  // Keyboard focus needs an active window, and the last row relies on a real change of focus to
  // end the edit.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Nav.get()));
  // A place for the focus outside the tree. It is a child of the form but lives on the stack, so
  // it is destroyed first and takes itself off the form's list of children.
  QLineEdit elsewhere(Nav.get());
  elsewhere.show();
  SetPrompter(nullptr); // the real one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string before = c.Caption();
    QStringList shown;
    // Has to be in place before the key that ends the edit: the message box blocks in its own
    // event loop until something answers it. The texts it showed are collected in the list.
    TModalScript script(AcknowledgeMessages(shown));
    QApplication::setActiveWindow(Nav.get()); // the closed box leaves no window active here
    Select(c.Node());
    Nav->TV_Container->setFocus();
    QTest::keyClick(Nav->TV_Container, Qt::Key_F2);
    auto* editor = Nav->TV_Container->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // Select all and Backspace empty the field by keystrokes, as a user would, instead of setting
    // the text directly.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    ASSERT_TRUE(editor->text().isEmpty());
    if (c.Ends != Qt::Key_unknown)
      QTest::keyClick(editor, c.Ends);
    else
      elsewhere.setFocus();
    // The refusal may come after the key event has returned, so the test waits for the first
    // message, for at most 3 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000));
    // Gives a second, unwanted message time to appear before the messages are counted.
    QTest::qWait(50);
    EXPECT_EQ(shown.size(), 1) << "asked once";
    // value(0) gives an empty string when nothing was shown, so the check fails without reading
    // past the end of the list.
    EXPECT_TRUE(shown.value(0).startsWith(QStringLiteral("A name cannot be empty")));
    EXPECT_EQ(c.Caption(), before);
    EXPECT_EQ(Tree().Caption(c.Node()), before) << "the tree shows the old name again";
    EXPECT_EQ(Nav->TV_Container->findChild<QLineEdit*>(), nullptr) << "the edit has ended";
  }
  // Back to the recorder, so that later messages do not open a real box that nobody answers.
  SetPrompter(&Prompts);
  // The tree still works: a rename after the refusals goes through.
  QApplication::setActiveWindow(Nav.get());
  Select(NodeOf(F.A));
  Nav->TV_Container->setFocus();
  QTest::keyClick(Nav->TV_Container, Qt::Key_F2);
  auto* editor = Nav->TV_Container->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  editor->setText(QStringLiteral("A2"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(F.A->Caption(), "A2");
  Nav->hide();
}

// The sort covers the sheets themselves and does not descend. Alpha's children stay A, B, Alpha,
// where a sort reaching into them would give A, Alpha, B.
TEST_F(NavFormTest, AlphabeticalSortOrdersOneLevelIgnoringCase) {
  F.Alpha->SetCaption("beta");
  F.Beta->SetCaption("Alpha");
  TSheetItem* c = F.P.AddSheet(TNavFixture::Sheet("alpha 2"));
  (void)c;
  Nav->SortAlphabetically(3);
  EXPECT_EQ(Kids(Nav->Builder().SheetsNode), (Captions{"Alpha", "alpha 2", "beta"}));
  // The aggregation note follows its sheet's new name; the notes below a sheet keep their order.
  EXPECT_EQ(Kids(NodeOf(F.Alpha)), (Captions{"A", "B", "Alpha"})) << "notes below a sheet stay";
  // The branch that was sorted ends up selected and expanded, so the user sees the result.
  EXPECT_EQ(Nav->CurrentNode(), Nav->Builder().SheetsNode);
  EXPECT_TRUE(Tree().IsExpanded(Nav->Builder().SheetsNode));
}

TEST_F(NavFormTest, ShowingHiddenPropertiesRestoresAtLeastTheMinimumWidth) {
  Nav->resize(1000, 500);
  Nav->show();
  // 900 and 94 make 994, which leaves 6 of the 1000 pixels. The same 6 return in the width checks
  // below.
  Nav->Splitter1->setSizes({900, 94}); // the pages keep their minimum width
  QApplication::processEvents();
  const int pages = Nav->PC_Property->width();
  // Precondition of the test: pages already 349 wide or more would not show that the minimum is
  // applied.
  ASSERT_LT(pages, 349);
  Nav->ToggleProperties();
  EXPECT_FALSE(Nav->PropertiesShown());
  // Hiding the pages narrows the window by their width plus 6, so the tree keeps its own width.
  EXPECT_EQ(Nav->width(), 1000 - pages - 6);
  EXPECT_EQ(Nav->SavedPropertiesWidth, pages + 6);
  Nav->ToggleProperties();
  EXPECT_TRUE(Nav->PropertiesShown());
  // The window grows by the minimum and not by the saved width. With pages 200 wide it shrinks
  // from 1000 to 794 and comes back at 1149.
  EXPECT_EQ(Nav->width(), 1000 - pages - 6 + 349 + 6);
  Nav->ToggleProperties();
  Nav->TreeDoubleClicked();
  EXPECT_TRUE(Nav->PropertiesShown()) << "a double click shows hidden pages";
  Nav->hide();
}

TEST_F(NavFormTest, ChronologicalSheetSortKeepsSortingNewSheetsUntilRename) {
  QTemporaryDir dir;
  // The sort finds its data through this setting: the file Plan_Sht.dat lies next to Plan.jex and
  // carries the project's base name.
  TSettings().WriteString(SettingNames::LastProject, dir.filePath(QStringLiteral("Plan.jex")));
  QFile file(dir.filePath(QStringLiteral("Plan_Sht.dat")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The literals are split after \xFF on purpose. A and B are hexadecimal digits, so an unsplit
  // "\xFFAlpha" would be read as one longer escape.
  file.write("New0123456789\r\n1\xFF"
             "Alpha\xFF\r\n2\xFF"
             "Beta\xFF\r\n");
  // Closing writes out the buffered data, which the sort has to find on disk.
  file.close();
  // Beta2 begins with the saved name Beta but must not match it. Taken for Beta it would get key 2
  // and come after Alpha.
  F.Alpha->SetCaption("Beta2");
  F.Beta->SetCaption("Alpha");
  Nav->SortChronologically(3);
  // Alpha is the second line of the file (key 1); Beta2 was never saved (key 0).
  EXPECT_EQ(Kids(Nav->Builder().SheetsNode), (Captions{"Beta2", "Alpha"}));
  EXPECT_TRUE(Nav->AutoSort());
  EXPECT_EQ(Nav->CurrentNode(), Nav->Builder().SheetsNode);
  F.P.AddSheet(TNavFixture::Sheet("Zeta")); // unsaved: key 0, sorts before Alpha
  EXPECT_EQ(Kids(Nav->Builder().SheetsNode), (Captions{"Beta2", "Zeta", "Alpha"}));
  // Starting a rename ends the automatic sorting, even with the branch itself selected.
  Nav->ChangeName();
  EXPECT_FALSE(Nav->AutoSort());
  F.P.AddSheet(TNavFixture::Sheet("Last"));
  // With sorting still on, the unsaved sheet would get key 0 and land before Alpha. At the end it
  // shows plain appending.
  EXPECT_EQ(Kids(Nav->Builder().SheetsNode).back(), "Last");
  // The setting outlives the TSettings object that wrote it, so it is removed to keep it out of
  // other tests.
  TSettings().DeleteValue(SettingNames::LastProject);
}

namespace {
// An item page as the property windows provide them: it shows the item's name in ED_Caption.
class TNamePage : public TPropertyFrm {
public:
  using TPropertyFrm::TPropertyFrm;
  // Not owned, and null until an item is first shown.
  TPoolItem* Item = nullptr;
  void* GetItem() const override { return Item; }
  // The project and the item are stored before ShowItem, which is given neither. Showing the
  // caption field puts an input on the page that could draw the focus away from the tree.
  void ShowProjectItem(TContainer* project, TPoolItem* item) override {
    SetContainer(project);
    Item = item;
    ED_Caption->show();
    ShowItem();
  }
};
} // namespace

TEST_F(NavFormTest, TreeKeysStillWorkAfterAnItemPageWasShown) {
  // Has to come before the form is created, so that the new form gets this page for notes.
  RegisterPropertyWindow(TPropertyKind::Note, [](QWidget* p) { return new TNamePage(p); });
  Nav = std::make_unique<TNavForm>(); // with the item page
  // The assignment above destroyed the fixture's first form, so the pointer to it must be replaced
  // before the project is attached.
  Ui.Nav = Nav.get();
  Nav->AttachProject(&F.P);
  std::vector<TSheetItem*> opened;
  Nav->OpenSheet = [&](TSheetItem* s) { opened.push_back(s); };
  Nav->resize(900, 500);
  Nav->show();
  QApplication::setActiveWindow(Nav.get());
  QTreeWidget* tree = Nav->TV_Container;
  tree->setFocus();
  ASSERT_TRUE(tree->hasFocus());

  // Walk down from the "Notes" branch to its first note with the arrow key.
  Select(Nav->Builder().NotesNode);
  Tree().Expand(Nav->Builder().NotesNode);
  QTest::keyClick(tree, Qt::Key_Down);
  ASSERT_EQ(Nav->CurrentNode(), NodeOf(F.A));
  EXPECT_EQ(Nav->ActivePage(), 5);
  EXPECT_EQ(static_cast<TNamePage*>(Nav->Page(5))->Item, F.A);
  EXPECT_TRUE(tree->hasFocus()) << "showing the note's page leaves the focus in the tree";
  // From here on the keys go where the focus is, as they do for the user.
  auto focused = [] { return QApplication::focusWidget(); };
  QTest::keyClick(focused(), Qt::Key_Down);
  EXPECT_EQ(Nav->CurrentNode(), NodeOf(F.B)) << "the arrow keys still walk the tree";
  EXPECT_EQ(static_cast<TNamePage*>(Nav->Page(5))->Item, F.B);

  // Answering No keeps B, which the F2 step below still needs.
  Prompts.Answers = {TPrompter::No};
  QTest::keyClick(focused(), Qt::Key_Delete);
  ASSERT_EQ(Prompts.Messages.size(), 1) << "Del deletes, it does not edit the name";
  EXPECT_EQ(Prompts.Messages[0].Text,
            QStringLiteral("You are deleting Note [B]. Are you sure?"));

  QTest::keyClick(focused(), Qt::Key_F2);
  auto* editor = tree->findChild<QLineEdit*>();
  ASSERT_TRUE(editor) << "F2 edits the name in the tree";
  QTest::keyClick(editor, Qt::Key_Escape);
  QApplication::processEvents();

  Select(NodeOf(F.Alpha));
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(opened, std::vector<TSheetItem*>{F.Alpha}) << "Enter opens the sheet";
  Nav->hide();
  // The registration is global and would otherwise give the forms of later tests this page.
  RegisterPropertyWindow(TPropertyKind::Note, nullptr);
}

TEST_F(NavFormTest, OpenFindsTheSheetWindowByItsSheetNotByItsCaption) {
  F.Alpha->SetCaption("e"); // contained in "Beta"
  QMdiArea mdi;
  mdi.resize(900, 700);
  QMdiSubWindow* navSub = mdi.addSubWindow(Nav.get());
  EXPECT_EQ(navSub->windowTitle(), QStringLiteral("Navigator")) << "the Window menu lists this";
  // Opens a real sheet window in the area, which takes ownership of it, and returns the frame
  // around it for comparison with the active window.
  auto open = [&](TSheetItem* sheet) {
    auto* window = new TDrawSheet;
    window->Open(&F.P, sheet);
    QMdiSubWindow* sub = mdi.addSubWindow(window);
    sub->show();
    return sub;
  };
  QMdiSubWindow* e = open(F.Alpha);
  QMdiSubWindow* beta = open(F.Beta);
  ASSERT_TRUE(beta->windowTitle().contains(QStringLiteral("e"))) << "the caption matches both";
  mdi.show();
  // Claims that the sheet is already shown, which sends Open down the path that looks for its
  // window instead of creating one.
  Nav->IsSheetShown = [](const TSheetItem*) { return true; };
  int created = 0;
  Nav->OpenSheet = [&](TSheetItem*) { ++created; };
  // Makes the navigator active first, so that Alpha's window can only become active through Open.
  mdi.setActiveSubWindow(navSub);
  Select(NodeOf(F.Alpha));
  Nav->Open();
  EXPECT_EQ(mdi.activeSubWindow(), e);
  EXPECT_EQ(created, 0);
  mdi.removeSubWindow(Nav.get());
  Nav->setParent(nullptr);
}

TEST_F(NavFormTest, NewNoteLandsInTheVisiblePartOfTheOpenSheet) {
  QMdiArea mdi;
  mdi.resize(700, 500);
  mdi.addSubWindow(Nav.get());
  auto* window = new TDrawSheet;
  // At 50 % a sheet of 3000 by 2000 still covers 1500 by 1000 pixels, more than the 400 by 300
  // window, so there is room to scroll.
  F.Alpha->SetWidth(3000);
  F.Alpha->SetHeight(2000);
  window->Open(&F.P, F.Alpha);
  QMdiSubWindow* sub = mdi.addSubWindow(window);
  sub->resize(400, 300);
  mdi.show();
  // The zoom is set before scrolling because the scroll position counts pixels of the zoomed
  // sheet.
  window->SetZoom(50);
  window->ScrollTo(200, 150);
  // Makes sure the scroll position was not cut short, since the expected coordinates are derived
  // from it.
  ASSERT_EQ(window->HorzPosition(), 200);
  Select(NodeOf(F.Alpha));
  Nav->NewNote();
  TNoteItem* note = F.P.Note(F.P.NoteCount() - 1);
  TPosItem* at = F.P.FindPosition(note, F.Alpha);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->X(), 400 + 10) << "200 pixels at 50 % are 400 sheet units";
  // The same sum downwards: 150 pixels at 50 % are 300 units, plus the margin of 10.
  EXPECT_EQ(at->Y(), 300 + 10);
  mdi.removeSubWindow(Nav.get());
  Nav->setParent(nullptr);
}
