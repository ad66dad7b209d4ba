#pragma once
#include <cstdint>

#include "game/enemies/Enemy.h"

// A rocket that flies its queued path nose first, trailing exhaust puffs
// beneath the enemies, with its launch sound once it is first in view; shot
// down it explodes in grey smoke for its points and a coin.
//
// Replication: the enemy's alone.
class Rocket : public Enemy {
  KEZ_DECLARE_CLASS(Rocket)
 public:
  static constexpr double TRAIL_INTERVAL = 0.05;

  // Points, a coin, the image.
  Rocket();

  // Follows its driver; on clients turns nose first, puffs and plays its
  // launch sound.
  void tick(double time, double dt) override;
  // The enemy's death, then the explosion, on every machine.
  void onDestroyed(KezBase* attacker) override;

  // Remote calls (server and every client).
  void construct();
  void explode();
  void local_construct();
  // Smoke, a sound and a shake of the cameras, on clients.
  void local_explode();

  uint8_t soundPending = 1;
  double trailTimer = 0.0;
  double trailInterval = TRAIL_INTERVAL;
};

class RocketConstructRPC : public TargetedRPC<Rocket> {
  KEZ_DECLARE_CLASS(RocketConstructRPC)
 public:
  explicit RocketConstructRPC(Rocket* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

class RocketExplodeRPC : public TargetedRPC<Rocket> {
  KEZ_DECLARE_CLASS(RocketExplodeRPC)
 public:
  explicit RocketExplodeRPC(Rocket* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->local_explode(); }
};
