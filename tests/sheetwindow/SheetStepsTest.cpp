// The sheet window's mouse and key edits are one undo step each, named for what they did, and
// one undo takes the whole edit back.
#include "WindowFixture.h"

#include "History.h"
#include "Items.h"

#include <QObject>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace {
// Four notes on the sheet and one that has no place on it, so the steps can be tried on one note,
// on several and on one still to be placed. A, B and C stand in a row at y = 30; D lies below at y
// = 200.
struct TFourNotes : TWindowFixture {
  TFourNotes() {
    A = Note("A", 20, 30);
    B = Note("B", 150, 30);
    C = Note("C", 280, 30);
    D = Note("D", 150, 200);
    Loose = LooseNote("Loose");
  }
  // Every note's box on the sheet (or none) and size.
  std::map<std::string, std::tuple<int, int, int, int, bool>> Boxes() {
    // Captions are the keys, so they have to differ. The bool keeps a note without a position
    // apart from one stored at (-1, -1).
    std::map<std::string, std::tuple<int, int, int, int, bool>> out;
    for (TNoteItem* n : {A, B, C, D, Loose}) {
      const TPosItem* p = Project.FindPosition(n, Sheet);
      out[n->Caption()] = {p ? p->X() : -1, p ? p->Y() : -1, n->Width(), n->Height(), p != nullptr};
    }
    return out;
  }
  // A band around A, B and C.
  static void SelectTopRow(TDrawSheet& w) {
    // The press at (5, 5) hits bare sheet and starts the band. D's corner at y = 200 lies below
    // the band's end at 150 and stays out.
    Press(w, 5, 5);
    MoveTo(w, 390, 150);
    Release(w, 390, 150);
  }
  void DropLastDrag(TDrawSheet& w, int x, int y) {
    // Needs a drag begun by DragNotesFrom. The assertion leaves just this helper, and the calling
    // edit goes on.
    auto* drag = LastDrag.get();
    ASSERT_TRUE(drag);
    w.PB_SheetDragOver(drag, x, y, TDragState::Enter);
    w.PB_SheetDragOver(drag, x, y, TDragState::Move);
    w.PB_SheetDragDrop(drag, x, y);
  }
  TNoteItem *A, *B, *C, *D, *Loose;
};
} // namespace

TEST(SheetWindowSteps, EachEditIsOneNamedStepThatUndoTakesBackWhole) {
  struct Case {
    const char* Name;
    std::function<void(TFourNotes&, TDrawSheet&)> Edit;
  } cases[] = {
      {"Move Note \"A\"",
       [](TFourNotes& f, TDrawSheet& w) {
         // The press is 20 right of and 10 below A's corner, so dropping at (100, 140) puts A at
         // (80, 130), clear of the other notes.
         TWindowFixture::Click(w, 40, 40);
         f.DragNotesFrom(w, 40, 40, 100, 140);
         f.DropLastDrag(w, 100, 140);
       }},
      {"Move 3 Notes",
       [](TFourNotes& f, TDrawSheet& w) {
         TFourNotes::SelectTopRow(w);
         f.DragNotesFrom(w, 160, 40, 200, 60);
         f.DropLastDrag(w, 200, 60);
       }},
      {"Place Note \"Loose\"",
       [](TFourNotes& f, TDrawSheet& w) {
         QObject elsewhere;
         TDragNotes drag(&elsewhere);
         drag.AddItem(f.Loose);
         w.PB_SheetDragOver(&drag, 60, 150, TDragState::Enter);
         w.PB_SheetDragDrop(&drag, 60, 150);
       }},
      {"Resize Note \"A\"",
       [](TFourNotes&, TDrawSheet& w) {
         TWindowFixture::Click(w, 40, 40);
         // The move without a button finds the corner under the pointer; the press then takes hold
         // of that corner.
         w.PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, 97, 77);
         w.PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, 97, 77);
         TWindowFixture::MoveTo(w, 140, 120);
         TWindowFixture::Release(w, 140, 120);
       }},
      {"Delete Note \"A\" from Sheet",
       [](TFourNotes& f, TDrawSheet& w) {
         TWindowFixture::Click(w, 40, 40);
         // Delete asks first, so the answer has to be waiting before the key arrives.
         f.Prompts.Answers = {TPrompter::Yes};
         w.FormKeyDown(Qt::Key_Delete, Qt::NoModifier);
       }},
      {"Delete 3 Notes from Sheet",
       [](TFourNotes& f, TDrawSheet& w) {
         TFourNotes::SelectTopRow(w);
         f.Prompts.Answers = {TPrompter::Yes};
         w.FormKeyDown(Qt::Key_Delete, Qt::NoModifier);
       }},
  };
  for (const Case& c : cases) {
    TFourNotes f;
    TDrawSheet& w = f.Open();
    TProjectHistory& h = f.Project.History();
    // Taken after Open, so the step count is compared with where the set-up left the history.
    const auto before = f.Boxes();
    const int steps = h.Current();
    c.Edit(f, w);
    const auto after = f.Boxes();
    // Without a visible change, the undo and redo comparisons below would hold for an edit that
    // did nothing.
    ASSERT_NE(after, before) << c.Name << ": the edit did something";
    EXPECT_EQ(h.Current(), steps + 1) << c.Name << ": one step";
    EXPECT_EQ(h.UndoName(), c.Name);
    ASSERT_TRUE(h.Undo());
    EXPECT_EQ(f.Boxes(), before) << c.Name;
    ASSERT_TRUE(h.Redo());
    EXPECT_EQ(f.Boxes(), after) << c.Name;
  }
}

// Nothing changed, nothing to undo: a resize refused as too small leaves no step behind.
TEST(SheetWindowSteps, ARefusedResizeLeavesNoStep) {
  TFourNotes f;
  TDrawSheet& w = f.Open();
  TWindowFixture::Click(w, 40, 40);
  const int steps = f.Project.History().Current();
  w.PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, 97, 77);
  w.PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, 97, 77);
  // The corner ends 15 right of and 15 below A's own corner at (20, 30), too small a box to be
  // taken.
  TWindowFixture::MoveTo(w, 35, 45);
  TWindowFixture::Release(w, 35, 45);
  EXPECT_EQ(f.Project.History().Current(), steps);
}
