#pragma once
// Uniform cubic B-spline over at most 100 single-precision vertices, with a phantom vertex
// mirrored past each end so that the curve starts and ends exactly on the end vertices.
#include <array>

struct TVertex {
  float X = 0;
  float Y = 0;
  float Z = 0;
};

class TBSpline {
public:
  static constexpr int MaxVertices = 100;

  TBSpline() = default;
  virtual ~TBSpline() = default;

  int VertexCount() const { return FVertexCount; }
  void Clear() { FVertexCount = 0; }
  // At the limit the user is told "Maximum number of vertices reached..." and nothing is added.
  void AddVertex(float x, float y, float z);
  // Entry i: 1..VertexCount are the real vertices, 0 and VertexCount + 1 the phantoms.
  TVertex GetVertex(int i) const {
    return i >= 0 && i < static_cast<int>(FTable.size()) ? FTable[static_cast<std::size_t>(i)]
                                                         : TVertex{};
  }
  // The curve point for t in [0, 1]; every sum is single precision.
  TVertex Evaluate(float t) const;

protected:
  void Extrapolate();

private:
  int FVertexCount = 0;
  std::array<TVertex, MaxVertices + 2> FTable{};
};
