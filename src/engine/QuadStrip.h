#pragma once
#include <cstdint>

#include "engine/Quad.h"

// A tapering strip: a band of `pointCount` cross-sections along x whose width
// changes linearly from one end to the other, drawn as one triangle strip (the
// draw of Quad). Vertex 2k is the upper and 2k + 1 the lower end of
// cross-section k; cross-section 0 lies at the right end. With `bTiled` the
// texture repeats along the strip at one texel per unit.
//
// Users call copyAppearance, then build. It answers with the class record of
// Quad and has no factory of its own.
class QuadStrip : public Quad {
 public:
  QuadStrip();
  ~QuadStrip() override = default;

  // Lays the strip out `length` long along x, `startWidth` wide at the left
  // end and `endWidth` at the right end, and uploads it.
  void build(float length, float startWidth, float endWidth);
  // Takes the source's texture and texture coordinates; the v coordinates and
  // colours of every cross-section are set (not uploaded: build follows).
  void copyAppearance(const Quad* sourceQuad);

  int32_t pointCount = 8;
};
