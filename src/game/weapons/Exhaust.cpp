/*
 * Drives a fixed pool of flame particles. reset respawns them all at a random progress so they do
 * not fade in step. tick moves each by its velocity, sets its alpha from its progress, and
 * respawns it at the nozzle when progress reaches 1. render draws every particle.
 */
#include "game/weapons/Exhaust.h"

#include <algorithm>
#include <cmath>

#include "game/weapons/EffectKit.h"
#include "game/weapons/WeaponsShared.h"

Exhaust::Exhaust() { reset(); }

void Exhaust::respawn(ExhaustParticle& p) {
  const float r = EffectKit::random();
  // r = 0.5 gives u = 0: centre of the nozzle, rate 4, size 1. r = 1 gives u = 1: edge at width/2,
  // rate 8, size 0.5. The offset runs perpendicular to angle.
  const float u = 2.0f * r - 1.0f;
  p.progress = 0.0f;
  const float lateral = width * 0.5f * u;
  p.rate = (std::fabs(u) + 1.0f) * 4.0f;
  p.size = (std::cos(u * HALF_PI) + 1.0f) * 0.5f;
  p.setScale(p.size, p.size, 1.0f);
  p.velocity = Vector3(std::cos(angle), std::sin(angle), 0.0f) * speed;
  const Vector3 at = position + Vector3(std::cos(angle + HALF_PI), std::sin(angle + HALF_PI), 0.0f) * lateral;
  p.setPosition(at.x, at.y, at.z);
}

void Exhaust::reset() {
  for (ExhaustParticle& p : particles) {
    respawn(p);
    const float r = EffectKit::random();
    p.progress = r;
  }
}

void Exhaust::tick(double, double dt) {
  for (ExhaustParticle& p : particles) {
    const Vector3 at = p.position + p.velocity * float(dt);
    p.setPosition(at.x, at.y, at.z);
    // Alpha runs from 255 at progress 0 to 0 at 1; the mask keeps the colour's RGB bits.
    const uint32_t alpha = uint32_t(std::clamp(255.0f - 255.0f * p.progress, 0.0f, 255.0f));
    p.colour = (p.colour & 0x00FFFFFFu) | (alpha << 24);
    p.progress += p.rate * float(dt);
    if (p.progress >= 1.0f) respawn(p);
  }
}

void Exhaust::render() {
  for (ExhaustParticle& p : particles) p.render();
}
