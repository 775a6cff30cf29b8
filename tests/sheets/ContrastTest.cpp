// Ink on dark sheets: frames, shadows, labels, end marks and lines that would vanish on a dark
// ground are drawn in a colour that stands out from it; stored colours stay as they are.
#include "DrawBots.h"
#include "SheetFixture.h"
#include "SheetView.h"

#include <gtest/gtest.h>

namespace {
// Near the colour: antialiased text reaches it only in its strokes' cores.
int CountNear(const QImage& img, const QRect& area, QRgb colour) {
  int n = 0;
  const QRect r = area & img.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = img.pixel(x, y);
      n += std::abs(qRed(p) - qRed(colour)) < 60 && std::abs(qGreen(p) - qGreen(colour)) < 60 &&
                   std::abs(qBlue(p) - qBlue(colour)) < 60
               ? 1
               : 0;
    }
  return n;
}

QImage PaintOnGround(TSheetFixture& f, TDrawStyle style, int w, int h) {
  TPaintSurface s(w, h);
  s.Image.fill(ColorFromBgr(f.Sheet->Color()));
  s.Canvas->Style = style;
  TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
  view.Paint();
  return s.Done().copy();
}
} // namespace

TEST(Contrast, InkIsWhiteOnDarkGroundsAndBlackOnLightOnes) {
  const struct {
    TColor Ground;
    TColor Ink;
  } cases[] = {
      {0x00000000, 0x00FFFFFF}, // black
      {0x00800000, 0x00FFFFFF}, // dark blue
      {0x00404040, 0x00FFFFFF}, // dark grey
      {0x00FF0000, 0x00FFFFFF}, // pure blue is dark
      {0x0000FFFF, 0x00000000}, // yellow is light
      {0x00E0E0E0, 0x00000000}, // light grey
      {0x00FFFFFF, 0x00000000}, // white
      {0x00808080, 0x00000000}, // mid grey lies on the light side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Ground);
    EXPECT_EQ(InkOn(c.Ground), c.Ink);
  }
  // A line keeps its stored colour unless it all but vanishes on a dark ground.
  EXPECT_EQ(LineInkOn(0x00000000, 0x00000000), 0x00FFFFFFu);
  EXPECT_EQ(LineInkOn(0x00100000, 0x00800000), 0x00FFFFFFu);
  EXPECT_EQ(LineInkOn(0x000000FF, 0x00000000), 0x000000FFu); // red shows on black
  EXPECT_EQ(LineInkOn(0x0000FFFF, 0x00FFFFFF), 0x0000FFFFu); // light sheets keep every colour
  EXPECT_NEAR(ContrastRatio(0, 0xFFFFFF), 21.0, 1e-9);
}

// Frame, shadow, label, end mark and a black line on a black, a dark blue and a white sheet, read
// from the painted pixels, in both styles.
TEST(Contrast, MarksOnTheSheetContrastWithItsGround) {
  const struct {
    const char* Name;
    TColor Sheet;
    QRgb Ink;
  } sheets[] = {
      {"black", 0x00000000, qRgb(255, 255, 255)},
      {"dark blue", 0x00800000, qRgb(255, 255, 255)},
      {"white", 0x00FFFFFF, qRgb(0, 0, 0)},
  };
  for (const TDrawStyle style : {TDrawStyle::Classic, TDrawStyle::Smooth})
    for (const auto& s : sheets) {
      SCOPED_TRACE(std::string(s.Name) + (style == TDrawStyle::Smooth ? " smooth" : " classic"));
      TSheetFixture f(400, 300);
      f.Sheet->SetColor(s.Sheet);
      TNoteItem* a = f.Note("A", 20, 100, 60, 40);
      TNoteItem* b = f.Note("B", 320, 100, 60, 40);
      f.Link(a, b, 1, 0x00000000); // a black line
      TNote agg;
      agg.Caption = "All";
      agg.Width = 60;
      agg.Height = 40;
      agg.Color = 0x0000FFFF;
      agg.NoteKind = 0;
      f.Place(f.Project.AddNote(agg), 150, 200);
      const QImage img = PaintOnGround(f, style, 400, 300);
      // The note's left edge, halfway down.
      EXPECT_EQ(img.pixel(20, 120), s.Ink) << "frame";
      // The aggregation note's shadow, below its box and right of its left edge.
      EXPECT_EQ(img.pixel(180, 243), s.Ink) << "shadow";
      // The line halfway between the boxes and the label above or on it.
      EXPECT_GT(CountNear(img, QRect(140, 100, 120, 40), s.Ink), 15) << "label and line";
      // The end mark's circle, where the line leaves the from-box.
      EXPECT_GT(CountNear(img, QRect(76, 112, 14, 16), s.Ink), 4) << "end mark";
      // The stored colours are untouched.
      EXPECT_EQ(f.Sheet->Color(), s.Sheet);
    }
}

// A caption stands on the note's colour: light text on a dark note, dark text on a light one.
TEST(Contrast, CaptionContrastsWithItsNote) {
  for (const TColor note : {TColor(0x00000000), TColor(0x00800000), TColor(0x0000FFFF)}) {
    SCOPED_TRACE(note);
    TSheetFixture f(200, 100);
    f.Note("Wide caption", 10, 10, 150, 40, note);
    const QImage img = PaintOnGround(f, TDrawStyle::Smooth, 200, 100);
    const QRgb ink = ColorFromBgr(InkOn(note)).rgb();
    EXPECT_GT(CountNear(img, QRect(12, 12, 140, 16), ink), 10);
  }
}
