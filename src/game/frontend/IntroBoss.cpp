/*
 * Each tick advances the flap phase by one cycle per second. The body's bob and squash around
 * `anchor` come from the cosine of that phase. The wings are placed at the same spot and stretch,
 * with a there-and-back frame.
 */
#include "game/frontend/IntroBoss.h"

#include <cmath>

#include "game/widgets/PropFrames.h"
#include "game/weapons/EffectKit.h"

IntroBoss::IntroBoss() {
  setImage(EffectKit::frame("introBoss:0"));
  phase = EffectKit::random();
  wingFrames = EffectKit::sheet("zorbletWings");
}

void IntroBoss::tick(double, double dt) {
  phase = std::fmod(phase + float(dt), 1.0f);
  const float c = std::cos(EffectKit::TWO_PI * phase);
  // c lies in [-1, 1]. At c = 1, y drops by 4 units and s = 1.03125: the width grows by 1/32 while
  // the height shrinks by the same factor, keeping the area size².
  const float s = 1.0f + c / 32.0f;
  const Vector3 at(anchor.x, anchor.y - 4.0f * c, anchor.z);
  const Vector3 stretch(size * s, size / s, 1.0f);
  setTransform(nullptr, &at, nullptr, &stretch);
  Skin* wingFrame = PropFrames::frame(wingFrames, PropFrames::pingPong(PropFrames::count(wingFrames), phase));
  // The wings take the body's current rotation, so setAngle on the body turns them too.
  wings.setTransform(wingFrame, &at, &rotation, &stretch);
}

void IntroBoss::render() {
  wings.render();
  Renderable::render();
}
