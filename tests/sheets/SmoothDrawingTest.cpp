// The smooth drawing style: what it adds to the classic picture (arrowheads, halos, the
// selection look), what it leaves out at small zoom, and sharpness on a 2x surface.
#include "DrawBots.h"
#include "SheetFixture.h"
#include "SheetView.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace {
const QRgb White = qRgb(255, 255, 255);
constexpr TColor RedBgr = 0x000000FF;
constexpr TColor BlueBgr = 0x00FF0000;

int CountIf(const QImage& img, const QRect& area, const auto& pred) {
  int n = 0;
  const QRect r = area & img.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      n += pred(img.pixel(x, y)) ? 1 : 0;
  return n;
}

// More than half covered by red over white.
bool MostlyRed(QRgb c) { return qRed(c) == 255 && qGreen(c) < 128 && qBlue(c) < 128; }

bool Dark(QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90; }

// Paints the whole sheet through a view in the style.
QImage PaintSheet(TSheetFixture& f, TDrawStyle style, int w, int h, int zoom = 100,
                  TNoteItem* selected = nullptr) {
  TPaintSurface s(w, h, zoom);
  s.Canvas->Style = style;
  TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
  if (selected)
    view.Select(selected);
  view.Paint();
  return s.Done().copy();
}

// Draws one link alone (no boxes over it).
QImage DrawLinkAlone(TSheetFixture& f, TLinkItem* link, TDrawStyle style, int w, int h,
                     int zoom = 100, bool endMarks = true) {
  TPaintSurface s(w, h, zoom);
  s.Canvas->Style = style;
  TLinkDrawBot bot(s.Canvas.get());
  bot.SetLink(link, f.Sheet);
  bot.DrawEndMark = endMarks;
  bot.DrawLabel = false;
  bot.Draw();
  return s.Done().copy();
}
} // namespace

// The arrowhead ends on the to-box's edge, wider than the line, and grows with the line's width;
// nothing of it lies inside the box.
TEST(SmoothDrawing, ArrowheadTouchesTheEdgeOfTheToBox) {
  const struct {
    const char* name;
    QPoint from, to; // top-left corners of 60 x 40 boxes
    int width;
    QPoint edge;   // the point of the to-box's edge the curve enters at
    QPoint inward; // unit step from there into the box
  } cases[] = {
      {"from the left", {20, 100}, {200, 100}, 1, {200, 120}, {1, 0}},
      {"from the right", {300, 100}, {60, 100}, 1, {120, 120}, {-1, 0}},
      {"from above", {100, 10}, {100, 200}, 1, {130, 200}, {0, 1}},
      {"wide line from the left", {20, 100}, {200, 100}, 5, {200, 120}, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSheetFixture f;
    TNoteItem* a = f.Note("A", c.from.x(), c.from.y(), 60, 40);
    TNoteItem* b = f.Note("B", c.to.x(), c.to.y(), 60, 40);
    TLinkItem* link = f.Link(a, b, 1, RedBgr, nullptr, c.width);
    const QImage smooth = DrawLinkAlone(f, link, TDrawStyle::Smooth, 400, 400);
    const QImage classic = DrawLinkAlone(f, link, TDrawStyle::Classic, 400, 400);
    const QPoint side(c.inward.y(), c.inward.x()); // across the line
    const double length = TLinkDrawBot::ArrowLength(c.width);
    // A pixel inside the head but clear of the line: a quarter of the head's length off the
    // axis, 0.7 of it back from the tip.
    const int across = static_cast<int>(length * 0.25);
    ASSERT_GT(across, c.width / 2 + 1);
    const QPoint beside = c.edge - c.inward * static_cast<int>(length * 0.7) + side * across -
                          (c.inward.x() + c.inward.y() > 0 ? QPoint() : c.inward);
    EXPECT_TRUE(MostlyRed(smooth.pixel(beside))) << beside.x() << "," << beside.y();
    EXPECT_TRUE(MostlyRed(smooth.pixel(beside - 2 * side * across)));
    EXPECT_EQ(classic.pixel(beside), White) << "classic draws no head";
    // The tip reaches the edge.
    const QPoint tip = c.edge - (c.inward.x() + c.inward.y() > 0 ? c.inward : QPoint());
    EXPECT_NE(smooth.pixel(tip), White);
    // Nothing of the head inside the box: off the line there, only white.
    for (int along = 1; along <= 10; ++along) {
      for (int off = c.width / 2 + 2; off <= across + 4; ++off) {
        for (const int sign : {-1, 1}) {
          const QPoint q = tip + c.inward * along + side * off * sign;
          EXPECT_EQ(smooth.pixel(q), White) << q.x() << "," << q.y();
        }
      }
    }
    // The head of a wider line is larger.
    if (c.width > 1) {
      EXPECT_GT(length, TLinkDrawBot::ArrowLength(1) + 2 * (c.width - 1) - 1);
    }
  }
}

// A later link crossing an earlier link's label does not run through its text: labels are drawn
// over every curve on a patch of the sheet's colour. Classic draws both lines through it.
TEST(SmoothDrawing, LabelsSitOnAHaloOverEveryLine) {
  TSheetFixture f(400, 400);
  f.Sheet->SetColor(0x00E0E0E0);
  const QRgb sheet = qRgb(0xE0, 0xE0, 0xE0);
  TNoteItem* a = f.Note("A", 20, 100, 60, 40);
  TNoteItem* b = f.Note("B", 320, 100, 60, 40);
  TNoteItem* c = f.Note("C", 180, 10, 40, 40);
  TNoteItem* d = f.Note("D", 180, 300, 40, 40);
  TLinkItem* level = f.Link(a, b, 1, RedBgr);
  f.Link(c, d, 1, BlueBgr); // drawn after the level one, straight down through its label
  // The label's line box on the device.
  TPaintSurface measure(400, 400);
  TLinkDrawBot bot(measure.Canvas.get());
  bot.SetLink(level, f.Sheet);
  const QPoint at = bot.LabelOrigin();
  const QRect label(at, QSize(measure.Canvas->DrawnTextWidth(bot.LabelText()),
                              measure.Canvas->DrawnTextHeight()));
  ASSERT_TRUE(label.contains(200, 120)) << "both lines cross the label";
  const auto lineColoured = [](QRgb p) { return MostlyRed(p) || (qBlue(p) == 255 && qRed(p) < 128); };
  for (const TDrawStyle style : {TDrawStyle::Classic, TDrawStyle::Smooth}) {
    const QImage img = PaintSheet(f, style, 400, 400);
    const bool smooth = style == TDrawStyle::Smooth;
    SCOPED_TRACE(smooth ? "smooth" : "classic");
    EXPECT_EQ(CountIf(img, label, lineColoured) == 0, smooth);
    // Where the vertical line would pass above the text: the sheet's colour in smooth.
    EXPECT_EQ(img.pixel(200, label.top() + 1) == sheet, smooth);
    EXPECT_GT(CountIf(img, label, Dark), 10) << "the text is drawn";
  }
}

// A selected note keeps its caption readable under a tint, framed by an outline and the
// corner squares; the classic hatch covers it.
TEST(SmoothDrawing, SelectedNoteIsOutlinedAndItsCaptionReadable) {
  TSheetFixture f;
  TNoteItem* n = f.Note("Quarterly plan", 40, 40, 120, 60);
  const auto draw = [&](TDrawStyle style, bool selected) {
    TPaintSurface s(220, 160);
    s.Canvas->Style = style;
    TNoteDrawBot bot(s.Canvas.get());
    bot.Sheet = f.Sheet;
    bot.Note = n;
    bot.Selected = selected;
    bot.Draw();
    return s.Done().copy();
  };
  const QRgb outline = TNoteDrawBot(nullptr).SelectionColor.rgb();
  const QImage plain = draw(TDrawStyle::Smooth, false);
  const QImage selected = draw(TDrawStyle::Smooth, true);
  // Two pixels of outline over each edge: the edge pixel and the one outside.
  for (const QPoint p : {QPoint(40, 70), QPoint(39, 70), QPoint(159, 70), QPoint(160, 70),
                         QPoint(100, 40), QPoint(100, 39), QPoint(100, 99), QPoint(100, 100)})
    EXPECT_EQ(selected.pixel(p), outline) << p.x() << "," << p.y();
  for (const QPoint corner : {QPoint(40, 40), QPoint(160, 40), QPoint(40, 100), QPoint(160, 100)})
    EXPECT_GE(CountIf(selected, QRect(corner - QPoint(4, 4), QSize(9, 9)),
                      [&](QRgb p) { return p == outline; }),
              20)
        << "corner square at " << corner.x() << "," << corner.y();
  // The caption: as many dark pixels as unselected, give or take its antialiased rim.
  const QRect caption(44, 42, 112, 16);
  const int unselectedInk = CountIf(plain, caption, Dark);
  ASSERT_GT(unselectedInk, 20);
  EXPECT_NEAR(CountIf(selected, caption, Dark), unselectedInk, unselectedInk / 10);
  // Below the caption one even tint, neither the note's yellow nor a hatch.
  const QRect below(50, 70, 100, 20);
  const QRgb tint = selected.pixel(below.topLeft());
  EXPECT_NE(tint, qRgb(255, 255, 0));
  EXPECT_EQ(CountIf(selected, below, [&](QRgb p) { return p != tint; }), 0);
  const QImage hatched = draw(TDrawStyle::Classic, true);
  EXPECT_GT(CountIf(hatched, below, Dark), 50) << "the classic hatch is still drawn in classic";
}

// At small zoom the smooth style leaves out what cannot be read or seen: text under 4 pixels,
// end circles and arrowheads under 2. Classic draws them all the same.
TEST(SmoothDrawing, SmallZoomLeavesOutTinyTextAndMarks) {
  TSheetFixture f(2000, 2000);
  TNoteItem* a = f.Note("Alpha beta", 100, 100, 300, 200);
  TNoteItem* b = f.Note("Gamma", 1200, 900, 300, 200);
  TLinkItem* link = f.Link(a, b);
  enum TWhat { Caption, Label, EndMarks };
  const struct {
    TWhat what;
    int zoom;
    TDrawStyle style;
    bool shown;
  } cases[] = {
      {Caption, 10, TDrawStyle::Smooth, false},  {Caption, 30, TDrawStyle::Smooth, false},
      {Caption, 40, TDrawStyle::Smooth, true},   {Caption, 100, TDrawStyle::Smooth, true},
      {Caption, 10, TDrawStyle::Classic, true},  {Label, 10, TDrawStyle::Smooth, false},
      {Label, 50, TDrawStyle::Smooth, true},     {Label, 10, TDrawStyle::Classic, true},
      {EndMarks, 20, TDrawStyle::Smooth, false}, {EndMarks, 30, TDrawStyle::Smooth, true},
      {EndMarks, 50, TDrawStyle::Classic, true},
  };
  for (const auto& c : cases) {
    const auto draw = [&](bool with) {
      TPaintSurface s(400, 400, c.zoom);
      s.Canvas->Style = c.style;
      if (c.what == Caption) {
        TNoteDrawBot bot(s.Canvas.get());
        bot.Sheet = f.Sheet;
        bot.Note = a;
        bot.DrawCaption = with;
        bot.Draw();
      } else {
        TLinkDrawBot bot(s.Canvas.get());
        bot.SetLink(link, f.Sheet);
        bot.DrawLabel = c.what == Label && with;
        bot.DrawEndMark = c.what == EndMarks && with;
        bot.Draw();
      }
      return s.Done().copy();
    };
    EXPECT_EQ(draw(true) != draw(false), c.shown)
        << "what " << c.what << " at " << c.zoom << " % "
        << (c.style == TDrawStyle::Smooth ? "smooth" : "classic");
  }
}

// Labels of links between the same two notes, either way round, are moved apart along their
// curves until none covers another; a link with no such partner keeps its label in the middle.
TEST(SmoothDrawing, LabelsOfLinksBetweenTheSameNotesDoNotOverlap) {
  TSheetFixture f(600, 400);
  TNoteItem* a = f.Note("A", 20, 100, 60, 40);
  TNoteItem* b = f.Note("B", 420, 130, 60, 40);
  TNoteItem* c = f.Note("C", 20, 300, 60, 40);
  std::vector<TLinkItem*> shared = {f.Link(a, b), f.Link(b, a), f.Link(a, b, 1, 0, f.AddSheet("Other"))};
  shared[2]->SetCtrl1Y(-40); // a curve of its own
  shared.push_back(f.Link(a, b));
  TLinkItem* single = f.Link(a, c);
  for (const TDrawStyle style : {TDrawStyle::Classic, TDrawStyle::Smooth}) {
    TPaintSurface s(600, 400);
    s.Canvas->Style = style;
    TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
    view.Paint();
    EXPECT_EQ(view.LabelAt(single), 0.5f);
    EXPECT_EQ(view.LabelAt(shared[0]), 0.5f) << "the first keeps the middle";
    std::vector<QRect> boxes;
    TLinkDrawBot bot(s.Canvas.get());
    for (TLinkItem* link : shared) {
      bot.SetLink(link, f.Sheet);
      bot.LabelAt = view.LabelAt(link);
      boxes.emplace_back(bot.LabelOrigin(), QSize(s.Canvas->DrawnTextWidth(bot.LabelText()),
                                                  s.Canvas->DrawnTextHeight()));
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "labels " << i << " and " << j;
  }
}

// On a 2x surface painted in 1x units every line is as sharp as on a 1x one, at twice the
// pixels: a one-unit line covers exactly two device rows, the box outline too.
TEST(SmoothDrawing, TwiceThePixelsOnA2xSurfaceAndStillSharp) {
  TSheetFixture f;
  TNoteItem* a = f.Note("Alpha", 20, 100, 60, 40);
  TNoteItem* b = f.Note("Beta", 300, 100, 60, 40);
  // A curved link with its control vertices on the centres: a straight level line at y 120.
  TLinkItem* link = f.Link(a, b, 0);
  link->SetCtrl1X(0);
  link->SetCtrl1Y(0);
  link->SetCtrl2X(0);
  link->SetCtrl2Y(0);
  for (const int ratio : {1, 2}) {
    SCOPED_TRACE(ratio);
    QImage img(400 * ratio, 300 * ratio, QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::white);
    {
      QPainter p(&img);
      TVCanvas canvas(&p);
      canvas.Style = TDrawStyle::Smooth;
      TSheetView view(&f.Project, f.Sheet, &canvas);
      view.Paint();
    }
    // Across the link between the boxes, away from its label, and across the top edge of a box.
    const auto column = [&](int x, int y0, int y1) {
      return QRect(x * ratio, y0 * ratio, 1, (y1 - y0) * ratio);
    };
    const auto black = [](QRgb p) { return p == qRgb(0, 0, 0); };
    const auto inked = [](QRgb p) { return p != qRgb(255, 255, 255); };
    EXPECT_EQ(CountIf(img, column(110, 110, 130), inked), ratio);
    EXPECT_EQ(CountIf(img, column(110, 110, 130), black), ratio);
    EXPECT_EQ(CountIf(img, column(50, 90, 99), inked), 0);
    EXPECT_EQ(CountIf(img, column(60, 95, 105), black), ratio);
  }
}

// Text drawn from kept glyph runs gives the pixels of a fresh layout also under a scaling
// painter, and the parts of the sheet a scaled painter shows are drawn.
TEST(SmoothDrawing, ScaledPaintersDrawKeptTextAndCullByWhatTheyShow) {
  TSheetFixture f(800, 800);
  f.Note("Alpha beta gamma", 20, 20, 140, 40);
  f.Note("Far corner", 600, 600, 120, 40);
  for (const double scale : {2.0, 0.5}) {
    const auto paint = [&](bool keep, bool skip) {
      QImage img(400, 400, QImage::Format_RGB32);
      img.fill(Qt::white);
      QPainter p(&img);
      p.scale(scale, scale);
      TVCanvas canvas(&p);
      canvas.Style = TDrawStyle::Smooth;
      canvas.KeepTextLayout = keep;
      TSheetView view(&f.Project, f.Sheet, &canvas);
      view.SkipHidden = skip;
      view.Paint();
      p.end();
      return img;
    };
    const QImage kept = paint(true, true);
    EXPECT_EQ(kept, paint(false, true)) << "text at scale " << scale;
    EXPECT_EQ(kept, paint(true, false)) << "culling at scale " << scale;
  }
}

// A view that has painted a sheet keeps what it worked out per link; after a note moves, a
// control vertex changes or the zoom changes, its next picture must be that of a fresh view,
// in both styles and with thin and wide lines.
TEST(SmoothDrawing, ChangesAreDrawnByAViewThatPaintedBefore) {
  const struct {
    const char* name;
    int width;
    int zoom2;
    std::function<void(TPosItem*, TLinkItem*)> change;
  } cases[] = {
      {"note moved", 1, 100, [](TPosItem* p, TLinkItem*) { p->SetY(p->Y() + 90); }},
      {"wide line, note moved", 3, 100, [](TPosItem* p, TLinkItem*) { p->SetX(p->X() - 40); }},
      {"control vertex moved", 1, 100, [](TPosItem*, TLinkItem* l) { l->SetCtrl1Y(l->Ctrl1Y() + 60); }},
      {"zoom changed", 3, 150, [](TPosItem*, TLinkItem*) {}},
      {"relation renamed", 1, 100, [](TPosItem*, TLinkItem* l) { l->Relation()->SetCaption("follows from"); }},
      {"relation renamed to the same length", 1, 100,
       [](TPosItem*, TLinkItem* l) { l->Relation()->SetCaption("leads up"); }},
  };
  for (const auto& c : cases)
    for (const TDrawStyle style : {TDrawStyle::Classic, TDrawStyle::Smooth}) {
      SCOPED_TRACE(std::string(c.name) + (style == TDrawStyle::Smooth ? " smooth" : " classic"));
      TSheetFixture f;
      TNoteItem* a = f.Note("A", 20, 40, 60, 40);
      TNoteItem* b = f.Note("B", 260, 60, 60, 40);
      TLinkItem* link = f.Link(a, b, 0, RedBgr, nullptr, c.width);
      QImage img(400, 300, QImage::Format_RGB32);
      QPainter p(&img);
      TVCanvas canvas(&p);
      canvas.Style = style;
      canvas.SetZoom(100);
      TSheetView view(&f.Project, f.Sheet, &canvas);
      const auto paint = [&](TSheetView& v) {
        img.fill(Qt::white);
        v.Paint();
        return img.copy();
      };
      const QImage before = paint(view);
      c.change(LastPositionOn(b, f.Sheet), link);
      canvas.SetZoom(c.zoom2);
      const QImage after = paint(view);
      TSheetView fresh(&f.Project, f.Sheet, &canvas);
      EXPECT_EQ(after, paint(fresh));
      EXPECT_NE(after, before);
    }
}

// A window strip or a scroll band may hold only part of an arrowhead, its tip and the box it
// points into outside: that part is drawn all the same, as by a bot that culls nothing.
TEST(SmoothDrawing, ArrowheadPartlyInThePaintedAreaIsDrawn) {
  for (const int zoom : {60, 100, 150})
    for (const int width : {1, 5}) {
      SCOPED_TRACE("zoom " + std::to_string(zoom) + " width " + std::to_string(width));
      TSheetFixture f;
      TNoteItem* a = f.Note("A", 20, 100, 60, 40);
      TNoteItem* b = f.Note("B", 200, 100, 60, 40);
      TLinkItem* link = f.Link(a, b, 1, RedBgr, nullptr, width);
      const auto draw = [&](QRect area, bool cull) {
        TPaintSurface s(area.width(), area.height(), zoom);
        s.Canvas->Style = TDrawStyle::Smooth;
        s.Canvas->OffsetX = -area.x();
        s.Canvas->OffsetY = -area.y();
        TLinkDrawBot bot(s.Canvas.get());
        bot.SkipHiddenSegments = cull;
        bot.SetLink(link, f.Sheet);
        bot.DrawLabel = false;
        bot.Draw();
        return s.Done().copy();
      };
      // The tip on the to-box's left edge, in device pixels; small areas all around the head.
      const QPoint tip(200 * zoom / 100, 120 * zoom / 100);
      const int length = static_cast<int>(TLinkDrawBot::ArrowLength(width) * zoom / 100);
      int inked = 0;
      for (int dx = -length - 4; dx <= 4; dx += 3)
        for (int dy = -length; dy <= length; dy += 3) {
          const QRect area(tip.x() + dx, tip.y() + dy, 4, 4);
          const QImage culled = draw(area, true);
          EXPECT_EQ(culled, draw(area, false)) << "area at " << dx << "," << dy << " from the tip";
          inked += CountIf(culled, culled.rect(), [](QRgb c) { return c != White; }) > 0 ? 1 : 0;
        }
      EXPECT_GT(inked, 4);
    }
}
