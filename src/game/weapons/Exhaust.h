#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "engine/KezMath.h"
#include "game/weapons/ExhaustParticle.h"

// A missile's flame trail: twenty particles leaving the nozzle (`position`)
// in the direction `angle` at `speed`, spread across `width`, each fading
// out at 4 to 8 a second (faster at the edges) and then leaving the nozzle
// again. A local visual that its carrier places, ticks and draws; the
// object tree never draws it.
class Exhaust : public KezBase {
 public:
  static constexpr int32_t PARTICLES = 20;

  Exhaust();

  // Every particle leaves the nozzle again, at a random progress.
  void reset();
  void tick(double time, double dt) override;
  void render() override;

  Vector3 position;
  float angle = 0.0f;
  float width = 8.0f;
  float speed = 100.0f;
  ExhaustParticle particles[PARTICLES];
  int32_t count = PARTICLES;

 private:
  void respawn(ExhaustParticle& p);
};
