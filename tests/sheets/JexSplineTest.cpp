#include "JexSpline.h"

#include "SheetErrors.h"
#include "SheetFixture.h"

#include <gtest/gtest.h>

namespace {
void ExpectVertex(const TBSpline& s, int i, float x, float y) {
  EXPECT_EQ(s.GetVertex(i).X, x) << "vertex " << i;
  EXPECT_EQ(s.GetVertex(i).Y, y) << "vertex " << i;
  EXPECT_EQ(s.GetVertex(i).Z, 0.0f) << "vertex " << i;
}
} // namespace

TEST(JEXSpline, VerticesRunBetweenTheBoxCentres) {
  const struct {
    int fromW, fromH, toW, toH, style;
    float x1, y1, x2, y2, x3, y3, x4, y4;
  } cases[] = {
      // Halves round to even: 101 / 2 = 50.5 -> 50, 103 / 2 = 51.5 -> 52.
      {101, 50, 103, 41, 1, 10 + 50, 20 + 25, 61, 46, 300 + 52 + 1, 100 + 20 + 1, 352, 120},
      {103, 51, 80, 50, 1, 10 + 52, 20 + 26, 63, 47, 341, 126, 340, 125},
      // A curve: Ctrl2 moves the from-end control vertex, Ctrl1 the to-end one.
      {80, 50, 80, 50, 0, 50, 45, 50 + 7, 45 - 9, 340 + 30, 125 - 40, 340, 125},
  };
  for (const auto& c : cases) {
    TSheetFixture f;
    TNoteItem* a = f.Note("A", 10, 20, c.fromW, c.fromH);
    TNoteItem* b = f.Note("B", 300, 100, c.toW, c.toH);
    TLinkItem* link = f.Link(a, b, c.style);
    link->SetCtrl1X(30);
    link->SetCtrl1Y(-40);
    link->SetCtrl2X(7);
    link->SetCtrl2Y(-9);
    TJEXSpline s;
    s.BuildFromLink(link, f.Sheet);
    ASSERT_EQ(s.VertexCount(), 4);
    EXPECT_EQ(s.Link, link);
    EXPECT_EQ(s.Sheet, f.Sheet);
    ExpectVertex(s, 1, c.x1, c.y1);
    ExpectVertex(s, 2, c.x2, c.y2);
    ExpectVertex(s, 3, c.x3, c.y3);
    ExpectVertex(s, 4, c.x4, c.y4);
  }
}

TEST(JEXSpline, LastPositionOnTheSheetCountsAndRebuildStartsAfresh) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 0, 0, 20, 20);
  TNoteItem* b = f.Note("B", 100, 0, 20, 20);
  f.Place(a, 200, 200); // a second position of A on the same sheet: the last one counts
  TSheetItem* other = f.AddSheet("Other");
  f.Place(a, 50, 50, other); // other sheets do not
  TLinkItem* link = f.Link(a, b);
  TJEXSpline s;
  s.BuildFromLink(link, f.Sheet);
  s.BuildFromLink(link, f.Sheet);
  EXPECT_EQ(s.VertexCount(), 4);
  ExpectVertex(s, 1, 210, 210);
  EXPECT_EQ(s.PositionOn(a)->X(), 200);
  // A note without a position on the sheet leaves the spline empty instead of crashing.
  TNoteItem* c = f.Note("C", 10, 10, 20, 20, 0xFFFF, other);
  TLinkItem* away = f.Link(a, c);
  s.BuildFromLink(away, f.Sheet);
  EXPECT_EQ(s.VertexCount(), 0);
}

TEST(JEXSpline, HandlesAreOpenEightUnitSquares) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 0, 0, 100, 100);
  TNoteItem* b = f.Note("B", 200, 0, 100, 100);
  TLinkItem* link = f.Link(a, b, 0);
  link->SetCtrl2X(20); // from-end handle at (70, 50): handle 1
  link->SetCtrl2Y(0);
  link->SetCtrl1X(-75); // to-end handle at (175, 53): handle 0
  link->SetCtrl1Y(3);
  TJEXSpline s;
  s.BuildFromLink(link, f.Sheet);
  EXPECT_EQ(s.HandleRect(1), (TRect{66, 46, 74, 54}));
  EXPECT_EQ(s.HandleRect(0), (TRect{171, 49, 179, 57}));
  const struct {
    int x, y, expected;
  } cases[] = {{70, 50, 1}, {73, 53, 1}, {67, 47, 1}, {74, 50, 2}, {66, 50, 2}, {70, 54, 2},
               {70, 46, 2}, {175, 53, 0}, {178, 56, 0}, {179, 53, 2}, {120, 50, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(s.HandleAt(c.x, c.y), c.expected) << c.x << "," << c.y;
  // Where both squares hold the point, handle 0 wins.
  link->SetCtrl1X(-130);
  link->SetCtrl1Y(-3); // to-end handle at (120, 47)... now move it over handle 1
  link->SetCtrl1X(-178);
  s.BuildFromLink(link, f.Sheet);
  EXPECT_EQ(s.HandleRect(0), (TRect{68, 43, 76, 51}));
  EXPECT_EQ(s.HandleAt(70, 48), 0);
  EXPECT_EQ(s.HandleAt(70, 52), 1);

  for (const int bad : {-1, 2, 3}) {
    try {
      (void)s.HandleRect(bad);
      ADD_FAILURE() << "handle " << bad << " accepted";
    } catch (const EInvalidPointer& e) {
      EXPECT_STREQ(e.what(), "TJEXSpline: No Valid Option...");
    }
  }
}

TEST(JEXSpline, IsNearSamplesTheWholeCurve) {
  TSheetFixture f;
  // A straight link from (50, 50) to (350, 50) (its control vertices one unit off).
  TNoteItem* a = f.Note("A", 0, 0, 100, 100);
  TNoteItem* b = f.Note("B", 300, 0, 100, 100);
  TJEXSpline s;
  s.BuildFromLink(f.Link(a, b), f.Sheet);
  // The 151st sample sits just below t = 1, on the end point; the 150th is two units short.
  EXPECT_TRUE(s.IsNear(350, 50, 1));
  EXPECT_TRUE(s.IsNear(50, 50, 1));
  EXPECT_TRUE(s.IsNear(200, 52, 3));
  EXPECT_FALSE(s.IsNear(200, 54, 3));
  EXPECT_FALSE(s.IsNear(353, 50, 3));
  EXPECT_FALSE(s.IsNear(200, 50, 0)); // a tolerance of 0 admits nothing
  // With tolerance 1 only rounded sample points hit: in the middle samples lie about three
  // units apart, so some columns hit and their neighbours do not.
  int hits = 0, emptyColumns = 0;
  for (int x = 60; x <= 340; ++x) {
    bool any = false;
    for (int y = 48; y <= 53; ++y)
      if (s.IsNear(x, y, 1)) {
        ++hits;
        any = true;
      }
    if (!any && x > 150 && x < 250)
      ++emptyColumns;
  }
  EXPECT_GT(hits, 60);
  EXPECT_LT(hits, 140);
  EXPECT_GT(emptyColumns, 30);
}

TEST(AggSpline, HiddenEndsAreReplacedByTheAggregationNote) {
  TSheetFixture f;
  TSheetItem* inner = f.AddSheet("Inner");
  TNote aggRecord;
  aggRecord.NoteKind = 0;
  aggRecord.AggSheet = inner;
  aggRecord.Width = 60;
  aggRecord.Height = 40;
  TNoteItem* agg = f.Project.AddNote(aggRecord);
  f.Place(agg, 200, 300);
  TNoteItem* here = f.Note("Here", 0, 0, 40, 20);
  TNoteItem* there = f.Note("There", 10, 10, 40, 20, 0xFFFF, inner);
  f.Place(there, -1, -1); // belongs to the sheet without being shown
  TLinkItem* out = f.Link(here, there, 1, 0, inner);
  TLinkItem* back = f.Link(there, here, 1, 0, inner);
  TAggSpline s;
  s.BuildAggregate(agg, out, f.Sheet);
  EXPECT_EQ(s.AggNote, agg);
  ASSERT_EQ(s.VertexCount(), 4);
  ExpectVertex(s, 1, 20, 10);
  ExpectVertex(s, 4, 230, 320); // the centre of the aggregation note's box
  const TVertex end = s.Evaluate(1.0f);
  EXPECT_EQ(Nearest(end.X), 230);
  EXPECT_EQ(Nearest(end.Y), 320);
  s.BuildAggregate(agg, back, f.Sheet);
  ExpectVertex(s, 1, 230, 320);
  ExpectVertex(s, 4, 20, 10);
}
