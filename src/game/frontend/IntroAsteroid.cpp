/*
 * Moves a lava asteroid by its velocity each tick and shows the looped frame for a phase that
 * advances at the asteroid's own rate.
 */
#include "game/frontend/IntroAsteroid.h"

#include <cmath>

#include "game/widgets/PropFrames.h"
#include "game/weapons/EffectKit.h"

IntroAsteroid::IntroAsteroid(const Vector3& at, const Vector3& velocity) : velocity(velocity) {
  phase = EffectKit::random();
  const float r = EffectKit::random();
  rate = (1.0f + r) * 0.5f;
  frames = EffectKit::sheet("asteroidLava");
  setPosition(at.x, at.y, at.z);
}

void IntroAsteroid::tick(double, double dt) {
  const Vector3 moved = position + velocity * float(dt);
  setPosition(moved.x, moved.y, moved.z);
  // fmod keeps the phase below 1. For example, phase 0.9, rate 0.75 and dt 0.2 give 1.05, which
  // wraps to 0.05.
  phase = std::fmod(phase + rate * float(dt), 1.0f);
  setImage(PropFrames::frame(frames, PropFrames::loop(PropFrames::count(frames), phase)));
}
