#pragma once
#include "engine/Renderable.h"

// The space burger of the story scenes: two pictures that take turns every
// two seconds of the scene clock, starting with the second one. Has no image
// of its own; both pictures follow its transform.
class SpaceBurger : public Renderable {
 public:
  SpaceBurger();
  ClassInfo* getClassInfo() const override { return &Renderable::classInfo; }

  void tick(double time, double dt) override;
  void render() override;
  void onTransformChanged() override;

  Renderable image0;
  Renderable image1;
};
