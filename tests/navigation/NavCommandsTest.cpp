// The navigator's item commands, the drop rules and the page arithmetic on their own: a fake
// tree and a host that records what the commands asked of the window.
#include "FakeTreeControl.h"
#include "NavCommands.h"
#include "NavDrop.h"
#include "NavFixture.h"
#include "NavPages.h"
#include "NavTree.h"
#include "DragObjects.h"
#include "TestPrompter.h"

#include <gtest/gtest.h>

namespace {

// Runs the navigator's commands, drop rule and page functions without a window, and checks the
// project, the fake tree and what the host and prompter recorded. The fixture attaches the builder
// and the project before each test; a test then takes a node from an item's own TreeNodes and
// hands it to a command. Records in the host and prompter pile up during a test, so one that
// counts them per case clears them first. The drop and page tests call their functions directly.
class TFakeHost : public TNavCommandHost {
public:
  void Refresh(bool sheets) override { Refreshes.push_back(sheets); }
  void StartCaptionEdit(TNode node) override { Edited.push_back(node); }
  bool Editing() const override { return false; }
  void OpenSheetWindow(TSheetItem* sheet) override { Opened.push_back(sheet); }
  // Answering false is what makes Open go on to OpenSheetWindow. With Shown left null no real
  // sheet matches, so every sheet counts as not open.
  bool RaiseSheetWindow(const TSheetItem* sheet) override {
    if (sheet != Shown)
      return false;
    ++Raised;
    return true;
  }
  bool UnnamedSheetWindowOpen() const override { return false; }
  // Gives no origin for a sheet that is not shown, which is how NewNote learns that it has no
  // scrolled view to go by.
  std::optional<QPoint> VisibleSheetOrigin(const TSheetItem* sheet) const override {
    return sheet == Shown ? Origin : std::nullopt;
  }
  void SetBusy(bool) override {}
  // Goes to the prompter at once, so the text turns up in Prompts.Messages where the tests count
  // it.
  void ErrorAfterEdit(const QString& text) override {
    Prompter().Message(text, TPrompter::Kind::Error, TPrompter::Ok);
  }

  std::vector<bool> Refreshes;
  std::vector<TNode> Edited;
  std::vector<TSheetItem*> Opened;
  const TSheetItem* Shown = nullptr;
  std::optional<QPoint> Origin;
  int Raised = 0;
};

class NavCommandsTest : public ::testing::Test {
protected:
  // The order matters: Ui, Scope and Commands refer to members declared above them, and
  // destruction in reverse order removes the users before what they use.
  TNavFixture F;
  TFakeTree Tree;
  TFakeTreeUi Ui{Tree};
  TScopedModelUi Scope{&Ui};
  TScopedTestPrompter Prompts;
  TNavTree Builder;
  TFakeHost Host;
  TNavCommands Commands{Tree, Builder, Host};

  // Has to come before any NodeOf call, which takes the first entry of an item's TreeNodes and so
  // needs the tree to be filled.
  void SetUp() override {
    Builder.Attach(&F.P, &Tree);
    Commands.Project = &F.P;
  }
  TTreeControl::TNode NodeOf(const TSheetItem* s) {
    return s->TreeNodes().MemberAs<TTreeNodeItem>(0)->Node();
  }
  // A note has one node in the Notes branch and more below the sheets it is on; the tests rely on
  // the first entry being the one in the Notes branch.
  TTreeControl::TNode NodeOf(const TNoteItem* n) {
    return n->TreeNodes().MemberAs<TTreeNodeItem>(0)->Node();
  }
};

} // namespace

TEST_F(NavCommandsTest, ABlankNameIsRefusedForSheetsAndNotesAndTheOldOneStays) {
  struct Case {
    const char* Name;
    TTreeControl::TNode Node;
    // A function and not a string, so that the caption is read from the model again after the
    // command.
    std::function<std::string()> Caption;
    QString Typed;
    bool Refused;
  } cases[] = {
      {"sheet, empty", NodeOf(F.Alpha), [&] { return F.Alpha->Caption(); }, "", true},
      {"sheet, blanks", NodeOf(F.Alpha), [&] { return F.Alpha->Caption(); }, "  \t ", true},
      {"note, blanks", NodeOf(F.B), [&] { return F.B->Caption(); }, "   ", true},
      {"note, a name with blanks around it", NodeOf(F.B), [&] { return F.B->Caption(); }, " B2 ",
       false},
  };
  for (const Case& c : cases) {
    const std::string before = c.Caption();
    Prompts.Messages.clear();
    Host.Refreshes.clear();
    Tree.SetCaption(c.Node, c.Typed.toStdString()); // the editor has written the tree already
    Commands.CaptionEdited(c.Node, c.Typed);
    if (c.Refused) {
      EXPECT_EQ(c.Caption(), before) << c.Name;
      EXPECT_EQ(Tree.Caption(c.Node), before) << c.Name << ": the tree shows the old name again";
      ASSERT_EQ(Prompts.Messages.size(), 1) << c.Name;
      EXPECT_TRUE(Prompts.Messages[0].Text.contains(QString::fromStdString(before))) << c.Name;
      EXPECT_TRUE(Host.Refreshes.empty()) << c.Name;
    } else {
      // The blanks around the name are kept: " B2 " is stored as typed, and only a name with
      // nothing but blanks is refused.
      EXPECT_EQ(c.Caption(), c.Typed.toStdString()) << c.Name;
      EXPECT_TRUE(Prompts.Messages.isEmpty()) << c.Name;
      EXPECT_EQ(Host.Refreshes, std::vector<bool>{true}) << c.Name;
    }
  }
}

TEST_F(NavCommandsTest, ANewNoteOnASheetIsPlacedWhereTheSheetIsSeen) {
  struct Case {
    const char* Name;
    const TSheetItem* Shown;
    std::optional<QPoint> Origin;
    // The expected place is the visible origin plus 10 each way: 300 + 10 = 310 and 120 + 10 =
    // 130. A sheet that is not open counts from 0, giving 10, 10.
    int X, Y;
  } cases[] = {
      {"sheet not open", nullptr, std::nullopt, 10, 10},
      {"open, scrolled", F.Alpha, QPoint(300, 120), 310, 130},
      {"open, at the start", F.Alpha, QPoint(0, 0), 10, 10},
  };
  for (const Case& c : cases) {
    Host.Shown = c.Shown;
    Host.Origin = c.Origin;
    Tree.Select(NodeOf(F.Alpha));
    Commands.NewNote(NodeOf(F.Alpha));
    // A new note is added at the end of the pool, so the last index finds it.
    TNoteItem* note = F.P.Note(F.P.NoteCount() - 1);
    TPosItem* at = F.P.FindPosition(note, F.Alpha);
    ASSERT_TRUE(at) << c.Name;
    EXPECT_TRUE(note->IsPlacedOn(F.Alpha)) << c.Name << ": listed under the sheet, so drawn on it";
    EXPECT_EQ(at->X(), c.X) << c.Name;
    EXPECT_EQ(at->Y(), c.Y) << c.Name;
  }
  Commands.NewNote(NodeOf(F.A));
  EXPECT_EQ(F.P.Note(F.P.NoteCount() - 1)->Positions().MemberCount(), 0)
      << "a note made in the Notes branch belongs to no sheet";
}

TEST_F(NavCommandsTest, OpenRaisesTheSheetsOwnWindowOrOpensOne) {
  Host.Shown = F.Beta;
  Commands.Open(NodeOf(F.Beta));
  EXPECT_EQ(Host.Raised, 1);
  EXPECT_TRUE(Host.Opened.empty());
  Commands.Open(NodeOf(F.Alpha));
  EXPECT_EQ(Host.Opened, std::vector<TSheetItem*>{F.Alpha});
  // A note's node is ignored, so the list still holds just the one sheet opened before.
  Commands.Open(NodeOf(F.A));
  EXPECT_EQ(Host.Opened.size(), 1u) << "only sheets open";
}

TEST(NavDrop, EachDragIsTakenOnlyByItsOwnKindOfNode) {
  using K = TNodeKind;
  const K all[] = {K::None, K::Project, K::SheetPool, K::NotePool, K::AttachPool,
                   K::Sheet, K::Note, K::Attachment};
  const std::pair<TNavDragKind, K> taken[] = {{TNavDragKind::Notes, K::Sheet},
                                              {TNavDragKind::Sheets, K::Sheet},
                                              {TNavDragKind::Attachments, K::Note}};
  // Goes through all 4 x 8 = 32 pairs, so the 29 that must be refused are checked along with the 3
  // in the list, including every pair with a None on either side.
  for (TNavDragKind drag : {TNavDragKind::Notes, TNavDragKind::Sheets, TNavDragKind::Attachments,
                            TNavDragKind::None})
    for (K target : all) {
      bool expected = false;
      for (const auto& [d, k] : taken)
        expected |= d == drag && k == target;
      EXPECT_EQ(NavAcceptsDrop(drag, target), expected)
          << "drag " << int(drag) << " on node kind " << int(target);
    }
  TDragAttach attach(nullptr);
  TDragNewNote fresh;
  EXPECT_EQ(NavDragKind(&attach), TNavDragKind::Attachments);
  // The navigator takes no drags of new notes, so this object gets the same answer as no object at
  // all.
  EXPECT_EQ(NavDragKind(&fresh), TNavDragKind::None);
  EXPECT_EQ(NavDragKind(nullptr), TNavDragKind::None);
}

TEST(NavPages, HidingGivesUpThePagesAndShowingTakesBackAtLeastTheMinimum) {
  struct Case {
    // Hidden is the width given up, pages plus splitter; Shown is the width taken back, at least
    // 349 + 6 = 355. So 348 gives up 354 and gets 355, while 500 gets its 506 back unchanged.
    int Pages, Splitter, Hidden, Shown;
  } cases[] = {
      {500, 6, 506, 506},
      {100, 6, 106, 355}, // too narrow to work in: the minimum comes back
      {349, 6, 355, 355},
      {348, 6, 354, 355},
  };
  for (const Case& c : cases) {
    const int hidden = TPagesToggle::HideWidth(c.Pages, c.Splitter);
    EXPECT_EQ(hidden, c.Hidden) << c.Pages;
    EXPECT_EQ(TPagesToggle::ShowWidth(hidden, c.Splitter), c.Shown) << c.Pages;
  }
}

TEST(NavPages, EachNodeShowsOnItsOwnPage) {
  TNavFixture f;
  // The aggregation note stands for sheet Beta and so shows on the sheet page 4, not on the note
  // page 5. Empty node data has no page and gives -1.
  const std::pair<TNodeData, int> cases[] = {
      {TNodeData::Of(&f.P), 0},
      {{TNodeKind::SheetPool, &f.P.SheetPool()}, 1},
      {{TNodeKind::NotePool, &f.P.NotePool()}, 2},
      {{TNodeKind::AttachPool, &f.P.AttachPool()}, 3},
      {TNodeData::Of(f.Alpha), 4},
      {TNodeData::Of(f.Agg), 4},
      {TNodeData::Of(f.A), 5},
      {TNodeData::Of(f.Doc), 6},
      {TNodeData{}, -1},
  };
  for (const auto& [data, page] : cases)
    EXPECT_EQ(TNavPages::PageFor(data), page) << int(data.Kind);
}
