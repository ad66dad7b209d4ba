#pragma once
#include <cstdint>

#include "game/core/InterpolatedValue.h"
#include "game/enemies/Enemy.h"

// A zorblet hanging from a bunch of balloons. Emptying its hit points pops
// the balloons a stage at a time: each pop refills the hit points and shows
// the next, smaller bunch. With the last balloon gone (stage 5) it falls out
// of the field, and only then can it be destroyed for its points and loot;
// a hit that leaves it at -1000 hit points or fewer destroys it at any stage.
//
// Replication, after the enemy's: stage (signed varint), swayPhase (16-bit
// float). From a peer a stage outside 0..5 fails the packet.
class ZorbletBalloon : public Enemy {
  KEZ_DECLARE_CLASS(ZorbletBalloon)
 public:
  static constexpr int32_t MAXSTAGE = 5;
  // Hit points at or below this destroy it whatever its stage.
  static constexpr int32_t OVERKILL = -1000;

  // The first bunch's image and the loot.
  ZorbletBalloon();

  // Follows the driver, bobbing after hits; sways while hanging, spins while
  // falling.
  void tick(double time, double dt) override;
  // The enemy's activation, then fire times, points and the stage's image.
  void netPostReplicate() override;
  void serialize(Packet& packet) override;

  void onHit(float x, float y, float z, bool killed) override;
  // An egg under the same id on every machine.
  void onFire(float x, float y, float z, int32_t value) override;
  // A pop (the next stage) while hanging, else the real death.
  void onDestroyed(KezBase* attacker) override;

  // Frame `stage` of the balloons' sheet (held to the frames there are).
  void showStage();

  // Remote calls (server and every client). A starting stage outside 0..4
  // asked for by this machine's own code is fatal.
  void construct(int32_t startingStage);
  void setStage(int32_t n);
  void local_construct(int32_t startingStage);
  void local_setStage(int32_t n);

  int32_t stage = 0;
  float swayPhase = 0.0f;
  double lastPluckTime = 0.0;
  InterpolatedValue hitBounce{2, 4.0f, true, false};
  // The time of the last tick (the clock of the hit sound's pause).
  double now = 0.0;
};

// The starting stage as a signed varint; from a peer one outside 0..4 drops
// the call (a balloon must start with a balloon left).
class ZorbletBalloonConstructRPC : public TargetedRPC<ZorbletBalloon> {
  KEZ_DECLARE_CLASS(ZorbletBalloonConstructRPC)
 public:
  ZorbletBalloonConstructRPC(ZorbletBalloon* t = nullptr, int32_t s = 0) : TargetedRPC(3, t), startingStage(s) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doInt(&startingStage);
  }
  bool isValid() const override;
  void execute() override { target->local_construct(startingStage); }
  int32_t startingStage;
};

// The stage as a signed varint; from a peer one outside 0..5 drops the call.
class ZorbletBalloonSetStageRPC : public TargetedRPC<ZorbletBalloon> {
  KEZ_DECLARE_CLASS(ZorbletBalloonSetStageRPC)
 public:
  ZorbletBalloonSetStageRPC(ZorbletBalloon* t = nullptr, int32_t n = 0) : TargetedRPC(3, t), stage(n) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doInt(&stage);
  }
  bool isValid() const override;
  void execute() override { target->local_setStage(stage); }
  int32_t stage;
};

// The balloon's own copies of the event calls' shapes: registered, never
// sent (the events travel through the enemy's calls).
class ZorbletBalloonHitRPC : public EnemyHitRPC {
  KEZ_DECLARE_CLASS(ZorbletBalloonHitRPC)
};

class ZorbletBalloonFireRPC : public EnemyFireRPC {
  KEZ_DECLARE_CLASS(ZorbletBalloonFireRPC)
};

class ZorbletBalloonDestroyedRPC : public EnemyDestroyedRPC {
  KEZ_DECLARE_CLASS(ZorbletBalloonDestroyedRPC)
};
