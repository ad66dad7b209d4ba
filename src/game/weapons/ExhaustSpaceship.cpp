/*
 * Drives a ship's flame sprite and its particle pool. setFlame derives the length, the vertical
 * scale and the particles' travel from length and thrust. tick flickers the sprite's scale and, at
 * Detail 1 or more, advances every particle. The constructor seeds random progress but leaves each
 * particle inactive until a later respawn; inactive particles still move, they are just not drawn.
 */
#include "game/weapons/ExhaustSpaceship.h"

#include <algorithm>
#include <cmath>

#include "engine/ErrorManager.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezMath.h"
#include "engine/Skin.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/WeaponsShared.h"

ExhaustSpaceship::ExhaustSpaceship() {
  bSkipVisibility = 1;
  colorizeExhaust(0);
  for (ExhaustSpaceshipParticle& p : particles) {
    const float r = EffectKit::random();
    p.progress = r;
    respawn(p);
    p.active = 0;
  }
  // Runs after colorizeExhaust because setFlame reads the image height. A later image change does
  // not recompute lengthScale.
  setFlame(16.0f, 1.0f);
}

void ExhaustSpaceship::colorizeExhaust(int32_t colorIndex) {
  KEZ_ASSERT(colorIndex<4);
  KEZ_ASSERT(colorIndex>=0);
  setImage(EffectKit::frame(Kez::format("exhaustSpaceship:%d", int(colorIndex))));
}

void ExhaustSpaceship::setFlame(float newLength, float newThrust) {
  // Length 16 with thrust 2 gives 32; with thrust 0.5 it stays 16.
  length = newThrust > 1.0f ? newLength * newThrust : newLength;
  thrust = newThrust;
  thrustFactor = newThrust;
  // With image height 32 and length 16 the vertical scale is 0.5. A zero height gives 0 rather
  // than a division by zero.
  lengthScale = image && image->height > 0.0f ? length / image->height : 0.0f;
  flameSpeed = newThrust * 60.0f;
}

void ExhaustSpaceship::stopParticles() {
  for (ExhaustSpaceshipParticle& p : particles) p.active = 0;
}

void ExhaustSpaceship::respawn(ExhaustSpaceshipParticle& p) {
  const float r = EffectKit::random();
  const float u = 2.0f * r - 1.0f;
  const float lateral = length * 0.5f * u;
  // Keeps the overshoot, so a progress of 1.05 restarts at 0.05. At speed 1.3 a particle lives
  // about 0.77 s.
  p.progress = std::fmod(p.progress, 1.0f);
  p.speed = 1.3f;
  const float s = (std::cos(u * HALF_PI) + 1.0f) * 0.5f;
  p.setScale(s, s, 1.0f);
  // A half turn from the flame's rotation, so particles stream backwards.
  const float a = rotation.z + EffectKit::PI;
  p.start = position + Vector3(std::cos(a + HALF_PI), std::sin(a + HALF_PI), 0.0f) * lateral;
  p.end = p.start + Vector3(std::cos(a), std::sin(a), 0.0f) * flameSpeed;
  // Opacity 160 at the centre (u = 0) falls to 32 at either edge (|u| = 1).
  p.peakAlpha = uint8_t(160.0f - 128.0f * std::fabs(u));
  p.active = 1;
}

void ExhaustSpaceship::tick(double time, double dt) {
  // Flicker depth is thrust/8, capped at 0.25. At thrust 1, f swings within ±0.125, so the width
  // runs 0.875 to 1.125 × thrust while the height shrinks a quarter as much the other way.
  const float w = std::min(thrustFactor * 0.125f, 0.25f);
  const float f = float(std::sin(time * 64.0)) * w;
  setScale((1.0f + f) * thrust, lengthScale / (1.0f + 0.25f * f), 1.0f);
  if (getDetailLevelOption() < 1) return;
  for (ExhaustSpaceshipParticle& p : particles) {
    p.progress += p.speed * float(dt);
    if (p.progress >= 1.0f) respawn(p);
    Vector3 at;
    interpolateVector(at, p.start, p.end, p.progress, 2);
    p.setPosition(at.x, at.y, at.z);
    const float peak = float(p.peakAlpha);
    const uint32_t alpha = uint32_t(std::max(peak - peak * p.progress, 0.0f));
    p.colour = (p.colour & 0x00FFFFFFu) | (alpha << 24);
  }
}

void ExhaustSpaceship::render() {
  Renderable::render();
  for (ExhaustSpaceshipParticle& p : particles)
    if (p.active) p.render();
}
