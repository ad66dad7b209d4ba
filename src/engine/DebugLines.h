#pragma once
#include <cstdint>
#include <vector>

#include "engine/KezMath.h"

// Debug drawings made of lines (paths, movement drivers, traffic graphs):
// points in world units with an ARGB colour each, drawn as lines through a
// temporary vertex buffer with the world transform set to the identity,
// untextured, with the vertex colours as they are (the stage takes the diffuse
// colour whatever the last object drawn left in place). Without a graphics
// device nothing is drawn.
class DebugLines {
 public:
  void add(const Vector3& p, uint32_t colour);
  // One line from a (colour ca) to b (colour cb), for a line list.
  void line(const Vector3& a, uint32_t ca, const Vector3& b, uint32_t cb);
  // The points as a strip (D3DPT_LINESTRIP) or as pairs (D3DPT_LINELIST).
  void drawStrip() const;
  void drawList() const;
  size_t size() const { return points.size(); }

  std::vector<Vertex> points;

 private:
  void draw(D3DPRIMITIVETYPE type) const;
};
