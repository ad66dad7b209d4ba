#pragma once
#include "engine/Renderable.h"

class Texture;

// A winged boss of the story scenes: its body bobs and squashes once a
// second around `anchor` while its wings flap (there and back through the
// wing frames). The scene writes `anchor` every frame, grows `size` and turns
// the body with setAngle; the wings follow in the same place, scale and turn.
class IntroBoss : public Renderable {
 public:
  IntroBoss();
  ClassInfo* getClassInfo() const override { return &Renderable::classInfo; }

  void tick(double time, double dt) override;
  // The wings, then the body.
  void render() override;

  Vector3 anchor;
  float size = 1.0f;
  float phase = 0.0f;  // the flap, in [0, 1)
  Texture* wingFrames = nullptr;
  Renderable wings;
};
