#pragma once

#include "engine/Quad.h"

// A quad that shows a stretch of another quad's image: the same texture and
// texture rectangle, anchored at its right-hand (head) end, with a chosen
// length cut off at each end, the texture cut alike rather than stretched.
// The source is not owned.
class ClipQuad : public Quad {
 public:
  ClipQuad() = default;

  // Takes the source's texture and texture rectangle and fits to them, with
  // the origin at the head end. A source without a texture leaves the quad
  // empty.
  void setSource(Quad* newSource);
  // Shows the source with `tail` units cut from its tail (left) end and
  // `head` units from its head (right) end, each clamped to [0, len] with
  // len the source's width; (0, 0) shows the whole source. A source of no
  // width cuts nothing (no division by its width).
  void setFraction(float tail, float head);

  Quad* source = nullptr;
};
