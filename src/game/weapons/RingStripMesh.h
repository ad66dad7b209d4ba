#pragma once
#include <cstdint>

#include "engine/Quad.h"

// A ring-shaped mesh: a closed triangle strip of 2N + 2 vertices for N
// segments, vertex 2k on an inner circle and 2k + 1 on an outer one (pair N
// repeats pair 0). Its texture runs around the ring; the Quad draw draws the
// whole strip. The shock ring, the zone banners and the arrival ring use it.
class RingStripMesh : public Quad {
 public:
  explicit RingStripMesh(int32_t segmentCount);

  // Places the pairs on circles of radius r1 and r2 and uploads them; width
  // and height both become 2 max(r1, r2).
  void build(float r1, float r2);
  // Takes the frame's texture and texture rectangle, then gives pair k the
  // horizontal texture coordinate k / N uRepeat (the frame repeated uRepeat
  // times around the ring; a frame narrower than its texture back and forth
  // within its rectangle), its first vertex the rectangle's top and its
  // second the bottom, both opaque white; then build(0, 0). A frame that is
  // no plain quad leaves the mesh untextured.
  void setColours(Skin* frame, float uRepeat);

  int32_t segmentCount;
};
