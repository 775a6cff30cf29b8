// The sheet window's picture: both drawing styles, the pixel ratio of the screen, scrolling that
// paints only the uncovered strips, and the smooth style's feedback over the kept picture.
#include "WindowFixture.h"

#include "DragObjects.h"
#include "SheetDrawStyle.h"
#include "SheetView.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const QRgb Yellow = qRgb(255, 255, 0);

// Sets the style of every sheet window for one test.
struct TStyleScope {
  explicit TStyleScope(TDrawStyle s) { SetSheetDrawStyle(s); }
  ~TStyleScope() { SetSheetDrawStyle(TDrawStyle::Classic); }
};

QImage FreshPicture(TDrawSheet& w) {
  w.RefreshSheet(false);
  return w.ScreenImage();
}

// A sheet larger than the window with notes and curved and straight links all over it.
struct TBigSheet : TWindowFixture {
  TBigSheet() {
    Sheet->SetWidth(1600);
    Sheet->SetHeight(1200);
    std::vector<TNoteItem*> notes;
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 10; ++col)
        notes.push_back(Note("Note", 30 + col * 150 + row * 7, 40 + row * 140, 90, 55,
                             (row * 10 + col) % 2 ? 0x00FFFF : 0xC0FFC0));
    for (std::size_t i = 0; i + 11 < notes.size(); i += 3)
      Link(notes[i], notes[i + 11], static_cast<int>(i % 2));
  }
};

// Every pixel where the two pictures differ, as a bounding rectangle (empty when equal).
QRect Difference(const QImage& a, const QImage& b) {
  QRect out;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        out |= QRect(x, y, 1, 1);
  return out;
}
} // namespace

// The smooth style moves the picture and paints the uncovered strips: the moved part is the old
// picture moved, the strips what a whole repaint shows there.
TEST(SheetPicture, ScrollingPaintsOnlyTheUncoveredStrips) {
  TStyleScope scope(TDrawStyle::Smooth);
  struct Case {
    int Dx, Dy;
  } cases[] = {{0, 100}, {0, -100}, {100, 0}, {-37, 0}, {60, 45}, {-80, -20}, {0, 1}};
  TBigSheet f;
  TDrawSheet& w = f.Open();
  w.ScrollTo(300, 300);
  for (const Case& c : cases) {
    const QImage before = FreshPicture(w);
    // Through the scroll bars, as the user scrolls: the picture is ready at once.
    w.ScrollTo(w.HorzPosition() + c.Dx, w.VertPosition() + c.Dy);
    const QImage scrolled = w.ScreenImage();
    const QImage full = FreshPicture(w);
    // In device pixels: the window may be on a screen of pixel ratio 2.
    const int r = static_cast<int>(scrolled.devicePixelRatio());
    const int dx = c.Dx * r, dy = c.Dy * r;
    const QRect view = scrolled.rect();
    const QRect kept = view & view.translated(-dx, -dy);
    int wrongKept = 0, wrongStrip = 0;
    for (int y = 0; y < view.height(); ++y)
      for (int x = 0; x < view.width(); ++x) {
        if (kept.contains(x, y))
          wrongKept += scrolled.pixel(x, y) != before.pixel(x + dx, y + dy);
        else
          wrongStrip += scrolled.pixel(x, y) != full.pixel(x, y);
      }
    EXPECT_EQ(wrongKept, 0) << c.Dx << "," << c.Dy;
    EXPECT_EQ(wrongStrip, 0) << c.Dx << "," << c.Dy;
    EXPECT_NE(scrolled, before);
  }
}

// The smooth picture leaves the plain window and sheet colours to the line filler: the same
// pixels as filling them first, at the sheet's edges and corners, scrolled to its far end, and
// zoomed out until the sheet is smaller than the window.
TEST(SheetPicture, GroundsFilledWithTheLinesGiveTheSamePicture) {
  TStyleScope scope(TDrawStyle::Smooth);
  TBigSheet f;
  f.Sheet->SetColor(0x00C0E0F0);
  TDrawSheet& w = f.Open();
  const auto compare = [&](const char* where) {
    w.BufferCanvas->DeferGround = false;
    const QImage atOnce = FreshPicture(w);
    w.BufferCanvas->DeferGround = true;
    const QImage deferred = FreshPicture(w);
    EXPECT_EQ(Difference(deferred, atOnce), QRect()) << where;
    EXPECT_EQ(deferred.size(), atOnce.size()) << where;
  };
  w.ScrollTo(0, 0);
  compare("top left");
  w.ScrollTo(100000, 100000);
  ASSERT_GT(w.HorzPosition(), 0);
  compare("far end");
  w.ScrollTo(333, 217);
  compare("middle");
  for (int i = 0; i < 4; ++i)
    w.ZoomOut();
  compare("zoomed out");
}

TEST(SheetPicture, AScrollThatCannotMoveThePictureRepaintsItWhole) {
  TBigSheet f;
  TDrawSheet& w = f.Open();
  w.ScrollTo(300, 300);
  w.RefreshSheet(false);
  // Farther than the window is high: nothing of the old picture is kept.
  w.ScrollTo(300, 300 + w.PB_Sheet->height() + 10);
  QTest::qWait(0);
  w.PB_SheetPaint();
  const QImage afterPaint = w.ScreenImage();
  EXPECT_EQ(afterPaint, FreshPicture(w));
  // A zoom moves the scroll bars too; the picture follows the new zoom, not the old one moved.
  w.ZoomOut();
  w.PB_SheetPaint();
  EXPECT_EQ(w.ScreenImage(), FreshPicture(w));
}

// The picture is as many device pixels as the screen has under the window: run once as is and
// once with QT_SCALE_FACTOR=2.
TEST(SheetPicture, TheBufferHasTheScreensPixelRatioAndHitTestsStayLogical) {
  const double expected = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
  for (const TDrawStyle style : {TDrawStyle::Classic, TDrawStyle::Smooth}) {
    TStyleScope scope(style);
    TWindowFixture f;
    TNoteItem* a = f.Note("", 20, 130, 80, 50);
    TDrawSheet& w = f.Open();
    const double ratio = w.PB_Sheet->devicePixelRatioF();
    EXPECT_EQ(ratio, expected);
    const QImage& img = w.ScreenImage();
    EXPECT_EQ(img.devicePixelRatio(), ratio);
    EXPECT_EQ(img.size(), w.PB_Sheet->size() * ratio);
    // The inside of the 80-unit box spans 78 logical pixels, that many times the ratio in pixels.
    const int y = static_cast<int>(170 * ratio);
    int run = 0;
    for (int x = 0; x < img.width(); ++x)
      run += img.pixel(x, y) == Yellow;
    EXPECT_NEAR(run, 78 * ratio, 2 * ratio) << int(style);
    // A click on the box at its logical place selects it.
    QTest::mouseClick(w.PB_Sheet, Qt::LeftButton, Qt::NoModifier, QPoint(60, 160));
    EXPECT_EQ(w.View->SelectedNotes(), std::vector<TNoteItem*>{a});
  }
}

// In the smooth style the feedback is drawn over the kept picture: wherever it has been, the
// picture comes back exactly, so the same pointer position shows the same pixels however the
// pointer got there, and taking the feedback away leaves the clean picture.
TEST(SheetPicture, SmoothFeedbackLeavesNoTrace) {
  TStyleScope scope(TDrawStyle::Smooth);
  struct Gesture {
    const char* Name;
    std::function<void(TWindowFixture&, TDrawSheet&)> Start;
    QPoint Far, Near;
  };
  TLinkItem* link = nullptr;
  const Gesture gestures[] = {
      {"band", [](TWindowFixture&, TDrawSheet& w) { TWindowFixture::Press(w, 5, 5); }, {390, 280}, {60, 60}},
      {"resize",
       [](TWindowFixture&, TDrawSheet& w) {
         TWindowFixture::Click(w, 40, 40);
         w.PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, 97, 77);
         w.PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, 97, 77);
       },
       {300, 250},
       {120, 90}},
      {"handle",
       [&link](TWindowFixture&, TDrawSheet& w) {
         w.View->FocusLink(link);
         w.RefreshSheet(false);
         w.PB_SheetMouseMove(Qt::NoButton, Qt::NoModifier, 330, 215);
         w.PB_SheetMouseDown(Qt::LeftButton, Qt::NoModifier, 330, 215);
       },
       {20, 280},
       {340, 220}},
  };
  for (const Gesture& g : gestures) {
    QImage direct; // the picture with the pointer moved straight to the near point
    for (const bool viaFar : {false, true}) {
      TWindowFixture f;
      TNoteItem* a = f.Note("A", 20, 30);
      TNoteItem* b = f.Note("B", 250, 150);
      link = f.Link(a, b, 0);
      TDrawSheet& w = f.Open();
      const QImage clean = FreshPicture(w);
      g.Start(f, w);
      if (viaFar)
        TWindowFixture::MoveTo(w, g.Far.x(), g.Far.y());
      TWindowFixture::MoveTo(w, g.Near.x(), g.Near.y());
      const QImage shown = w.ScreenImage();
      EXPECT_NE(shown, clean) << g.Name; // the feedback shows
      if (!viaFar)
        direct = shown;
      else
        EXPECT_EQ(Difference(shown, direct), QRect()) << g.Name << ": the far feedback left pixels behind";
      TWindowFixture::Release(w, g.Near.x(), g.Near.y());
    }
  }
}

TEST(SheetPicture, SmoothBandIsDarkAndLightOnAnyBackgroundAndGoesWithoutARepaint) {
  TStyleScope scope(TDrawStyle::Smooth);
  TWindowFixture f;
  f.Sheet->SetColor(0x000000); // a black sheet: an all-black band would vanish
  f.Note("A", 20, 30, 80, 50, 0xFFFFFF);
  TDrawSheet& w = f.Open();
  const QImage clean = FreshPicture(w);
  TWindowFixture::Press(w, 10, 60);
  TWindowFixture::MoveTo(w, 200, 200);
  const QImage& img = w.ScreenImage();
  int dark = 0, light = 0;
  // Along the band's top edge, over the black sheet and over the white note.
  const double r = img.devicePixelRatio();
  for (int x = 10; x < 199; ++x) {
    const QRgb p = img.pixel(static_cast<int>(x * r), static_cast<int>(60 * r));
    dark += qGray(p) < 64;
    light += qGray(p) > 192;
  }
  EXPECT_GT(dark, 40);
  EXPECT_GT(light, 40);
  // Back to where it started: an empty band, the clean picture without a repaint.
  TWindowFixture::MoveTo(w, 10, 60);
  EXPECT_EQ(Difference(w.ScreenImage(), clean), QRect());
  TWindowFixture::Release(w, 10, 60);
}

TEST(SheetPicture, SmoothDragFrameFollowsThePointerAndLeavesWithIt) {
  TStyleScope scope(TDrawStyle::Smooth);
  TWindowFixture f;
  f.Note("A", 20, 30);
  f.Note("B", 150, 30);
  TDrawSheet& w = f.Open();
  auto drag = f.DragNotesFrom(w, 40, 40, 100, 140);
  ASSERT_TRUE(drag);
  const QImage clean = FreshPicture(w);
  w.PB_SheetDragOver(drag.get(), 100, 140, TDragState::Enter);
  w.PB_SheetDragOver(drag.get(), 300, 250, TDragState::Move);
  w.PB_SheetDragOver(drag.get(), 100, 140, TDragState::Move);
  const QImage withFrame = w.ScreenImage();
  // Only the frame's outline differs: the note under it shows through.
  const QRect frame = Difference(withFrame, clean);
  EXPECT_EQ(frame.size(), QSize(80, 50) * withFrame.devicePixelRatio()) << "the frame of the dragged note";
  EXPECT_EQ(withFrame.pixel(frame.center()), clean.pixel(frame.center()));
  w.PB_SheetDragOver(drag.get(), 100, 140, TDragState::Leave);
  EXPECT_EQ(Difference(w.ScreenImage(), clean), QRect());
  w.PB_SheetDragOver(drag.get(), 100, 140, TDragState::Enter);
  EXPECT_EQ(Difference(w.ScreenImage(), withFrame), QRect());
}

TEST(SheetPicture, ChangingTheStyleRestylesOpenWindowsAndNewOnesFollow) {
  TWindowFixture f;
  TNoteItem* a = f.Note("A", 20, 30);
  TNoteItem* b = f.Note("B", 250, 150);
  f.Link(a, b, 0);
  TDrawSheet& first = f.Open();
  EXPECT_EQ(first.DrawStyle(), TDrawStyle::Classic);
  const QImage classic = FreshPicture(first);
  {
    TStyleScope scope(TDrawStyle::Smooth);
    // Repainted at once in the new style: the curve is antialiased now.
    EXPECT_NE(Difference(first.ScreenImage(), classic), QRect());
    EXPECT_EQ(first.BufferCanvas->Style, TDrawStyle::Smooth);
    EXPECT_EQ(first.ScreenCanvas->Style, TDrawStyle::Smooth);
    TDrawSheet& second = f.Open();
    EXPECT_EQ(second.BufferCanvas->Style, TDrawStyle::Smooth);
    EXPECT_EQ(second.ScreenCanvas->Style, TDrawStyle::Smooth);
  }
  EXPECT_EQ(first.DrawStyle(), TDrawStyle::Classic);
  EXPECT_EQ(Difference(first.ScreenImage(), classic), QRect());
}

// Zoom steps leave the painting to the next paint; what the window then shows is the last zoom.
TEST(SheetPicture, ZoomStepsArePaintedAtTheNextPaint) {
  for (const TDrawStyle style : {TDrawStyle::Classic, TDrawStyle::Smooth}) {
    TStyleScope scope(style);
    TBigSheet f;
    TDrawSheet& w = f.Open(f.Sheet, 80);
    for (int k = 0; k < 3; ++k)
      w.ZoomOut();
    EXPECT_EQ(w.windowTitle(), "Worksheet - Ideas (50%)");
    const QImage shown = w.PB_Sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = FreshPicture(w);
    EXPECT_EQ(shown.size(), fresh.size());
    EXPECT_EQ(Difference(shown, fresh), QRect()) << int(style);
  }
}
