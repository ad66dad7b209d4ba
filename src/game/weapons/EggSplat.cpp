/*
 * Egg splat on the glass: white and core sprites whose post matrices follow the splat's world
 * matrix. The constructor draws two random turns in a fixed order, sets the position and size, and
 * plays a splat sound pitched by size. tick runs a 0.25 s wobble, then a slide in which the splat
 * drips and falls, and plays one squeak at 0.5 s.
 */
#include "game/weapons/EggSplat.h"

#include <algorithm>
#include <cmath>

#include "engine/Sound.h"
#include "game/weapons/EffectKit.h"

namespace {

constexpr double IMPACT_SECONDS = 0.25;
constexpr double SQUEAK_AT = 0.5;

void play(const char* name, float low, float high) {
  if (Sound* s = EffectKit::sound(name)) s->playRandomPitch(low, high);
}

}  // namespace

EggSplat::EggSplat(float x, float y, float z, float scale) {
  // r1 turns the white within ±π/8, and r2 afterwards turns the core within ±π/4.
  const float r1 = EffectKit::random();
  const Vector3 whiteTurn(0.0f, 0.0f, EffectKit::PI / 4.0f * r1 - EffectKit::PI / 8.0f);
  white.setTransform(EffectKit::frame("splatWhite:0"), nullptr, &whiteTurn, nullptr);
  const float r2 = EffectKit::random();
  const Vector3 coreTurn(0.0f, 0.0f, EffectKit::PI / 2.0f * r2 - EffectKit::PI / 4.0f);
  core.setTransform(EffectKit::frame("splatVesk:0"), nullptr, &coreTurn, nullptr);
  const Vector3 at(x, y, z), size(scale, scale, 1.0f);
  setTransform(nullptr, &at, nullptr, &size);
  // Bigger splats sound lower.
  const float v = remapClamped(0.0f, -0.5f, 0.5f, 1.5f, scale);
  play("eggSplat", v, v + 0.25f);
}

void EggSplat::onTransformChanged() {
  Renderable::onTransformChanged();
  // The children take the splat's world matrix, so they move and scale with it.
  white.setPostMatrix(worldMatrix);
  core.setPostMatrix(worldMatrix);
}

void EggSplat::tick(double time, double dt) {
  KezBase::tick(time, dt);
  const double age = timeInState;
  // Fires once, on the tick whose age first crosses 0.5 s.
  if (age >= SQUEAK_AT && age - dt < SQUEAK_AT) play("glassSqueak", -0.25f, 0.0f);
  if (age < IMPACT_SECONDS) {
    // The impact: a squash-and-stretch wobble.
    const float p = std::clamp(float(4.0 * age), 0.0f, 1.0f);
    // White scale runs from 0.5 at p = 0 to about 1.0 at p = 1.
    white.setScaleXY(std::sin(p * 3.0f * EffectKit::PI / 4.0f) * 0.7072135785f + 0.5f);
    const float w = 1.0f + std::sin(EffectKit::TWO_PI * p) * (0.25f - 0.25f * p);
    // Scaling by w and 1/w keeps the core's area; the wobble dies out to 1 at p = 1.
    core.setScale(w, 1.0f / w, 1.0f);
  } else {
    // The slide: the white drips longer as the splat runs down the glass.
    const float s = float(std::sin((age - IMPACT_SECONDS) * 4.0 / 19.0 * M_PI / 2.0));
    white.setPostScale(1.0f / (1.0f + 0.25f * s), 1.0f + s, 1.0f);
    core.setPosition(0.0f, 150.0f * s, 0.0f);
    // The splat speeds up downward by 150 units per second each second.
    velocity.y -= 150.0f * float(dt);
    const Vector3 at = position + velocity * float(dt);
    setTransform(nullptr, &at, nullptr, nullptr);
  }
  // The splat is deleted once the white sprite is no longer visible.
  if (!white.bVisible) deleteMe = 1;
}

void EggSplat::render() {
  // The core is drawn after the white, so it sits on top.
  white.render();
  core.render();
}
