// The undo history: exact undo and redo of every kind of edit (the bytes of all six data files),
// identities of removed items, the memory bound, the modified flag, rollback and the observers.
#include <functional>
#include <set>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "ProjectObserver.h"

namespace {

// The six data files as a save writes them.
std::string Files(const TContainer& p) {
  // The pools go into one string in a fixed order, so comparing two results compares all six files
  // at once. Item order within a pool counts too: an undo that put an item back in another place
  // would show as a difference.
  std::string out;
  for (const TPool* pool : std::initializer_list<const TPool*>{&p.AttachPool(), &p.NotePool(), &p.PosPool(),
                                                               &p.LinkPool(), &p.SheetPool(), &p.RelationPool()}) {
    out += pool->SaveData(p.TextEncoding());
    out += "\n=====\n";
  }
  return out;
}

// Returns null for an empty list, without drawing a number, so callers test the result before use
// unless they have already checked that the list has items.
template <class T>
T* Pick(std::mt19937& rng, const std::vector<T*>& v) {
  if (v.empty()) return nullptr;
  return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
}

// Like the lists below, a snapshot of the pointers in pool order. Deleting an item later does not
// disturb the vector, but it leaves the pointer in it, so the walk fetches a new list for each
// draw.
std::vector<TNoteItem*> Notes(const TContainer& p) {
  std::vector<TNoteItem*> v;
  for (int i = 0; i < p.NoteCount(); ++i) v.push_back(p.Note(i));
  return v;
}
std::vector<TSheetItem*> Sheets(const TContainer& p) {
  std::vector<TSheetItem*> v;
  for (int i = 0; i < p.SheetCount(); ++i) v.push_back(p.Sheet(i));
  return v;
}
std::vector<TPosItem*> Positions(const TContainer& p) {
  std::vector<TPosItem*> v;
  for (int i = 0; i < p.PositionCount(); ++i) v.push_back(p.Position(i));
  return v;
}
std::vector<TLinkItem*> Links(const TContainer& p) {
  std::vector<TLinkItem*> v;
  for (int i = 0; i < p.LinkCount(); ++i) v.push_back(p.Link(i));
  return v;
}
std::vector<TAttachItem*> Attachments(const TContainer& p) {
  std::vector<TAttachItem*> v;
  for (int i = 0; i < p.AttachmentCount(); ++i) v.push_back(p.Attachment(i));
  return v;
}
std::vector<TRelationItem*> Relations(const TContainer& p) {
  std::vector<TRelationItem*> v;
  for (int i = 0; i < p.RelationCount(); ++i) v.push_back(p.Relation(i));
  return v;
}

// Every membership list agrees with the items' references, and every pool with IndexOf.
void ExpectConsistent(TContainer& p) {
  // A failing ASSERT here leaves this helper and not the calling test, which records the failure
  // and carries on.
  for (int i = 0; i < p.PositionCount(); ++i) {
    TPosItem* pos = p.Position(i);
    ASSERT_TRUE(p.ContainsNote(pos->Note()));
    ASSERT_TRUE(p.ContainsSheet(pos->Sheet()));
    ASSERT_EQ(p.PosPool().IndexOf(pos), i);
  }
  // The loop below proves that whatever is in a list belongs there; the sum proves that nothing is
  // left out. With three positions in the pool and lists of 2 and 0, the sum is 2 and the check
  // fails.
  int members = 0;
  for (TNoteItem* n : Notes(p)) {
    members += n->Positions().MemberCount();
    for (TPoolItem* m : n->Positions()) ASSERT_EQ(static_cast<TPosItem*>(m)->Note(), n);
    for (TPoolItem* m : n->LinksOut()) ASSERT_EQ(static_cast<TLinkItem*>(m)->FromNote(), n);
    for (TPoolItem* m : n->LinksIn()) ASSERT_EQ(static_cast<TLinkItem*>(m)->ToNote(), n);
    for (TPoolItem* m : n->Attachments()) ASSERT_EQ(static_cast<TAttachItem*>(m)->Note(), n);
  }
  ASSERT_EQ(members, p.PositionCount());
  // The same count for links, taken over relations: a link missing from its relation's list makes
  // the sum too small.
  int links = 0;
  for (TRelationItem* r : Relations(p)) links += r->Links().MemberCount();
  ASSERT_EQ(links, p.LinkCount());
}

// A project together with the random source that edits it. The seed is fixed, so one build repeats
// the same walk on each run. The members are initialised before the constructor body, which Build
// needs, since it draws from Rng and raises Counter.
struct TWalk {
  TContainer P;
  std::mt19937 Rng{20270103};
  // Goes up with each use and is not part of the project, so an undo does not set it back.
  // Captions made after an undo therefore still differ from the earlier ones.
  int Counter = 0;

  // Gives 0 to n - 1, both included. n must be at least 1, because the distribution needs a lower
  // bound no greater than its upper one.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }

  TWalk() {
    Build();
    // No step holds the items made so far: they live and die by the walk's own steps.
    P.History().Clear();
  }

  void Build() {
    // The order matters: Place does nothing without a note and a sheet, and Link does nothing
    // without a relation and a sheet holding at least two positions.
    for (const char* c : {"leads to", "consists of", "assumes"}) P.AddRelation(TRelation{-1, c, -1});
    for (int i = 0; i < 3; ++i) {
      TSheet s;
      s.Caption = "Sheet " + std::to_string(i);
      P.AddSheet(s);
    }
    for (int i = 0; i < 30; ++i) AddNote();
    // Fifty draws over 30 notes and 3 sheets can hit a pair that is already placed. Such a draw
    // moves the existing position, so there may be fewer than 50 positions afterwards.
    for (int i = 0; i < 50; ++i) Place();
    for (int i = 0; i < 40; ++i) Link();
  }

  void AddNote() {
    TNote n;
    n.Caption = "Note " + std::to_string(++Counter);
    n.Text = "{\\rtf1 text " + std::to_string(Counter) + "}";
    P.AddNote(n);
  }
  // Adds a note that refers to one sheet and places it on a second draw from the same list, which
  // may be that very sheet. The caption is a copy of the sheet's caption at this moment.
  void AddAggregation() {
    TSheetItem* s = Pick(Rng, Sheets(P));
    if (!s) return;
    TNote n;
    n.NoteKind = 0;
    n.AggSheet = s;
    n.Caption = s->Caption();
    // C++ leaves open the order in which arguments are evaluated, so another compiler may hand
    // these draws out differently and produce another walk. The tests compare states within one
    // run, so they do not depend on it.
    P.PlaceNoteAt(P.AddNote(n), Pick(Rng, Sheets(P)), Below(2000), Below(2000));
  }
  void Place() {
    TNoteItem* n = Pick(Rng, Notes(P));
    TSheetItem* s = Pick(Rng, Sheets(P));
    if (n && s) P.PlaceNoteAt(n, s, Below(3000), Below(3000));
  }
  void Link() {
    TSheetItem* s = Pick(Rng, Sheets(P));
    TRelationItem* r = Pick(Rng, Relations(P));
    if (!s || !r) return;
    // Collects the notes standing on the chosen sheet, so both ends of the link have a position
    // there. The ends are drawn separately and may turn out to be the same note.
    std::vector<TNoteItem*> on;
    for (TPoolItem* m : s->Positions()) on.push_back(static_cast<TPosItem*>(m)->Note());
    if (on.size() < 2) return;
    P.AddLink(Pick(Rng, on), Pick(Rng, on), r, s);
  }
};

// One kind of random edit. Name serves as the step's name in the history and as the text of a
// failed check; Do must cope with a project that has no suitable item left, usually by doing
// nothing.
struct TStepKind {
  const char* Name;
  std::function<void(TWalk&)> Do;
};

const std::vector<TStepKind>& Kinds() {
  // Built once, on the first call. The functions capture nothing and get their state through the
  // TWalk argument, so both random-walk tests can share the table.
  static const std::vector<TStepKind> kinds = {
      {"add note", [](TWalk& w) { w.AddNote(); }},
      {"add aggregation note", [](TWalk& w) { w.AddAggregation(); }},
      {"place", [](TWalk& w) { w.Place(); }},
      {"move", [](TWalk& w) {
         // Placing a note on a sheet where it already stands moves its position and adds none.
         if (TPosItem* p = Pick(w.Rng, Positions(w.P))) w.P.PlaceNoteAt(p->Note(), p->Sheet(), w.Below(5000), w.Below(5000));
       }},
      {"resize", [](TWalk& w) {
         // Touches two items, the position and the note. The sizes run from 20 to 219, so none is
         // zero.
         if (TPosItem* p = Pick(w.Rng, Positions(w.P)))
           w.P.SetNoteBounds(w.Below(900), w.Below(900), 20 + w.Below(200), 20 + w.Below(200), p->Note(), p->Sheet());
       }},
      {"link", [](TWalk& w) { w.Link(); }},
      {"change relation", [](TWalk& w) {
         // The relation drawn may be the one the link already has, which leaves nothing to change.
         // The walk allows for a step that records nothing.
         TLinkItem* l = Pick(w.Rng, Links(w.P));
         TRelationItem* r = Pick(w.Rng, Relations(w.P));
         if (l && r) w.P.ChangeLinkRelation(l, r);
       }},
      {"curve handles", [](TWalk& w) {
         if (TLinkItem* l = Pick(w.Rng, Links(w.P))) {
           l->SetCtrl1X(w.Below(100));
           l->SetLineStyle(w.Below(2));
           l->SetLineWidth(1 + w.Below(9));
         }
       }},
      {"delete note", [](TWalk& w) { if (TNoteItem* n = Pick(w.Rng, Notes(w.P))) n->Delete(); }},
      // Many items out of and back into the same pools and lists at shifting places.
      {"delete several notes", [](TWalk& w) {
         // The list of notes is fetched again on each pass, because the delete before has
         // shortened it. Once no note is left, the remaining passes do nothing.
         for (int i = 0; i < 12; ++i)
           if (TNoteItem* n = Pick(w.Rng, Notes(w.P))) n->Delete();
       }},
      {"move several notes", [](TWalk& w) {
         // The same position may be drawn more than once, so one step can hold several moves of
         // it. Undo must end at the place it had before the first of them.
         for (int i = 0; i < 12; ++i)
           if (TPosItem* p = Pick(w.Rng, Positions(w.P))) w.P.PlaceNoteAt(p->Note(), p->Sheet(), w.Below(900), w.Below(900));
       }},
      {"add several notes", [](TWalk& w) {
         // Notes first, then positions, then links: a link needs two positions on its sheet.
         for (int i = 0; i < 12; ++i) w.AddNote();
         for (int i = 0; i < 12; ++i) w.Place();
         for (int i = 0; i < 12; ++i) w.Link();
       }},
      {"delete sheet", [](TWalk& w) {
         // Keeps at least one sheet. That is why the result of Pick is used here without a test,
         // and why later placements still have a target.
         if (w.P.SheetCount() > 1) Pick(w.Rng, Sheets(w.P))->Delete();
         w.P.SyncAggregationNotes();
       }},
      {"delete link", [](TWalk& w) { if (TLinkItem* l = Pick(w.Rng, Links(w.P))) l->Delete(); }},
      {"delete position", [](TWalk& w) { if (TPosItem* p = Pick(w.Rng, Positions(w.P))) p->Delete(); }},
      {"delete attachment", [](TWalk& w) { if (TAttachItem* a = Pick(w.Rng, Attachments(w.P))) a->Delete(); }},
      {"delete relation", [](TWalk& w) { if (w.P.RelationCount() > 1) Pick(w.Rng, Relations(w.P))->Delete(); }},
      {"attach", [](TWalk& w) {
         if (TNoteItem* n = Pick(w.Rng, Notes(w.P))) {
           TAttachment a;
           a.Note = n;
           a.Caption = "file " + std::to_string(++w.Counter);
           a.Location = "/tmp/x";
           w.P.AddAttachment(a);
         }
       }},
      {"rename note", [](TWalk& w) { if (TNoteItem* n = Pick(w.Rng, Notes(w.P))) n->SetCaption("Renamed " + std::to_string(++w.Counter)); }},
      {"rename sheet", [](TWalk& w) { if (TSheetItem* s = Pick(w.Rng, Sheets(w.P))) s->SetCaption("Sheet " + std::to_string(++w.Counter)); }},
      {"colour", [](TWalk& w) {
         // A note and a sheet change in one step, so a single undo has to restore items of two
         // different pools.
         if (TNoteItem* n = Pick(w.Rng, Notes(w.P))) n->SetColor(static_cast<TColor>(w.Below(0xFFFFFF)));
         if (TSheetItem* s = Pick(w.Rng, Sheets(w.P))) s->SetColor(static_cast<TColor>(w.Below(0xFFFFFF)));
       }},
      {"text", [](TWalk& w) {
         // The line break lies inside the stored value, so the comparison of saved bytes covers
         // text of more than one line as well.
         if (TNoteItem* n = Pick(w.Rng, Notes(w.P))) n->SetText("{\\rtf1 line\r\nnext " + std::to_string(++w.Counter) + "}");
         if (TSheetItem* s = Pick(w.Rng, Sheets(w.P))) s->SetDescription("{\\rtf1 d" + std::to_string(w.Counter) + "}");
       }},
      {"aggregation sync", [](TWalk& w) { w.P.SyncAggregationNotes(); }},
      {"import", [](TWalk& w) {
         // Skipped at 60 notes or more. Repeated imports would otherwise keep enlarging the
         // project, which the walk writes out in full twice per step.
         if (w.P.NoteCount() < 60) w.P.ImportProject((FixtureDir() / "Plan.jex").string());
       }},
  };
  return kinds;
}

}  // namespace

TEST(HistoryTest, ARandomWalkUndoesAndRedoesToTheSameBytes) {
  TWalk w;
  // states[0] is the start and states[i] the project after step i, while names[i - 1] is the name
  // of the step that led there. So states has one entry more than names, and both grow and shrink
  // together.
  std::vector<std::string> states{Files(w.P)};
  std::vector<std::string> names;
  // Runs random steps and notes down those the history recorded. An ASSERT that fails in here ends
  // the lambda and not the test.
  auto walk = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      const TStepKind& k = Kinds()[static_cast<std::size_t>(w.Below(static_cast<int>(Kinds().size())))];
      const std::string before = Files(w.P);
      const int place = w.P.History().Current();
      {
        // The inner block closes the step before the state and the history are read again; until
        // the scope ends, the step is not finished.
        TStepScope step(w.P.History(), k.Name);
        k.Do(w);
      }
      const std::string after = Files(w.P);
      if (w.P.History().Current() == place) {
        // A step that recorded nothing is no step, and must have changed nothing.
        ASSERT_EQ(after, before) << k.Name;
        continue;
      }
      ASSERT_EQ(w.P.History().Current(), place + 1);
      ASSERT_EQ(w.P.History().UndoName(), k.Name);
      states.push_back(after);
      names.push_back(k.Name);
    }
  };
  walk(300);
  // Guards against a walk that passes because it hardly did anything: more than 200 states means
  // at least 200 of the 300 steps were recorded.
  ASSERT_GT(states.size(), 200u);
  // Shows that the history still holds every recorded step. Had the memory bound dropped some, the
  // undo below could not reach states[0].
  ASSERT_EQ(w.P.History().Current(), static_cast<int>(states.size()) - 1);

  // Undoing step i must land on states[i - 1]. The index is unsigned, so the loop stops at 1 and
  // does not count down past zero.
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_EQ(w.P.History().UndoName(), names[i - 1]);
    ASSERT_TRUE(w.P.History().Undo());
    ASSERT_EQ(Files(w.P), states[i - 1]) << "undo of step " << i << " (" << names[i - 1] << ")";
    ExpectConsistent(w.P);
  }
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(w.P.History().Redo());
    ASSERT_EQ(Files(w.P), states[i]) << "redo of step " << i << " (" << names[i - 1] << ")";
  }
  EXPECT_FALSE(w.P.History().CanRedo());
  ExpectConsistent(w.P);

  // Back half-way, new steps: the redo list goes, and undo still walks back to the start.
  const std::size_t half = states.size() / 2;
  // With 301 states, half is 150, and 150 undos lead from states[300] to states[150].
  for (std::size_t i = states.size() - 1; i > half; --i) ASSERT_TRUE(w.P.History().Undo());
  ASSERT_EQ(Files(w.P), states[half]);
  // Cuts off what was undone while keeping the two lists in step: for half = 150, 151 states and
  // 150 names remain, and walk appends to both.
  states.resize(half + 1);
  names.resize(half);
  walk(100);
  EXPECT_FALSE(w.P.History().CanRedo());
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(w.P.History().Undo());
    ASSERT_EQ(Files(w.P), states[i - 1]) << "second undo of step " << i << " (" << names[i - 1] << ")";
  }
  // The walk cleared its history after building the project, so nothing lies before states[0].
  EXPECT_FALSE(w.P.History().CanUndo());
}

// Deleting the note also takes its position, attachment and links. The test keeps the pointers
// from before and compares them after the undo, so copies with equal contents would not pass.
TEST(HistoryTest, UndoOfADeleteBringsBackTheSameObjectsInTheirPlaces) {
  TSmallProject s;
  TAttachment a;
  a.Note = s.B;
  // Added before the snapshot and outside the scope below, so the undo of the delete must bring
  // the attachment back and not remove it.
  TAttachItem* att = s.P.AddAttachment(a);
  const std::string before = Files(s.P);
  TPosItem* pos = s.P.FindPosition(s.B, s.S0);
  {
    TStepScope step(s.P.History(), "Delete Note \"B\"");
    s.B->Delete();
  }
  EXPECT_FALSE(s.P.ContainsNote(s.B));
  EXPECT_FALSE(s.P.ContainsAttachment(att));
  EXPECT_EQ(s.P.LinkCount(), 0);
  // The removed note is still readable memory, but nothing in the project points at it.
  EXPECT_EQ(s.B->Caption(), "B");
  EXPECT_EQ(s.S0->Positions().MemberCount(), 2);
  EXPECT_EQ(s.P.History().UndoName(), "Delete Note \"B\"");

  ASSERT_TRUE(s.P.History().Undo());
  EXPECT_EQ(Files(s.P), before);
  EXPECT_TRUE(s.P.ContainsNote(s.B));
  EXPECT_EQ(s.P.FindPosition(s.B, s.S0), pos);
  EXPECT_EQ(s.B->Attachments().Member(0), att);
  EXPECT_EQ(s.A->LinksOut().Member(0), s.AB);
  // Index 1 is the note's old place; putting it back at the end of the pool would fail here.
  EXPECT_EQ(s.P.NotePool().IndexOf(s.B), 1);
  EXPECT_EQ(s.P.History().RedoName(), "Delete Note \"B\"");
}

TEST(HistoryTest, AnItemRemovedAndANewOneAddedNeverShareAnIdentity) {
  TSmallProject s;
  TNoteItem* old = s.C;
  const std::uint64_t oldId = old->Id();
  old->Delete();
  TNoteItem* fresh = s.P.AddNote(TNote{});
  EXPECT_NE(fresh, old) << "the removed note's memory is still held, so its address is not reused";
  EXPECT_NE(fresh->Id(), oldId);
  EXPECT_FALSE(s.P.ContainsNote(old));
  EXPECT_TRUE(s.P.ContainsNote(fresh));
  EXPECT_EQ(old->Id(), oldId);
  std::vector<std::uint64_t> ids;
  for (TNoteItem* n : Notes(s.P)) ids.push_back(n->Id());
  // Sorting brings equal ids next to each other, and unique then returns the end only if it found
  // no such pair.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST(HistoryTest, EditsOutsideAStepAreStepsOfTheirOwnAndMergeByName) {
  TSmallProject s;
  TProjectHistory& h = s.P.History();
  const int start = h.Current();
  // Both edits give the step name "Change Note \"A\"", so the second joins the first. The colour
  // of B below has another name and starts a new step, and so does the delete.
  s.A->SetColor(0x112233);
  s.A->SetWidth(120);  // the same note again: one step, as a property window's store
  EXPECT_EQ(h.Current(), start + 1);
  EXPECT_EQ(h.UndoName(), "Change Note \"A\"");
  s.B->SetColor(0x445566);
  EXPECT_EQ(h.Current(), start + 2);
  s.B->Delete();
  EXPECT_EQ(h.UndoName(), "Delete Note \"B\"");
  EXPECT_EQ(h.Current(), start + 3);
  // Three undos take back the delete, the colour of B, and then the colour and width of A
  // together, since those two share a step.
  h.Undo();
  h.Undo();
  h.Undo();
  EXPECT_EQ(s.A->Color(), TNote{}.Color);
  EXPECT_EQ(s.A->Width(), 80);
  EXPECT_EQ(h.Current(), start);
  // Nested scopes are one step, named by the outermost.
  {
    // The inner scope is destroyed first, but its end does not finish the step; that happens when
    // the outer one ends.
    TStepScope outer(h, "Move 2 Notes");
    TStepScope inner(h, "inner");
    s.P.PlaceNoteAt(s.A, s.S0, 300, 300);
    s.P.PlaceNoteAt(s.B, s.S0, 400, 300);
  }
  EXPECT_EQ(h.Current(), start + 1);
  EXPECT_EQ(h.UndoName(), "Move 2 Notes");
  // A step that changes nothing is no step.
  {
    TStepScope none(h, "Nothing");
    // The setter is called with the value the note already has, so there is nothing to record and
    // the name of the last step stays.
    s.A->SetColor(s.A->Color());
  }
  EXPECT_EQ(h.UndoName(), "Move 2 Notes");
}

TEST(HistoryTest, AnExceptionRollsTheOpenStepBack) {
  TSmallProject s;
  const std::string before = Files(s.P);
  const int start = s.P.History().Current();
  try {
    // The throw below destroys the scope while three different edits are open. The delete, the new
    // note and the new caption must all be taken back.
    TStepScope step(s.P.History(), "Broken");
    s.A->Delete();
    s.P.AddNote(TNote{});
    s.B->SetCaption("gone");
    throw TModelError("disk on fire");
  } catch (const TModelError&) {
  }
  EXPECT_EQ(Files(s.P), before);
  EXPECT_TRUE(s.P.ContainsNote(s.A));
  // The broken step is left neither as something to undo nor as something to redo.
  EXPECT_EQ(s.P.History().Current(), start);
  EXPECT_FALSE(s.P.History().CanRedo());
  // An inner scope that fails is taken back alone; the outer step goes on.
  {
    TStepScope outer(s.P.History(), "Outer");
    s.A->SetColor(1);
    // The exception is caught inside the outer scope, so that scope ends normally and keeps the
    // colour of A.
    try {
      TStepScope inner(s.P.History(), "");
      s.B->SetColor(2);
      throw TModelError("inner");
    } catch (const TModelError&) {
    }
  }
  EXPECT_EQ(s.A->Color(), 1u);
  EXPECT_EQ(s.B->Color(), TNote{}.Color);
  EXPECT_EQ(s.P.History().UndoName(), "Outer");
}

TEST(HistoryTest, TheMemoryBoundDropsTheOldestStepsFirst) {
  TSmallProject s;
  TProjectHistory& h = s.P.History();
  h.SetMemoryLimit(64 * 1024);
  // Twenty texts of 10 KiB come to about 200 KiB against a limit of 64 KiB, so not every step can
  // be kept.
  const std::string big(10 * 1024, 'x');
  for (int i = 0; i < 20; ++i) {
    TStepScope step(h, "Text " + std::to_string(i));
    s.A->SetText(big + std::to_string(i));
  }
  const std::vector<std::string> names = h.StepNames();
  ASSERT_FALSE(names.empty());
  EXPECT_LT(names.size(), 20u);
  // Searching backwards from position 0 can match only at the very start, so this tests whether
  // the name begins with "Text ".
  EXPECT_EQ(names.front().rfind("Text ", 0), 0u) << "the small project's own steps went first";
  EXPECT_EQ(names.back(), "Text 19");
  EXPECT_LE(h.MemoryUsed(), h.MemoryLimit());
  // What is left undoes in order, down to the oldest step kept.
  const std::string oldest = names.front();
  while (h.CanUndo()) h.Undo();
  // Undoing the oldest kept step restores the text of the step before it. If 6 names are left,
  // they are Text 14 to Text 19, and the text must be that of step 20 - 6 - 1 = 13.
  EXPECT_EQ(s.A->Text(), big + std::to_string(20 - static_cast<int>(names.size()) - 1));
  EXPECT_EQ(h.RedoName(), oldest);
  // A removed note kept by a dropped step is freed with it (the sanitizer build checks).
  h.SetMemoryLimit(0);
  h.Redo();
  s.B->Delete();
  // Even with a limit of 0 the newest step stays, so the last edit can still be undone.
  EXPECT_EQ(h.StepNames(), std::vector<std::string>{"Delete Note \"B\""});
}

TEST(HistoryTest, TheModifiedFlagFollowsTheHistoryToTheSavedPoint) {
  TTempDir dir;
  TSmallProject s;
  TProjectHistory& h = s.P.History();
  s.P.SaveProject(dir / "P.jex");
  EXPECT_FALSE(s.P.IsModified());
  s.P.PlaceNoteAt(s.A, s.S0, 500, 500);
  EXPECT_TRUE(s.P.IsModified());
  h.Undo();
  EXPECT_FALSE(s.P.IsModified()) << "undone back to what was saved";
  h.Redo();
  EXPECT_TRUE(s.P.IsModified());
  // Moves the saved point one step on. The place that counted as unmodified before this save is
  // now a modified one.
  s.P.SaveProject(dir / "P.jex");
  h.Undo();
  EXPECT_TRUE(s.P.IsModified()) << "undone past the save";
  h.Redo();
  EXPECT_FALSE(s.P.IsModified());
  // A new step after undoing past the save makes the saved state unreachable.
  h.Undo();
  // The history is now as many steps long as it was at the save, but the last step is a different
  // one. Comparing the number of steps alone would wrongly report the project as unmodified.
  s.B->SetColor(7);
  EXPECT_TRUE(s.P.IsModified());
  EXPECT_FALSE(h.CanRedo());
  h.Undo();
  EXPECT_TRUE(s.P.IsModified());
  // A window's own mark (typing not yet stored) counts too.
  s.P.SetModified(false);
  // The project's flag was cleared just before, so the item's own mark is the only thing that can
  // make the project modified.
  s.A->SetModified(true);
  EXPECT_TRUE(s.P.IsModified());
}

TEST(HistoryTest, LoadClearsTheHistoryAndSaveLeavesIt) {
  TTempDir dir;
  TSmallProject s;
  s.P.PlaceNoteAt(s.A, s.S0, 500, 500);
  const int steps = s.P.History().Current();
  s.P.SaveProject(dir / "P.jex");
  s.P.SaveCopy(dir / "Copy.jex");
  EXPECT_EQ(s.P.History().Current(), steps);
  EXPECT_TRUE(s.P.History().CanUndo());
  TContainer loaded;
  // Gives the container a history of its own, so that the check after loading has something to see
  // cleared.
  loaded.AddNote(TNote{})->Delete();
  ASSERT_TRUE(loaded.History().CanUndo());
  loaded.LoadProject(dir / "P.jex");
  EXPECT_FALSE(loaded.History().CanUndo());
  EXPECT_FALSE(loaded.IsModified());
  // Importing is one step.
  loaded.ImportProject((FixtureDir() / "Plan.jex").string());
  EXPECT_EQ(loaded.History().StepNames(), std::vector<std::string>{"Import Project"});
  const int notes = loaded.NoteCount();
  loaded.History().Undo();
  EXPECT_LT(loaded.NoteCount(), notes);
  // The other project has not changed since it was saved. Equal bytes therefore show that loading
  // kept its contents and that undoing the import left nothing behind.
  EXPECT_EQ(Files(loaded), Files(s.P));
}

namespace {
// Writes each announcement as a line of text: + for added, - for removed, ~ for changed, with the
// sheet if one was passed. Tests can then compare what was heard, including its order.
struct TRecordingObserver : TProjectObserver {
  std::vector<std::string> Log;
  int Batches = 0;
  int Replaced = 0;
  // Reads captions, and for a position its note, even when the item has just been removed. Removed
  // items must therefore still be readable while they are announced.
  static std::string Kind(TPoolItem* item) {
    if (dynamic_cast<TNoteItem*>(item)) return "note " + static_cast<TNoteItem*>(item)->Caption();
    if (dynamic_cast<TSheetItem*>(item)) return "sheet " + static_cast<TSheetItem*>(item)->Caption();
    if (dynamic_cast<TPosItem*>(item)) return "position of " + static_cast<TPosItem*>(item)->Note()->Caption();
    if (dynamic_cast<TLinkItem*>(item)) return "link";
    if (dynamic_cast<TRelationItem*>(item)) return "relation";
    return "attachment";
  }
  static std::string On(TSheetItem* s) { return s ? " on " + s->Caption() : ""; }
  void ItemAdded(TPoolItem* i, TSheetItem* s) override { Log.push_back("+" + Kind(i) + On(s)); }
  void ItemRemoved(TPoolItem* i, TSheetItem* s) override { Log.push_back("-" + Kind(i) + On(s)); }
  void ItemChanged(TPoolItem* i, TSheetItem* s) override { Log.push_back("~" + Kind(i) + On(s)); }
  void ChangesDone() override { ++Batches; }
  void ProjectReplaced() override { ++Replaced; }
};
}  // namespace

TEST(HistoryTest, ObserversHearEachStepOnceWhenItEnds) {
  TSmallProject s;
  TRecordingObserver o;
  s.P.Register(&o);
  using V = std::vector<std::string>;
  struct Case {
    const char* Name;
    std::function<void()> Do;
    V Expect;
  };
  // The cases share one project and run in this order. The undo case takes back the deleted link
  // of the case before it, and its expected lines are that case's in reverse, with - turned into
  // +.
  const std::vector<Case> cases = {
      {"move", [&] { s.P.PlaceNoteAt(s.A, s.S0, 50, 60); }, V{"~position of A on S0"}},
      {"place on another sheet", [&] { s.P.PlaceNoteAt(s.A, s.S1, 5, 5); },
       V{"~sheet S1 on S1", "~note A", "+position of A on S1"}},
      {"resize", [&] { s.P.SetNoteBounds(10, 10, 100, 60, s.B, s.S0); }, V{"~position of B on S0", "~note B"}},
      {"delete link", [&] { s.BC->Delete(); }, V{"~sheet S0 on S0", "~note C", "~note B", "~relation", "-link on S0"}},
      {"undo", [&] { s.P.History().Undo(); }, V{"+link on S0", "~relation", "~note B", "~note C", "~sheet S0 on S0"}},
      {"a step that adds and removes", [&] {
         TStepScope step(s.P.History(), "Nothing left");
         s.P.AddNote(TNote{})->Delete();
       }, V{}},
  };
  for (const Case& c : cases) {
    o.Log.clear();
    const int batches = o.Batches;
    c.Do();
    EXPECT_EQ(o.Log, c.Expect) << c.Name;
    // A step with a result is closed by exactly one ChangesDone, however many items it touched.
    // One whose add and delete cancel out sends no announcement at all.
    EXPECT_EQ(o.Batches, batches + (c.Expect.empty() ? 0 : 1)) << c.Name;
  }
  // Inside a step nothing is heard until it ends.
  o.Log.clear();
  {
    TStepScope step(s.P.History(), "Two");
    s.A->SetColor(5);
    s.B->SetColor(5);
    EXPECT_TRUE(o.Log.empty());
  }
  EXPECT_EQ(o.Log, (V{"~note A", "~note B"}));
  TTempDir dir;
  s.P.SaveProject(dir / "P.jex");
  s.P.LoadProject(dir / "P.jex");
  EXPECT_EQ(o.Replaced, 1);
  s.P.Unregister(&o);
  o.Log.clear();
  s.A->Delete();
  EXPECT_TRUE(o.Log.empty());
}

TEST(HistoryTest, AnItemTakenOutAgainAfterAnUndoOutlivesTheDroppedRedo) {
  // Undo a delete, delete the same note again: the redo list goes, and with it the first step's
  // claim on the note, while the new step still needs it.
  TSmallProject s;
  s.P.History().Clear();  // no older step holds the note
  const std::string before = Files(s.P);
  // Each round leaves the delete undone and ready for redo, so the next delete has to drop a step
  // that refers to the same note.
  for (int round = 0; round < 2; ++round) {
    {
      TStepScope step(s.P.History(), "Delete Note \"B\"");
      s.B->Delete();
    }
    ASSERT_TRUE(s.P.History().Undo());
    ASSERT_EQ(Files(s.P), before);
  }
  {
    TStepScope step(s.P.History(), "Delete Note \"B\" again");
    s.B->Delete();
  }
  EXPECT_FALSE(s.P.History().CanRedo());
  // Reads through the old pointer: if dropping the redo had freed the note, this would touch freed
  // memory.
  EXPECT_EQ(s.B->Caption(), "B");
  ASSERT_TRUE(s.P.History().Undo());
  EXPECT_EQ(Files(s.P), before);
  EXPECT_TRUE(s.P.ContainsNote(s.B));
}

TEST(HistoryTest, UndoTellsTheNavigatorsAsTheEditsThemselvesDo) {
  // Declared before the project, so the recorder and its registration outlive it.
  TRecordingUi ui;
  TScopedModelUi scoped(&ui);
  TSmallProject s;
  // Turns small numbers into node handles. The test only compares them, so they need not point at
  // anything.
  auto node = [](int n) { return reinterpret_cast<TTreeNodeHandle>(static_cast<std::uintptr_t>(n)); };
  s.P.NoteTreePool().AddTreeNode(TTreeNodeInfo{-1, -1, s.B, node(1)});
  s.P.PosTreePool().AddTreeNode(TTreeNodeInfo{-1, -1, s.P.FindPosition(s.B, s.S0), node(2)});
  TProjectHistory& h = s.P.History();

  s.B->SetCaption("Budget");
  // Forgets what the rename itself reported, so the check below sees the undo alone.
  ui.Texts.clear();
  h.Undo();
  using T = std::vector<std::pair<TTreeNodeHandle, std::string>>;
  EXPECT_EQ(ui.Texts, (T{{node(2), "B"}, {node(1), "B"}})) << "the position's node first, as a rename does";

  // Two nodes go, one for the note and one for its position, as both were entered above.
  s.B->Delete();
  EXPECT_EQ(ui.Deleted.size(), 2u);
  EXPECT_EQ(s.P.NoteTreePool().Count(), 0);
  ui.Refreshed.clear();
  h.Undo();
  // Put back without nodes: the navigators are offered the note and its position again.
  EXPECT_NE(std::find(ui.Refreshed.begin(), ui.Refreshed.end(), s.B), ui.Refreshed.end());
  EXPECT_NE(std::find(ui.Refreshed.begin(), ui.Refreshed.end(), s.P.FindPosition(s.B, s.S0)), ui.Refreshed.end());
  // Redo takes the nodes the navigator made for them away again.
  s.P.NoteTreePool().AddTreeNode(TTreeNodeInfo{-1, -1, s.B, node(3)});
  ui.Deleted.clear();
  h.Redo();
  EXPECT_EQ(ui.Deleted, std::vector<TTreeNodeHandle>{node(3)});
  EXPECT_EQ(s.P.NoteTreePool().Count(), 0);
}

TEST(HistoryTest, TheStepListGoesBackAndForthToAChosenRow) {
  TSmallProject s;
  TProjectHistory& h = s.P.History();
  h.Clear();
  for (int i = 0; i < 5; ++i) {
    TStepScope step(h, "Move " + std::to_string(i));
    s.P.PlaceNoteAt(s.A, s.S0, 100 + i, 100);
  }
  EXPECT_EQ(h.StepNames(), (std::vector<std::string>{"Move 0", "Move 1", "Move 2", "Move 3", "Move 4"}));
  // The number is how many steps stay applied. After GoTo(2), Move 0 and Move 1 are in force, so X
  // is 100 + 1 = 101; GoTo(5) gives 104, and GoTo(0) the place from before the first move.
  h.GoTo(2);
  EXPECT_EQ(h.Current(), 2);
  EXPECT_EQ(s.P.FindPosition(s.A, s.S0)->X(), 101);
  EXPECT_EQ(h.UndoName(), "Move 1");
  EXPECT_EQ(h.RedoName(), "Move 2");
  EXPECT_EQ(h.StepNames().size(), 5u) << "the undone steps stay listed";
  h.GoTo(5);
  EXPECT_EQ(s.P.FindPosition(s.A, s.S0)->X(), 104);
  h.GoTo(0);
  EXPECT_EQ(s.P.FindPosition(s.A, s.S0)->X(), 10);
  EXPECT_FALSE(h.CanUndo());
}

TEST(HistoryTest, AnIdTellsAnItemFromANewOneAtTheAddressOfAFreedOne) {
  TSmallProject s;
  TNoteItem* old = s.C;
  const std::uint64_t id = old->Id();
  EXPECT_TRUE(s.P.ContainsNote(old, id));
  old->Delete();
  EXPECT_FALSE(s.P.ContainsNote(old, id));
  // The step keeping the note goes (the bound keeps only the newest step): the note is freed, and
  // new notes may take its address.
  s.P.History().SetMemoryLimit(0);
  // The first new note becomes the newest step and pushes out the delete. From then on the old
  // pointer is only compared, not followed. Whether an address is reused is up to the allocator,
  // so that check is conditional.
  for (int i = 0; i < 200; ++i) {
    TNoteItem* n = s.P.AddNote(TNote{});
    EXPECT_NE(n->Id(), id);
    EXPECT_FALSE(s.P.ContainsNote(old, id)) << "a new note at the old address is not the old note";
    if (n == old) {
      EXPECT_TRUE(s.P.ContainsNote(old)) << "the address alone cannot tell";
    }
  }
}

namespace {
// Keeps its own set of the project's items from what it is told, as a window would.
struct TMirror : TProjectObserver {
  // Pointers serve as keys here. Faults gathers announcements that do not fit the set, so the test
  // can check them together at the end.
  std::set<TPoolItem*> Items;
  std::vector<std::string> Faults;
  void ItemAdded(TPoolItem* i, TSheetItem*) override {
    if (!Items.insert(i).second) Faults.push_back("added twice");
  }
  void ItemRemoved(TPoolItem* i, TSheetItem*) override {
    if (!Items.erase(i)) Faults.push_back("removed unknown");
  }
  void ItemChanged(TPoolItem* i, TSheetItem* s) override {
    if (!Items.count(i)) Faults.push_back("changed unknown");
    // A position must be announced with the sheet it stands on, or a window showing that sheet
    // would miss the change.
    if (auto* p = dynamic_cast<TPosItem*>(i); p && s != p->Sheet()) Faults.push_back("position on the wrong sheet");
  }
};

std::set<TPoolItem*> AllItems(const TContainer& p) {
  // A set, because the mirror learns of items in another order than the pools hold them.
  std::set<TPoolItem*> out;
  for (const TPoolItemList* pool : std::initializer_list<const TPoolItemList*>{
           &p.AttachPool(), &p.NotePool(), &p.PosPool(), &p.LinkPool(), &p.SheetPool(), &p.RelationPool()})
    for (int i = 0; i < pool->AllCount(); ++i) out.insert(pool->AllItems(i));
  return out;
}
}  // namespace

TEST(HistoryTest, AWindowThatFollowsTheAnnouncementsKnowsEveryItemOfTheProject) {
  TWalk w;
  TMirror mirror;
  // The walk's items were made before the mirror was registered and were not announced to it, so
  // it starts from a full copy.
  mirror.Items = AllItems(w.P);
  w.P.Register(&mirror);
  for (int i = 0; i < 200; ++i) {
    const TStepKind& k = Kinds()[static_cast<std::size_t>(w.Below(static_cast<int>(Kinds().size())))];
    // About one edit in four runs without a scope, so the test covers both ways of announcing.
    if (w.Below(4) == 0) {
      k.Do(w);  // outside a step: each edit is heard on its own
    } else {
      TStepScope step(w.P.History(), k.Name);
      k.Do(w);
    }
    ASSERT_EQ(mirror.Items, AllItems(w.P)) << k.Name;
    // About one round in three undoes the last step, and half of those redo it. Where the redo is
    // left out, the last check repeats the one after the undo.
    if (w.Below(3) == 0) {
      w.P.History().Undo();
      ASSERT_EQ(mirror.Items, AllItems(w.P)) << "undo of " << k.Name;
      if (w.Below(2) == 0) w.P.History().Redo();
      ASSERT_EQ(mirror.Items, AllItems(w.P)) << "redo of " << k.Name;
    }
  }
  // Takes back whatever is still applied in one go; the mirror has to follow that as well as
  // single undos.
  w.P.History().GoTo(0);
  EXPECT_EQ(mirror.Items, AllItems(w.P));
  EXPECT_EQ(mirror.Faults, std::vector<std::string>{});
  // The mirror was declared after the walk and is destroyed first, so the project must let go of
  // it here.
  w.P.Unregister(&mirror);
}
