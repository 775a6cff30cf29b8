/*
 * Keeps a table of control vertices and blends it into curve points; each added vertex renews the
 * phantoms, which Evaluate weighs like real vertices.
 */
#include "BSpline.h"

#include "Prompter.h"

#include <cmath>

void TBSpline::AddVertex(float x, float y, float z) {
  if (FVertexCount >= MaxVertices) {
    Prompter().Message(QStringLiteral("Maximum number of vertices reached..."),
                       TPrompter::Kind::Error, TPrompter::Ok);
    return;
  }
  ++FVertexCount;
  FTable[static_cast<std::size_t>(FVertexCount)] = TVertex{x, y, z};
  // The new vertex took the old end phantom's slot, so a fresh one is needed behind it.
  Extrapolate();
}

void TBSpline::Extrapolate() {
  const int n = FVertexCount;
  if (n < 2)
    return;
  const TVertex& v1 = FTable[1];
  const TVertex& v2 = FTable[2];
  // With X at 10 and 16 the phantom gets 4; at t = 0 the weights 1/6, 2/3, 1/6 give 10 again.
  FTable[0] = TVertex{2 * v1.X - v2.X, 2 * v1.Y - v2.Y, 2 * v1.Z - v2.Z};
  const TVertex& vn = FTable[static_cast<std::size_t>(n)];
  const TVertex& vm = FTable[static_cast<std::size_t>(n - 1)];
  FTable[static_cast<std::size_t>(n + 1)] =
      TVertex{2 * vn.X - vm.X, 2 * vn.Y - vm.Y, 2 * vn.Z - vm.Z};
}

TVertex TBSpline::Evaluate(float t) const {
  const float u = static_cast<float>(FVertexCount - 1) * t;
  const int a = static_cast<int>(std::trunc(u));
  TVertex p;
  for (int b = a - 2; b <= a + 3; ++b) {
    // Entry b sits at parameter b - 1, as entry 0 is a phantom.
    const float d = std::fabs(u - static_cast<float>(b - 1));
    if (d >= 2.0f)
      continue;
    // With fewer than two vertices the window can reach past the table; nothing lives there.
    if (b < 0 || b >= static_cast<int>(FTable.size()))
      continue;
    float w;
    // Both pieces give 1/6 at d = 1, so they join without a jump.
    if (d < 1.0f) {
      w = 2.0f / 3.0f - d * d + d * d * d / 2.0f;
    } else {
      const float e = 2.0f - d;
      w = e * e * e / 6.0f;
    }
    const TVertex& v = FTable[static_cast<std::size_t>(b)];
    p.X += w * v.X;
    p.Y += w * v.Y;
    p.Z += w * v.Z;
  }
  return p;
}
