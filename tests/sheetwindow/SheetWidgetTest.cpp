// A scrolled sheet window driven through its real widgets: the mouse, the wheel, and a drag
// entering, moving over and dropped on the paint area. Points the widgets receive are in the
// viewport; everything the window does with them must be in sheet units.
#include "DragObjects.h"
#include "Items.h"
#include "VCanvas.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shows a 3000 by 2000 sheet scrolled to 300, 200, so N at sheet 350, 250 stands at viewport 50,
// 50. The differing origins expose a handler that forgets the scroll. Big is set by its
// initializer after the base fixture is built, so the constructor body can already use it.
struct TScrolled : TWindowFixture {
  TSheetItem* Big = AddSheet("Big");
  TNoteItem* N = nullptr;
  TDrawSheet* W = nullptr;
  TScrolled() {
    Big->SetWidth(3000);
    Big->SetHeight(2000);
    N = Note("N", 350, 250, 80, 50, 0x00FFFF, Big);
    W = &Open(Big);
    W->ScrollTo(300, 200);
    QApplication::processEvents();
  }
  QWidget* View() const { return W->PB_Sheet; }
  // The sheet point shown at a viewport point.
  QPoint SheetAt(QPoint v) const {
    // Scroll positions count zoomed pixels, so the scroll is added before the zoom is undone: at
    // 50 % with the scroll at 100, viewport x 40 gives pixel 140, which is sheet x 280.
    return {W->BufferCanvas->Unscale(v.x() + W->HorzPosition()),
            W->BufferCanvas->Unscale(v.y() + W->VertPosition())};
  }
  // Sends a drag enter, a move and a drop at viewport point `at`; whether the move was accepted.
  bool DragAndDrop(const std::shared_ptr<TDragObject>& object, QPoint at) {
    // The events keep a pointer to this data without owning it, so it has to live until the drop
    // is delivered. sendEvent returns after delivery, which makes a local enough.
    TDragMimeData data(object);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &move);
    const bool accepted = move.isAccepted();
    // The drop follows even when the move was refused; the result speaks of the move alone.
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View(), &drop);
    return accepted;
  }
};

} // namespace

TEST(SheetWidget, ANoteDraggedWithTheMouseOnAScrolledSheetLandsWhereItIsDropped) {
  TScrolled f;
  ASSERT_EQ(f.W->HorzPosition(), 300);
  ASSERT_EQ(f.W->VertPosition(), 200);
  const QPoint press(70, 65); // sheet 370, 265: inside N, 20 and 15 from its corner
  ASSERT_EQ(f.SheetAt(press), QPoint(370, 265));
  QTest::mousePress(f.View(), Qt::LeftButton, Qt::NoModifier, press);
  QTest::mouseMove(f.View(), press + QPoint(30, 20));
  QTest::mouseRelease(f.View(), Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 20));
  ASSERT_EQ(f.Drags, 1) << "pressing on a note and moving starts dragging it";
  auto* notes = dynamic_cast<TDragNotes*>(f.LastDrag.get());
  ASSERT_TRUE(notes);
  ASSERT_EQ(notes->Item(0), f.N);
  EXPECT_EQ(notes->OffsetX(0), -20) << "the offset is taken in sheet units, scroll included";
  EXPECT_EQ(notes->OffsetY(0), -15);

  const QPoint drop(200, 150); // sheet 500, 350
  EXPECT_TRUE(f.DragAndDrop(f.LastDrag, drop));
  // The pointer is over sheet 500, 350 and the offset is -20, -15, so N's corner goes to 480, 335.
  const TPosItem* at = f.Project.FindPosition(f.N, f.Big);
  EXPECT_EQ(at->X(), 480);
  EXPECT_EQ(at->Y(), 335);
}

TEST(SheetWidget, DropsOfNewNotesOnAScrolledZoomedSheetUseSheetUnits) {
  TScrolled f;
  f.W->SetZoom(50);
  f.W->ScrollTo(100, 60);
  QApplication::processEvents();
  // The count before the drop is also the index at which the new note is looked up below.
  const int notes = f.Project.NoteCount();
  EXPECT_TRUE(f.DragAndDrop(std::make_shared<TDragNewNote>(), QPoint(40, 30)));
  ASSERT_EQ(f.Project.NoteCount(), notes + 1);
  const TPosItem* at = f.Project.FindPosition(f.Project.Note(notes), f.Big);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->X(), (100 + 40) * 2);
  EXPECT_EQ(at->Y(), (60 + 30) * 2);
  EXPECT_FALSE(f.DragAndDrop(std::make_shared<TDragSheets>(nullptr), QPoint(40, 30)))
      << "sheets are not dropped on a sheet window";
}

TEST(SheetWidget, TheWheelScrollsAndCtrlWheelZoomsAroundThePointer) {
  TScrolled f;
  auto wheel = [&](QPoint at, int delta, Qt::KeyboardModifiers mods) {
    // The turn goes in as the angle delta, 120 for one notch, with an empty pixel delta.
    QWheelEvent e(at, f.View()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.View(), &e);
  };
  const int top = f.W->VertPosition();
  wheel(QPoint(100, 100), -120, Qt::NoModifier);
  EXPECT_GT(f.W->VertPosition(), top) << "turning down scrolls down";
  EXPECT_EQ(f.W->HorzPosition(), 300);
  const int left = f.W->HorzPosition();
  wheel(QPoint(100, 100), -120, Qt::ShiftModifier);
  EXPECT_GT(f.W->HorzPosition(), left) << "with Shift sideways";

  const QPoint pointer(150, 120);
  const QPoint before = f.SheetAt(pointer);
  const int zoom = f.Big->Zoom();
  wheel(pointer, 120, Qt::ControlModifier);
  EXPECT_GT(f.Big->Zoom(), zoom);
  const QPoint after = f.SheetAt(pointer);
  // Scroll positions and sheet units are whole numbers, so rounding may shift the point by one
  // unit.
  EXPECT_LE(std::abs(after.x() - before.x()), 1) << "the point under the pointer stays";
  EXPECT_LE(std::abs(after.y() - before.y()), 1);
}

// B covers 250..330 by 150..200 and the aggregation note starts at y 205, so the pointer goes from
// 260, 160 to 260, 215 with no move over bare sheet in between. The move onto the second note has
// to withdraw the offer itself.
TEST(SheetWidget, MovingFromAnOfferedTargetOntoAnAggregationNoteEndsTheOffer) {
  TWindowFixture f;
  TNoteItem* a = f.Note("A", 20, 30);
  f.Note("B", 250, 150);
  TNote rec;
  rec.Caption = "Inner";
  rec.NoteKind = 0;
  rec.AggSheet = f.AddSheet("Inner");
  TNoteItem* g = f.Project.AddNote(rec);
  f.Place(g, 250, 205); // right below B
  TDrawSheet& w = f.Open();
  auto drag = f.DragNotesFrom(w, 40, 40, 60, 60);
  ASSERT_TRUE(drag);
  w.PB_SheetDragOver(drag.get(), 60, 60, TDragState::Enter);
  w.PB_SheetDragOver(drag.get(), 260, 160, TDragState::Move);
  ASSERT_TRUE(w.LinkMode) << "B is offered";
  w.PB_SheetDragOver(drag.get(), 260, 215, TDragState::Move); // straight onto the aggregation note
  EXPECT_FALSE(w.LinkMode);
  EXPECT_FALSE(w.LinkHint->isVisible());
  const int links = f.Project.LinkCount();
  int dialogs = 0;
  // Set before the drop, so that a dialog would be counted and turned down instead of waiting for
  // a user.
  SetModalRunner([&](QWidget&) {
    ++dialogs;
    return int(QDialog::Rejected);
  });
  w.PB_SheetDragDrop(drag.get(), 260, 215);
  EXPECT_EQ(dialogs, 0) << "no link dialog comes up";
  EXPECT_EQ(f.Project.LinkCount(), links) << "no link to an aggregation note";
  // The press at 40, 40 was 20 right of A's corner, so A lands at 260 - 20 = 240.
  EXPECT_EQ(f.Project.FindPosition(a, f.Sheet)->X(), 240) << "the drop is a plain move";
}
