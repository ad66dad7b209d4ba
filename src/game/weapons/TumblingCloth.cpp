/*
 * A cloth piece draws a random throw and spin when it is made. Each tick it adds gravity to its
 * velocity, then moves and rotates until it falls out of sight.
 */
#include "game/weapons/TumblingCloth.h"

#include <cmath>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezRand.h"
#include "game/weapons/EffectKit.h"

TumblingPiece::TumblingPiece(Skin* frame, float x, float y, float z) {
  const float r1 = EffectKit::random();
  // Example: r1 = 0.5 gives 192 units a second upward, and r2 = 0.5 gives no sideways speed.
  velocity.y = (r1 + 1.0f) * 128.0f;
  const float r2 = EffectKit::random();
  velocity.x = 512.0f * r2 - 256.0f;
  velocity.z = 0.0f;
  const float r3 = EffectKit::random();
  // The direction of turning comes from the low bit of kezRand, a separate draw from the EffectKit
  // ones.
  const float way = (kezRand() & 1) ? 1.0f : -1.0f;
  spin = way * (r3 + 1.0f) * EffectKit::TWO_PI;
  const Vector3 at(x, y, z);
  setTransform(frame, &at, nullptr, nullptr);
}

void TumblingPiece::tick(double, double dt) {
  // The angle stays within one turn, however long the piece flies.
  angle = std::fmod(angle + spin * float(dt), EffectKit::TWO_PI);
  velocity.y -= 256.0f * float(dt);
  const Vector3 at = position + velocity * float(dt);
  const Vector3 roll(0.0f, 0.0f, angle);
  setTransform(nullptr, &at, &roll, nullptr);
  const KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  // Without graphics the view counts as 600 high, which puts the bottom at -300.
  const float bottom = -float((g ? g->fovHeight : 600) / 2);
  // Both must hold, so a piece that is still visible below the line keeps flying.
  if (position.y < bottom && !bVisible) deleteMe = 1;
}
