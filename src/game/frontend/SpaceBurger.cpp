/*
 * Swaps between the burger's two frames on the scene clock and keeps both frames tied to its
 * transform.
 */
#include "game/frontend/SpaceBurger.h"

#include "game/weapons/EffectKit.h"

SpaceBurger::SpaceBurger() {
  image0.setImage(EffectKit::frame("spaceBurger:0"));
  image1.setImage(EffectKit::frame("spaceBurger:1"));
  SpaceBurger::onTransformChanged();
}

void SpaceBurger::tick(double time, double) {
  // n counts whole halves of the time. Time 0 shows image1, time 2 shows image0, and time 4 shows
  // image1 again.
  const auto n = int64_t(time * 0.5);
  const bool even = n % 2 == 0;
  image0.bHidden = even ? 1 : 0;
  image1.bHidden = even ? 0 : 1;
}

void SpaceBurger::render() {
  image0.render();
  image1.render();
}

void SpaceBurger::onTransformChanged() {
  Renderable::onTransformChanged();
  image0.setPostMatrix(worldMatrix);
  image1.setPostMatrix(worldMatrix);
}
