#include "WindowFixture.h"

#include "DragObjects.h"
#include "DrawBots.h"
#include "LinkForms.h"
#include "SheetSize.h"
#include "SheetView.h"

#include <QAction>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QSpinBox>
#include <QPainter>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {
// Note colours are stored as 0x00BBGGRR, so the 0x00FFFF given to notes here shows as this yellow.
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb White = qRgb(255, 255, 255);

// The picture shows paint-area pixel (x, y) of the unscrolled sheet at (x - 1, y - 1).
QRgb Shown(const TDrawSheet& w, int x, int y) { return w.ScreenImage().pixel(x - 1, y - 1); }

// The false leaves out the notice to the program. The call repaints the window itself, so a
// picture needed for a later comparison is kept in a variable of its own.
QImage FreshPicture(TDrawSheet& w) {
  w.RefreshSheet(false);
  return w.ScreenImage();
}

// The pictures are for looking at; no check reads them back. They go to the folder named by
// JEX_TEST_OUTPUT, or to the temporary folder when it is not set, and a picture that cannot be
// written fails no test.
void SaveShot(const QImage& img, const QString& name) {
  const QString dir = qEnvironmentVariable("JEX_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  img.save(dir + "/" + name);
}
} // namespace

// A drag source that the sheet window takes for the navigator.
class TNavForm : public QObject {
  Q_OBJECT
};

// --- opening, repaint, zoom

TEST(SheetWindow, OpenPaintsTheSheetAndNamesTheWindow) {
  // The note spans 20 to 100 across and 30 to 80 down, so (50, 50) lies inside it and (10, 10) on
  // bare sheet. At 100 % the paint area has the sheet's own size.
  TWindowFixture f;
  f.Note("A", 20, 30, 80, 50);
  TDrawSheet& w = f.Open(f.Sheet, 100);
  EXPECT_EQ(w.windowTitle(), "Worksheet - Ideas (100%)");
  EXPECT_EQ(w.PaintAreaSize(), QSize(400, 300));
  EXPECT_EQ(Shown(w, 50, 50), Yellow);
  EXPECT_EQ(Shown(w, 10, 10), White); // the sheet's own colour
  EXPECT_GE(f.SheetWindowRefreshes, 1);  // Open repaints with notification
  SaveShot(w.ScreenImage(), "sheetwindow-open.png");
}

TEST(SheetWindow, ZoomCommandsChangeBothCanvasesTheSheetAndTheCaption) {
  TWindowFixture f;
  f.Note("A", 20, 30);
  TDrawSheet& w = f.Open(f.Sheet, 100);
  w.ZoomIn();
  EXPECT_EQ(f.Sheet->Zoom(), 110);
  EXPECT_EQ(w.windowTitle(), "Worksheet - Ideas (110%)");
  // A step is 10 points: from 110 two steps out give 100 and then 90.
  w.ZoomOut();
  w.ZoomOut();
  EXPECT_EQ(f.Sheet->Zoom(), 90);
  // One call has to reach the sheet, both canvases, the paint area and the zoom box. At 200 % the
  // area of 400 x 300 becomes 800 x 600.
  w.SetZoom(200);
  EXPECT_EQ(f.Sheet->Zoom(), 200);
  EXPECT_EQ(w.BufferCanvas->Zoom, 200);
  EXPECT_EQ(w.ScreenCanvas->Zoom, 200);
  EXPECT_EQ(w.PaintAreaSize(), QSize(800, 600));
  EXPECT_EQ(f.Zoom.currentText(), "200%");
  w.SetZoom(5);
  w.ZoomOut();
  EXPECT_EQ(f.Sheet->Zoom(), 10); // zoom out never goes below 10
}

// The main window sets the zoom box when a sheet window comes to the front, which sets the same
// zoom again: opening and closing a window changes nothing of the project.
TEST(SheetWindow, TheSameZoomAgainLeavesTheProjectUnmodified) {
  TWindowFixture f;
  f.Note("A", 20, 30);
  TDrawSheet& w = f.Open(f.Sheet, 100);
  // Cleared after the note is added and the window opened, so that what is found below comes from
  // the zoom calls and the closing alone.
  f.Project.SetModified(false);
  w.SetZoom(100);
  f.Zoom.setCurrentText(QStringLiteral("100%"));
  w.close();
  EXPECT_FALSE(f.Project.IsModified());
  // The closed window is used again here, so closing must not destroy it.
  w.SetZoom(120);
  EXPECT_TRUE(f.Project.IsModified()) << "another zoom is kept in the sheet";
}

// The list holds six fixed entries, the biggest zoom first. A zoom that is not among them gets an
// entry of its own at its place in that order, and this entry goes again when the zoom changes.
TEST(SheetWindow, ZoomListShowsTheExactZoomInOrderAndDropsItAgain) {
  TWindowFixture f;
  TDrawSheet& w = f.Open();
  struct Case {
    int Zoom;
    int Index; // where the zoom's entry stands
    int Count; // entries in the list
  } cases[] = {{100, 1, 6}, {140, 1, 7}, {10, 6, 7}, {45, 4, 7},
               {250, 0, 7}, {20, 5, 6},  {200, 0, 6}, {0, 6, 7}};
  // The cases share one window, so each starts from the list the last one left. 140 goes in
  // between 200 and 100 and makes seven; 10 then takes its turn at the end and the count stays at
  // seven, as 140 is dropped. 20 is a fixed entry, which brings the count back to six.
  for (const Case& c : cases) {
    // The zoom goes straight into the sheet, past the window's own SetZoom, so SyncZoomCombo alone
    // has to bring the list into line.
    f.Sheet->SetZoom(c.Zoom);
    w.SyncZoomCombo();
    EXPECT_EQ(f.Zoom.currentText(), QString("%1%").arg(c.Zoom)) << "zoom " << c.Zoom;
    EXPECT_EQ(f.Zoom.currentIndex(), c.Index) << "zoom " << c.Zoom;
    EXPECT_EQ(f.Zoom.count(), c.Count) << "zoom " << c.Zoom;
  }
  // Six steps in from 80: the title and the list say the same.
  w.SetZoom(80);
  for (int i = 0; i < 6; ++i)
    w.ZoomIn();
  EXPECT_EQ(w.windowTitle(), "Worksheet - Ideas (140%)");
  EXPECT_EQ(f.Zoom.currentText(), "140%");
  // Twenty steps from 140 would end far below zero; the zoom stops at 10, which is no fixed entry
  // and so is the seventh.
  for (int i = 0; i < 20; ++i)
    w.ZoomOut();
  EXPECT_EQ(w.windowTitle(), "Worksheet - Ideas (10%)");
  EXPECT_EQ(f.Zoom.currentText(), "10%");
  EXPECT_EQ(f.Zoom.count(), 7);
}

TEST(SheetWindow, NotifyingRepaintTellsTheProgramAndStillPaintsWhenLeftOut) {
  TWindowFixture f;
  TDrawSheet& w = f.Open();
  f.NoteEditors[0]->show();
  // Counted after Open, which repaints with notification itself; the check below is on the
  // difference.
  const int navigators = f.NavigatorRefreshes;
  f.Note("A", 20, 30);
  w.RefreshSheet(true);
  EXPECT_EQ(f.NavigatorRefreshes, navigators + 1);
  EXPECT_EQ(f.NoteEditors[0]->Updates, std::vector<bool>{false});
  EXPECT_EQ(Shown(w, 50, 50), Yellow);
  // Without a program around it the window paints itself.
  SetSheetWindowServices({});
  // B is added after the services are gone, so the yellow at (230, 50) can come only from the
  // repaint that follows.
  f.Note("B", 200, 30);
  w.RefreshSheet(true);
  EXPECT_EQ(Shown(w, 230, 50), Yellow);
}

TEST(SheetWindow, AWindowWhoseSheetIsGoneDoesNothing) {
  TWindowFixture f;
  f.Note("A", 20, 30);
  TDrawSheet& w = f.Open();
  const QImage before = w.ScreenImage();
  // The note outlives its sheet and stays in the project, so the count of 1 below shows both that
  // A was not deleted and that dropping the stack made no second note.
  f.Sheet->Delete();
  w.RefreshSheet(true);
  TWindowFixture::Click(w, 40, 40);
  w.FormKeyDown(Qt::Key_Delete, Qt::NoModifier);
  w.ZoomIn();
  TDragNewNote stack;
  EXPECT_FALSE(w.PB_SheetDragOver(&stack, 40, 40, TDragState::Move));
  w.PB_SheetDragDrop(&stack, 40, 40);
  EXPECT_EQ(f.Project.NoteCount(), 1);
  EXPECT_EQ(w.ScreenImage(), before);
}

// --- selection and moving

namespace {
// Three notes in a row with D below them, out of reach of a band that ends at y = 150. Boxes are
// 80 x 50, which leaves gaps of 50 in the row where a press meets bare sheet.
struct TThreeNotes : TWindowFixture {
  TThreeNotes() {
    A = Note("A", 20, 30);
    B = Note("B", 150, 30);
    C = Note("C", 280, 30);
    D = Note("D", 150, 200);
  }
  TNoteItem *A, *B, *C, *D;
};

// The tests compare the result with whole vectors, so the order of the notes counts as well as
// which ones are there.
std::vector<TNoteItem*> Selected(TDrawSheet& w) { return w.View->SelectedNotes(); }
} // namespace

// What a press does depends on what lies under it: a selected note keeps the group so that it can
// be dragged, an unselected one becomes the whole selection, and bare sheet clears the selection
// and starts a band.
TEST(SheetWindowSelection, PressSelectsAloneKeepsAGroupOrStartsABand) {
  TThreeNotes f;
  TDrawSheet& w = f.Open();
  TWindowFixture::Click(w, 40, 40);
  EXPECT_EQ(Selected(w), (std::vector<TNoteItem*>{f.A}));
  TWindowFixture::Click(w, 160, 40);
  EXPECT_EQ(Selected(w), (std::vector<TNoteItem*>{f.B})); // an unselected note replaces the selection

  // A band over the top row adds the three notes whose top-left corners lie in it.
  TWindowFixture::Press(w, 5, 5);
  EXPECT_TRUE(w.RubberBanding);
  EXPECT_TRUE(Selected(w).empty()); // pressing on empty sheet clears first
  TWindowFixture::MoveTo(w, 390, 150);
  TWindowFixture::Release(w, 390, 150);
  EXPECT_EQ(Selected(w), (std::vector<TNoteItem*>{f.A, f.B, f.C}));

  TWindowFixture::Press(w, 160, 40); // on a selected note: the group stays
  EXPECT_EQ(Selected(w).size(), 3u);
  EXPECT_TRUE(w.NotePressed);
  TWindowFixture::Release(w, 160, 40);
  TWindowFixture::Press(w, 160, 210); // on an unselected one: only it
  EXPECT_EQ(Selected(w), (std::vector<TNoteItem*>{f.D}));
}

TEST(SheetWindowSelection, RubberBandDrawnEitherWaySelectsTheSameNotes) {
  struct Case {
    QPoint From, To;
  } cases[] = {{{10, 20}, {200, 100}}, {{200, 100}, {10, 20}}, {{200, 20}, {10, 100}}, {{10, 100}, {200, 20}}};
  // The four cases name the same rectangle, (10, 20) to (200, 100), from each of its corners. B is
  // taken though its box runs on to 230, since its top-left corner at (150, 30) lies inside; C at
  // 280 is out.
  for (const Case& c : cases) {
    TThreeNotes f;
    TDrawSheet& w = f.Open();
    const QImage clean = FreshPicture(w);
    TWindowFixture::Press(w, c.From.x(), c.From.y());
    // The stop halfway makes the window draw a smaller band first, which has to go when the final
    // one is drawn.
    TWindowFixture::MoveTo(w, (c.From.x() + c.To.x()) / 2, (c.From.y() + c.To.y()) / 2);
    TWindowFixture::MoveTo(w, c.To.x(), c.To.y());
    // The band shows while it is drawn: its dotted edges change the picture, the old ones are gone.
    EXPECT_NE(w.ScreenImage(), clean);
    // The points are put in order first: a QRect whose left edge lies beyond its right one would
    // give the loop below nothing to walk over.
    const QRect band(QPoint(std::min(c.From.x(), c.To.x()), std::min(c.From.y(), c.To.y())),
                     QPoint(std::max(c.From.x(), c.To.x()), std::max(c.From.y(), c.To.y())));
    int changed = 0;
    for (int x = band.left(); x < band.right(); ++x)
      changed += w.ScreenImage().pixel(x, band.top()) != clean.pixel(x, band.top());
    // The edge is dotted, so just a part of its pixels differs. The band is 191 wide, which asks
    // for more than 47 changed pixels along the top.
    EXPECT_GT(changed, band.width() / 4);
    TWindowFixture::Release(w, c.To.x(), c.To.y());
    EXPECT_EQ(Selected(w), (std::vector<TNoteItem*>{f.A, f.B}));
    EXPECT_FALSE(w.RubberBanding);
    EXPECT_EQ(w.ScreenImage(), FreshPicture(w)); // nothing of the band is left
  }
}

// Each note is held inside the sheet for itself, so a group pushed against an edge closes up.
// Moved by 100, C would stand at 380, where its width of 80 passes the sheet's 400, and is set to
// 319; A and B move the full way. Moved by 40, C at 320 just fits and stays there.
TEST(SheetWindowDrag, GroupMoveKeepsTheArrangementAndClampsEachNote) {
  struct Case {
    int Dx;
    int Ax, Bx, Cx;
  } cases[] = {{40, 60, 190, 320}, {100, 120, 250, 319}, {-30, 0, 120, 250}};
  for (const Case& c : cases) {
    TThreeNotes f;
    TDrawSheet& w = f.Open();
    TWindowFixture::Press(w, 5, 5);
    TWindowFixture::MoveTo(w, 390, 150);
    TWindowFixture::Release(w, 390, 150);
    TWindowFixture::Press(w, 160, 40);
    TWindowFixture::MoveTo(w, 163, 42);
    EXPECT_EQ(f.Drags, 0); // within 5 pixels of the press
    // All three moves go well past the 5 pixels, so one drag starts here, carrying the three
    // selected notes.
    TWindowFixture::MoveTo(w, 160 + c.Dx, 40);
    ASSERT_EQ(f.Drags, 1) << c.Dx;
    auto drag = std::dynamic_pointer_cast<TDragNotes>(f.LastDrag);
    ASSERT_TRUE(drag);
    ASSERT_EQ(drag->Count(), 3);
    EXPECT_EQ(drag->Source(), &w);
    // An offset is the note's corner minus the press point: -140 for A. A drop at x = 200
    // therefore puts A at 60, and a drop at 130 gives -10, which is held to 0.
    EXPECT_EQ(drag->OffsetX(0), 20 - 160);
    EXPECT_EQ(drag->OffsetY(2), 30 - 40);

    // Taken before the drag enters, so the frame is what makes the difference below.
    const QImage clean = FreshPicture(w);
    EXPECT_TRUE(w.PB_SheetDragOver(drag.get(), 160 + c.Dx, 40, TDragState::Enter));
    EXPECT_TRUE(w.PB_SheetDragOver(drag.get(), 160 + c.Dx, 40, TDragState::Move));
    EXPECT_NE(w.ScreenImage(), clean); // the frame follows the pointer
    SaveShot(w.grab().toImage(), QString("sheetwindow-groupdrag-%1.png").arg(c.Dx));
    w.PB_SheetDragDrop(drag.get(), 160 + c.Dx, 40);
    EXPECT_EQ(PositionOf(f.Project, f.A, f.Sheet)->X(), c.Ax) << c.Dx;
    EXPECT_EQ(PositionOf(f.Project, f.B, f.Sheet)->X(), c.Bx) << c.Dx;
    EXPECT_EQ(PositionOf(f.Project, f.C, f.Sheet)->X(), c.Cx) << c.Dx;
    EXPECT_EQ(PositionOf(f.Project, f.A, f.Sheet)->Y(), 30);
    EXPECT_EQ(w.ScreenImage(), FreshPicture(w));
  }
}

TEST(SheetWindowDrag, FrameLeavesWithThePointerAndComesBack) {
  TThreeNotes f;
  TDrawSheet& w = f.Open();
  auto drag = f.DragNotesFrom(w, 40, 40, 100, 140);
  ASSERT_TRUE(drag);
  const QImage clean = FreshPicture(w);
  w.PB_SheetDragOver(drag.get(), 100, 140, TDragState::Enter);
  w.PB_SheetDragOver(drag.get(), 100, 140, TDragState::Move);
  const QImage withFrame = w.ScreenImage();
  EXPECT_NE(withFrame, clean);
  w.PB_SheetDragOver(drag.get(), 100, 140, TDragState::Leave);
  EXPECT_EQ(w.ScreenImage(), clean);
  // Enter has to draw the frame again by itself at the point it is given; no Move follows before
  // the pictures are compared.
  w.PB_SheetDragOver(drag.get(), 100, 140, TDragState::Enter);
  EXPECT_EQ(w.ScreenImage(), withFrame);
}

// --- resizing and handles

TEST(SheetWindowResize, CornerDragsSetBoundsUnlessTooSmallOrCrossed) {
  // The dragged corner goes exactly to the release point although it was grabbed a few pixels off,
  // and the opposite corner stays put. With the bottom-right corner let go at (150, 120), A gets
  // 150 - 20 = 130 by 120 - 30 = 90. With the top-left one at (0, 10), the fixed corner (100, 80)
  // gives 100 by 70.
  struct Case {
    QPoint Grab, Release;
    QRect Bounds; // expected x, y, width, height of A afterwards
  } cases[] = {
      {{97, 77}, {150, 120}, {20, 30, 130, 90}},  // bottom-right
      {{22, 32}, {0, 10}, {0, 10, 100, 70}},      // top-left
      {{97, 32}, {130, 0}, {20, 0, 110, 80}},     // top-right
      {{22, 77}, {10, 100}, {10, 30, 90, 70}},    // bottom-left
      {{22, 32}, {130, 100}, {20, 30, 80, 50}},   // top-left past bottom-right: ignored
      {{97, 77}, {35, 45}, {20, 30, 80, 50}},     // 15 x 15: refused
      {{97, 77}, {39, 50}, {20, 30, 80, 50}},     // 19 wide: refused
      {{97, 77}, {40, 50}, {20, 30, 20, 20}},     // 20 x 20: taken
  };
  for (const Case& c : cases) {
    TThreeNotes f;
    TDrawSheet& w = f.Open();
    TWindowFixture::Click(w, 40, 40);
    // The corner is picked by a move with no button down; without it the press would have no
    // corner to take hold of.
    w.PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, c.Grab.x(), c.Grab.y());
    // 4 stands for no corner. 0 and 3 are the two ends of one diagonal and share a cursor, 1 and 2
    // those of the other. The expected cursor follows from the corner the window reports.
    EXPECT_NE(w.CornerUnderMouse, 4) << c.Grab.x() << "," << c.Grab.y();
    const Qt::CursorShape expected = (w.CornerUnderMouse == 0 || w.CornerUnderMouse == 3)
                                         ? Qt::SizeFDiagCursor
                                         : Qt::SizeBDiagCursor;
    EXPECT_EQ(w.PB_Sheet->cursor().shape(), expected);
    w.PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, c.Grab.x(), c.Grab.y());
    EXPECT_TRUE(w.Resizing);
    TWindowFixture::MoveTo(w, c.Release.x(), c.Release.y());
    TWindowFixture::Release(w, c.Release.x(), c.Release.y());
    const TPosItem* p = PositionOf(f.Project, f.A, f.Sheet);
    // Position and size are kept apart, the position for the sheet and the size in the note
    // itself, so both are read to get the box.
    EXPECT_EQ(QRect(p->X(), p->Y(), f.A->Width(), f.A->Height()), c.Bounds)
        << c.Grab.x() << "," << c.Grab.y() << " -> " << c.Release.x() << "," << c.Release.y();
    EXPECT_FALSE(w.Resizing);
    EXPECT_EQ(w.CornerUnderMouse, 4);
    EXPECT_EQ(w.ScreenImage(), FreshPicture(w));
  }
}

// Offsets are measured from the centre of the note at that end. B's centre is (290, 175) and its
// handle starts 40 right and below, at (330, 215); dropped at (360, 230) it stores (70, 55). A's
// centre is (60, 55) with its handle at (20, 15). Points off the sheet are held between 1 and 399
// across and 1 and 299 down, so (500, 400) stores (109, 124).
TEST(SheetWindowHandles, DraggingAHandleStoresItsOffsetsClampedIntoTheSheet) {
  struct Case {
    QPoint Grab;
    QPoint To;
    bool First; // the to-note end (Ctrl1) rather than the from-note end (Ctrl2)
    QPoint Offsets;
  } cases[] = {
      {{330, 215}, {360, 230}, true, {70, 55}},
      {{330, 215}, {500, 400}, true, {40 + 399 - 330, 40 + 299 - 215}},
      {{20, 15}, {10, 5}, false, {-50, -50}},
      {{20, 15}, {-30, -30}, false, {-40 + 1 - 20, -40 + 1 - 15}},
  };
  for (const Case& c : cases) {
    TWindowFixture f;
    TNoteItem* a = f.Note("A", 20, 30);
    TNoteItem* b = f.Note("B", 250, 150);
    TLinkItem* link = f.Link(a, b, 0);
    TDrawSheet& w = f.Open();
    w.View->FocusLink(link);
    // Taken with the link already focused, so whatever the focus draws is in this picture too and
    // the ghost curve is the difference.
    const QImage clean = FreshPicture(w);
    w.PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, c.Grab.x(), c.Grab.y());
    // 0 is the handle at the to-note, 1 the one at the from-note and 2 means none, which is what
    // the end of the drag has to leave.
    EXPECT_EQ(w.HandleUnderMouse, c.First ? 0 : 1);
    EXPECT_EQ(w.PB_Sheet->cursor().shape(), Qt::CrossCursor);
    w.PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, c.Grab.x(), c.Grab.y());
    EXPECT_TRUE(w.HandleDragging);
    TWindowFixture::MoveTo(w, (c.Grab.x() + c.To.x()) / 2, (c.Grab.y() + c.To.y()) / 2);
    TWindowFixture::MoveTo(w, c.To.x(), c.To.y());
    EXPECT_NE(w.ScreenImage(), clean); // the ghost curve
    TWindowFixture::Release(w, c.To.x(), c.To.y());
    const QPoint stored = c.First ? QPoint(link->Ctrl1X(), link->Ctrl1Y())
                                  : QPoint(link->Ctrl2X(), link->Ctrl2Y());
    EXPECT_EQ(stored, c.Offsets) << c.To.x() << "," << c.To.y();
    const QPoint other = c.First ? QPoint(link->Ctrl2X(), link->Ctrl2Y())
                                 : QPoint(link->Ctrl1X(), link->Ctrl1Y());
    // The other end keeps the offsets it began with: 40 each way for Ctrl1, -40 for Ctrl2.
    EXPECT_EQ(other, c.First ? QPoint(-40, -40) : QPoint(40, 40));
    EXPECT_FALSE(w.HandleDragging);
    EXPECT_EQ(w.HandleUnderMouse, 2);
    EXPECT_EQ(w.ScreenImage(), FreshPicture(w)); // no ghost left behind
  }
}

TEST(SheetWindowLinks, CtrlKeepsTheFocusedLinkOnAMouseUpOverANote) {
  for (const bool ctrl : {true, false}) {
    TWindowFixture f;
    TNoteItem* a = f.Note("A", 20, 30);
    TNoteItem* b = f.Note("B", 250, 150);
    TNoteItem* c = f.Note("C", 280, 20);
    TLinkItem* link = f.Link(a, b);
    TDrawSheet& w = f.Open();
    TWindowFixture::Press(w, 175, 115); // on the straight line between the centres
    EXPECT_EQ(w.View->FocusedLink(), link);
    const Qt::KeyboardModifiers m = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    w.PB_SheetMouseMove(Qt::LeftButton, m, 300, 40);
    // The button goes up over C, which gets selected in both runs. Ctrl decides just whether the
    // link keeps its focus beside that selection.
    w.PB_SheetMouseUp(Qt::LeftButton, m, 300, 40);
    EXPECT_EQ(w.View->FocusedLink(), ctrl ? link : nullptr) << ctrl;
    EXPECT_EQ(Selected(w), (std::vector<TNoteItem*>{c}));
  }
}

// --- keyboard

TEST(SheetWindowKeys, DeleteRemovesTheFocusedLinkOrAsksAboutTheSelectedNotes) {
  // A lies on two sheets, so that removing it from one can be told apart from deleting the note.
  TWindowFixture f;
  TSheetItem* other = f.AddSheet("Other");
  TNoteItem* a = f.Note("A", 20, 30);
  TNoteItem* b = f.Note("B", 250, 150);
  f.Place(a, 5, 5, other);
  TLinkItem* link = f.Link(a, b);
  TDrawSheet& w = f.Open();

  w.FormKeyDown(Qt::Key_Delete, Qt::NoModifier); // nothing selected, nothing focused
  EXPECT_TRUE(f.Prompts.Messages.isEmpty());
  EXPECT_EQ(f.Project.LinkCount(), 1);

  w.View->FocusLink(link);
  w.FormKeyDown(Qt::Key_Delete, Qt::NoModifier);
  EXPECT_TRUE(f.Prompts.Messages.isEmpty()); // a link goes without a question
  EXPECT_EQ(f.Project.LinkCount(), 0);
  EXPECT_EQ(w.View->FocusedLink(), nullptr);

  TWindowFixture::Click(w, 40, 40);
  f.Prompts.Answers = {TPrompter::No};
  w.FormKeyDown(Qt::Key_Delete, Qt::NoModifier);
  EXPECT_EQ(f.Prompts.MessageTexts(), QStringList{"Are you sure about deleting the selected notes ?"});
  EXPECT_EQ(f.Prompts.Messages.front().MessageKind, TPrompter::Kind::Confirmation);
  EXPECT_TRUE(f.Project.FindPosition(a, f.Sheet));

  // The No left A selected, so the same key asks again without another click.
  f.Prompts.Answers = {TPrompter::Yes};
  w.FormKeyDown(Qt::Key_Delete, Qt::NoModifier);
  EXPECT_FALSE(f.Project.FindPosition(a, f.Sheet));
  EXPECT_TRUE(f.Project.ContainsNote(a)); // the note stays in the project
  EXPECT_TRUE(f.Project.FindPosition(a, other)); // and on its other sheet
  EXPECT_TRUE(Selected(w).empty());
  EXPECT_EQ(Shown(w, 50, 50), White);

  w.FormKeyDown(Qt::Key_A, Qt::NoModifier); // other keys do nothing
  // Two questions in all, the refused one and the accepted one; the A key added none.
  EXPECT_EQ(f.Prompts.Messages.size(), 2);
}

// --- popup menu

TEST(SheetWindowMenu, ExpandPlacesTheHiddenLinkedNotesAsAStaircase) {
  // N gets hidden notes on both sides of its links. I1, I2 and O1 have no position on the sheet; H
  // has one, but at (-1, -1), which counts as hidden too. P is already visible.
  TWindowFixture f;
  TNoteItem* n = f.Note("N", 200, 100, 80, 50);
  TNoteItem* i1 = f.LooseNote("I1", 60);
  TNoteItem* p = f.Note("P", 10, 10, 60);
  TNoteItem* i2 = f.LooseNote("I2", 60);
  TNoteItem* o1 = f.LooseNote("O1", 60);
  TNoteItem* h = f.LooseNote("H", 60);
  f.Place(h, -1, -1);
  f.Link(i1, n);
  f.Link(p, n);
  f.Link(i2, n);
  f.Link(n, o1);
  f.Link(n, h);
  TDrawSheet& w = f.Open();
  TWindowFixture::Click(w, 210, 110);
  w.UpdatePopupMenu();
  EXPECT_TRUE(w.MI_Expand->isEnabled());
  w.MI_ExpandClick();
  struct Expect {
    TNoteItem* Note;
    QPoint At;
  } expected[] = {{i1, {130, 200}}, {i2, {230, 250}}, {o1, {250, 200}}, {h, {330, 225}}, {p, {10, 10}}};
  // The notes leading to N and those it leads to form a staircase each: I2 stands 100 right of and
  // 50 below I1, H 80 right of and 25 below O1. P keeps its place.
  for (const Expect& e : expected) {
    const TPosItem* pos = PositionOf(f.Project, e.Note, f.Sheet);
    ASSERT_TRUE(pos) << e.Note->Caption();
    EXPECT_EQ(QPoint(pos->X(), pos->Y()), e.At) << e.Note->Caption();
  }

  // Everything is shown now: a second Expand changes nothing but still repaints.
  const int refreshes = f.SheetWindowRefreshes;
  w.MI_ExpandClick();
  EXPECT_EQ(QPoint(PositionOf(f.Project, i1, f.Sheet)->X(), PositionOf(f.Project, i1, f.Sheet)->Y()),
            QPoint(130, 200));
  EXPECT_GT(f.SheetWindowRefreshes, refreshes);
}

// Expand is on just for a single selected note that is no aggregation; with nothing selected, with
// an aggregation note or with three notes it is off. The line style entry shows only while a link
// has the focus.
TEST(SheetWindowMenu, ItemsFollowTheSelectionAndTheFocusedLink) {
  TWindowFixture f;
  TNoteItem* a = f.Note("A", 20, 30);
  TNoteItem* b = f.Note("B", 250, 150);
  TNote agg;
  agg.Caption = "Agg";
  // Kind 0 together with a sheet in AggSheet makes this an aggregation note.
  agg.NoteKind = 0;
  agg.AggSheet = f.AddSheet("Inner");
  TNoteItem* g = f.Project.AddNote(agg);
  f.Place(g, 150, 20);
  TLinkItem* link = f.Link(a, b, 0);
  TDrawSheet& w = f.Open();
  w.UpdatePopupMenu();
  EXPECT_FALSE(w.MI_Expand->isEnabled());
  EXPECT_FALSE(w.MI_LineStyle->isVisible());
  TWindowFixture::Click(w, 160, 30); // the aggregation note
  EXPECT_FALSE(w.MI_Expand->isEnabled());
  TWindowFixture::Click(w, 40, 40);
  EXPECT_TRUE(w.MI_Expand->isEnabled());
  TWindowFixture::Press(w, 5, 5);
  TWindowFixture::MoveTo(w, 390, 290);
  TWindowFixture::Release(w, 390, 290);
  EXPECT_FALSE(w.MI_Expand->isEnabled()); // three selected

  w.View->FocusLink(link);
  // The focus was set on the view directly, with no mouse handler run, so the repaint is what
  // brings the menu up to date.
  w.RefreshSheet(false);
  EXPECT_TRUE(w.MI_LineStyle->isVisible());
  EXPECT_TRUE(w.MI_LineStyle->isChecked()); // a curve
  w.MI_LineStyleClick();
  EXPECT_EQ(link->LineStyle(), 1);
  EXPECT_FALSE(w.MI_LineStyle->isChecked());
  w.MI_LineStyleClick();
  EXPECT_EQ(link->LineStyle(), 0);

  EXPECT_TRUE(w.MI_AllLinks->isChecked());
  // Calling the handler by hand does not flip the check mark as a click in the menu would, so the
  // test sets it first. The handler then takes the view's setting from it.
  w.MI_AllLinks->setChecked(false);
  w.MI_AllLinksClick();
  EXPECT_FALSE(w.View->ShowAllRelations);
}

TEST(SheetWindowMenu, SheetColourIsStoredOnlyWhenChosen) {
  TWindowFixture f;
  TDrawSheet& w = f.Open();
  // The first answer is a cancelled dialog, the second a chosen colour.
  f.Prompts.ColourAnswers = {std::nullopt, QColor(10, 20, 30)};
  const int before = f.SheetWindowRefreshes;
  w.SheetBackgroundColor1Click();
  EXPECT_EQ(f.Sheet->Color(), 0x00FFFFFFu);
  EXPECT_EQ(f.SheetWindowRefreshes, before + 1); // repainted in any case
  w.SheetBackgroundColor1Click();
  // Blue comes first in the stored number: 30, 20, 10 are 1E, 14, 0A.
  EXPECT_EQ(f.Sheet->Color(), 0x001E140Au);
  EXPECT_EQ(Shown(w, 200, 200), qRgb(10, 20, 30));
}

TEST(SheetWindowMenu, SizeFrameKeepsTheWindowWithinTheClientAreaAndAppliesEachEditOnce) {
  QMdiArea area; // outlives the window it hosts
  area.resize(800, 600);
  TWindowFixture f;
  TDrawSheet& w = f.Open();
  QMdiSubWindow* sub = area.addSubWindow(&w);
  area.show();
  sub->resize(500, 400);
  area.activateWindow();
  // Leaving an edit is what applies it, and focus moves between widgets only in an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
  // The upper limit for the window's size; the lower one is 100 either way.
  const QSize client = area.viewport()->size();

  w.SizeSheet1Click();
  TSheet_Size& frame = *w.TSheet_Size1;
  ASSERT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.ED_SheetWidth->text(), "500"); // the window's own size to start from
  EXPECT_EQ(frame.ED_SheetHeight->text(), "400");
  EXPECT_GE(frame.Label2->width(), frame.Label2->sizeHint().width()) << "\"Height\" is cut";
  EXPECT_GE(frame.Label1->width(), frame.Label1->sizeHint().width());
  SaveShot(sub->grab().toImage(), "sheetwindow-sizeframe.png");

  struct Case {
    bool Width;
    const char* Typed;
    int Expected;
  } cases[] = {{false, "0", 100},   {true, "7", 100},
               {true, "9999", client.width()}, {false, "9999", client.height()},
               {true, "321", 321},  {false, "234", 234}};
  for (const Case& c : cases) {
    QLineEdit* edit = c.Width ? frame.ED_SheetWidth : frame.ED_SheetHeight;
    // The focus goes to the other edit, which applies the typed number without closing the frame.
    QLineEdit* other = c.Width ? frame.ED_SheetHeight : frame.ED_SheetWidth;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, c.Typed);
    other->setFocus(); // leaving the edit applies it
    EXPECT_EQ(edit->text(), QString::number(c.Expected)) << c.Typed;
    EXPECT_EQ(c.Width ? sub->width() : sub->height(), c.Expected) << c.Typed;
    EXPECT_TRUE(sub->isVisible());
  }
  // Passing through the edits without typing applies nothing again; neither does OK.
  sub->resize(450, 350);
  // The edits still hold 321 and 234 from the last cases. Were they applied again on the way
  // through, the window would jump back from 450 x 350 to those.
  frame.ED_SheetWidth->setFocus();
  frame.ED_SheetHeight->setFocus();
  QTest::mouseClick(frame.SheetSizeOK, Qt::LeftButton);
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(sub->size(), QSize(450, 350));
  EXPECT_TRUE(sub->isVisible());

  // A number typed and confirmed with OK at once is applied, held to the limits.
  w.SizeSheet1Click();
  // The focus goes from the edit straight to the button. The 0 has to be raised to 100 before the
  // frame closes, while the width stays at 450.
  frame.ED_SheetHeight->setFocus();
  frame.ED_SheetHeight->selectAll();
  QTest::keyClicks(frame.ED_SheetHeight, "0");
  QTest::mouseClick(frame.SheetSizeOK, Qt::LeftButton);
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(sub->size(), QSize(450, 100));
  EXPECT_TRUE(f.Prompts.MessageTexts().isEmpty());

  // An emptied edit is reported once and changes nothing.
  w.SizeSheet1Click();
  frame.ED_SheetWidth->setFocus();
  frame.ED_SheetWidth->selectAll();
  QTest::keyClick(frame.ED_SheetWidth, Qt::Key_Delete);
  // Return and then OK both meet the empty text, yet one message is expected.
  QTest::keyClick(frame.ED_SheetWidth, Qt::Key_Return);
  QTest::mouseClick(frame.SheetSizeOK, Qt::LeftButton);
  EXPECT_EQ(f.Prompts.MessageTexts(), QStringList{"'' is not a valid integer value"});
  EXPECT_EQ(sub->size(), QSize(450, 100));
  EXPECT_EQ(f.Sheet->Width(), 400); // the sheet keeps its own size
}

// --- double click

TEST(SheetWindowDoubleClick, NoteOpensTheNoteEditorAndAggregationTheSheetEditor) {
  // The click handlers take no point of their own but work from LastPoint, so the test sets that
  // before it calls them.
  TWindowFixture f;
  TNoteItem* a = f.Note("A", 20, 30);
  TSheetItem* inner = f.AddSheet("Inner");
  TNote agg;
  agg.Caption = "Inner";
  agg.NoteKind = 0;
  agg.AggSheet = inner;
  TNoteItem* g = f.Project.AddNote(agg);
  f.Place(g, 150, 20);
  TDrawSheet& w = f.Open();
  ASSERT_EQ(f.NoteEditors.size(), 1u);
  ASSERT_EQ(f.SheetEditors.size(), 1u);

  w.LastPoint = QPoint(5, 250); // empty sheet: nothing at all
  const int refreshes = f.SheetWindowRefreshes;
  w.PB_SheetDblClick();
  EXPECT_EQ(f.PropertyStores, 0);
  EXPECT_EQ(f.SheetWindowRefreshes, refreshes);
  EXPECT_FALSE(w.DragSuppressed);

  w.LastPoint = QPoint(40, 40);
  w.PB_SheetDblClick();
  // The count goes up once for each double click that opens an editor, and not for the one on bare
  // sheet.
  EXPECT_EQ(f.PropertyStores, 1);
  EXPECT_EQ(f.NoteEditors[0]->Shown, (std::vector<TPoolItem*>{a}));
  EXPECT_EQ(f.NoteEditors[0]->ShownContainer, &f.Project);
  EXPECT_TRUE(f.NoteEditors[0]->isVisible());
  EXPECT_TRUE(w.DragSuppressed);

  QWidget* modal = nullptr;
  // The sheet editor runs as a modal window, unlike the note editor. This runner notes which
  // window was to run and returns at once, where a real dialog would block the test.
  SetModalRunner([&modal](QWidget& window) {
    modal = &window;
    return 0;
  });
  w.LastPoint = QPoint(160, 30);
  w.PB_SheetDblClick();
  EXPECT_EQ(f.PropertyStores, 2);
  EXPECT_EQ(f.SheetEditors[0]->Shown, (std::vector<TPoolItem*>{inner}));
  EXPECT_EQ(modal, f.SheetEditors[0]);
  EXPECT_EQ(modal->geometry().topLeft(), QPoint(0, 71));
  EXPECT_EQ(modal->width(), 250);

  // With the note editor open, a click on another note switches it there.
  TNoteItem* b = f.Note("B", 250, 150);
  w.LastPoint = QPoint(260, 160);
  w.PB_SheetClick();
  EXPECT_EQ(f.NoteEditors[0]->Shown.back(), b);
}

TEST(SheetWindowDoubleClick, ChangingTheRelationFocusesTheLinkThatReplacesIt) {
  TWindowFixture f;
  TNoteItem* a = f.Note("A", 20, 30);
  TNoteItem* b = f.Note("B", 250, 150);
  TRelationItem* alpha = f.AddRelation("Alpha");
  TLinkItem* link = f.Link(a, b);
  TDrawSheet& w = f.Open();
  TWindowFixture::Click(w, 175, 115);
  ASSERT_EQ(w.View->FocusedLink(), link);
  // Runs in place of the dialog: it fills in the form, presses OK through its handler and hands
  // the form's result back to the window.
  SetModalRunner([](QWidget& window) {
    auto& form = dynamic_cast<TEditLinkForm&>(window);
    EXPECT_EQ(form.CB_LinkType->currentText(), "leads to");
    form.CB_LinkType->setCurrentText("Alpha");
    form.SP_LinkWidth->setValue(3);
    form.BTN_OkClick();
    return form.result();
  });
  w.LastPoint = QPoint(175, 115);
  w.PB_SheetDblClick();
  ASSERT_EQ(f.Project.LinkCount(), 1);
  // Fetched anew, since the old link has been replaced. The count is still one, and the pointer
  // taken before the dialog is not used again.
  TLinkItem* now = f.Project.Link(0);
  EXPECT_EQ(now->Relation(), alpha);
  EXPECT_EQ(now->LineWidth(), 3);
  EXPECT_EQ(now->ArrowKind(), 2);
  EXPECT_EQ(w.View->FocusedLink(), now);
  // The window goes on working with the new link: its style toggles through the menu.
  w.MI_LineStyleClick();
  // The style switches between 0 and 1, so ending at 0 shows that the new link came with 1, the
  // straight line.
  EXPECT_EQ(now->LineStyle(), 0);
}

// --- dropping notes

TEST(SheetWindowDrop, OneNoteOnAnotherOffersALinkAndTheDialogMakesIt) {
  TWindowFixture f;
  TNoteItem* a = f.Note("A", 20, 30);
  TNoteItem* b = f.Note("B", 250, 150);
  TRelationItem* zeta = f.AddRelation("Zeta");
  TRelationItem* alpha = f.AddRelation("Alpha");
  // A already leads to B with Zeta, so that choosing Zeta in the dialog has something to clash
  // with.
  f.Link(a, b, 1, zeta);
  TDrawSheet& w = f.Open();
  auto drag = f.DragNotesFrom(w, 40, 40, 60, 60);
  ASSERT_TRUE(drag);
  w.PB_SheetDragOver(drag.get(), 60, 60, TDragState::Enter);
  w.PB_SheetDragOver(drag.get(), 60, 60, TDragState::Move);
  EXPECT_FALSE(w.LinkMode); // over itself: never a link
  EXPECT_TRUE(w.PB_SheetDragOver(drag.get(), 260, 160, TDragState::Move));
  EXPECT_TRUE(w.LinkMode);
  EXPECT_TRUE(w.HintShown);
  EXPECT_TRUE(w.LinkHint->isVisible());
  EXPECT_EQ(w.LinkHint->text(), "Link to this note...");
  // At the note, never smaller than 100 x 15, and wide enough for the whole text in its font.
  EXPECT_EQ(w.LinkHint->geometry().topLeft(), QPoint(250, 150));
  EXPECT_GE(w.LinkHint->width(), std::max(100, w.LinkHint->fontMetrics().horizontalAdvance(w.LinkHint->text())));
  EXPECT_GE(w.LinkHint->height(), std::max(15, w.LinkHint->fontMetrics().height()));
  SaveShot(w.grab().toImage(), "sheetwindow-linkhint.png");
  // Moving off the note has to take back the offer and the hint, and returning has to bring the
  // offer up again.
  w.PB_SheetDragOver(drag.get(), 200, 260, TDragState::Move);
  EXPECT_FALSE(w.LinkMode);
  EXPECT_FALSE(w.LinkHint->isVisible());
  w.PB_SheetDragOver(drag.get(), 260, 160, TDragState::Move);
  ASSERT_TRUE(w.LinkMode);

  QStringList offered;
  // The runner plays a user who first picks a relation that exists already: OK is refused with a
  // message and the form is not accepted. The second choice then makes the link within the same
  // dialog.
  SetModalRunner([&](QWidget& window) {
    auto& form = dynamic_cast<TNewLinkForm&>(window);
    for (int i = 0; i < form.CB_LinkType->count(); ++i)
      offered << form.CB_LinkType->itemText(i);
    EXPECT_EQ(form.CB_LinkType->currentText(), "Alpha");
    form.CB_LinkType->setCurrentText("Zeta");
    form.BTN_OkClick(); // A already leads to B with Zeta on this sheet
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.CB_LinkType->setCurrentText("Alpha");
    form.BTN_OkClick();
    return form.result();
  });
  w.PB_SheetDragDrop(drag.get(), 260, 160);
  // The order takes no notice of case; sorted by character codes, "leads to" would come after
  // "Zeta".
  EXPECT_EQ(offered, (QStringList{"Alpha", "leads to", "Zeta"}));
  EXPECT_EQ(f.Prompts.MessageTexts(), QStringList{"Notes already have this type of relation..."});
  ASSERT_EQ(f.Project.LinkCount(), 2);
  TLinkItem* made = f.Project.Link(1);
  EXPECT_EQ(made->FromNote(), a);
  EXPECT_EQ(made->ToNote(), b);
  EXPECT_EQ(made->Relation(), alpha);
  EXPECT_EQ(made->Sheet(), f.Sheet);
  EXPECT_EQ(PositionOf(f.Project, a, f.Sheet)->X(), 20); // the dragged note stays
  EXPECT_FALSE(w.LinkMode);
  EXPECT_FALSE(w.LinkHint->isVisible());
}

TEST(SheetWindowDrop, NoLinkIsOfferedWithAggregationNotesOrWithoutRelationTypes) {
  // Two reasons for offering no link: B is an aggregation note, or the project has no relation
  // type left once the fixture's one is deleted.
  for (const bool aggregation : {true, false}) {
    TWindowFixture f;
    TNoteItem* a = f.Note("A", 20, 30);
    TNote rec;
    rec.Caption = "B";
    if (aggregation) {
      rec.NoteKind = 0;
      rec.AggSheet = f.AddSheet("Inner");
    }
    TNoteItem* b = f.Project.AddNote(rec);
    f.Place(b, 250, 150);
    if (!aggregation)
      f.Relation->Delete();
    TDrawSheet& w = f.Open();
    auto drag = f.DragNotesFrom(w, 40, 40, 60, 60);
    ASSERT_TRUE(drag);
    w.PB_SheetDragOver(drag.get(), 60, 60, TDragState::Enter);
    w.PB_SheetDragOver(drag.get(), 260, 160, TDragState::Move);
    EXPECT_FALSE(w.LinkMode) << aggregation;
    EXPECT_FALSE(w.LinkHint->isVisible());
    w.PB_SheetDragDrop(drag.get(), 260, 160); // a plain move
    // The press was 20 right of A's corner, so the drop at 260 moves A to 240, though B lies
    // there.
    EXPECT_EQ(PositionOf(f.Project, a, f.Sheet)->X(), 240);
  }
}

TEST(SheetWindowDrop, AcceptanceDependsOnWhereTheDragStarted) {
  TWindowFixture f;
  TSheetItem* second = f.AddSheet("Second");
  TNoteItem* onBoth = f.Note("Both", 20, 30);
  f.Place(onBoth, 100, 100, second);
  TNoteItem* hidden = f.Note("Hidden", -1, -1);
  TNoteItem* loose = f.LooseNote("Loose");
  TNoteItem* elsewhere = f.Note("Elsewhere", 200, 100, 80, 50, 0x00FFFF, second);
  TDrawSheet& w = f.Open();
  TDrawSheet& other = f.Open(second);
  TNavForm navigator;
  QObject stranger;
  TDragSheets sheets(&navigator);
  sheets.AddItem(f.Sheet);
  EXPECT_FALSE(w.PB_SheetDragOver(&sheets, 50, 50, TDragState::Move));
  TDragAttach attachments(&navigator);
  EXPECT_FALSE(w.PB_SheetDragOver(&attachments, 50, 50, TDragState::Move));
  // A drag of the right kind is still refused when it carries no notes.
  TDragNotes empty(&navigator);
  EXPECT_FALSE(w.PB_SheetDragOver(&empty, 50, 50, TDragState::Move));

  // From another sheet window a note is taken unless it is on this sheet already. From this window
  // it must be visible here; a hidden one is refused. The navigator may bring hidden, visible and
  // unplaced notes alike. From a source the window does not know, the note without a position is
  // taken and the hidden one is not.
  struct Case {
    QObject* Source;
    TNoteItem* Note;
    bool Accepted;
  } cases[] = {
      {&other, onBoth, false},    {&other, elsewhere, true}, {&navigator, hidden, true},
      {&navigator, onBoth, true}, {&navigator, loose, true}, {&stranger, hidden, false},
      {&stranger, loose, true},   {&w, onBoth, true},        {&w, hidden, false},
  };
  for (const Case& c : cases) {
    TDragNotes drag(c.Source);
    drag.AddItem(c.Note);
    EXPECT_EQ(w.PB_SheetDragOver(&drag, 50, 50, TDragState::Move), c.Accepted)
        << c.Source->metaObject()->className() << " " << c.Note->Caption();
  }
}

TEST(SheetWindowDrop, NavigatorNotesLandOneUnitAboveAndLeftOfThePoint) {
  TWindowFixture f;
  TNoteItem* hidden = f.Note("Hidden", -1, -1);
  TNoteItem* loose = f.LooseNote("Loose");
  TDrawSheet& w = f.Open(f.Sheet, 200);
  TNavForm navigator;
  // The second note is dropped where the first one lies by then. It is placed there all the same,
  // and no link is made of it.
  for (TNoteItem* n : {hidden, loose}) {
    TDragNotes drag(&navigator);
    drag.AddItem(n);
    ASSERT_TRUE(w.PB_SheetDragOver(&drag, 200, 240, TDragState::Enter));
    ASSERT_TRUE(w.PB_SheetDragOver(&drag, 200, 240, TDragState::Move));
    w.PB_SheetDragDrop(&drag, 200, 240); // (100, 120) in sheet units at 200 %
    const TPosItem* p = PositionOf(f.Project, n, f.Sheet);
    ASSERT_TRUE(p);
    EXPECT_EQ(QPoint(p->X(), p->Y()), QPoint(99, 119)) << n->Caption();
  }
  // Sheet point (110, 130) lies inside the notes, and the picture at 200 % has it at twice those
  // numbers.
  EXPECT_EQ(Shown(w, 2 * 110, 2 * 130), Yellow);
}

TEST(SheetWindowDrop, NotesFromAnotherSheetWindowKeepTheirPlacesAroundThePress) {
  TWindowFixture f;
  TSheetItem* second = f.AddSheet("Second");
  TNoteItem* a = f.Note("A", 100, 100, 80, 50, 0x00FFFF, second);
  TNoteItem* b = f.Note("B", 200, 150, 80, 50, 0x00FFFF, second);
  TDrawSheet& w = f.Open();
  TDrawSheet& other = f.Open(second);
  TWindowFixture::Press(other, 5, 5);
  TWindowFixture::MoveTo(other, 390, 290);
  TWindowFixture::Release(other, 390, 290);
  // The press on A, 10 right of and below its corner, fixes the offsets: -10 and -10 for A, 90 and
  // 40 for B. Dropped at (30, 40) on the other sheet, they give (20, 30) and (120, 80).
  TWindowFixture::Press(other, 110, 110);
  TWindowFixture::MoveTo(other, 130, 130);
  auto drag = std::dynamic_pointer_cast<TDragNotes>(f.LastDrag);
  ASSERT_TRUE(drag);
  ASSERT_TRUE(w.PB_SheetDragOver(drag.get(), 30, 40, TDragState::Move));
  w.PB_SheetDragDrop(drag.get(), 30, 40);
  EXPECT_EQ(QPoint(PositionOf(f.Project, a, f.Sheet)->X(), PositionOf(f.Project, a, f.Sheet)->Y()),
            QPoint(20, 30));
  EXPECT_EQ(QPoint(PositionOf(f.Project, b, f.Sheet)->X(), PositionOf(f.Project, b, f.Sheet)->Y()),
            QPoint(120, 80));
  EXPECT_EQ(PositionOf(f.Project, a, second)->X(), 100); // still on its own sheet
}

TEST(SheetWindowDrop, TheNoteStackMakesANewYellowNoteAndOpensTheEditor) {
  for (const int zoom : {100, 50}) {
    TWindowFixture f;
    TDrawSheet& w = f.Open(f.Sheet, zoom);
    // The stack carries no note; the drop is what adds one to the project, which is empty until
    // then.
    TDragNewNote stack;
    EXPECT_TRUE(w.PB_SheetDragOver(&stack, 100, 60, TDragState::Move));
    w.PB_SheetDragDrop(&stack, 100, 60);
    ASSERT_EQ(f.Project.NoteCount(), 1);
    TNoteItem* n = f.Project.Note(0);
    EXPECT_EQ(n->Caption(), "New Note");
    EXPECT_EQ(n->Width(), 80);
    EXPECT_EQ(n->Height(), 50);
    EXPECT_EQ(n->Color(), 0x0000FFFFu);
    const TPosItem* p = PositionOf(f.Project, n, f.Sheet);
    ASSERT_TRUE(p);
    // The note's corner lands on the drop point itself, without the one unit taken off for
    // navigator notes. At 50 % the pixel (100, 60) is sheet point (200, 120).
    EXPECT_EQ(QPoint(p->X(), p->Y()), QPoint(100, 60) * 100 / zoom);
    ASSERT_EQ(f.NoteEditors.size(), 1u);
    EXPECT_EQ(f.NoteEditors[0]->Shown, (std::vector<TPoolItem*>{n}));
    EXPECT_TRUE(f.NoteEditors[0]->isVisible());
  }
}

TEST(SheetWindowDrop, ANewDragNeverInheritsAnOfferedLink) {
  TWindowFixture f;
  f.Note("A", 20, 30);
  f.Note("B", 250, 150);
  TNoteItem* hidden = f.Note("Hidden", -1, -1);
  TDrawSheet& w = f.Open();
  auto drag = f.DragNotesFrom(w, 40, 40, 60, 60);
  w.PB_SheetDragOver(drag.get(), 60, 60, TDragState::Enter);
  w.PB_SheetDragOver(drag.get(), 260, 160, TDragState::Move);
  ASSERT_TRUE(w.LinkMode);
  w.PB_SheetDragOver(drag.get(), 260, 160, TDragState::Leave); // dropped elsewhere
  TNavForm navigator;
  TDragNotes next(&navigator);
  next.AddItem(hidden);
  // The new drag goes over B, the very note that was on offer. Had the first drag's link mode
  // outlived its Leave, the drop would open the link dialog instead of placing the note.
  w.PB_SheetDragOver(&next, 260, 160, TDragState::Enter);
  w.PB_SheetDragOver(&next, 260, 160, TDragState::Move);
  bool dialog = false;
  // Only records that a dialog was asked for; the check after the drop needs it to stay false.
  SetModalRunner([&dialog](QWidget&) {
    dialog = true;
    return 0;
  });
  w.PB_SheetDragDrop(&next, 260, 160);
  EXPECT_FALSE(dialog);
  EXPECT_EQ(PositionOf(f.Project, hidden, f.Sheet)->X(), 259);
}

// --- wheel and printing

TEST(SheetWindowWheel, WheelScrollsShiftGoesSidewaysCtrlZoomsAroundThePointer) {
  TWindowFixture f;
  // Much larger than the window, so there is room to scroll both ways.
  f.Sheet->SetWidth(3000);
  f.Sheet->SetHeight(3000);
  TDrawSheet& w = f.Open();
  w.PB_SheetWheel(QPoint(0, -120), Qt::NoModifier, QPoint(50, 50));
  EXPECT_EQ(QPoint(w.HorzPosition(), w.VertPosition()), QPoint(0, 60));
  w.PB_SheetWheel(QPoint(0, -120), Qt::ShiftModifier, QPoint(50, 50));
  EXPECT_EQ(QPoint(w.HorzPosition(), w.VertPosition()), QPoint(60, 60));
  // The sheet point (160, 160) under the pointer stays under it at 110 %.
  w.PB_SheetWheel(QPoint(0, 120), Qt::ControlModifier, QPoint(100, 100));
  EXPECT_EQ(f.Sheet->Zoom(), 110);
  // The scroll of 60 and the pointer at 100 give 160; at 110 % that point lies at 176, and 176 -
  // 100 leaves a scroll of 76.
  EXPECT_EQ(QPoint(w.HorzPosition(), w.VertPosition()), QPoint(76, 76));
  w.PB_SheetWheel(QPoint(0, 60), Qt::ControlModifier, QPoint(100, 100));
  EXPECT_EQ(f.Sheet->Zoom(), 110); // half a notch waits for the other half
  // The half notch still waiting counts against this turn: 60 - 180 = -120, one full notch out, so
  // the zoom goes down one step and not further.
  w.PB_SheetWheel(QPoint(0, -180), Qt::ControlModifier, QPoint(100, 100));
  EXPECT_EQ(f.Sheet->Zoom(), 100);
  // Hit tests follow the scroll: the note drawn at sheet (200, 200) is hit there.
  TNoteItem* n = f.Note("N", 200, 200);
  w.RefreshSheet(false);
  EXPECT_EQ(w.View->NoteAt(240, 235), n);
  // NoteAt takes points of the whole sheet, while the picture begins at the scroll position, so
  // the scroll comes off here along with the picture's one pixel.
  EXPECT_EQ(w.ScreenImage().pixel(240 - w.HorzPosition() - 1, 235 - w.VertPosition() - 1), Yellow);
}

TEST(SheetWindowPrint, TheVisibleSheetIsRenderedAtTheTargetsResolution) {
  TWindowFixture f;
  f.Note("A", 20, 30, 80, 50);
  TDrawSheet& w = f.Open(f.Sheet, 50);
  QImage page(w.PB_Sheet->width() * 3, w.PB_Sheet->height() * 3, QImage::Format_RGB32);
  page.fill(Qt::gray);
  {
    // The inner block ends the painter before the page is saved and read.
    QPainter p(&page);
    w.RenderVisible(p, QRectF(0, 0, page.width(), page.height()));
  }
  SaveShot(page, "sheetwindow-print.png");
  // At 50 % the note spans sheet pixels 10..50 x 15..40; three times that on the page.
  EXPECT_EQ(page.pixel(90, 80), Yellow);
  // On the page the note spans 30 to 150 across, so x = 25 lies just left of it and x = 160 just
  // right.
  EXPECT_EQ(page.pixel(25, 80), White);
  EXPECT_EQ(page.pixel(160, 80), White);
  int blackRun = 0;
  // Looks for the left edge of the frame around x = 30. One screen pixel makes three here; two
  // black ones are enough, which leaves room for rounding.
  for (int x = 25; x < 40; ++x)
    blackRun += page.pixel(x, 80) == qRgb(0, 0, 0);
  EXPECT_GE(blackRun, 2); // the one-pixel frame is a printer line of the same physical width
  EXPECT_EQ(page.pixel(page.width() - 5, page.height() - 5), White); // off the sheet: paper
}

#include "SheetWindowTest.moc"
