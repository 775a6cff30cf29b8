/*
 * Checks the spline that smooths a list of vertices: its end points, the mirrored phantom vertices
 * before and after the real ones, the limit of 100 vertices and the behaviour with none or one.
 * Real vertices have the indices 1 to n; 0 and n + 1 are the phantoms, which AddVertex keeps up to
 * date and which make the curve start and end on real vertices.
 */
#include "BSpline.h"

#include "TestPrompter.h"

#include <gtest/gtest.h>

namespace {
// Builds a flat spline, with Z 0 for every vertex, in the order given.
TBSpline Make(std::initializer_list<std::pair<float, float>> pts) {
  TBSpline s;
  for (auto [x, y] : pts)
    s.AddVertex(x, y, 0);
  return s;
}
} // namespace

TEST(BSpline, EvaluateStartsAndEndsOnTheEndVertices) {
  const struct {
    std::initializer_list<std::pair<float, float>> pts;
    float t;
    float x, y;
  } cases[] = {
      {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 0.0f, 0, 0},
      {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 1.0f, 30, 0},
      {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 0.5f, 15, 0},
      // Off the line: (v1 + v4) / 48 + (v2 + v3) * 23 / 48 in the middle.
      {{{0, 0}, {10, 20}, {30, 20}, {40, 0}}, 0.5f, 20, 20 * 23.0f / 24},
      {{{0, 0}, {10, 20}, {30, 20}, {40, 0}}, 0.0f, 0, 0},
      {{{0, 0}, {10, 20}, {30, 20}, {40, 0}}, 1.0f, 40, 0},
      // A real vertex in the middle of a longer spline is not passed through exactly.
      {{{0, 0}, {10, 30}, {20, 0}}, 0.5f, 10, 20},
  };
  for (const auto& c : cases) {
    const TBSpline s = Make(c.pts);
    const TVertex p = s.Evaluate(c.t);
    // In the three-vertex row the middle is (0 + 4 * 30 + 0) / 6 = 20, not the vertex's own 30.
    EXPECT_NEAR(p.X, c.x, 1e-4) << "t " << c.t;
    EXPECT_NEAR(p.Y, c.y, 1e-4) << "t " << c.t;
    EXPECT_EQ(p.Z, 0.0f);
  }
}

TEST(BSpline, PhantomVerticesMirrorTheEnds) {
  TBSpline s = Make({{5, 7}});
  EXPECT_EQ(s.VertexCount(), 1);
  EXPECT_EQ(s.GetVertex(0).X, 0.0f); // one vertex: nothing to mirror yet
  s.AddVertex(8, 3, 1);
  s.AddVertex(20, 10, 0);
  EXPECT_EQ(s.VertexCount(), 3);
  const TVertex first = s.GetVertex(0), last = s.GetVertex(4);
  EXPECT_EQ(first.X, 2.0f);  // 2 * 5 - 8
  EXPECT_EQ(first.Y, 11.0f); // 2 * 7 - 3
  EXPECT_EQ(first.Z, -1.0f);
  EXPECT_EQ(last.X, 32.0f); // 2 * 20 - 8
  // 2 * 10 - 3 for Y; Z is 2 * 0 - 1.
  EXPECT_EQ(last.Y, 17.0f);
  EXPECT_EQ(last.Z, -1.0f);
  s.Clear();
  EXPECT_EQ(s.VertexCount(), 0);
}

TEST(BSpline, HundredthVertexIsTheLast) {
  TScopedTestPrompter prompter;
  TBSpline s;
  for (int i = 0; i < 100; ++i)
    s.AddVertex(static_cast<float>(i), static_cast<float>(i * 2), 0);
  EXPECT_TRUE(prompter.Messages.isEmpty());
  // Its X is 2 * 99 - 98 = 100. It is kept to show that the refused vertex does not move it.
  const TVertex phantom = s.GetVertex(101);
  s.AddVertex(500, 500, 0);
  EXPECT_EQ(s.VertexCount(), 100);
  ASSERT_EQ(prompter.Messages.size(), 1);
  EXPECT_EQ(prompter.Messages[0].Text, QStringLiteral("Maximum number of vertices reached..."));
  EXPECT_EQ(prompter.Messages[0].MessageKind, TPrompter::Kind::Error);
  EXPECT_EQ(prompter.Messages[0].MessageButtons, TPrompter::Ok);
  EXPECT_EQ(s.GetVertex(100).X, 99.0f);
  EXPECT_EQ(s.GetVertex(101).X, phantom.X);
  EXPECT_EQ(s.GetVertex(101).Y, phantom.Y);
  EXPECT_NEAR(s.Evaluate(1.0f).X, 99.0f, 1e-3);
}

TEST(BSpline, FewVerticesEvaluateWithoutLeavingTheTable) {
  for (int n = 0; n < 2; ++n) {
    TBSpline s;
    if (n == 1)
      s.AddVertex(6, 9, 0);
    for (const float t : {0.0f, 0.5f, 1.0f}) {
      const TVertex p = s.Evaluate(t);
      EXPECT_TRUE(std::isfinite(p.X));
      if (n == 1 && t == 0.0f) {
        // Both phantoms are still zero here, so only the vertex's own weight of 4/6 counts: 6 * 4
        // / 6 = 4.
        EXPECT_NEAR(p.X, 4.0f, 1e-5); // 2/3 of the one vertex
      }
    }
  }
}
