/*
 * Draws a growing, turning black-hole sprite that feeds itself inward streaks. Each tick may add
 * one streak, then advances the children, then rescales and turns the sprite. render draws the
 * children before the hole, so the hole sits on top.
 */
#include "game/weapons/BlackHole.h"

#include <algorithm>

#include "game/weapons/BlackHoleParticle.h"
#include "game/weapons/EffectKit.h"

BlackHole::BlackHole(float x, float y, float z) : centre(x, y, z) {
  setTransform(EffectKit::frame("blackHole:0"), &centre, nullptr, nullptr);
}

void BlackHole::tick(double time, double dt) {
  // The age before this tick's advance sets how many streaks it wants.
  const double grown = 2.0 * timeInState + 1.0;
  // The wanted count is (2 age + 1) squared: age 0 wants 1 streak, age 1 wants 9, age 2 reaches
  // the cap of 25.
  const int32_t wanted = int32_t(std::min(grown * grown, double(MAX_STREAKS)));
  if (int32_t(count()) < wanted) {
    const float r1 = EffectKit::random();
    const float distance = 50.0f + 250.0f * r1;
    const float r2 = EffectKit::random();
    const float angle = EffectKit::TWO_PI * r2;
    append(new BlackHoleParticle(centre.x, centre.y, centre.z, distance, angle));
  }
  KezBase::tick(time, dt);
  // The scale grows with the age and stops at 2.
  const float s = float(std::min(timeInState, 2.0));
  const Vector3 size(s, s, 1.0f);
  const Vector3 roll(0.0f, 0.0f, float(-time));
  setTransform(nullptr, nullptr, &roll, &size);
}

void BlackHole::render() {
  KezBase::render();
  Renderable::render();
}
