#pragma once
#include <cstdint>

#include "engine/Quad.h"

// A sprite drawn as a strip whose width swells from its two ends to its
// middle: `segments` vertex pairs laid from +length/2 (pair 0) to -length/2,
// pair k half as wide as endWidth + sin(t pi) (middleWidth - endWidth) at
// t = k / (segments - 1). Vertex 2k is the top edge (the texture rectangle's
// top), 2k + 1 the bottom. The texture runs once along the strip, or, when
// tiled, repeats at one texel per unit from the texture offset.
class TaperQuad : public Quad {
 public:
  static constexpr int32_t SEGMENTS = 8;

  TaperQuad();

  // The source's texture and texture rectangle; then every pair takes the
  // rectangle's top and bottom as its v and opaque white. Works on any quad
  // laid out in pairs (the taper beams' strips too).
  void copyAppearance(const Quad* source) { copyAppearanceTo(this, source); }
  static void copyAppearanceTo(Quad* target, const Quad* source);
  // width = length, height = max(endWidth, middleWidth); lays the strip out
  // and uploads it.
  void setShape(float length, float endWidth, float middleWidth);

  int32_t segments = SEGMENTS;
};
