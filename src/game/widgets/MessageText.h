#pragma once
#include "engine/KezMath.h"
#include "engine/Renderable.h"

class Skin;

// One letter of a message shown letter by letter: after its delay it grows
// from nothing to 1.414 times its size and settles at its own size within
// 0.25 s, stays, and fades out over the last 0.25 s of its duration; then it
// asks its parent to delete it. It stays centred on its resting point while
// it scales. Its image is a glyph of the font (not owned); its time is the
// time in its own state, from its creation.
class MessageText : public Renderable {
 public:
  // `position` is the glyph's left edge and the line's y.
  MessageText(Skin* glyph, const Vector3& position, float letterHeight, double delay, double duration);

  void tick(double time, double dt) override;

  Vector3 base;
  double delay = 0.0;
  double duration = 0.0;
  float letterHeight = 0.0f;
};
