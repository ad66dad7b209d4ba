#pragma once
#include "engine/Renderable.h"

class BezierPath;
class Quad;
class Texture;

// A textured strip laid along a path from its start to a distance along it,
// the texture repeating along the way: the ladder that grows behind the hero
// on the star maps. The scene rebuilds it whenever the end moves; it is drawn
// by the ordinary Renderable drawing, with no visibility test (it spans the
// whole map). Not registered under a name of its own.
class Ladder : public Renderable {
 public:
  Ladder();
  ~Ladder() override = default;

  using Renderable::draw;
  // Rebuilds the strip from distance 0 to `length` along `path`: a pair of
  // vertices every 12 units, the last pair exactly at `length`. A negative or
  // non-finite length is 0; one beyond the path's end stops at the end. A
  // path without segments is fatal (through the path's own check).
  void draw(const BezierPath& path, float length);

  Quad* quad = nullptr;  // the image, owned through bOwnsImage
  static constexpr float RUNG_SPACING = 12.0f;
  static constexpr float MAX_LENGTH = RUNG_SPACING * 65534.0f;
};
