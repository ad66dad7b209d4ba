#pragma once
// What several screens and story scenes of this folder use alike. Included
// by the .cpp files of this folder only.
#include <cstdint>

#include "engine/ContextManager.h"
#include "engine/KezMath.h"
#include "game/core/Global.h"
#include "game/frontend/MenuTexts.h"
#include "game/frontend/SceneMotion.h"

class SpiralEffect;

namespace {
// Skill levels above the rookie's (0), and the unlockable option that opens
// the highest one.
constexpr int32_t VETERAN = 1;
constexpr int32_t HERO = 2;
constexpr int UNLOCK_HERO_DIFFICULTY = 0;

// Angles of the scenes, in single precision.
constexpr float PI = 3.1415927f;
// Seconds the music fades out when a scene ends.
constexpr double MUSIC_FADE = 1.0;
// The hero's engine in the scenes: idling, and at full thrust.
constexpr float THRUST_IDLE = 0.25f;
constexpr float THRUST_FULL = 1.0f;

// The hero's first two moves where a scene opens on him flying in from the
// left (the comets and the windshield).
constexpr SceneMotion CRUISE = {0.001, 4.001, -2, 0, 4, 0, 0.25, INTERPOLATE_SINE_INOUT};
constexpr SceneMotion COAST = {4.001, 8.001, 4, 0, 8, 0, 0.25, INTERPOLATE_LINEAR};

// The point at fraction `f` from `a` to `b` along easing `curve`.
inline Vector3 ease(const Vector3& a, const Vector3& b, float f, int32_t curve) {
  Vector3 out;
  return interpolateVector(out, a, b, f, curve);
}

// The spiral that covers the screen between screens; null without one.
inline SpiralEffect* transition() {
  return global && global->contextManager ? global->contextManager->fadeEffect : nullptr;
}
}  // namespace
