/*
 * Each glint draws its speed and colour at construction and starts at zero scale. Every tick
 * advances its age by speed times dt, sets its scale to sin(pi times age) and its spin to five
 * times age, and flags it for deletion once age reaches 1.
 */
#include "game/widgets/GalaxyGlint.h"

#include <cmath>

#include "engine/KezRand.h"
#include "game/widgets/FrontendServices.h"

namespace {
constexpr uint32_t GLINT_COLOURS[8] = {0xFFFF00FF, 0xFF8000FF, 0xFF00FFFF, 0xFF0080FF,
                                       0xFFFF80FF, 0xFFC080FF, 0xFF80FFFF, 0xFF80C0FF};
constexpr float PI = 3.14159265f;
}  // namespace

GalaxyGlint::GalaxyGlint(float x, float y, float z) {
  // Two draws, in this order: the speed, then the colour.
  float r = float(kezRand()) / 32768.0f;
  speed = (r + 1.0f) * 0.5f;
  colour = GLINT_COLOURS[kezRand() % 8];
  bSkipVisibility = 1;
  const Vector3 position(x, y, z), scale(0.0f, 0.0f, 1.0f);
  setTransform(menuSprite("glint:0"), &position, nullptr, &scale);
}

void GalaxyGlint::tick(double, double dt) {
  age += float(double(speed) * dt);
  // Age 0.5 gives sin(pi/2) = 1, the full size; ages 0 and 1 give size 0.
  float s = std::sin(PI * age);
  scale.x = scale.y = s;
  rotation.z = 5.0f * age;
  onTransformChanged();
  if (age >= 1.0f) deleteMe = 1;
}
