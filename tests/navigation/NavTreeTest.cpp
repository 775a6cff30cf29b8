// The navigator tree builder on a fake tree control.
#include "NavTree.h"
#include "FakeTreeControl.h"
#include "NavFixture.h"

#include <gtest/gtest.h>

using ::testing::Test;
using Captions = std::vector<std::string>;
using Images = std::vector<int>;

// Checks the builder that mirrors a project in a tree, using a fake tree control that can be
// inspected. SetUp attaches the builder to the project and the tree, which builds the nodes. Nodes
// are registered with the items or positions they show, and through these registrations a rename
// or a deletion reaches the tree. The tests therefore compare three things: the captions and
// images in the tree, the counts in the registration pools, and a counter of accesses to nodes
// that are gone.
class NavTreeTest : public Test {
protected:
  // The order of the members matters. They are destroyed from the last to the first, so the
  // builder goes while the tree and the project it points to still exist.
  TNavFixture F;
  TFakeTree Tree;
  TFakeTreeUi Ui{Tree};
  TScopedModelUi Scope{&Ui};
  TNavTree Nav;

  void SetUp() override { Nav.Attach(&F.P, &Tree); }
  // Relies on the sheet having a registered node, so it must not be called while the sheet's nodes
  // are deleted and not yet refilled.
  TTreeControl::TNode NodeOf(const TSheetItem* s) {
    return s->TreeNodes().MemberAs<TTreeNodeItem>(0)->Node();
  }
  // Gives the node in the Notes branch. Nodes below a sheet are registered with the position and
  // are not found this way.
  TTreeControl::TNode NodeOf(const TNoteItem* n) {
    return n->TreeNodes().MemberAs<TTreeNodeItem>(0)->Node();
  }
};

TEST_F(NavTreeTest, BuildShowsRootBranchesItemsAndImages) {
  ASSERT_EQ(Tree.TopCount(), 1);
  EXPECT_EQ(Tree.Caption(Nav.Root), "Plan.jex");
  EXPECT_EQ(Tree.Image(Nav.Root), 0);
  EXPECT_EQ(Tree.Selected(), Nav.Root);
  EXPECT_EQ(Tree.Captions(Nav.Root), (Captions{"Attachments", "Notes", "Sheets"}));
  EXPECT_EQ(Tree.Images(Nav.Root), (Images{3, 2, 1}));
  EXPECT_EQ(Tree.Data(Nav.NotesNode).Kind, TNodeKind::NotePool);
  EXPECT_TRUE(Tree.HasChildren(Nav.AttachmentsNode));

  EXPECT_EQ(Tree.Captions(Nav.SheetsNode), (Captions{"Alpha", "Beta"}));
  // Below a sheet: placed 4, only belonging 2, a placed aggregation note 1.
  EXPECT_EQ(Tree.Captions(NodeOf(F.Alpha)), (Captions{"A", "B", "Beta"}));
  EXPECT_EQ(Tree.Images(NodeOf(F.Alpha)), (Images{4, 2, 1}));
  // The node's data leads back to the note itself, although the node is registered with the
  // position.
  EXPECT_EQ(Tree.Data(Tree.Child(NodeOf(F.Alpha), 1)), TNodeData::Of(F.B));

  EXPECT_EQ(Tree.Captions(Nav.NotesNode), (Captions{"A", "B", "Beta"}));
  EXPECT_EQ(Tree.Images(Nav.NotesNode), (Images{2, 2, 1}));
  EXPECT_EQ(Tree.Captions(NodeOf(F.A)), (Captions{"Doc"}));
  EXPECT_EQ(Tree.Captions(Nav.AttachmentsNode), (Captions{"Doc"}));
  EXPECT_EQ(Tree.Images(Nav.AttachmentsNode), (Images{3}));
}

TEST_F(NavTreeTest, EveryItemNodeIsRegisteredInItsTreePool) {
  EXPECT_EQ(F.P.SheetTreePool().Count(), 2);
  EXPECT_EQ(F.P.NoteTreePool().Count(), 3);
  // Three positions on Alpha (A, B and the aggregation note) and one on Beta (A).
  EXPECT_EQ(F.P.PosTreePool().Count(), 4);
  // Doc is a single attachment but has two nodes, one in the Attachments branch and one below its
  // note A.
  EXPECT_EQ(F.P.AttachTreePool().Count(), 2);
  // Entry i of the sheet tree pool is sheet i's node; a note's first node is in "Notes".
  EXPECT_EQ(F.P.SheetTreePool().Items(1)->Node(), NodeOf(F.Beta));
  EXPECT_EQ(Tree.Parent(NodeOf(F.A)), Nav.NotesNode);
  // A node below a sheet is registered with the position, not the note.
  auto* position = F.P.FindPosition(F.B, F.Alpha);
  ASSERT_EQ(position->TreeNodes().MemberCount(), 1);
  EXPECT_EQ(position->TreeNodes().MemberAs<TTreeNodeItem>(0)->Node(),
            Tree.Child(NodeOf(F.Alpha), 1));
  EXPECT_EQ(F.Doc->TreeNodes().MemberCount(), 2);
}

TEST_F(NavTreeTest, IncrementalAddsPlaceNodesAndSetLastAdded) {
  TNoteItem* c = F.P.AddNote(TNavFixture::Note("C"));
  EXPECT_EQ(Nav.AddNoteNode(c), Nav.LastAdded);
  EXPECT_EQ(Tree.Captions(Nav.NotesNode).back(), "C");

  TAttachment record;
  record.Note = c;
  record.Caption = "Memo";
  TAttachItem* memo = F.P.AddAttachment(record);
  TTreeControl::TNode second = Nav.AddAttachmentNodes(memo);
  EXPECT_EQ(second, Nav.LastAdded);
  EXPECT_EQ(Tree.Parent(second), NodeOf(c)) << "the node below the note is the one returned";
  EXPECT_EQ(Tree.Captions(Nav.AttachmentsNode), (Captions{"Doc", "Memo"}));
  // Two in all, so AddAttachment registered none by itself here; the nodes come from the builder's
  // call.
  EXPECT_EQ(memo->TreeNodes().MemberCount(), 2);

  TSheetItem* gamma = F.P.AddSheet(TNavFixture::Sheet("Gamma"));
  Nav.AddSheetNode(gamma);
  // The third sheet gets entry 2, which keeps the pool in step with the order of the sheets.
  EXPECT_EQ(F.P.SheetTreePool().Items(2)->Node(), NodeOf(gamma));
}

TEST_F(NavTreeTest, PositionNodeImageFollowsPlacementAndKind) {
  struct Case {
    const char* Name;
    bool Aggregation;
    // Used for both coordinates; -1 means that the note belongs to the sheet but has no place on
    // it.
    int X;
    int Image;
  } cases[] = {
      {"unplaced", false, -1, 2}, {"placed", false, 30, 4}, {"aggregation unplaced", true, -1, 1}};
  // An aggregation note keeps image 1 without a place, just as the fixture's placed one does. For
  // other notes the place decides between 2 and 4.
  for (const Case& c : cases) {
    TNote record = TNavFixture::Note(c.Name);
    if (c.Aggregation) {
      // Kind 0 together with a sheet to stand for makes this an aggregation note.
      record.NoteKind = 0;
      record.AggSheet = F.Alpha;
    }
    TNoteItem* note = F.P.AddNote(record);
    Nav.AddNoteNode(note);
    TPosition p;
    p.Note = note;
    p.Sheet = F.Beta;
    p.X = p.Y = c.X;
    TTreeControl::TNode node = Nav.AddPositionNode(F.P.AddPosition(p));
    EXPECT_EQ(Tree.Parent(node), NodeOf(F.Beta)) << c.Name;
    EXPECT_EQ(Tree.Image(node), c.Image) << c.Name;
  }
}

TEST_F(NavTreeTest, DeletingItemsRemovesAllTheirNodes) {
  F.A->Delete();
  EXPECT_TRUE(Tree.NodesShowing(F.A).empty());
  EXPECT_TRUE(Tree.NodesShowing(F.Doc).empty()) << "the attachment goes with its note";
  EXPECT_EQ(Tree.Captions(NodeOf(F.Alpha)), (Captions{"B", "Beta"}));
  // A was the one note on Beta, so nothing is left below it.
  EXPECT_EQ(Tree.ChildCount(NodeOf(F.Beta)), 0);
  EXPECT_EQ(Tree.ChildCount(Nav.AttachmentsNode), 0);

  F.Alpha->Delete();
  // Sheet Alpha goes, and the Beta in the Notes branch stays because it stands for the other
  // sheet.
  EXPECT_EQ(Tree.Captions(Nav.SheetsNode), (Captions{"Beta"}));
  EXPECT_EQ(Tree.Captions(Nav.NotesNode), (Captions{"B", "Beta"})) << "the sheet's notes stay";
  EXPECT_EQ(Tree.StaleAccess, 0);
}

TEST_F(NavTreeTest, RenamingAnItemReachesEveryNodeShowingIt) {
  F.A->SetCaption("Renamed");
  const auto nodes = Tree.NodesShowing(F.A);
  ASSERT_EQ(nodes.size(), 3u); // Notes, below Alpha, below Beta
  for (TFakeNode* n : nodes)
    EXPECT_EQ(n->Caption, "Renamed");
  F.Doc->SetCaption("Paper");
  EXPECT_EQ(Tree.Captions(Nav.AttachmentsNode), (Captions{"Paper"}));
  EXPECT_EQ(Tree.Captions(NodeOf(F.A)), (Captions{"Paper"}));
  // Here the item is a sheet, whose own node has to follow the new name.
  F.Beta->SetCaption("Second");
  EXPECT_EQ(Tree.Captions(Nav.SheetsNode), (Captions{"Alpha", "Second"}));
}

TEST_F(NavTreeTest, ExpandRefillsNodesWhoseChildrenWereDeleted) {
  // Drop the nodes (not the items) below Alpha and the whole Sheets branch in turn.
  for (TPoolItem* p : F.Alpha->Positions())
    static_cast<TPosItem*>(p)->TreeNodes().DeleteMembers();
  // Confirms the starting point: the nodes are gone while the positions still exist, so there is
  // something to refill from.
  ASSERT_EQ(Tree.ChildCount(NodeOf(F.Alpha)), 0);
  Nav.ExpandNode(NodeOf(F.Alpha));
  EXPECT_EQ(Tree.Captions(NodeOf(F.Alpha)), (Captions{"A", "B", "Beta"}));
  EXPECT_EQ(Tree.Images(NodeOf(F.Alpha)), (Images{4, 2, 1}));
  EXPECT_EQ(F.P.FindPosition(F.B, F.Alpha)->TreeNodes().MemberCount(), 1)
      << "refilled nodes are registered";

  Nav.ExpandNode(NodeOf(F.Alpha)); // has children: nothing happens
  EXPECT_EQ(Tree.ChildCount(NodeOf(F.Alpha)), 3);

  // Drops the sheets' own nodes. From here NodeOf works for them again only after the branch has
  // been refilled and the new nodes are registered.
  for (TSheetItem* s : {F.Alpha, F.Beta})
    s->TreeNodes().DeleteMembers();
  Nav.ExpandNode(Nav.SheetsNode);
  EXPECT_EQ(Tree.Captions(Nav.SheetsNode), (Captions{"Alpha", "Beta"}));
  EXPECT_EQ(Tree.ChildCount(NodeOf(F.Alpha)), 0) << "sheets come back without their children";
  // No child nodes exist yet, but the node is marked as having some, so it can still be expanded
  // and filled at that point.
  EXPECT_TRUE(Tree.HasChildren(NodeOf(F.Alpha)));

  // Doc's nodes go first because one of them hangs below A's node, which is deleted next.
  F.Doc->TreeNodes().DeleteMembers();
  for (TNoteItem* n : {F.A, F.B, F.Agg})
    n->TreeNodes().DeleteMembers();
  Nav.ExpandNode(Nav.NotesNode);
  EXPECT_EQ(Tree.Images(Nav.NotesNode), (Images{2, 2, 1}));
  EXPECT_TRUE(Tree.HasChildren(NodeOf(F.A)));
  // B has no attachment and so gets no mark, unlike A, which owns Doc.
  EXPECT_FALSE(Tree.HasChildren(NodeOf(F.B)));
  EXPECT_FALSE(Tree.HasChildren(NodeOf(F.Agg)));
  Nav.ExpandNode(NodeOf(F.A));
  EXPECT_EQ(Tree.Captions(NodeOf(F.A)), (Captions{"Doc"}));
  EXPECT_EQ(Tree.StaleAccess, 0);
}

TEST_F(NavTreeTest, RebuildLeavesNoRegistrationOfRemovedNodes) {
  // Builds twice more on top of SetUp, once by Rebuild and once by attaching again. Registrations
  // that were not cleared would show as multiples of 2 and 4 below.
  Nav.Rebuild();
  Nav.Attach(&F.P, &Tree);
  EXPECT_EQ(F.P.SheetTreePool().Count(), 2);
  EXPECT_EQ(F.P.PosTreePool().Count(), 4);
  EXPECT_EQ(F.A->TreeNodes().MemberCount(), 1);
  // The rename and the deletion both walk the item's registered nodes, so a leftover from an
  // earlier build would be touched here.
  F.A->SetCaption("After");
  F.A->Delete();
  EXPECT_EQ(Tree.StaleAccess, 0) << "an item touched a node of an earlier build";
  EXPECT_TRUE(Tree.NodesShowing(F.A).empty());
}

TEST_F(NavTreeTest, DetachingLetsGoOfTreeAndRegistrations) {
  // Attaching no project empties the tree and the registrations, while the project itself lives
  // on.
  Nav.Attach(nullptr, &Tree);
  EXPECT_EQ(Tree.TopCount(), 0);
  EXPECT_EQ(F.P.NoteTreePool().Count(), 0);
  EXPECT_EQ(F.A->TreeNodes().MemberCount(), 0);
  F.A->SetCaption("Later");
  EXPECT_EQ(Tree.StaleAccess, 0);
  // Without a project there is no branch to add to, and the call returns null instead of a node.
  EXPECT_EQ(Nav.AddNoteNode(F.A), nullptr);
}

// The root shows the project's file name as the file system spells it (here in UTF-8).
TEST_F(NavTreeTest, RootCaptionIsTheFileNameDecodedFromTheFileSystem) {
  // Both kinds of separator are covered: the part after the last slash or backslash becomes the
  // caption, and a name without a folder is kept whole.
  const struct {
    const char* file;
    std::string caption;
  } cases[] = {
      {"/home/u/Reisepl\xC3\xA4ne/Pl\xC3\xA4ne.jex", "Pl\xC3\xA4ne.jex"},
      {"C:\\Daten\\Caf\xC3\xA9.jex", "Caf\xC3\xA9.jex"},
      {"/home/u/\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD.jex", "\xD0\x9F\xD0\xBB\xD0\xB0\xD0\xBD.jex"},  // Cyrillic
      {"Plain.jex", "Plain.jex"},
  };
  for (const auto& c : cases) {
    TNavFixture f;
    // Set before attaching, because the root's caption is made when the tree is built.
    f.P.SetFileName(c.file);
    TFakeTree tree;
    TNavTree nav;
    nav.Attach(&f.P, &tree);
    EXPECT_EQ(tree.Caption(nav.Root), c.caption) << c.file;
  }
}
