// The project container: file names, load/save order and safety, and the editing operations.
#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "SaveTransaction.h"

using namespace std::string_literals;

// The stem ends at the first dot after the last slash, so "/work/Plan.second.jex" and
// "/work/Plan.jex" share one set of data files, while the dot in the folder "/a.b/" does not
// count.
TEST(FileNameTest, DataFilesAreNamedAfterTheProjectFile) {
  struct Case {
    std::string Project, Sheets;
  };
  // With no dot, the stem still loses a character: "/w/Plan" gives "Pla" and the one-letter "/w/x"
  // gives an empty stem, just as "/w/.jex" does.
  for (const Case& c : {Case{"/work/Plan.jex", "/work/Plan_Sht.dat"}, Case{"/work/Plan.second.jex", "/work/Plan_Sht.dat"},
                        Case{"/a.b/c.jex", "/a.b/c_Sht.dat"}, Case{"Plan.jex", "Plan_Sht.dat"},
                        // The scan never takes the name's last character.
                        Case{"/w/Plan", "/w/Pla_Sht.dat"}, Case{"/w/x", "/w/_Sht.dat"}, Case{"/w/.jex", "/w/_Sht.dat"}}) {
    EXPECT_EQ(TContainer::DataFileNames(c.Project).Sheets, c.Sheets) << c.Project;
  }
  const TDataFileNames n = TContainer::DataFileNames("/w/P.jex");
  EXPECT_EQ(std::vector<std::string>({n.Sheets, n.Notes, n.Relations, n.Positions, n.Attachments, n.Links}),
            std::vector<std::string>({"/w/P_Sht.dat", "/w/P_Not.dat", "/w/P_Rel.dat", "/w/P_Pos.dat", "/w/P_Att.dat",
                                      "/w/P_Lnk.dat"}));
}

// The bar is handed over before the load, since all its positions are reported from within
// LoadProject.
TEST(StorageTest, LoadMovesTheProgressBarThroughTheSixFiles) {
  TContainer p;
  TRecordingBar bar;
  p.SetProgressBar(&bar);
  p.LoadProject((FixtureDir() / "Plan.jex").string());
  EXPECT_EQ(bar.Min, 0);
  EXPECT_EQ(bar.Max, 6);
  // Seven reports for six files: 0 before the first file, then one step after another up to Max.
  EXPECT_EQ(bar.Positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  // Appending an empty path adds the trailing separator that Directory() carries.
  EXPECT_EQ(p.Directory(), (FixtureDir() / "").string());
  EXPECT_EQ(p.FileName(), "Noname.jex");  // the caller names the project
}

// Follows the flag through both of its sources: the container's edits and the removals made
// through an item, which bypass the container's own methods.
TEST(StorageTest, ModifiedFollowsEditsAndIsClearedBySaveAndImport) {
  TTempDir dir;
  TContainer p;
  EXPECT_FALSE(p.IsModified());
  TSheetItem* s = p.AddSheet(TSheet{});
  EXPECT_TRUE(p.IsModified());
  p.SaveProject(dir / "P.jex");
  EXPECT_FALSE(p.IsModified());
  s->Delete();
  EXPECT_TRUE(p.IsModified());  // the pool's own flag records the removal
  // An import counts as a fresh state even though it adds items to a container with an unsaved
  // removal. It also moves Directory() to the imported project's folder.
  p.ImportProject((FixtureDir() / "Plan.jex").string());
  EXPECT_FALSE(p.IsModified());
  EXPECT_EQ(p.Directory(), (FixtureDir() / "").string());
}

// A save must replace all files or none. The test compares each data file's bytes before and after
// a save that breaks off at its last temporary file.
TEST(StorageTest, AFailedSaveLeavesTheOldFilesAsTheyWere) {
  TTempDir dir;
  TSmallProject s;
  s.P.SaveProject(dir / "P.jex");
  std::vector<std::string> before;
  const TDataFileNames names = TContainer::DataFileNames(dir / "P.jex");
  const std::vector<std::string> files = {names.Attachments, names.Notes, names.Positions, names.Links, names.Sheets,
                                          names.Relations};
  for (const std::string& f : files) before.push_back(ReadBytes(f));

  // The project must differ from what is on disk. With equal content, a file replaced too early
  // would have the same bytes and go unnoticed.
  s.A->SetCaption("changed");
  s.P.AddNote(TNote{});
  // The relation types are written last (after the header and five files); writing them fails.
  static int created;
  // A static is initialised once per process, so a repeated run would start at 7 and the hook
  // would not throw. It is static so that the lambda can count without a capture.
  created = 0;
  // The hook is called at every named step of a save. Counting "temporary created" picks out one
  // file, and the exception stands for a write error at that moment.
  jexdata::SetSaveStepHook([](const char* step) {
    if (std::string_view(step) == "temporary created" && ++created == 7) throw TModelError("No space left on device");
  });
  EXPECT_THROW(s.P.SaveProject(dir / "P.jex"), TModelError);
  // The hook is not tied to this container; left in place, it would also be called by the saves of
  // later tests.
  jexdata::SetSaveStepHook(nullptr);
  // Confirms that the failure came at the seventh file, after six temporaries existed. An earlier
  // exception would leave the clean-up of those six untested.
  EXPECT_EQ(created, 7);

  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ReadBytes(files[i]), before[i]) << files[i];
  // The flag may drop only after a complete save; otherwise the changed caption and the new note
  // could be lost without a prompt.
  EXPECT_TRUE(s.P.IsModified());
  // No temporary file is left behind.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) left.push_back(e.path().filename().string());
  // The directory iterator promises no order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"P.jex", "P_Att.dat", "P_Lnk.dat", "P_Not.dat", "P_Pos.dat", "P_Rel.dat",
                                            "P_Sht.dat"}));
}

// One missing folder is created silently. With two missing levels the save throws and the user
// gets a message as well.
TEST(StorageTest, SavingIntoAMissingFolderCreatesOneLevelOrSaysSo) {
  TTempDir dir;
  TRecordingUi ui;
  TScopedModelUi scoped(&ui);
  TSmallProject s;
  s.P.SaveProject(dir / "new/P.jex");
  EXPECT_TRUE(std::filesystem::exists(dir / "new/P_Not.dat"));
  // A successful save moves the project's directory to the new place, trailing slash included.
  EXPECT_EQ(s.P.Directory(), dir / "new/");
  EXPECT_TRUE(ui.Messages.empty());

  EXPECT_THROW(s.P.SaveProject(dir / "a/b/P.jex"), TModelError);
  EXPECT_EQ(ui.Messages, std::vector<std::string>{"Error Creating Directory"});
}

TEST(AddTest, AddsTellTheNavigatorsExceptLinks) {
  TRecordingUi ui;
  // Installed before the container exists, so that its calls reach the recorder. Locals die in
  // reverse order, so the container goes first and the recorder last.
  TScopedModelUi scoped(&ui);
  TContainer p;
  TNoteItem* n = p.AddNote(TNote{});
  TSheetItem* s = p.AddSheet(TSheet{});
  TRelationItem* r = p.AddRelation(TRelation{});
  TAttachment a;
  a.Note = n;
  TAttachItem* att = p.AddAttachment(a);
  p.PlaceNote(n, s);
  // PlaceNote returns a bool, so the position it created has to be looked up for the comparison
  // below.
  TPosItem* pos = p.FindPosition(n, s);
  p.AddLink(n, n, r, s);
  // One refresh per added item, in the order of the calls. The position counts although PlaceNote
  // made it indirectly; the link leaves no entry.
  EXPECT_EQ(ui.Refreshed, (std::vector<TPoolItem*>{n, s, r, att, pos}));
  EXPECT_EQ(p.LinkCount(), 1);
}

TEST(AddTest, AddLinkNeedsARelationTypeAndDrawsHandlesInRange) {
  TRecordingUi ui;
  TScopedModelUi scoped(&ui);
  TContainer p;
  TNoteItem* n = p.AddNote(TNote{});
  TSheetItem* s = p.AddSheet(TSheet{});
  // A null relation type is a refusal, not a crash: the result is null, the user is told, and the
  // pool stays empty.
  EXPECT_EQ(p.AddLink(n, n, nullptr, s), nullptr);
  EXPECT_EQ(ui.Messages, std::vector<std::string>{"There are no relation types available..."});
  EXPECT_EQ(p.LinkCount(), 0);

  TRelationItem* r = p.AddRelation(TRelation{});
  // The handles are drawn anew for each link, so one link could fall in range by chance; thirty
  // make a wrong bound likely to show. The first handle lies in 0 to 49 on both axes, the second
  // in -49 to 0.
  for (int i = 0; i < 30; ++i) {
    TLinkItem* l = p.AddLink(n, n, r, s);
    ASSERT_NE(l, nullptr);
    EXPECT_GE(l->Ctrl1X(), 0);
    EXPECT_LE(l->Ctrl1X(), 49);
    EXPECT_GE(l->Ctrl1Y(), 0);
    EXPECT_LE(l->Ctrl1Y(), 49);
    EXPECT_GE(l->Ctrl2X(), -49);
    EXPECT_LE(l->Ctrl2X(), 0);
    EXPECT_GE(l->Ctrl2Y(), -49);
    EXPECT_LE(l->Ctrl2Y(), 0);
    EXPECT_EQ(l->LineStyle(), 1);
    EXPECT_EQ(l->ArrowKind(), 2);
    EXPECT_EQ(l->Relation(), r);
  }
}

// A false result means that nothing was added. Any existing position for the pair blocks a second
// one, even an unplaced one, so the count stays at three.
TEST(PlaceTest, PlaceNoteAddsAnUnplacedPositionOnlyOnce) {
  TSmallProject s;
  EXPECT_FALSE(s.P.PlaceNote(s.C, s.S0));  // C already has an unplaced position there
  EXPECT_EQ(s.P.PositionCount(), 3);
  EXPECT_TRUE(s.P.PlaceNote(s.C, s.S1));
  TPosItem* pos = s.P.FindPosition(s.C, s.S1);
  ASSERT_NE(pos, nullptr);
  // The pair -1, -1 marks a position that exists but has no place on the sheet yet.
  EXPECT_EQ(pos->X(), -1);
  EXPECT_EQ(pos->Y(), -1);
}

// The rightmost X that is kept is 1000 - 80 = 920, the lowest Y 800 - 50 = 750. Anything beyond
// goes to one less than that limit, so 921 becomes 919 and 751 becomes 749. Negative values become
// 0.
TEST(PlaceTest, PlaceNoteAtClampsIntoTheSheet) {
  struct Case {
    int X, Y, WantX, WantY;
  };
  // Sheet 1000 x 800, note 80 x 50.
  for (const Case& c : {Case{-5, -1, 0, 0}, Case{920, 750, 920, 750}, Case{921, 751, 919, 749},
                        Case{5000, 5000, 919, 749}}) {
    // A new project for each case keeps A without a position on S1, so every case goes through
    // creating one.
    TSmallProject s;
    s.S1->SetWidth(1000);
    s.S1->SetHeight(800);
    EXPECT_TRUE(s.P.PlaceNoteAt(s.A, s.S1, c.X, c.Y));
    TPosItem* pos = s.P.FindPosition(s.A, s.S1);
    EXPECT_EQ(pos->X(), c.WantX) << c.X;
    EXPECT_EQ(pos->Y(), c.WantY) << c.Y;
  }
}

// The unplaced position is reused, not replaced: the count stays at three, and the pointer fetched
// before the call sees the new coordinates.
TEST(PlaceTest, PlaceNoteAtMovesAnExistingPosition) {
  TSmallProject s;
  TPosItem* pos = s.P.FindPosition(s.C, s.S0);
  EXPECT_TRUE(s.P.PlaceNoteAt(s.C, s.S0, 40, 60));
  EXPECT_EQ(s.P.PositionCount(), 3);
  EXPECT_EQ(pos->X(), 40);
  EXPECT_EQ(pos->Y(), 60);
  EXPECT_TRUE(s.C->IsPlacedOn(s.S0));
}

// Width and height must be at least 20, X and Y at least 0. One bad value rejects the whole call,
// so the old 10, 10 and 80 x 50 remain; no part of the bounds is applied.
TEST(ChangeTest, SetNoteBoundsIgnoresTooSmallOrNegativeBounds) {
  struct Case {
    int X, Y, W, H;
    bool Changes;
  };
  for (const Case& c : {Case{1, 2, 19, 30, false}, Case{1, 2, 30, 19, false}, Case{-1, 2, 30, 30, false},
                        Case{1, -2, 30, 30, false}, Case{1, 2, 20, 20, true}}) {
    TSmallProject s;
    s.P.SetNoteBounds(c.X, c.Y, c.W, c.H, s.A, s.S0);
    TPosItem* pos = s.P.FindPosition(s.A, s.S0);
    EXPECT_EQ(pos->X(), c.Changes ? c.X : 10);
    EXPECT_EQ(pos->Y(), c.Changes ? c.Y : 10);
    // The size belongs to the note and the place to its position on one sheet, so a single call
    // changes two items.
    EXPECT_EQ(s.A->Width(), c.Changes ? c.W : 80);
    EXPECT_EQ(s.A->Height(), c.Changes ? c.H : 50);
  }
  TSmallProject s;
  // Without a position on that sheet the size stays as well, although the note itself exists.
  s.P.SetNoteBounds(1, 1, 30, 30, s.A, s.S1);  // no position there: nothing
  EXPECT_EQ(s.A->Width(), 80);
}

// The link is replaced instead of altered, so callers must go on with the returned pointer. Asking
// for the relation type it already has returns the same link untouched.
TEST(ChangeTest, ChangeLinkRelationReplacesTheLinkWithACopy) {
  TSmallProject s;
  EXPECT_EQ(s.P.ChangeLinkRelation(s.AB, s.R), s.AB);
  TRelationItem* other = s.P.AddRelation(TRelation{});
  s.AB->SetCtrl1X(7);
  s.AB->SetLineStyle(0);
  s.AB->SetLineWidth(4);
  s.AB->SetLineColor(0x123456);
  // Read before the change, because the old link must not be touched after it.
  const int aux = s.AB->Aux();
  TLinkItem* changed = s.P.ChangeLinkRelation(s.AB, other);
  // The old link is gone (its memory may well be reused by the new one).
  EXPECT_EQ(s.P.LinkCount(), 2);
  // The note's list must hold the copy and no longer the old link; a leftover entry would point at
  // a deleted item.
  EXPECT_EQ(s.A->LinksOut().MemberCount(), 1);
  EXPECT_EQ(s.A->LinksOut().Member(0), changed);
  EXPECT_EQ(changed->Relation(), other);
  EXPECT_EQ(changed->FromNote(), s.A);
  EXPECT_EQ(changed->ToNote(), s.B);
  EXPECT_EQ(changed->Sheet(), s.S0);
  EXPECT_EQ(changed->Ctrl1X(), 7);
  EXPECT_EQ(changed->LineStyle(), 0);
  EXPECT_EQ(changed->LineWidth(), 4);
  EXPECT_EQ(changed->LineColor(), 0x123456u);
  EXPECT_EQ(changed->Aux(), aux);
  // The first relation type had two links, AB and BC. One has moved to the other type, so each now
  // lists one.
  EXPECT_EQ(s.R->Links().MemberCount(), 1);
  EXPECT_EQ(other->Links().MemberCount(), 1);
}

TEST(ChangeTest, SyncAggregationNotesFollowsTheirSheets) {
  TRecordingUi ui;
  TScopedModelUi scoped(&ui);
  TSmallProject s;
  TSheet extra;
  extra.Caption = "Gone";
  TSheetItem* gone = s.P.AddSheet(extra);
  // Makes a note that stands for a sheet: kind 0 together with AggSheet. Placing it on S0 gives it
  // a position, as in a real project.
  auto aggFor = [&](TSheetItem* sheet) {
    TNote n;
    n.NoteKind = 0;
    n.AggSheet = sheet;
    TNoteItem* note = s.P.AddNote(n);
    s.P.PlaceNote(note, s.S0);
    return note;
  };
  TNoteItem* keep = aggFor(s.S1);
  TNoteItem* lose = aggFor(gone);
  TTreeNodeInfo info;
  info.Item = keep;
  // The node uses its own address as its handle, so the recorded text change can be matched to
  // this note.
  info.Node = &info;
  s.P.NoteTreePool().AddTreeNode(info);
  gone->Delete();
  s.S1->SetCaption("Renamed");
  s.S1->SetColor(0x00ABCDEF);

  s.P.SyncAggregationNotes();

  // The note may already be deleted, so its pointer is used just as a value to search for and is
  // not followed.
  EXPECT_FALSE(s.P.ContainsNote(lose));
  ASSERT_TRUE(s.P.ContainsNote(keep));
  EXPECT_EQ(keep->Caption(), "Renamed");
  EXPECT_EQ(keep->Color(), 0x00ABCDEFu);
  EXPECT_EQ(s.A->Caption(), "A");
  // A, B, C and the kept aggregation note; the one whose sheet was deleted is gone.
  EXPECT_EQ(s.P.NoteCount(), 4);
  EXPECT_EQ(ui.Texts.back(), (std::pair<TTreeNodeHandle, std::string>{&info, "Renamed"}));
}

// Covers the whole way of a rename: from the sheet to its aggregation note, on to the tree, then
// into the saved file and a second load.
TEST(ChangeTest, RenamingASheetRenamesTheNotesStandingForIt) {
  TRecordingUi ui;
  TScopedModelUi scoped(&ui);
  TTempDir dir;
  {
    TSmallProject s;
    TNote agg = TSmallProject::Note("S1");
    agg.NoteKind = 0;
    agg.AggSheet = s.S1;
    s.P.PlaceNote(s.P.AddNote(agg), s.S0);
    // A plain note of the same name is not the sheet's.
    s.P.PlaceNote(s.P.AddNote(TSmallProject::Note("S1")), s.S0);
    s.P.SaveProject(dir / "P.jex");
  }
  // Loaded from disk, as a user meets it, then renamed as the navigator or a property window does.
  TContainer p;
  p.LoadProject(dir / "P.jex");
  // Saving and loading keep the order of the notes: A, B and C take 0 to 2, the aggregation note
  // is 3 and the plain namesake 4.
  ASSERT_EQ(p.NoteCount(), 5);
  TNoteItem* agg = p.Note(3);
  TNoteItem* plain = p.Note(4);
  ASSERT_TRUE(agg->IsAggregation());
  // The file stores no pointers, so the load has to tie the note to the sheet object of the new
  // container for the rename to find it.
  ASSERT_EQ(agg->AggSheet(), p.Sheet(1));
  TTreeNodeInfo info;
  info.Item = agg;
  info.Node = &info;
  p.NoteTreePool().AddTreeNode(info);
  p.SetModified(false);

  p.Sheet(1)->SetCaption("Kitchen");
  EXPECT_EQ(agg->Caption(), "Kitchen");
  EXPECT_EQ(plain->Caption(), "S1");
  EXPECT_EQ(p.Sheet(0)->Caption(), "S0");
  // Searches all recorded texts, since other tree updates may come before or after this one.
  EXPECT_TRUE(ui.Texts.end() != std::find(ui.Texts.begin(), ui.Texts.end(),
                                          std::pair<TTreeNodeHandle, std::string>{&info, "Kitchen"}))
      << "the tree still shows the old name";
  p.SaveProject(dir / "P.jex");
  const std::string notes = ReadBytes(dir / "P_Not.dat");
  EXPECT_NE(notes.find("Kitchen"), std::string::npos);
  TContainer again;
  again.LoadProject(dir / "P.jex");
  EXPECT_EQ(again.Note(3)->Caption(), "Kitchen");
  EXPECT_EQ(again.Note(4)->Caption(), "S1");
}

// An aggregation note stands for the notes on its sheet. Links between those notes and notes
// placed on the viewed sheet are shown at it.
TEST(QueryTest, AggregatedLinksReachTheNotesAroundTheAggregationNote) {
  TSmallProject s;  // A, B placed on S0; C unplaced on S0
  // S1 holds X and Y; an aggregation note G for S1 sits on S0.
  TNoteItem* x = s.P.AddNote(TSmallProject::Note("X"));
  TNoteItem* y = s.P.AddNote(TSmallProject::Note("Y"));
  s.P.PlaceNoteAt(x, s.S1, 0, 0);
  // Y's position on S1 is unplaced, yet its link appears in the result below: having a position on
  // the aggregated sheet is enough. The far end, by contrast, must really be placed.
  s.P.PlaceNote(y, s.S1);
  TNote g;
  g.NoteKind = 0;
  g.AggSheet = s.S1;
  TNoteItem* agg = s.P.AddNote(g);

  EXPECT_TRUE(s.P.AggregatedLinks(agg, s.S0).empty());  // not on S0 yet
  s.P.PlaceNoteAt(agg, s.S0, 400, 400);
  EXPECT_TRUE(s.P.IsAggregatedOn(s.S1, s.S0));
  // The relation has a direction: S1 is represented on S0, not the other way round.
  EXPECT_FALSE(s.P.IsAggregatedOn(s.S0, s.S1));

  TLinkItem* xa = s.Link(x, s.A, s.S1, s.R);
  TLinkItem* bx = s.Link(s.B, x, s.S0, s.R);
  s.Link(x, s.C, s.S1, s.R);                 // C is not placed on S0
  TLinkItem* ya = s.Link(y, s.A, s.S1, s.R);
  TLinkItem* xb = s.Link(x, s.B, s.S1, s.R);
  // Not the order of creation. The links are grouped by inner note, X before Y, with outgoing
  // links before incoming ones. The link bx counts although it was made on S0.
  EXPECT_EQ(s.P.AggregatedLinks(agg, s.S0), (std::vector<TLinkItem*>{xa, xb, bx, ya}));
  EXPECT_TRUE(s.P.AggregatedLinks(s.A, s.S0).empty());

  // Told which notes are placed (as a repaint does), the answer is the same; the caller decides.
  const std::unordered_set<const TNoteItem*> placedSet{s.A, s.B, agg};
  const auto placed = [&placedSet](const TNoteItem* n) { return placedSet.count(n) > 0; };
  std::vector<TLinkItem*> out{xa}; // what was there before is replaced
  s.P.AggregatedLinks(agg, s.S0, placed, out);
  EXPECT_EQ(out, (std::vector<TLinkItem*>{xa, xb, bx, ya}));
  // With A as the sole accepted far end, the two links to B drop out, even though B is placed.
  s.P.AggregatedLinks(agg, s.S0, [&s](const TNoteItem* n) { return n == s.A; }, out);
  EXPECT_EQ(out, (std::vector<TLinkItem*>{xa, ya}));
  // A plain note has no aggregated links, and the vector must still be emptied of the earlier
  // result.
  s.P.AggregatedLinks(s.A, s.S0, placed, out);
  EXPECT_TRUE(out.empty());
}

// A note reached by two links counts twice, in the number and in the width. A linked note with any
// position on the sheet is left out.
TEST(QueryTest, UnplacedLinkedNotesAreCountedPerLink) {
  TSmallProject s;
  TNoteItem* far = s.P.AddNote(TSmallProject::Note("far"));
  far->SetWidth(30);
  s.Link(s.A, far, s.S0, s.R);
  s.Link(far, s.A, s.S0, s.R);
  s.Link(s.A, s.C, s.S0, s.R);  // C has a (not placed) position on S0: not counted
  // B is placed on S0 and C has a position there, so far remains with two links: 30 + 30 = 60.
  EXPECT_EQ(s.P.UnplacedLinkedWidth(s.A, s.S0), 60);
  EXPECT_EQ(s.P.UnplacedLinkedCount(s.A, s.S0), 2);
  EXPECT_EQ(s.P.UnplacedLinkedWidth(s.A, s.S1), 80 + 30 + 30 + 80);  // B, far twice, C
  EXPECT_EQ(s.P.UnplacedLinkedCount(s.A, s.S1), 4);
  far->SetWidth(-500);
  // The result is 0, not -1000, so callers can use it as a width.
  EXPECT_EQ(s.P.UnplacedLinkedWidth(s.A, s.S0), 0);
}

// LinkExists compares direction, sheet and relation type. LinkIsOnSheet asks for the link's own
// sheet, while LinkVisibleOn asks whether both end notes are placed on the given one.
TEST(QueryTest, LinkQueries) {
  TSmallProject s;
  EXPECT_TRUE(s.P.LinkExists(s.A, s.B, s.S0, s.R));
  EXPECT_FALSE(s.P.LinkExists(s.B, s.A, s.S0, s.R));
  EXPECT_FALSE(s.P.LinkExists(s.A, s.B, s.S1, s.R));
  EXPECT_TRUE(s.P.LinkIsOnSheet(s.AB, s.S0));
  EXPECT_FALSE(s.P.LinkIsOnSheet(s.AB, s.S1));
  EXPECT_TRUE(s.P.LinkVisibleOn(s.AB, s.S0));
  EXPECT_FALSE(s.P.LinkVisibleOn(s.BC, s.S0));  // C is not placed
  s.P.PlaceNoteAt(s.A, s.S1, 1, 1);
  s.P.PlaceNoteAt(s.B, s.S1, 1, 1);
  EXPECT_TRUE(s.P.LinkVisibleOn(s.AB, s.S1));  // drawable wherever both notes are placed
}

TEST(QueryTest, FindPositionAndLinkWithIndexTakeTheLastMatch) {
  TSmallProject s;
  TPosition dup;
  dup.Note = s.A;
  dup.Sheet = s.S0;
  // AddPosition accepts a second position for the same note and sheet, which PlaceNote would
  // refuse.
  TPosItem* second = s.P.AddPosition(dup);
  EXPECT_EQ(s.P.FindPosition(s.A, s.S0), second);
  EXPECT_EQ(s.P.FindPosition(s.A, s.S1), nullptr);

  TContainer p;
  p.LoadProject((FixtureDir() / "Plan.jex").string());
  EXPECT_EQ(p.LinkWithIndex(1), p.Link(1));
  EXPECT_EQ(p.LinkWithIndex(2), nullptr);
  p.Link(1)->SetIndex(0);
  // The lookup goes by the stored index, not by the place in the pool, so changing the index
  // changes which link is found.
  EXPECT_EQ(p.LinkWithIndex(0), p.Link(1));
}

TEST(AddTest, CopyAttachmentToCopiesTextsButNotTheKind) {
  TSmallProject s;
  TAttachment a;
  a.Note = s.A;
  a.Caption = "Site";
  a.Location = "http://example.org";
  a.Description = "d";
  a.LocationKind = 1;
  TAttachItem* copy = s.P.CopyAttachmentTo(s.P.AddAttachment(a), s.B);
  EXPECT_EQ(copy->Note(), s.B);
  EXPECT_EQ(copy->Caption(), "Site");
  EXPECT_EQ(copy->Location(), "http://example.org");
  EXPECT_EQ(copy->Description(), "d");
  // The source has kind 1, but the copy starts at 0; a caller that needs the kind must set it on
  // the copy.
  EXPECT_EQ(copy->LocationKind(), 0);
  EXPECT_EQ(s.B->Attachments().MemberCount(), 1);
}
