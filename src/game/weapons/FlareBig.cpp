/*
 * Grows a mine's charge glow and a twin spinning the opposite way, and feeds it EnergyPull
 * children. The wanted number of streaks is (rate × age + 1)², capped at 50. While the children
 * number fewer, one new streak is appended per tick; streaks that delete themselves are replaced
 * in turn.
 */
#include "game/weapons/FlareBig.h"

#include <algorithm>

#include "game/weapons/EffectKit.h"
#include "game/weapons/EnergyPull.h"

FlareBig::FlareBig(float x, float y, float z, double rate) : centre(x, y, z), rate(rate) {
  Skin* glow = EffectKit::frame("flareBig:0");
  colour = 0xFF00C0FF;
  setTransform(glow, &centre, nullptr, nullptr);
  twin.colour = 0xFF0080FF;
  twin.setTransform(glow, &centre, nullptr, nullptr);
}

void FlareBig::tick(double time, double dt) {
  const double grown = rate * timeInState + 1.0;
  // With rate 2 at age 1 this is 3² = 9; at age 0 it is 1.
  const int32_t wanted = int32_t(std::min(grown * grown, double(MAX_STREAKS)));
  if (int32_t(count()) < wanted) {
    const float r1 = EffectKit::random();
    // Each streak starts 50 to 300 units out in a random direction.
    const float distance = 50.0f + 250.0f * r1;
    const float r2 = EffectKit::random();
    const float angle = EffectKit::TWO_PI * r2;
    append(new EnergyPull(centre.x, centre.y, centre.z, distance, angle));
  }
  KezBase::tick(time, dt);
  // The scale equals the age in seconds until it stops at 2.
  const float s = float(std::min(timeInState, 2.0));
  const Vector3 size(s, s, 1.0f);
  const Vector3 roll(0.0f, 0.0f, float(time)), back(0.0f, 0.0f, float(-time));
  setTransform(nullptr, nullptr, &roll, &size);
  twin.setTransform(nullptr, nullptr, &back, &size);
}

void FlareBig::render() {
  twin.render();
  KezBase::render();
  Renderable::render();
}
