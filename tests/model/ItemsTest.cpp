// Items, membership lists and the pool base list: cascades, tree-node effects, subset view.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "ModelTestSupport.h"

namespace {

TTreeNodeHandle Node(int n) { return reinterpret_cast<TTreeNodeHandle>(static_cast<std::uintptr_t>(n)); }

// Enters an item in a tree pool under a numbered handle and returns the new tree-node item. The
// item is passed as the common TPoolItem base, so an item of one kind can be registered in the
// pool of another, as a later test does with a link in the note pool.
TTreeNodeItem* Register(TTreeNodePool& pool, TPoolItem* item, int node) {
  TTreeNodeInfo info;
  info.Item = item;
  info.Node = Node(node);
  return pool.AddTreeNode(info);
}

}  // namespace

// B is the target of AB alone, so its incoming list has exactly one member. Indexes just past
// either end give null instead of throwing, unlike Items on a pool, which throws TModelError.
TEST(RelationShipTest, MemberOutsideTheListIsNullAndTheOwnerNeverLeaves) {
  TSmallProject s;
  TRelationShip& list = s.B->LinksIn();
  ASSERT_EQ(list.MemberCount(), 1);
  EXPECT_EQ(list.Member(0), s.AB);
  EXPECT_EQ(list.Member(1), nullptr);
  EXPECT_EQ(list.Member(-1), nullptr);
  // B owns this list and is not one of its links. Asking the list to drop its owner must leave AB
  // where it is.
  list.RemoveMember(s.B);
  EXPECT_EQ(list.MemberCount(), 1);
  list.RemoveMember(s.C);  // not a member
  EXPECT_EQ(list.MemberCount(), 1);
}

// The project gains an attachment, an aggregation note on S0 and four tree nodes, one of them for
// B. Deleting A must remove only what hangs on A, so B's node 4 has to survive in the pool and
// stay out of the recorded deletions.
TEST(CascadeTest, DeletingANoteTakesAttachmentsPositionsLinksAndTreeNodes) {
  // The recorder is declared before the project. Locals are destroyed in reverse order, so it
  // outlives both the scope object that installs it and the project whose teardown may still reach
  // it.
  TRecordingUi ui;
  TScopedModelUi scoped(&ui);
  TSmallProject s;
  TAttachment a;
  a.Note = s.A;
  TAttachItem* att = s.P.AddAttachment(a);
  TNote g;
  g.NoteKind = 0;
  g.AggSheet = s.S1;
  TNoteItem* agg = s.P.AddNote(g);
  s.P.PlaceNote(agg, s.S0);
  Register(s.P.NoteTreePool(), s.A, 1);
  Register(s.P.AttachTreePool(), att, 2);
  Register(s.P.PosTreePool(), s.P.FindPosition(s.A, s.S0), 3);
  Register(s.P.NoteTreePool(), s.B, 4);

  s.A->Delete();

  EXPECT_EQ(s.P.NoteCount(), 3);  // B, C and the aggregation note
  EXPECT_FALSE(s.P.ContainsNote(s.A));
  EXPECT_TRUE(s.P.ContainsNote(agg));
  EXPECT_EQ(agg->AggSheet(), s.S1);
  EXPECT_EQ(s.P.AttachmentCount(), 0);
  // Four positions stood on S0 before: A, B, C and the aggregation note. Only A's goes, which also
  // leaves three members in the sheet's own list further down.
  EXPECT_EQ(s.P.PositionCount(), 3);
  EXPECT_EQ(s.P.LinkCount(), 1);
  EXPECT_EQ(s.P.Link(0), s.BC);
  EXPECT_EQ(s.B->LinksIn().MemberCount(), 0);
  EXPECT_EQ(s.S0->Links().MemberCount(), 1);
  EXPECT_EQ(s.R->Links().MemberCount(), 1);
  EXPECT_EQ(s.S0->Positions().MemberCount(), 3);
  // Attachments' nodes go first, then the positions', then the note's own.
  EXPECT_EQ(ui.Deleted, (std::vector<TTreeNodeHandle>{Node(2), Node(3), Node(1)}));
  EXPECT_EQ(s.P.NoteTreePool().Count(), 1);
  EXPECT_EQ(s.P.AttachTreePool().Count(), 0);
  EXPECT_EQ(s.P.PosTreePool().Count(), 0);
}

// The cases hold pointers to members, not items, because every round builds a new TSmallProject
// and the same case must pick the note and link out of that round's project.
TEST(CascadeTest, DeletingANoteTakesItsLinksFromEitherEnd) {
  // A links to B, B to C: A is only a source, C only a target, B both.
  struct Case {
    const char* Name;
    TNoteItem* TSmallProject::*Gone;
    TLinkItem* TSmallProject::*Kept; // nullptr: no link is left
  } cases[] = {
      {"the source of a link", &TSmallProject::A, &TSmallProject::BC},
      {"the target of a link", &TSmallProject::C, &TSmallProject::AB},
      {"both", &TSmallProject::B, nullptr},
  };
  for (const Case& c : cases) {
    TSmallProject s;
    // The surviving link is fetched before the deletion and later compared by address, so the
    // check proves that the same link object stays in the pool and not merely that one link is
    // left.
    TLinkItem* kept = c.Kept ? s.*c.Kept : nullptr;
    (s.*c.Gone)->Delete();
    ASSERT_EQ(s.P.LinkCount(), kept ? 1 : 0) << c.Name;
    if (kept) {
      EXPECT_EQ(s.P.Link(0), kept) << c.Name;
    }
    // No list anywhere keeps a link that is gone.
    for (TNoteItem* n : {s.A, s.B, s.C}) {
      // The project struct still holds the pointer of the deleted note. It is compared here and
      // skipped before anything is called through it.
      if (n == s.*c.Gone)
        continue;
      // Each remaining note touches the kept link at one end only. With A gone, B has BC going out
      // and C has it coming in, so both sums are 1; with B gone, both sums are 0.
      EXPECT_EQ(n->LinksIn().MemberCount() + n->LinksOut().MemberCount(), kept ? 1 : 0)
          << c.Name << ": " << n->Caption();
    }
    EXPECT_EQ(s.S0->Links().MemberCount(), kept ? 1 : 0) << c.Name;
    EXPECT_EQ(s.R->Links().MemberCount(), kept ? 1 : 0) << c.Name;
  }
}

// The extra link has A at both ends, so the cascade can reach it through the incoming and the
// outgoing list alike. It must still be deleted once: of AB, BC and the loop, only BC is left, in
// the pool and in the list of its relation type.
TEST(CascadeTest, DeletingANoteLinkedToItselfLeavesNothingBehind) {
  TSmallProject s;
  s.Link(s.A, s.A, s.S0, s.R);
  s.A->Delete();
  EXPECT_EQ(s.P.LinkCount(), 1);
  EXPECT_EQ(s.R->Links().MemberCount(), 1);
}

// A stands on both sheets and has a link on each, so the test separates what belongs to S0 from
// what belongs to the note. S0 holds three positions and the links AB and BC; S1 holds two
// positions and the link onS1.
TEST(CascadeTest, DeletingASheetTakesItsPositionsAndLinksButNotItsNotes) {
  TSmallProject s;
  s.P.PlaceNoteAt(s.A, s.S1, 5, 5);
  TLinkItem* onS1 = s.Link(s.A, s.B, s.S1, s.R);
  TNote g;
  g.NoteKind = 0;
  g.AggSheet = s.S0;
  TNoteItem* agg = s.P.AddNote(g);
  s.P.PlaceNote(agg, s.S1);

  s.S0->Delete();

  EXPECT_EQ(s.P.SheetCount(), 1);
  EXPECT_EQ(s.P.NoteCount(), 4);
  EXPECT_EQ(s.P.PositionCount(), 2);  // A and the aggregation note on S1
  EXPECT_EQ(s.P.LinkCount(), 1);
  EXPECT_EQ(s.P.Link(0), onS1);
  // A had two outgoing links, AB on S0 and onS1. B's only outgoing link was BC on S0, so its list
  // is empty although B itself remains.
  EXPECT_EQ(s.A->LinksOut().MemberCount(), 1);
  EXPECT_EQ(s.B->LinksOut().MemberCount(), 0);
  EXPECT_EQ(s.C->Positions().MemberCount(), 0);
  // The aggregation note stays until the next sync, without a dangling sheet.
  EXPECT_TRUE(s.P.ContainsNote(agg));
  EXPECT_EQ(agg->AggSheet(), nullptr);
}

// The type R must take its links along from every other list they are in, while a link of a second
// type between the same notes and on the same sheet is left alone.
TEST(CascadeTest, DeletingARelationTypeDeletesEveryLinkOfTheType) {
  TSmallProject s;
  TRelationItem* other = s.P.AddRelation(TRelation{});
  TLinkItem* kept = s.Link(s.C, s.A, s.S0, other);
  // With AB and BC this gives R 52 links. Each deletion shortens the list being worked through, so
  // a loop that simply stepped forward would skip members and leave links behind.
  for (int i = 0; i < 50; ++i) s.Link(s.A, s.C, s.S0, s.R);

  s.R->Delete();

  EXPECT_EQ(s.P.RelationCount(), 1);
  ASSERT_EQ(s.P.LinkCount(), 1);
  EXPECT_EQ(s.P.Link(0), kept);
  EXPECT_EQ(s.S0->Links().MemberCount(), 1);
  EXPECT_EQ(s.A->LinksIn().MemberCount(), 1);
  EXPECT_EQ(s.C->LinksIn().MemberCount(), 0);
  // The kept link was third in the pool, after AB and BC, at index 2. Once everything else is gone
  // its index must have moved down to 0, so the lookup has to follow deletions.
  EXPECT_EQ(s.P.LinkPool().IndexOf(kept), 0);
}

// This is the cascade seen from below: deleting a dependent item takes it out of the lists of
// everything it refers to, but never deletes those owners. All three notes are still there at the
// end.
TEST(CascadeTest, DeletingPositionsAttachmentsAndLinksLeavesTheirOwnersLists) {
  TSmallProject s;
  TAttachment a;
  a.Note = s.B;
  TAttachItem* att = s.P.AddAttachment(a);
  att->Delete();
  EXPECT_EQ(s.B->Attachments().MemberCount(), 0);
  s.P.FindPosition(s.B, s.S0)->Delete();
  EXPECT_EQ(s.B->Positions().MemberCount(), 0);
  EXPECT_EQ(s.S0->Positions().MemberCount(), 2);
  s.AB->Delete();
  // A link is in four lists at once: the source's outgoing, the target's incoming, the relation
  // type's and the sheet's. After AB is deleted the first two are empty, and the last two still
  // hold BC.
  EXPECT_EQ(s.A->LinksOut().MemberCount(), 0);
  EXPECT_EQ(s.B->LinksIn().MemberCount(), 0);
  EXPECT_EQ(s.R->Links().MemberCount(), 1);
  EXPECT_EQ(s.S0->Links().MemberCount(), 1);
  EXPECT_EQ(s.P.NoteCount(), 3);
}

// Having a position and being placed are separate questions. A record with a negative coordinate
// still counts as a position on the sheet, but one negative value is enough to make it unplaced.
// Zero is a valid coordinate, so 0,0 is placed.
TEST(ItemTest, ANoteIsPlacedOnlyWithBothCoordinatesNotNegative) {
  struct Case {
    int X, Y;
    bool Placed;
  };
  for (const Case& c : {Case{-1, -1, false}, Case{5, -1, false}, Case{-1, 5, false}, Case{0, 0, true}}) {
    TSmallProject s;
    TPosition p;
    p.Note = s.C;
    p.Sheet = s.S1;
    p.X = c.X;
    p.Y = c.Y;
    s.P.AddPosition(p);
    EXPECT_TRUE(s.C->HasPositionOn(s.S1)) << c.X << "," << c.Y;
    EXPECT_EQ(s.C->IsPlacedOn(s.S1), c.Placed) << c.X << "," << c.Y;
  }
}

// A has positions on S0 and S1, so renaming it touches three nodes: 2 and 3 for the positions, in
// the order they were made, then 1 for the note. The vectors are compared whole, so a change of
// order fails as well as a missing text.
TEST(ItemTest, RenamingRenamesTreeNodesPositionsFirst) {
  TRecordingUi ui;
  TScopedModelUi scoped(&ui);
  TSmallProject s;
  s.P.PlaceNote(s.A, s.S1);
  Register(s.P.NoteTreePool(), s.A, 1);
  Register(s.P.PosTreePool(), s.P.FindPosition(s.A, s.S0), 2);
  Register(s.P.PosTreePool(), s.P.FindPosition(s.A, s.S1), 3);
  Register(s.P.SheetTreePool(), s.S1, 4);

  s.A->SetCaption("Renamed");
  s.S1->SetCaption("Sheet");

  using P = std::pair<TTreeNodeHandle, std::string>;
  EXPECT_EQ(ui.Texts, (std::vector<P>{{Node(2), "Renamed"}, {Node(3), "Renamed"}, {Node(1), "Renamed"},
                                      {Node(4), "Sheet"}}));
  EXPECT_EQ(s.A->Caption(), "Renamed");
}

// Two nodes are registered for the position, 7 and 8, and only the first may change its image. An
// aggregation note, a negative coordinate or a position without a node must produce no image call.
TEST(ItemTest, PlacingAPositionShowsThePlacedImageOnItsFirstNode) {
  struct Case {
    const char* Name;
    bool Aggregation;
    bool WithNode;
    int Value;
    bool Expect;
  };
  for (const Case& c : {Case{"placed", false, true, 0, true}, Case{"negative", false, true, -1, false},
                        Case{"aggregation", true, true, 10, false}, Case{"no node", false, false, 10, false}}) {
    TRecordingUi ui;
    TScopedModelUi scoped(&ui);
    TSmallProject s;
    TNote n;
    n.NoteKind = c.Aggregation ? 0 : -1;
    TNoteItem* note = s.P.AddNote(n);
    s.P.PlaceNote(note, s.S1);
    TPosItem* pos = s.P.FindPosition(note, s.S1);
    if (c.WithNode) {
      Register(s.P.PosTreePool(), pos, 7);
      Register(s.P.PosTreePool(), pos, 8);
    }
    // Both setters report on their own, so the placed case records node 7 twice, once for X and
    // once for Y. A setter that waited for both coordinates would leave a single entry and fail
    // the comparison.
    pos->SetX(c.Value);
    pos->SetY(c.Value);
    using P = std::pair<TTreeNodeHandle, int>;
    EXPECT_EQ(ui.Images, c.Expect ? (std::vector<P>{{Node(7), 4}, {Node(7), 4}}) : std::vector<P>{}) << c.Name;
  }
}

TEST(ItemTest, SettersMarkTheItemModifiedButSetAggSheetDoesNot) {
  TSmallProject s;
  // Clears the marks left from building the project, so that what is checked next can come only
  // from SetAggSheet.
  s.P.SetModified(false);
  s.A->SetAggSheet(s.S1);
  EXPECT_FALSE(s.A->Modified());
  // The note's saved sheet number changes, so the project has something to save: the history
  // holds the change even though the note's own mark stays clear.
  EXPECT_TRUE(s.P.IsModified());
  // SetAggSheet has just made the project modified. Without this second reset the last check would
  // pass even if SetLineColor reported nothing to the project.
  s.P.SetModified(false);
  s.AB->SetLineColor(0x0000FF);
  EXPECT_TRUE(s.AB->Modified());
  EXPECT_TRUE(s.P.IsModified());
}

// A link is registered in the pool meant for notes. The tree-node item still keeps its item
// pointer, and deleting it must remove the node on screen and the pool entry just as for a
// matching kind.
TEST(ItemTest, TreeNodeOfAnotherKindJoinsNoListButStillDeletesItsNode) {
  TRecordingUi ui;
  TScopedModelUi scoped(&ui);
  TSmallProject s;
  TTreeNodeItem* t = Register(s.P.NoteTreePool(), s.AB, 9);
  EXPECT_EQ(t->Item(), s.AB);
  t->Delete();
  EXPECT_EQ(ui.Deleted, std::vector<TTreeNodeHandle>{Node(9)});
  EXPECT_EQ(s.P.NoteTreePool().Count(), 0);
}

// Add answers true for an item that is already in the pool, so the result does not tell a new item
// from a known one. The count stays at 3 and neither the pool nor the project becomes modified.
TEST(PoolItemListTest, AddingAnItemTwiceChangesNothing) {
  TSmallProject s;
  s.P.SetModified(false);
  EXPECT_TRUE(s.P.NotePool().Add(s.A));
  EXPECT_EQ(s.P.NoteCount(), 3);
  EXPECT_FALSE(s.P.NotePool().Modified());
  EXPECT_FALSE(s.P.IsModified());
}

// Deletes the last, the first, two neighbours and some others out of 40 notes, then checks that
// index to item and item to index still agree for the remaining 33.
TEST(PoolItemListTest, IndexOfStaysExactThroughDeletionsInAnyOrder) {
  TContainer p;
  std::vector<TNoteItem*> notes;
  for (int i = 0; i < 40; ++i) notes.push_back(p.AddNote(TNote{}));
  for (int i : {39, 0, 17, 18, 5, 30, 1}) {
    notes[static_cast<std::size_t>(i)]->Delete();
    // The slot is emptied but kept, so the numbers in the list go on meaning original places: 18
    // is still the note created nineteenth after 0 and 17 are gone. The empty slots are squeezed
    // out only after the loop.
    notes[static_cast<std::size_t>(i)] = nullptr;
  }
  std::erase(notes, nullptr);
  ASSERT_EQ(p.NoteCount(), static_cast<int>(notes.size()));
  for (int i = 0; i < p.NoteCount(); ++i) {
    EXPECT_EQ(p.Note(i), notes[static_cast<std::size_t>(i)]);
    EXPECT_EQ(p.NotePool().IndexOf(notes[static_cast<std::size_t>(i)]), i);
  }
  TNoteItem* added = p.AddNote(TNote{});
  EXPECT_EQ(p.NotePool().IndexOf(added), p.NoteCount() - 1);
  TContainer other;
  // An item that belongs to another container is reported as -1, not looked up by the index it has
  // at home.
  EXPECT_EQ(other.NotePool().IndexOf(added), -1);
}

// Follows one subset through every operation. Count and Items work on the subset while it is
// active, whereas IndexOf, and the numbers given to AddToSubset, refer to the full pool.
TEST(PoolItemListTest, SubsetViewRestrictsCountAndItemsButNotIndexOf) {
  TSmallProject s;
  TNotePool& pool = s.P.NotePool();
  pool.SetSubsetActive(true);
  EXPECT_EQ(pool.Count(), 0);  // the subset was taken when the pool was empty
  pool.ResetSubset();
  EXPECT_EQ(pool.Count(), 3);
  // The subset is now B, C. The next two calls take full-pool indexes: 1 means B, which is not
  // entered twice, and 0 means A, which goes to the end, giving B, C, A.
  pool.RemoveFromSubset(s.A);
  pool.AddToSubset(1);  // B, already there
  pool.AddToSubset(0);  // A again, now last
  EXPECT_EQ(pool.Count(), 3);
  EXPECT_EQ(pool.Items(0), s.B);
  EXPECT_EQ(pool.Items(2), s.A);
  EXPECT_EQ(pool.IndexOf(s.A), 0);
  // A new note joins the full pool and the active subset, at the end of both: B, C, A, D. Deleting
  // B then takes it out of both and leaves C, A, D in view.
  TNoteItem* d = s.P.AddNote(TNote{});
  EXPECT_EQ(pool.Count(), 4);
  EXPECT_EQ(pool.Items(3), d);
  s.B->Delete();
  EXPECT_EQ(pool.Count(), 3);
  EXPECT_EQ(pool.Items(0), s.C);
  EXPECT_TRUE(s.P.ContainsNote(s.C));
  pool.RemoveFromSubset(s.C);
  EXPECT_FALSE(s.P.ContainsNote(s.C));  // Contains follows Items
  // After C left, the subset is A, D, so index 2 is out of range although the full pool still has
  // three notes. Switching the subset off brings C back into view.
  EXPECT_THROW(pool.Items(2), TModelError);
  pool.SetSubsetActive(false);
  EXPECT_EQ(pool.Count(), 3);
  EXPECT_THROW(pool.Items(3), TModelError);
  EXPECT_THROW(pool.Items(-1), TModelError);
}

// Numbers at the ends of what a data file can hold load held within what the drawing carries,
// and a save writes the held values.
TEST(ItemTest, ExtremeNumbersFromAFileAreHeldWithinWhatTheDrawingCarries) {
  const int L = SheetUnitLimit;
  TTempDir dir;
  TContainer p;
  p.LoadProject((FixtureDir() / "Extreme.jex").string());
  ASSERT_EQ(p.SheetCount(), 3);
  ASSERT_EQ(p.NoteCount(), 4);
  ASSERT_EQ(p.PositionCount(), 9);
  ASSERT_EQ(p.LinkCount(), 5);
  // The second container reads what the first one wrote, so running the same table over both shows
  // that the held values, not the original extremes, went into the files.
  p.SaveProject((dir.Path() / "Held.jex").string());
  TContainer again;
  again.LoadProject((dir.Path() / "Held.jex").string());
  for (TContainer* c : {&p, &again}) {
    // The table is built anew for each container because its values are read at that moment.
    // Sizes, coordinates and handles are held between -L and L, while zoom, pen width and logo
    // cell have 0 as their lower end.
    const struct {
      const char* Name;
      int Value, Held;
    } cases[] = {
        {"sheet width INT_MAX", c->Sheet(0)->Width(), L},
        {"sheet height INT_MAX", c->Sheet(0)->Height(), L},
        {"sheet width INT_MIN", c->Sheet(1)->Width(), -L},
        {"sheet height INT_MIN + 1", c->Sheet(1)->Height(), -L},
        {"sheet zoom INT_MIN", c->Sheet(1)->Zoom(), 0},
        {"sheet zoom INT_MAX", c->Sheet(2)->Zoom(), MaxSheetZoom},
        {"sheet zoom 80", c->Sheet(0)->Zoom(), 80},
        {"sheet width 9999", c->Sheet(2)->Width(), 9999},
        {"note width INT_MAX", c->Note(0)->Width(), L},
        {"note height INT_MIN", c->Note(1)->Height(), -L},
        {"note width 80", c->Note(2)->Width(), 80},
        {"logo cell INT_MAX", c->Note(2)->LogoPos(), 8},
        {"logo cell INT_MIN", c->Note(3)->LogoPos(), 0},
        {"logo cell 8", c->Note(1)->LogoPos(), 8},
        {"x INT_MAX", c->Position(0)->X(), L},
        {"y INT_MAX", c->Position(0)->Y(), L},
        {"x INT_MAX - 1", c->Position(2)->X(), L},
        {"x 100", c->Position(1)->X(), 100},
        {"x INT_MIN", c->Position(8)->X(), -L},
        {"handle INT_MAX", c->Link(0)->Ctrl1X(), L},
        {"handle INT_MIN", c->Link(0)->Ctrl2Y(), -L},
        {"handle INT_MIN + 1", c->Link(1)->Ctrl2Y(), -L},
        {"handle 50", c->Link(2)->Ctrl1X(), 50},
        {"pen INT_MAX", c->Link(0)->LineWidth(), MaxLineWidth},
        {"pen INT_MIN", c->Link(2)->LineWidth(), 0},
        {"pen 10", c->Link(1)->LineWidth(), 10},
    };
    for (const auto& k : cases) EXPECT_EQ(k.Value, k.Held) << k.Name << (c == &p ? "" : " (saved)");
    // Holding at -L keeps the sign. Had the coordinate been raised to 0 instead, an unplaced
    // position could turn into one placed at the edge of the sheet.
    EXPECT_FALSE(c->Position(8)->IsPlaced()) << "a position held at -L is still not placed";
  }
}

// Setters hold what they are given the same way; values inside the bounds are kept as they are.
TEST(ItemTest, SettersHoldExtremeNumbers) {
  const int L = SheetUnitLimit;
  TContainer p;
  TSheetItem* sheet = p.AddSheet(TSheet{});
  TNoteItem* note = p.AddNote(TNote{});
  ASSERT_TRUE(p.PlaceNoteAt(note, sheet, 10, 10));
  TPosItem* pos = p.FindPosition(note, sheet);
  TRelationItem* rel = p.AddRelation(TRelation{});
  // One note serves as both ends, since the link is needed only for its control points and its pen
  // width.
  TLinkItem* link = p.AddLink(note, note, rel, sheet);
  const struct {
    const char* Name;
    // The setters and getters capture the items by reference and are called within this test,
    // while those locals exist. They let one loop check thirteen properties that belong to four
    // kinds of item.
    std::function<void(int)> Set;
    std::function<int()> Get;
    int Low, High;  // what INT_MIN and INT_MAX become
  } cases[] = {
      {"sheet width", [&](int v) { sheet->SetWidth(v); }, [&] { return sheet->Width(); }, -L, L},
      {"sheet height", [&](int v) { sheet->SetHeight(v); }, [&] { return sheet->Height(); }, -L, L},
      {"sheet zoom", [&](int v) { sheet->SetZoom(v); }, [&] { return sheet->Zoom(); }, 0, MaxSheetZoom},
      {"note width", [&](int v) { note->SetWidth(v); }, [&] { return note->Width(); }, -L, L},
      {"note height", [&](int v) { note->SetHeight(v); }, [&] { return note->Height(); }, -L, L},
      {"logo cell", [&](int v) { note->SetLogoPos(v); }, [&] { return note->LogoPos(); }, 0, 8},
      {"x", [&](int v) { pos->SetX(v); }, [&] { return pos->X(); }, -L, L},
      {"y", [&](int v) { pos->SetY(v); }, [&] { return pos->Y(); }, -L, L},
      {"handle 1 x", [&](int v) { link->SetCtrl1X(v); }, [&] { return link->Ctrl1X(); }, -L, L},
      {"handle 1 y", [&](int v) { link->SetCtrl1Y(v); }, [&] { return link->Ctrl1Y(); }, -L, L},
      {"handle 2 x", [&](int v) { link->SetCtrl2X(v); }, [&] { return link->Ctrl2X(); }, -L, L},
      {"handle 2 y", [&](int v) { link->SetCtrl2Y(v); }, [&] { return link->Ctrl2Y(); }, -L, L},
      {"pen", [&](int v) { link->SetLineWidth(v); }, [&] { return link->LineWidth(); }, 0, MaxLineWidth},
  };
  for (const auto& c : cases) {
    c.Set(INT_MIN);
    EXPECT_EQ(c.Get(), c.Low) << c.Name;
    c.Set(INT_MAX);
    EXPECT_EQ(c.Get(), c.High) << c.Name;
    // Both bounds are allowed values, so setting Low or High must return it unchanged. 7 lies
    // inside every range here, even the narrowest, the logo cell's 0 to 8.
    for (int inside : {c.Low, c.High, 7}) {
      c.Set(inside);
      EXPECT_EQ(c.Get(), inside) << c.Name;
    }
  }
}
