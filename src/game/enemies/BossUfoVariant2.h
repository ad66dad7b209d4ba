#pragma once
#include <cstdint>

#include "game/enemies/BossUfo.h"

// Planet 4's saucer: four egg launchers (A, B, C, D from left to right).
// Each cycle flies a leg of 10/3 s, then four volleys of four eggs at the
// ship, their aims spreading wider with every volley: 100 and 50 units per
// volley on either side.
// 80000 hit points, never scaled by the number of players.
//
// Replication, after the enemy's: the timed state, the volley counter
// (signed varint), then the turrets A, B, C, D (object references).
class BossUfoVariant2 : public BossUfo {
  KEZ_DECLARE_CLASS(BossUfoVariant2)
 public:
  static constexpr int32_t HIT_POINTS = 80000;
  // The turrets' places in `guns`.
  enum Gun : int32_t { A = 0, B = 1, C = 2, D = 3, GUN_COUNT };

  // Its points.
  BossUfoVariant2();

  void serialize(Packet& packet) override;
  // The attack cycle's states, on every machine.
  void onStateEntered() override;
  void aimGuns(double turnRate) override;
  void fireGuns() override;

  // Remote call (server and every client): the saucer's set-up, the hit
  // points, the turrets, and the first leg a second later.
  void construct();
  void local_construct();

  ObjectRef guns[GUN_COUNT];
};

class BossUfoVariant2ConstructRPC : public TargetedRPC<BossUfoVariant2> {
  KEZ_DECLARE_CLASS(BossUfoVariant2ConstructRPC)
 public:
  explicit BossUfoVariant2ConstructRPC(BossUfoVariant2* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  // Once: a second set-up would leave the first turrets behind.
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

// The state hook as a call: registered, never sent (the states travel
// through the world object's state call).
class BossUfoVariant2StateRPC : public TargetedRPC<BossUfoVariant2> {
  KEZ_DECLARE_CLASS(BossUfoVariant2StateRPC)
 public:
  explicit BossUfoVariant2StateRPC(BossUfoVariant2* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->onStateEntered(); }
};
