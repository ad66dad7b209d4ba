#pragma once
#include <cstdint>

#include "game/enemies/BossUfo.h"

// Planet 1's saucer: a red beam gun in the middle (A) between two thick-laser
// guns (B, C). Each cycle flies a leg of 4 s, then three volleys: B and C
// fire at the ship every volley, A on the first and third only, its beam
// sweeping from the left to the right point of the bottom edge between them.
// 20000 hit points, never scaled by the number of players.
//
// Replication, after the enemy's: the timed state, the volley counter
// (signed varint), then the turrets A, B, C (object references).
class BossUfoVariant1 : public BossUfo {
  KEZ_DECLARE_CLASS(BossUfoVariant1)
 public:
  static constexpr int32_t HIT_POINTS = 20000;
  // The turrets' places in `guns`.
  enum Gun : int32_t { A = 0, B = 1, C = 2, GUN_COUNT };

  // Its points.
  BossUfoVariant1();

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

class BossUfoVariant1ConstructRPC : public TargetedRPC<BossUfoVariant1> {
  KEZ_DECLARE_CLASS(BossUfoVariant1ConstructRPC)
 public:
  explicit BossUfoVariant1ConstructRPC(BossUfoVariant1* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  // Once: a second set-up would leave the first turrets behind.
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

// The state hook as a call: registered, never sent (the states travel
// through the world object's state call).
class BossUfoVariant1StateRPC : public TargetedRPC<BossUfoVariant1> {
  KEZ_DECLARE_CLASS(BossUfoVariant1StateRPC)
 public:
  explicit BossUfoVariant1StateRPC(BossUfoVariant1* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->onStateEntered(); }
};
