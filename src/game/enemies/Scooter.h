#pragma once
#include <cstdint>

#include "game/enemies/Enemy.h"

class Texture;

// A small enemy drawn from a sheet of direction frames: it shows the frame of
// the direction it travels in and leaves grey puffs behind it, in front of
// the enemies while it moves upwards and beneath them otherwise. It neither
// fires nor drops anything.
//
// Replication: the enemy's alone.
class Scooter : public Enemy {
  KEZ_DECLARE_CLASS(Scooter)
 public:
  static constexpr double SMOKE_INTERVAL = 0.05;

  // Points; no image until its first tick on a client.
  Scooter();

  // Follows its driver; on clients the frame of its heading and the puffs.
  void tick(double time, double dt) override;

  // The frame of heading `h` among `frames` direction frames: the turn is cut
  // into frames + 1 sectors and the last maps back to frame 0. A heading that
  // is no number counts as 0.
  static int32_t frameForHeading(float h, int32_t frames);

  // Remote call (server and every client).
  void construct();
  void local_construct();

  Texture* frames = nullptr;
  double smokeTimer = 0.0;
  double smokeInterval = SMOKE_INTERVAL;
};

class ScooterConstructRPC : public TargetedRPC<Scooter> {
  KEZ_DECLARE_CLASS(ScooterConstructRPC)
 public:
  explicit ScooterConstructRPC(Scooter* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};
