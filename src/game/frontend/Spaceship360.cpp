#include "game/frontend/Spaceship360.h"

#include <cmath>

#include "game/widgets/PropFrames.h"
#include "game/weapons/EffectKit.h"

namespace {
// The frame is chosen in double precision: in single precision a heading a
// hair under pi/2 rounds onto 5 pi/2 and 3 pi/2 lands a hair under its frame.
constexpr double PI_IN_DOUBLE = 3.14159265358979323846;
}  // namespace

Spaceship360::Spaceship360() {
  thrust.setValue(1.0f);
  frames = EffectKit::sheet("spaceship360");
}

void Spaceship360::tick(double time, double dt) {
  thrust.tick(time, dt);
  heading = std::fmod(heading, EffectKit::TWO_PI);
  if (heading < 0.0f) heading += EffectKit::TWO_PI;
  if (heading >= EffectKit::TWO_PI) heading = 0.0f;
  const double a = double(heading) < PI_IN_DOUBLE / 2.0 ? double(heading) + 2.0 * PI_IN_DOUBLE : double(heading);

  const int32_t n = PropFrames::count(frames);
  // a from [pi/2, 5 pi/2] onto [0, 2N - 2], held to that range.
  double u = (a - PI_IN_DOUBLE / 2.0) / (2.0 * PI_IN_DOUBLE);
  if (!(u >= 0.0)) u = 0.0;
  if (u > 1.0) u = 1.0;
  const auto k = int32_t(u * double(2 * n - 2));
  int32_t frame = 0;
  float xScale = scale.x;
  if (k < n) {
    frame = n - 1 - k;
    xScale = -scale.x;
  } else {
    frame = k + 1 - n;
  }
  if (frame > n - 1) frame = n - 1;
  if (frame < 0) frame = 0;
  const Vector3 shipScale(xScale, scale.y, scale.z);
  ship.setTransform(PropFrames::frame(frames, frame), &position, &rotation, &shipScale);

  const float sy = scale.y;
  const Vector3 behind(position.x - 16.0f * sy * std::cos(heading), position.y - 12.0f * sy * std::sin(heading),
                       position.z);
  const Vector3 turn(0.0f, 0.0f, heading);
  exhaust.setTransform(nullptr, &behind, &turn, nullptr);
  exhaust.setFlame(16.0f * sy, sy * thrust.value);
  exhaust.tick(time, dt);
}

void Spaceship360::render() {
  exhaust.render();
  ship.render();
}
