// Drags inside the navigator tree and what a drop makes.
#include "NavFormSupport.h"

#include "Container.h"
#include "DragObjects.h"
#include "Items.h"

using Captions = std::vector<std::string>;

// The drag object's type follows the kind of node: a note below a sheet, an attachment and a sheet
// can be dragged, while the Notes branch and the root give an empty result. For B below Alpha the
// object holds the note itself, not its position on the sheet.
TEST_F(NavFormTest, DragStartsCarryTheSelectedItem) {
  auto notes = Nav->StartDrag(NodeOn(F.B, F.Alpha));
  ASSERT_TRUE(dynamic_cast<TDragNotes*>(notes.get()));
  EXPECT_EQ(static_cast<TDragNotes*>(notes.get())->Item(0), F.B);
  // inherits() compares the class name at run time, so renaming the navigator class breaks this
  // check without a compile error.
  EXPECT_TRUE(static_cast<TMultiDragObject*>(notes.get())->Source()->inherits("TNavForm"));
  EXPECT_TRUE(dynamic_cast<TDragAttach*>(Nav->StartDrag(AttachmentNode(F.Doc, false)).get()));
  EXPECT_TRUE(dynamic_cast<TDragSheets*>(Nav->StartDrag(NodeOf(F.Beta)).get()));
  EXPECT_FALSE(Nav->StartDrag(Nav->Builder().NotesNode));
  EXPECT_FALSE(Nav->StartDrag(Nav->Builder().Root));
}

// The drag objects stay empty, so the answer depends only on the object's type and the target.
// Notes and sheets go onto a sheet, attachments onto a note in either of its places, and a null
// target is refused instead of being read.
TEST_F(NavFormTest, DropsAreAcceptedOnlyWhereTheyMakeSense) {
  TDragNotes notes(Nav.get());
  TDragAttach attach(Nav.get());
  TDragSheets sheets(Nav.get());
  TDragNewNote fresh;
  struct Case {
    const TDragObject* Object;
    TTreeControl::TNode Target;
    bool Accept;
  } cases[] = {
      {&notes, NodeOf(F.Alpha), true},
      {&notes, NodeOf(F.A), false},
      {&notes, Nav->Builder().SheetsNode, false},
      {&attach, NodeOf(F.A), true},
      {&attach, NodeOn(F.B, F.Alpha), true},
      {&attach, NodeOf(F.Alpha), false},
      // An attachment is never dropped on an attachment or on a branch.
      {&attach, AttachmentNode(F.Doc, false), false},
      {&attach, AttachmentNode(F.Doc, true), false},
      {&attach, Nav->Builder().AttachmentsNode, false},
      {&attach, Nav->Builder().NotesNode, false},
      {&notes, AttachmentNode(F.Doc, true), false},
      {&sheets, NodeOf(F.Alpha), true},
      {&sheets, NodeOf(F.B), false},
      {&fresh, NodeOf(F.Alpha), false},
      {&notes, nullptr, false},
  };
  int i = 0;
  for (const Case& c : cases)
    EXPECT_EQ(Nav->AcceptsDrop(c.Object, c.Target), c.Accept) << "case " << i++;
}

// The drag mixes a note Beta already has with one it lacks. A is refused with one error, and the
// loop still goes on to B, so a refusal must not end the drop.
TEST_F(NavFormTest, DroppingNotesOnASheetMakesPositionsAndRefusesDuplicates) {
  TDragNotes drag(Nav.get());
  drag.AddItem(F.A); // already on Beta
  drag.AddItem(F.B);
  Nav->DropOn(&drag, NodeOf(F.Beta));
  ASSERT_TRUE(F.P.FindPosition(F.B, F.Beta));
  EXPECT_FALSE(F.B->IsPlacedOn(F.Beta)) << "a dropped note belongs to the sheet, unplaced";
  EXPECT_EQ(Kids(NodeOf(F.Beta)), (Captions{"A", "B"}));
  ASSERT_EQ(Prompts.Messages.size(), 1);
  EXPECT_EQ(Prompts.Messages[0].Text, QStringLiteral("A is already positioned on Beta ..."));
  EXPECT_EQ(Prompts.Messages[0].MessageKind, TPrompter::Kind::Error);
}

TEST_F(NavFormTest, DroppingAnAttachmentOnANoteCopiesIt) {
  F.Doc->SetLocation("/tmp/doc.txt");
  TDragAttach drag(Nav.get());
  drag.AddItem(F.Doc);
  Nav->DropOn(&drag, NodeOf(F.B));
  // The fixture has one attachment, so the copy is appended at index 1; the read below needs this
  // count.
  ASSERT_EQ(F.P.AttachmentCount(), 2);
  TAttachItem* copy = F.P.Attachment(1);
  EXPECT_EQ(copy->Note(), F.B);
  EXPECT_EQ(copy->Caption(), "Doc");
  EXPECT_EQ(copy->Location(), "/tmp/doc.txt");
  EXPECT_EQ(F.Doc->Note(), F.A) << "the dragged attachment stays";
  EXPECT_EQ(Kids(NodeOf(F.B)), (Captions{"Doc"}));
  EXPECT_EQ(Kids(Nav->Builder().AttachmentsNode), (Captions{"Doc", "Doc"}));
}

TEST_F(NavFormTest, DroppingASheetOnASheetMakesOneAggregationNote) {
  F.Alpha->SetColor(0x00112233);
  TDragSheets drag(Nav.get());
  drag.AddItem(F.Alpha);
  Nav->DropOn(&drag, NodeOf(F.Alpha));
  // The fixture already has three notes, A, B and the one standing for Beta, so the new note has
  // index 3.
  ASSERT_EQ(F.P.NoteCount(), 4);
  TNoteItem* agg = F.P.Note(3);
  EXPECT_TRUE(agg->IsAggregation());
  EXPECT_EQ(agg->AggSheet(), F.Alpha);
  EXPECT_EQ(agg->Caption(), "Alpha");
  EXPECT_EQ(agg->Color(), 0x00112233u);
  EXPECT_TRUE(F.P.IsAggregatedOn(F.Alpha, F.Alpha));
  EXPECT_EQ(Kids(NodeOf(F.Alpha)).back(), "Alpha");
  EXPECT_TRUE(Prompts.Messages.isEmpty());

  // The same drag object is dropped again: its items survive the first drop, and the refusal
  // leaves the count at 4.
  Nav->DropOn(&drag, NodeOf(F.Alpha));
  EXPECT_EQ(F.P.NoteCount(), 4);
  ASSERT_EQ(Prompts.Messages.size(), 1);
  EXPECT_EQ(Prompts.Messages[0].Text,
            QStringLiteral("Alpha is already positioned on Alpha as an aggregation note..."));

  TDragSheets beta(Nav.get());
  beta.AddItem(F.Beta); // Alpha already holds the aggregation note of Beta
  beta.AddItem(F.Alpha);
  // Clearing drops the message of the second drop, so the 2 below counts this drop alone: one for
  // Beta, one for Alpha.
  Prompts.Messages.clear();
  Nav->DropOn(&beta, NodeOf(F.Alpha));
  EXPECT_EQ(Prompts.Messages.size(), 2)
      << "each refused sheet is named; the others are still processed";
}
