// The search result tree on a fake tree control, with result subsets set by hand.
#include "TVEngine.h"
#include "FakeTreeControl.h"
#include "ImageList.h"
#include "NavFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Captions = std::vector<std::string>;
using Images = std::vector<int>;

// Runs the result tree's Refresh against a fixture project and checks which branches, items and
// images it shows. Tests first switch branches off with the Show flags and set the hits of a pool,
// then call Refresh, which brings the tree in line with both. Later refreshes work on the same
// tree, so node reuse, the selection and appended icons are checked across calls. Engine holds
// pointers to F.P and Tree and is therefore declared after them.
class TVEngineTest : public ::testing::Test {
protected:
  TNavFixture F;
  TFakeTree Tree;
  TTVEngine Engine{&F.P, &Tree};

  void TearDown() override { F.P.ClearSubsetMode(); }
  // Only the given notes are hits.
  void NoteHits(std::initializer_list<TNoteItem*> hits) {
    // The whole pool is emptied from the subset first, so a second call in the same test replaces
    // the earlier hits instead of adding to them.
    TNotePool& pool = F.P.NotePool();
    for (int i = 0; i < pool.AllCount(); ++i)
      pool.RemoveFromSubset(pool.AllItems(i));
    // The order of adding is the order shown: Agg, A appears as Beta, A.
    for (TNoteItem* n : hits)
      pool.AddToSubset(pool.IndexOf(n));
    pool.SetSubsetActive(true);
  }
  // Needs a Refresh before it, which makes the top node.
  TTreeControl::TNode Root() { return Tree.Top(0); }
};

TEST_F(TVEngineTest, NotesScopeShowsExactlyTheHitsInSubsetOrder) {
  Engine.ShowSheets = Engine.ShowAttachments = false;
  NoteHits({F.Agg, F.A});
  Engine.Refresh();
  ASSERT_EQ(Tree.TopCount(), 1);
  EXPECT_EQ(Tree.Caption(Root()), "Plan.jex");
  EXPECT_EQ(Tree.Captions(Root()), (Captions{"Notes"}));
  TTreeControl::TNode notes = Tree.Child(Root(), 0);
  EXPECT_EQ(Tree.Captions(notes), (Captions{"Beta", "A"}));
  EXPECT_EQ(Tree.Images(notes), (Images{1, 2}));
  EXPECT_EQ(Tree.Captions(Tree.Child(notes, 1)), (Captions{"Doc"}))
      << "a note's attachments are not restricted";
  EXPECT_EQ(Tree.Selected(), Root());
  EXPECT_TRUE(Tree.IsExpanded(notes));
}

TEST_F(TVEngineTest, FullTreeShowsSheetsNotesAttachmentsAndEachAttachmentsNote) {
  Engine.Refresh();
  // With no subset active everything is shown, and the branches stand in another order than in the
  // navigator.
  EXPECT_EQ(Tree.Captions(Root()), (Captions{"Sheets", "Notes", "Attachments"}));
  TTreeControl::TNode alpha = Tree.Child(Tree.Child(Root(), 0), 0);
  EXPECT_EQ(Tree.Captions(alpha), (Captions{"A", "B", "Beta"}));
  EXPECT_EQ(Tree.Images(alpha), (Images{4, 2, 1}));
  TTreeControl::TNode doc = Tree.Child(Tree.Child(Root(), 2), 0);
  EXPECT_EQ(Tree.Captions(doc), (Captions{"A"})) << "an attachment's one child is its note";
  EXPECT_EQ(Tree.Images(doc), (Images{2}));
}

TEST_F(TVEngineTest, RefreshReusesNodesKeepsSelectionAndTrimsCounts) {
  Engine.ShowSheets = Engine.ShowAttachments = false;
  NoteHits({F.A, F.B, F.Agg});
  Engine.Refresh();
  TTreeControl::TNode notes = Tree.Child(Root(), 0);
  TTreeControl::TNode first = Tree.Child(notes, 0);
  // Index 2 is the aggregation note, which the next set of hits leaves out; with two children
  // left, the selection falls back to index 1.
  Tree.Select(Tree.Child(notes, 2));
  NoteHits({F.B, F.A});
  Engine.Refresh();
  EXPECT_EQ(Tree.Child(notes, 0), first) << "existing nodes are reused";
  EXPECT_EQ(Tree.Captions(notes), (Captions{"B", "A"}));
  EXPECT_EQ(Tree.Selected(), Tree.Child(notes, 1))
      << "the selected index is gone: the last child is selected";
  Tree.Select(Tree.Child(notes, 0));
  // B moves from index 0 to 1. As nodes are reused in place, keeping the selected node would leave
  // the selection on another note.
  NoteHits({F.Agg, F.B});
  Engine.Refresh();
  EXPECT_EQ(Tree.Selected(), Tree.Child(notes, 1)) << "the selection follows its item";
  EXPECT_EQ(Tree.Caption(Tree.Selected()), "B");
  EXPECT_EQ(Tree.StaleAccess, 0);
}

TEST_F(TVEngineTest, SelectionBelowANodeTheRefreshDeletesLandsOnWhatIsLeft) {
  TSheetPool& sheets = F.P.SheetPool();
  auto sheetHits = [&](std::initializer_list<TSheetItem*> hits) {
    for (int i = 0; i < sheets.AllCount(); ++i)
      sheets.RemoveFromSubset(sheets.AllItems(i));
    for (TSheetItem* s : hits)
      sheets.AddToSubset(sheets.IndexOf(s));
    sheets.SetSubsetActive(true);
  };
  Engine.ShowNotes = Engine.ShowAttachments = false;
  sheetHits({F.Alpha, F.Beta});
  Engine.Refresh();
  TTreeControl::TNode branch = Tree.Child(Root(), 0);
  // A stands below both sheets, so finding the note again is not enough; its parent has to be Beta
  // too.
  Tree.Select(Tree.Child(Tree.Child(branch, 1), 0)); // A below Beta
  ASSERT_EQ(Tree.Data(Tree.Selected()), TNodeData::Of(F.A));
  sheetHits({F.Beta, F.Alpha});
  Engine.Refresh();
  EXPECT_EQ(Tree.Data(Tree.Parent(Tree.Selected())), TNodeData::Of(F.Beta))
      << "Beta moved up: its note stays selected";
  EXPECT_EQ(Tree.Data(Tree.Selected()), TNodeData::Of(F.A));

  // After the swap Alpha is child 1 of the branch, and its child 2 is the aggregation note.
  Tree.Select(Tree.Child(Tree.Child(branch, 1), 2)); // the aggregation note below Alpha
  sheetHits({F.Beta});
  Engine.Refresh(); // Alpha's node, the selection's parent, goes
  EXPECT_EQ(Tree.StaleAccess, 0) << "nothing of the deleted nodes is read";
  EXPECT_EQ(Tree.Selected(), Tree.Child(branch, 0)) << "the sheet now in its place";
}

TEST_F(TVEngineTest, FileIconsAreAppendedOncePerRefresh) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("paper.txt"));
  QFile file(path);
  // The file has to exist on disk for Doc to get an icon of its own.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  file.close();
  F.Doc->SetLocation(path.toStdString());
  TAttachment url;
  url.Note = F.B;
  url.Caption = "Site";
  url.Location = "https://example.org/";
  url.LocationKind = 1;
  F.P.AddAttachment(url);

  // The second round must not reach FixedCount + 2: icons appended by the refresh before are
  // dropped before new ones are added.
  for (int round = 0; round < 2; ++round) {
    Engine.Refresh();
    EXPECT_EQ(IL_Nav().Count(), NavImage::FixedCount + 1) << round;
  }
  TTreeControl::TNode attachments = Tree.Child(Root(), 2);
  // Doc's icon is the first one after the fixed images, so its index is FixedCount itself.
  EXPECT_EQ(Tree.Images(attachments), (Images{NavImage::FixedCount, 3}))
      << "an address keeps image 3";
  // The image list outlives this test, and others expect it to hold just the fixed images.
  IL_Nav().CutBackTo(NavImage::FixedCount);
}
