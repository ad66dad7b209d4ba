/*
 * Only the corona moves. It turns at 0.03125 radians a second, pulses in size with the scene time,
 * and follows the sun's position and x scale.
 */
#include "game/weapons/Sun.h"

#include <cmath>

#include "engine/GameServices.h"
#include "game/weapons/EffectKit.h"

Sun::Sun() {
  setImage(EffectKit::frame("sun:0"));
  corona.setImage(EffectKit::frame("sunCorona:0"));
}

void Sun::tick(double time, double dt) {
  // The angle stays within one turn, however long the scene lasts.
  coronaAngle = std::fmod(coronaAngle + float(dt) * 0.03125f, EffectKit::TWO_PI);
  // cos(time) keeps the factor between 1.45 and 1.55 times the sun's scale.
  const float s = float(std::cos(time) * 0.05 + 1.5);
  const Vector3 roll(0.0f, 0.0f, coronaAngle + EffectKit::PI / 4.0f);
  const Vector3 size(s * scale.x, s * scale.x, 1.0f);
  corona.setTransform(nullptr, &position, &roll, &size);
}

void Sun::render() {
  if (getDetailLevelOption() >= 1) corona.render();
  Renderable::render();
}
