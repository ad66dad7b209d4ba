/*
 * Flies a comet straight along `direction` at `speed`, spinning its body and flickering the width
 * of a tail placed ahead of it. After setting the tail's transform each tick, the comet checks the
 * current screen's camera view. If the tail is not visible, the comet removes itself once it is
 * past an edge and still heading away from it.
 */
#include "game/frontend/IntroComet.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "game/weapons/EffectKit.h"

namespace {
constexpr float TAIL_SCALE = 2.6f;
// The tail's centre lies 60 units of its image ahead of the body, scaled.
constexpr float TAIL_REACH = 60.0f * TAIL_SCALE;
// In radians per second: about ten flickers a second.
constexpr float FLICKER_RATE = 64.0f;
}  // namespace

IntroComet::IntroComet(float x, float y, float z, float direction, float speed) : speed(speed), direction(direction) {
  setImage(EffectKit::frame("comet:0"));
  tail.setImage(EffectKit::frame("cometTail:0"));
  setPosition(x, y, z);
  const float flicker = EffectKit::random();
  flickerPhase = flicker * EffectKit::TWO_PI;
  const float u = EffectKit::random();
  const int sign = kezRand();
  // An odd draw gives a positive spin. For example, u = 0.5 with an odd draw gives +0.375 rad/s.
  spin = (sign % 2 ? 1.0f : -1.0f) * (1.0f + u) * 0.25f;
  const float angle = EffectKit::random();
  setAngle(angle * EffectKit::TWO_PI);
}

void IntroComet::tick(double, double dt) {
  const float cx = std::cos(direction), sy = std::sin(direction);
  const float step = speed * float(dt);
  setPosition(position.x + cx * step, position.y + sy * step, position.z);
  setAngle(rotation.z + spin * float(dt));
  flickerPhase += FLICKER_RATE * float(dt);
  while (flickerPhase >= EffectKit::TWO_PI) flickerPhase -= EffectKit::TWO_PI;
  while (flickerPhase < 0.0f) flickerPhase += EffectKit::TWO_PI;

  const float sx = scale.x;
  // The tail's centre lies 156 × scale.x units ahead along the course; scale.x 0.5 puts it 78
  // units ahead.
  const Vector3 at = position + Vector3(cx, sy, 0.0f) * (TAIL_REACH * sx);
  const Vector3 turn(0.0f, 0.0f, direction);
  // The width swings ±10% with the flicker; the length stays at 2.6 × scale.x.
  const Vector3 stretch(TAIL_SCALE * sx * (1.0f + 0.1f * std::cos(flickerPhase)), TAIL_SCALE * sx, 1.0f);
  tail.setTransform(nullptr, &at, &turn, &stretch);

  // While the tail is shown the comet is kept; the off-screen test runs only otherwise.
  if (tail.bVisible) return;
  const Context* screen = kez ? kez->currentContext : nullptr;
  if (!screen || !screen->camera) return;
  const ViewRect view = screen->camera->getViewRect(0.0f);
  // An edge counts only when the course points away from it, so a comet left of the view that is
  // still moving right is kept.
  const bool gone = (position.x > view.right && cx >= 0.0f) || (position.x < view.left && cx <= 0.0f) ||
                    (position.y > view.top && sy >= 0.0f) || (position.y < view.bottom && sy <= 0.0f);
  if (gone) deleteMe = 1;
}

void IntroComet::render() {
  Renderable::render();
  tail.render();
}
