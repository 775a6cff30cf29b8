#include "SheetView.h"

#include "DrawBots.h"
#include "SheetFixture.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {
const QRgb Red = qRgb(255, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);

QImage PaintView(TSheetView& view, TPaintSurface& s) {
  view.Paint();
  return s.Done();
}

// The area of the sheet (device pixels at the zoom) painted by a view of its own, which leaves
// out what cannot reach the area or draws everything.
QImage PaintArea(TSheetFixture& f, TDrawStyle style, int zoom, QRect area, bool skip,
                 const std::function<void(TSheetView&)>& prepare = {}) {
  TPaintSurface s(area.width(), area.height(), zoom);
  s.Canvas->Style = style;
  s.Canvas->OffsetX = -area.x();
  s.Canvas->OffsetY = -area.y();
  TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
  view.SkipHidden = skip;
  view.LinkBot->SkipHiddenSegments = skip;
  view.AggBot->SkipHiddenSegments = skip;
  if (prepare)
    prepare(view);
  return PaintView(view, s);
}

bool ColumnHas(const QImage& img, int x, int y0, int y1, QRgb colour) {
  for (int y = y0; y <= y1; ++y)
    if (img.pixel(x, y) == colour)
      return true;
  return false;
}
} // namespace

TEST(SheetView, LaterBoxesCoverEarlierOnesButTheEarliestIsHit) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 10, 10, 100, 60, 0x0000FF);
  TNoteItem* b = f.Note("B", 60, 40, 100, 60, 0xFF0000);
  TPaintSurface s(300, 200);
  TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
  EXPECT_EQ(view.NoteAt(100, 65), a);
  EXPECT_EQ(view.NoteAt(150, 90), b);
  EXPECT_EQ(view.NoteAt(30, 30), a);
  EXPECT_EQ(view.NoteAt(110, 30), nullptr); // just right of A, above B
  EXPECT_EQ(view.NoteAt(5, 5), nullptr);
  const QImage img = PaintView(view, s);
  EXPECT_EQ(img.pixel(100, 65), Blue);
  EXPECT_EQ(img.pixel(30, 60), Red);
}

// A note whose own position list lost its place on the sheet cannot be drawn; the notes and
// links after it still are, and the failure is counted (and logged once).
TEST(SheetView, AnElementThatCannotBeDrawnIsLeftOutAndTheRestDrawn) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 10, 10, 60, 40, 0x00FF00);
  TNoteItem* broken = f.Note("X", 100, 10, 60, 40, 0x00FF00);
  TNoteItem* c = f.Note("C", 200, 10, 60, 40, 0x0000FF);
  f.Link(a, c, 0, 0xFF0000);
  TPoolItem* place = broken->Positions().Member(0);
  broken->Positions().RemoveMember(place);
  TPaintSurface s(300, 200);
  TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
  QImage img;
  ASSERT_NO_THROW(img = PaintView(view, s));
  EXPECT_EQ(view.DrawFailures(), 1);
  EXPECT_EQ(img.pixel(230, 30), Red); // C, drawn after the broken note
  EXPECT_NE(img.pixel(130, 30), qRgb(0, 255, 0));
  EXPECT_TRUE(ColumnHas(img, 80, 0, 199, Blue)); // the link's line
  broken->Positions().AddMember(place);
}

TEST(SheetView, HiddenNotesAndTheirLinksAreNeitherDrawnNorHit) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 10, 10, 60, 40, 0x0000FF);
  TNoteItem* hidden = f.Note("H", 200, -1, 60, 40, 0xFF0000);
  TNoteItem* b = f.Note("B", 200, 100, 60, 40, 0x00FF00);
  f.Link(a, hidden, 1, 0x0000FF);
  f.Link(hidden, b, 1, 0x0000FF);
  TPaintSurface s(300, 200);
  TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
  EXPECT_EQ(view.NoteAt(220, 10), nullptr);
  EXPECT_EQ(view.LinkAt(150, 20), nullptr);
  const QImage img = PaintView(view, s);
  EXPECT_EQ(PixelBox(img, Blue), QRect());
  EXPECT_EQ(InkBox(img, QRect(80, 0, 220, 95)), QRect());
}

// Every pixel a link's stroke paints answers a click, whatever its width and the zoom; a point
// just beyond half the pen and the tolerance does not.
TEST(SheetView, LinksAreHitAnywhereOnTheirDrawnStroke) {
  struct Case {
    int Width;
    int Zoom;
    int LineStyle;
    int MissAt; // device pixels beside the centre of the straight link that no longer hit
  } cases[] = {{10, 100, 1, 10}, {10, 200, 1, 15}, {10, 50, 0, 7}, {1, 100, 1, 5}, {4, 100, 0, 7}};
  for (const Case& c : cases) {
    TSheetFixture f(700, 500);
    TNoteItem* a = f.Note("A", 10, 200, 20, 20, 0x00FFFFFF);
    TNoteItem* b = f.Note("B", 600, 200, 20, 20, 0x00FFFFFF);
    f.Relation->SetCaption("");
    TLinkItem* link = f.Link(a, b, c.LineStyle, 0x0000FF, nullptr, c.Width);
    TPaintSurface s(c.Zoom * 7, c.Zoom * 5, c.Zoom);
    TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
    const double scale = c.Zoom / 100.0;
    // The straight stretch between the boxes, away from the end mark.
    const QRect stretch(static_cast<int>(100 * scale), 0, static_cast<int>(350 * scale), c.Zoom * 5);
    const QImage img = PaintView(view, s);
    // Painting is done and its canvas gone: hit tests run on a live canvas of the same zoom.
    TPaintSurface hs(c.Zoom * 7, c.Zoom * 5, c.Zoom);
    TSheetView hitView(&f.Project, f.Sheet, hs.Canvas.get());
    int stroke = 0;
    for (int y = stretch.top(); y <= stretch.bottom(); ++y)
      for (int x = stretch.left(); x <= stretch.right(); ++x)
        if (img.pixel(x, y) == Red) {
          ++stroke;
          ASSERT_EQ(hitView.LinkAt(x, y), link) << "width " << c.Width << " zoom " << c.Zoom << " at " << x << "," << y;
        }
    EXPECT_GE(stroke, 350 * scale * std::max(1, static_cast<int>(c.Width * scale)) * 0.9) << "width " << c.Width;
    const int cx = static_cast<int>(300 * scale), cy = static_cast<int>(210 * scale);
    EXPECT_EQ(hitView.LinkAt(cx, cy + c.MissAt), nullptr) << "width " << c.Width << " zoom " << c.Zoom;
    EXPECT_EQ(hitView.LinkAt(cx, cy - c.MissAt - 1), nullptr) << "width " << c.Width << " zoom " << c.Zoom;
  }
}

TEST(SheetView, ShowAllRelationsOffHidesForeignLinksButLinkAtStillFindsThem) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 0, 0, 40, 40);
  TNoteItem* b = f.Note("B", 300, 0, 40, 40);
  TNoteItem* c = f.Note("C", 0, 150, 40, 40);
  TNoteItem* d = f.Note("D", 300, 150, 40, 40);
  TSheetItem* other = f.AddSheet("Other");
  TLinkItem* foreign = f.Link(a, b, 1, 0x0000FF, other);
  TLinkItem* own = f.Link(c, d, 1, 0xFF0000);
  for (const bool all : {true, false}) {
    TPaintSurface s(360, 200);
    TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
    view.ShowAllRelations = all;
    EXPECT_EQ(view.LinkAt(100, 20), foreign);
    EXPECT_EQ(view.LinkAt(100, 170), own);
    const QImage img = PaintView(view, s);
    EXPECT_EQ(ColumnHas(img, 100, 15, 25, Red), all) << "all " << all;
    EXPECT_TRUE(ColumnHas(img, 100, 165, 175, Blue));
  }
}

TEST(SheetView, FocusedLinkIsDrawnOverTheNotes) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 0, 0, 40, 40);
  TNoteItem* b = f.Note("B", 300, 0, 40, 40);
  f.Note("C", 150, 0, 60, 40, 0xFFFF00); // cyan box across the link
  TLinkItem* link = f.Link(a, b, 1, 0x0000FF);
  TPaintSurface first(360, 60);
  TSheetView view(&f.Project, f.Sheet, first.Canvas.get());
  view.FocusLink(link);
  EXPECT_EQ(view.FocusedLink(), link);
  view.FocusLink(nullptr); // an empty link does not take the focus away
  EXPECT_EQ(view.FocusedLink(), link);
  const QImage focused = PaintView(view, first);
  EXPECT_TRUE(ColumnHas(focused, 200, 15, 25, Red));
  EXPECT_TRUE(ColumnHas(focused, 100, 15, 25, Red));

  TPaintSurface second(360, 60);
  TSheetView again(&f.Project, f.Sheet, second.Canvas.get());
  again.FocusLink(link);
  again.ClearFocusedLink();
  const QImage plain = PaintView(again, second);
  EXPECT_FALSE(ColumnHas(plain, 200, 15, 25, Red));
  EXPECT_TRUE(ColumnHas(plain, 100, 15, 25, Red));

  // A deleted focused link is forgotten rather than used.
  link->Delete();
  EXPECT_EQ(view.FocusedLink(), nullptr);
}

TEST(SheetView, CornerAtTakesTheFirstMatchingCorner) {
  TSheetFixture f;
  f.Note("Small", 20, 20, 10, 10);
  f.Note("Big", 100, 100, 100, 60);
  const struct {
    int zoom, x, y, corner;
  } cases[] = {
      {100, 26, 26, 0}, // 6 from left and top, 4 from right and bottom: the first rule wins
      {100, 103, 103, 0}, {100, 196, 103, 1}, {100, 103, 157, 2}, {100, 196, 157, 3},
      {100, 150, 130, 4}, {100, 150, 103, 4}, {100, 106, 130, 4},
      {100, 107, 100, 4}, // 7 away is not near
      // the same boundary on the right and bottom edges (200 and 160)
      {100, 194, 103, 1}, {100, 193, 103, 4}, {100, 103, 154, 2}, {100, 103, 153, 4},
      {100, 194, 154, 3}, {100, 193, 153, 4}, {100, 194, 130, 4},
      {100, 99, 99, 4},   // outside every note
      {200, 206, 206, 0}, {200, 392, 314, 3}, // device pixels; the tolerance stays 7 units
      {200, 220, 220, 4},
  };
  for (const auto& c : cases) {
    TPaintSurface s(10, 10, c.zoom);
    TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
    EXPECT_EQ(view.CornerAt(c.x, c.y), c.corner) << c.zoom << ": " << c.x << "," << c.y;
  }
}

TEST(SheetView, LinkHitTestsTakeTheEarliestLinkInThePool) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 0, 0, 100, 100);
  TNoteItem* b = f.Note("B", 200, 0, 100, 100);
  TNoteItem* c = f.Note("C", 0, 200, 100, 100);
  TLinkItem* first = f.Link(a, b);
  TLinkItem* second = f.Link(a, b, 0);
  second->SetCtrl2X(20); // from-end handle at (70, 50)
  second->SetCtrl2Y(0);
  second->SetCtrl1X(0);
  second->SetCtrl1Y(60); // to-end handle at (250, 110)
  TLinkItem* third = f.Link(c, b, 0);
  third->SetCtrl2X(20); // from-end handle at (70, 250)
  third->SetCtrl2Y(0);
  third->SetCtrl1X(0);
  third->SetCtrl1Y(60); // to-end handle at (250, 110), same place as the second's
  TLinkItem* fourth = f.Link(a, b); // the same straight line as the first
  TPaintSurface s(10, 10, 200);
  TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
  // Device pixels at zoom 200.
  EXPECT_EQ(view.LinkAt(300, 101), first);
  EXPECT_EQ(view.LinkAt(320, 158), second); // the middle of its curve, (160, 79)
  EXPECT_EQ(view.LinkAt(300, 20), nullptr);
  EXPECT_EQ(view.LinkHandleAt(140, 100), 1); // the second's from-end handle
  EXPECT_EQ(view.LinkHandleAt(500, 220), 0); // both to-end handles: the second comes first
  EXPECT_EQ(view.LinkHandleAt(140, 500), 1); // the third's from-end handle
  EXPECT_EQ(view.LinkHandleAt(160, 100), 2); // 10 units right of it is outside the square
  first->Delete();
  EXPECT_EQ(view.LinkAt(300, 101), fourth);
  EXPECT_EQ(view.LinkAt(320, 158), second);
  // The straight link was never the one whose handle sat here; nothing changes.
  EXPECT_EQ(view.LinkHandleAt(500, 220), 0);
}

TEST(SheetView, SelectInRectEitherWayAndSelectionPruning) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 10, 10, 200, 200); // only its top-left corner has to be inside
  TNoteItem* b = f.Note("B", 100, 100);
  TNoteItem* c = f.Note("C", 150, 150); // on the right and bottom edge: outside
  TNoteItem* hidden = f.Note("H", 20, -1);
  f.Place(hidden, 30, 30, f.AddSheet("Other"));
  std::vector<TNoteItem*> picked[2];
  const int corners[2][4] = {{4, 4, 75, 75}, {75, 75, 4, 4}}; // zoom 50: sheet (8, 8)-(150, 150)
  for (int i = 0; i < 2; ++i) {
    TPaintSurface s(10, 10, 50);
    TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
    view.SelectInRect(corners[i][0], corners[i][1], corners[i][2], corners[i][3]);
    picked[i] = view.SelectedNotes();
  }
  EXPECT_EQ(picked[0], (std::vector<TNoteItem*>{a, b}));
  EXPECT_EQ(picked[1], picked[0]);

  TPaintSurface s(400, 400);
  TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
  view.Select(b);
  view.Select(a);
  view.Select(b);      // already there
  view.Select(hidden); // its position here is not placed, but it is a position
  EXPECT_EQ(view.SelectedNotes(), (std::vector<TNoteItem*>{b, a, hidden}));
  EXPECT_TRUE(view.IsSelected(a));
  EXPECT_FALSE(view.IsSelected(c));
  // A position taken off the sheet leaves the selection (nothing of it is read again).
  f.Project.FindPosition(b, f.Sheet)->Delete();
  EXPECT_EQ(view.SelectedNotes(), (std::vector<TNoteItem*>{a, hidden}));
  view.Paint();
  EXPECT_EQ(view.Selection().size(), 2u);
  view.ClearSelection();
  EXPECT_TRUE(view.SelectedNotes().empty());
}

TEST(SheetView, AggregationLinksRunToTheAggregationNote) {
  TSheetFixture f;
  TSheetItem* inner = f.AddSheet("Inner");
  TNote rec;
  rec.Caption = "Inner";
  rec.NoteKind = 0;
  rec.AggSheet = inner;
  rec.Width = 60;
  rec.Height = 40;
  TNoteItem* agg = f.Project.AddNote(rec);
  f.Place(agg, 250, 0);
  TNoteItem* here = f.Note("Here", 0, 0, 40, 40);
  TNoteItem* there = f.Note("There", 0, 0, 40, 40, 0xFFFF, inner);
  f.Link(here, there, 1, 0x0000FF, inner);
  for (const bool all : {true, false}) {
    TPaintSurface s(340, 60);
    TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
    view.ShowAllRelations = all;
    // Asked while the view's canvas still exists (painting to the end frees it).
    EXPECT_EQ(view.LinkAt(200, 20), nullptr) << "aggregation links are not hit";
    const QImage img = PaintView(view, s);
    EXPECT_EQ(ColumnHas(img, 200, 15, 25, Red), all);
  }
}

namespace {
// A busy sheet: overlapping boxes, curves and straight links, a selection and a focused link.
void BuildBusySheet(TSheetFixture& f, int notes, int links, unsigned seed) {
  std::mt19937 rng(seed);
  // Drawn one by one: the order in which a call's arguments are worked out differs between
  // compilers, and the sheet must be the same with all of them.
  const auto next = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<TNoteItem*> all;
  const TColor colours[] = {0x0000FFFF, 0x00C0FFC0, 0x00FFE0C0, 0x00C0C0FF, 0x00E0E0E0};
  for (int i = 0; i < notes; ++i) {
    const std::string caption = "Note " + std::to_string(i) + (i % 3 ? " with a longer caption" : "");
    const int x = next(1000), y = next(840);
    const int w = 40 + next(120), h = 30 + next(60);
    all.push_back(f.Note(caption.c_str(), x, y, w, h, colours[i % 5]));
  }
  TSheetItem* other = f.AddSheet("Other");
  const int count = static_cast<int>(all.size());
  for (int i = 0; i < links; ++i) {
    TNoteItem* from = all[static_cast<std::size_t>(next(count))];
    TNoteItem* to = all[static_cast<std::size_t>(next(count))];
    const int style = next(2);
    const TColor colour = next(2) ? 0 : 0x000080FF;
    const int width = 1 + next(3);
    TLinkItem* l = f.Link(from, to, style, colour, i % 7 == 0 ? other : nullptr, width);
    const int c1x = next(200) - 100, c1y = next(200) - 100;
    const int c2x = next(200) - 100, c2y = next(200) - 100;
    l->SetCtrl1X(c1x);
    l->SetCtrl1Y(c1y);
    l->SetCtrl2X(c2x);
    l->SetCtrl2Y(c2y);
  }
}
} // namespace

// Skipping what lies outside the painted area must not change a pixel of it.
TEST(SheetView, SkippingHiddenElementsChangesNoPixel) {
  TSheetFixture f(1100, 900);
  BuildBusySheet(f, 70, 90, 8);
  TDrawStyle style = TDrawStyle::Classic;
  const auto paint = [&f, &style](int zoom, QRect area, bool skip) {
    return PaintArea(f, style, zoom, area, skip, [&f](TSheetView& view) {
      view.Select(f.Project.Note(3));
      view.Select(f.Project.Note(10));
      view.FocusLink(f.Project.Link(5));
    });
  };
  for (const auto& [zoom, drawStyle] :
       {std::pair(80, TDrawStyle::Classic), std::pair(100, TDrawStyle::Classic),
        std::pair(150, TDrawStyle::Classic), std::pair(60, TDrawStyle::Smooth),
        std::pair(100, TDrawStyle::Smooth), std::pair(150, TDrawStyle::Smooth)}) {
    style = drawStyle;
    const int fullW = 1100 * zoom / 100, fullH = 900 * zoom / 100;
    for (const QRect area :
         {QRect(300, 200, 240, 160), QRect(fullW / 4, fullH / 3, 200, 150), QRect(fullW - 250, fullH - 180, 250, 180),
          QRect(650, 90, 90, 400), QRect(120, 500, 400, 60)}) {
      const QImage skipped = paint(zoom, area, true);
      const QImage all = paint(zoom, area, false);
      EXPECT_NE(InkBox(all), QRect()) << "nothing to compare at zoom " << zoom << " area " << area.x() << "," << area.y();
      int shown = 0;
      for (int y = 0; y < all.height(); ++y)
        for (int x = 0; x < all.width(); ++x)
          if (skipped.pixel(x, y) != all.pixel(x, y) && shown++ < 5)
            ADD_FAILURE() << "zoom " << zoom << (style == TDrawStyle::Smooth ? " smooth" : "")
                          << " area " << area.x() << "," << area.y() << ": pixel " << x << ","
                          << y << " differs";
    }
  }
}

// A long bent link of a wide line, its arrowhead and end mark, seen through small areas all
// around it (as strips and bands are painted): a view that leaves out what cannot reach the
// area draws each of them as one that draws everything.
TEST(SheetView, LinksReachingIntoSmallAreasAreDrawn) {
  TSheetFixture f(900, 700);
  TNoteItem* a = f.Note("A", 40, 60, 60, 40);
  TNoteItem* b = f.Note("B", 700, 520, 60, 40);
  TLinkItem* link = f.Link(a, b, 1, 0x000000FF, nullptr, 6);
  link->SetCtrl1X(500);
  link->SetCtrl1Y(-40);
  link->SetCtrl2X(-300);
  link->SetCtrl2Y(60);
  for (const TDrawStyle style : {TDrawStyle::Classic, TDrawStyle::Smooth}) {
    const auto paint = [&](QRect area, bool skip) { return PaintArea(f, style, 100, area, skip); };
    int inked = 0, differ = 0;
    for (int y = 20; y < 640; y += 14)
      for (int x = 20; x < 860; x += 14) {
        const QRect area(x, y, 7, 7);
        const QImage skipped = paint(area, true);
        const QImage all = paint(area, false);
        inked += InkBox(all).isEmpty() ? 0 : 1;
        if (skipped != all && differ++ < 5)
          ADD_FAILURE() << (style == TDrawStyle::Smooth ? "smooth" : "classic") << " area at " << x << "," << y;
      }
    EXPECT_GT(inked, 40);
  }
}

// A repaint must draw what fresh bots draw for the links in link-pool order and then the boxes
// in position-pool order, also after the sheet changed under a view that keeps what it worked
// out before.
TEST(SheetView, RepaintDrawsWhatFreshBotsDrawInPoolOrder) {
  TSheetFixture f(1100, 900);
  BuildBusySheet(f, 50, 70, 5);
  TPaintSurface kept(1100, 900);
  TSheetView view(&f.Project, f.Sheet, kept.Canvas.get());
  // Labels of links joining the same two notes sit where the view placed them; they are drawn
  // after the notes, so that no box hides one.
  const auto reference = [&f, &view]() {
    TPaintSurface s(1100, 900);
    TLinkDrawBot linkBot(s.Canvas.get());
    const auto links = [&](bool labels) {
      for (int i = 0; i < f.Project.LinkCount(); ++i) {
        TLinkItem* link = f.Project.Link(i);
        if (!f.Project.LinkVisibleOn(link, f.Sheet))
          continue;
        linkBot.SetFullMode();
        linkBot.SetLink(link, f.Sheet);
        linkBot.LabelAt = view.LabelAt(link);
        linkBot.DrawCurve = linkBot.DrawEndMark = !labels;
        linkBot.DrawLabel = labels;
        linkBot.Draw();
      }
    };
    links(false);
    TNoteDrawBot noteBot(s.Canvas.get());
    noteBot.Sheet = f.Sheet;
    for (int i = 0; i < f.Project.PositionCount(); ++i) {
      TPosItem* p = f.Project.Position(i);
      if (p->Sheet() != f.Sheet)
        continue;
      noteBot.SetFullMode();
      noteBot.Note = p->Note();
      noteBot.Draw();
    }
    links(true);
    return s.Done().copy();
  };
  const auto repaint = [&]() {
    kept.Painter->fillRect(kept.Image.rect(), Qt::white);
    view.Paint();
    return kept.Image.copy();
  };
  // The view paints first: the reference reads its label places.
  const auto same = [&](const char* when) {
    const QImage a = repaint();
    const QImage b = reference();
    int shown = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y) && shown++ < 5)
          ADD_FAILURE() << when << ": pixel " << x << "," << y << " differs";
  };
  same("first paint");
  // Move the from-note of a link (its end mark walks out of the moved box) and bend another.
  TLinkItem* moved = f.Project.Link(3);
  for (int i = 0; i < f.Project.PositionCount(); ++i) {
    TPosItem* p = f.Project.Position(i);
    if (p->Note() == moved->FromNote() && p->Sheet() == f.Sheet) {
      p->SetX(p->X() + 37);
      p->SetY(p->Y() + 23);
    }
  }
  f.Project.Link(4)->SetCtrl1X(f.Project.Link(4)->Ctrl1X() + 60);
  same("after moving a box and a handle");
  f.Project.Link(10)->FromNote()->Delete();
  same("after deleting a note");
}

// The view keeps what it works out of each link's vertices between calls; its hit tests must
// still answer as the splines built afresh do, in pool order, after every kind of change.
TEST(SheetView, LinkHitTestsAgreeWithFreshSplinesAfterChanges) {
  TSheetFixture f(1100, 900);
  BuildBusySheet(f, 40, 45, 11);
  // A note with a second position here (the last one counts) and one taken off the sheet.
  f.Place(f.Project.Note(4), 700, 600);
  f.Place(f.Project.Note(9), -5, 300);
  const auto freshLinkAt = [&f](const TVCanvas& c, int x, int y) -> TLinkItem* {
    for (int i = 0; i < f.Project.LinkCount(); ++i) {
      TLinkItem* link = f.Project.Link(i);
      if (!f.Project.LinkVisibleOn(link, f.Sheet))
        continue;
      TJEXSpline spline;
      spline.BuildFromLink(link, f.Sheet);
      if (spline.IsOnStroke(c.Unscale(x), c.Unscale(y), c.Unscale(3),
                            StrokeReach(link->LineWidth(), c.ScaleFactor)))
        return link;
    }
    return nullptr;
  };
  const auto freshHandleAt = [&f](const TVCanvas& c, int x, int y) {
    for (int i = 0; i < f.Project.LinkCount(); ++i) {
      TLinkItem* link = f.Project.Link(i);
      if (!f.Project.LinkVisibleOn(link, f.Sheet))
        continue;
      TJEXSpline spline;
      spline.BuildFromLink(link, f.Sheet);
      const int h = spline.HandleAt(c.Unscale(x), c.Unscale(y));
      if (h != 2)
        return h;
    }
    return 2;
  };
  std::mt19937 rng(3);
  int linkHits = 0, handleHits = 0;
  const auto compare = [&](TSheetView& view, const TVCanvas& c, const char* stage) {
    std::vector<QPoint> points;
    for (int y = 0; y < c.Scale(900); y += 97)
      for (int x = 0; x < c.Scale(1100); x += 97)
        points.emplace_back(x, y);
    // Points on and beside the curves and the handles, where the answers change.
    for (int i = 0; i < f.Project.LinkCount(); ++i) {
      TJEXSpline spline;
      spline.BuildFromLink(f.Project.Link(i), f.Sheet);
      if (spline.VertexCount() < 4)
        continue;
      for (const float t : {0.2f, 0.5f, 0.9f}) {
        const TVertex p = spline.Evaluate(t);
        points.emplace_back(c.Scale(static_cast<int>(p.X)) + static_cast<int>(rng() % 9) - 4,
                            c.Scale(static_cast<int>(p.Y)) + static_cast<int>(rng() % 9) - 4);
      }
      for (const int entry : {2, 3}) {
        const TVertex p = spline.GetVertex(entry);
        points.emplace_back(c.Scale(static_cast<int>(p.X)) + static_cast<int>(rng() % 21) - 10,
                            c.Scale(static_cast<int>(p.Y)) + static_cast<int>(rng() % 21) - 10);
      }
    }
    for (const QPoint& p : points) {
      TLinkItem* fresh = freshLinkAt(c, p.x(), p.y());
      ASSERT_EQ(view.LinkAt(p.x(), p.y()), fresh) << stage << " zoom " << c.Zoom << " at " << p.x() << "," << p.y();
      const int handle = freshHandleAt(c, p.x(), p.y());
      ASSERT_EQ(view.LinkHandleAt(p.x(), p.y()), handle) << stage << " zoom " << c.Zoom << " at " << p.x() << "," << p.y();
      linkHits += fresh != nullptr;
      handleHits += handle != 2;
    }
  };
  for (const int zoom : {50, 100, 250}) {
    TPaintSurface s(10, 10, zoom);
    TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
    compare(view, *s.Canvas, "as built");
    view.Paint(); // painting shares what is kept
    // Moved boxes, changed offsets and styles, resized notes, deleted and new links.
    for (int i = 0; i < f.Project.PositionCount(); i += 3) {
      TPosItem* p = f.Project.Position(i);
      p->SetX(p->X() + 13 * (i % 5) - 20);
      p->SetY(p->Y() + 7);
    }
    for (int i = 0; i < f.Project.LinkCount(); i += 4) {
      TLinkItem* l = f.Project.Link(i);
      l->SetLineStyle(1 - l->LineStyle());
      l->SetCtrl1X(l->Ctrl1X() + 31);
    }
    f.Project.Note(7)->SetWidth(f.Project.Note(7)->Width() + 21);
    f.Project.Link(2)->Delete();
    f.Project.Link(10)->Delete();
    f.Link(f.Project.Note(1), f.Project.Note(2), 0);
    f.Link(f.Project.Note(3), f.Project.Note(1), 1);
    compare(view, *s.Canvas, "after changes");
    view.Paint();
    compare(view, *s.Canvas, "after painting");
  }
  // The points did reach links and handles.
  EXPECT_GT(linkHits, 300);
  EXPECT_GT(handleHits, 50);
}

TEST(SheetView, RenderedIdeaMap) {
  TSheetFixture f(900, 560);
  TRelation r;
  r.Caption = "consists of";
  TRelationItem* consists = f.Project.AddRelation(r);
  TSheetItem* budgetSheet = f.AddSheet("Budget");
  TNoteItem* goal = f.Note("Launch the new product line", 340, 30, 180, 60, 0x0080FFFF);
  TNoteItem* market = f.Note("Market research", 60, 200, 140, 60, 0x00C0FFC0);
  TNoteItem* design = f.Note("Design", 380, 230, 110, 50, 0x00FFE0C0);
  TNoteItem* sales = f.Note("Sales channels and partners", 660, 200, 150, 60, 0x00C0C0FF);
  TNoteItem* survey = f.Note("Customer survey", 40, 400, 120, 50);
  TNoteItem* proto = f.Note("Prototype", 380, 420, 110, 50);
  TNote aggRec;
  aggRec.Caption = "Budget";
  aggRec.NoteKind = 0;
  aggRec.AggSheet = budgetSheet;
  aggRec.Width = 110;
  aggRec.Height = 50;
  aggRec.Color = 0x00F0F0F0;
  TNoteItem* agg = f.Project.AddNote(aggRec);
  f.Place(agg, 680, 420);
  TNoteItem* costs = f.Note("Costs", 10, 10, 80, 50, 0xFFFF, budgetSheet);
  f.Link(goal, market);
  TLinkItem* curve = f.Link(goal, design, 0, 0x00A00000, nullptr, 2);
  curve->SetCtrl2X(-60);
  curve->SetCtrl2Y(60);
  curve->SetCtrl1X(40);
  curve->SetCtrl1Y(-60);
  f.Link(goal, sales, 1, 0x000000C0);
  f.Link(market, survey);
  TLink rec;
  rec.Sheet = f.AddSheet("Elsewhere");
  rec.FromNote = design;
  rec.ToNote = proto;
  rec.Relation = consists;
  f.Project.AddLinkRecord(rec);
  f.Link(proto, costs, 1, 0x00008000, budgetSheet);

  TPaintSurface s(900, 560);
  s.Painter->fillRect(QRect(0, 0, 900, 560), Qt::white);
  TSheetView view(&f.Project, f.Sheet, s.Canvas.get());
  view.Select(design);
  view.FocusLink(curve);
  const QImage img = PaintView(view, s);
  const QString dir = qEnvironmentVariable("JEX_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  ASSERT_TRUE(img.save(dir + QStringLiteral("/sheet.png")));
  // The picture holds every box, in its colour.
  // Boxes in their colours, the aggregation note with its shadow.
  EXPECT_EQ(img.pixel(510, 80), qRgb(255, 255, 128));
  EXPECT_EQ(img.pixel(700, 465), qRgb(240, 240, 240));
  EXPECT_EQ(img.pixel(792, 470), qRgb(0, 0, 0));
}
