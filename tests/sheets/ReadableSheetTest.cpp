// Readable sheets in the smooth style: captions stay inside their boxes (cut with an ellipsis),
// labels are drawn over the notes, and a long relation name is cut to a sensible width.
#include "DrawBots.h"
#include "SheetFixture.h"
#include "SheetView.h"

#include <gtest/gtest.h>

namespace {
bool Dark(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }

int CountDark(const QImage& img, const QRect& area) {
  int n = 0;
  const QRect r = area & img.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      n += Dark(img.pixel(x, y)) ? 1 : 0;
  return n;
}

QImage Paint(TSheetFixture& f, int w, int h, TDrawStyle style = TDrawStyle::Smooth) {
  TPaintSurface s(w, h);
  s.Canvas->Style = style;
  TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
  view.Paint();
  return s.Done().copy();
}

// The caption's pixels: the picture with it against the picture without it.
QRect CaptionInk(TSheetFixture& f, TNoteItem* note, int w, int h) {
  TPaintSurface with(w, h), without(w, h);
  for (TPaintSurface* s : {&with, &without}) {
    s->Canvas->Style = TDrawStyle::Smooth;
    TNoteDrawBot bot(s->Canvas.get());
    bot.Sheet = f.Sheet;
    bot.Note = note;
    bot.DrawCaption = s == &with;
    bot.Draw();
  }
  const QImage a = with.Done(), b = without.Done();
  QRect box;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        box |= QRect(x, y, 1, 1);
  return box;
}
} // namespace

TEST(ReadableSheet, ACaptionLongerThanItsBoxIsCutInsideIt) {
  const struct {
    const char* Name;
    const char* Caption;
    int W, H;
    bool Cut; // the text reaches the box's right edge (an ellipsis there)
  } cases[] = {
      {"short", "Short", 120, 60, false},
      {"one long word", "Supercalifragilisticexpialidocious", 60, 100, true},
      {"one line of room", "Alpha beta gamma delta epsilon zeta eta theta", 90, 20, true},
      {"two lines of room", "Alpha beta gamma delta epsilon zeta eta theta iota kappa", 90, 30, true},
      {"room for all", "Alpha beta gamma delta", 90, 200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSheetFixture f(400, 300);
    TNoteItem* n = f.Note(c.Caption, 10, 10, c.W, c.H);
    const QRect ink = CaptionInk(f, n, 400, 300);
    ASSERT_FALSE(ink.isEmpty()) << "a caption is drawn";
    EXPECT_LE(ink.right(), 10 + c.W - 2) << "nothing past the box's right edge";
    EXPECT_GE(ink.left(), 13);
    if (c.H > 20) {
      EXPECT_LE(ink.bottom(), 10 + c.H) << "nothing below the box";
    }
    if (c.Cut) {
      EXPECT_GE(ink.right(), 10 + c.W - 14) << "cut at the edge, not left out";
    } else {
      EXPECT_LT(ink.right(), 10 + c.W - 8);
    }
  }
}

// A note standing over the middle of a link hides the line but not the label.
TEST(ReadableSheet, LabelsAreDrawnOverNotes) {
  TSheetFixture f(400, 300);
  TNoteItem* a = f.Note("A", 20, 100, 60, 40);
  TNoteItem* b = f.Note("B", 320, 100, 60, 40);
  TLinkItem* link = f.Link(a, b);
  TPaintSurface measure(400, 300);
  measure.Canvas->Style = TDrawStyle::Smooth;
  TLinkDrawBot bot(measure.Canvas.get());
  bot.SetLink(link, f.Sheet);
  const QPoint at = bot.LabelOrigin();
  const QRect label(at, QSize(measure.Canvas->DrawnTextWidth(bot.LabelText()), measure.Canvas->DrawnTextHeight()));
  // A caption-less grey note over the whole label.
  f.Note("", label.left() - 20, label.top() - 20, label.width() + 40, label.height() + 40, 0x00C0C0C0);
  for (const TDrawStyle style : {TDrawStyle::Classic, TDrawStyle::Smooth}) {
    SCOPED_TRACE(style == TDrawStyle::Smooth ? "smooth" : "classic");
    const QImage img = Paint(f, 400, 300, style);
    EXPECT_GT(CountDark(img, label), 15) << "the label's text shows over the note";
    EXPECT_EQ(img.pixel(label.right() + 10, label.bottom() + 10), qRgb(0xC0, 0xC0, 0xC0)) << "the note is drawn";
  }
}

TEST(ReadableSheet, ALongRelationNameIsCutToASensibleWidth) {
  TSheetFixture f(1600, 300);
  TNoteItem* a = f.Note("A", 20, 100, 60, 40);
  TNoteItem* b = f.Note("B", 1500, 100, 60, 40);
  TLinkItem* link = f.Link(a, b);
  const std::string name(200, 'w');
  f.Relation->SetCaption(name);
  TPaintSurface s(1600, 300);
  TLinkDrawBot bot(s.Canvas.get());
  bot.SetLink(link, f.Sheet);
  const QString shown = bot.LabelText();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
  EXPECT_LE(s.Canvas->TextWidth(shown), TLinkDrawBot::MaxLabelWidth);
  EXPECT_GT(s.Canvas->TextWidth(shown), TLinkDrawBot::MaxLabelWidth / 2);
  // A name that fits is left whole.
  f.Relation->SetCaption("leads to");
  EXPECT_EQ(bot.LabelText(), QStringLiteral("leads to"));
}
