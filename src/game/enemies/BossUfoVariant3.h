#pragma once
#include <cstdint>

#include "game/enemies/BossUfo.h"

// Planet 7's saucer: a red beam gun in the middle (A) over four purple-bolt
// guns (B, C, D, E from left to right). Each cycle flies a leg of 20/7 s,
// then three volleys: the bolt guns fire at the ship every volley, the beam
// once, on the second, at where the ship was at the first aim.
// 140000 hit points, never scaled by the number of players.
//
// Replication, after the enemy's: the timed state, the volley counter
// (signed varint), then the turrets A, B, C, D, E (object references).
class BossUfoVariant3 : public BossUfo {
  KEZ_DECLARE_CLASS(BossUfoVariant3)
 public:
  static constexpr int32_t HIT_POINTS = 140000;
  // The turrets' places in `guns`.
  enum Gun : int32_t { A = 0, B = 1, C = 2, D = 3, E = 4, GUN_COUNT };

  // Its points.
  BossUfoVariant3();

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

class BossUfoVariant3ConstructRPC : public TargetedRPC<BossUfoVariant3> {
  KEZ_DECLARE_CLASS(BossUfoVariant3ConstructRPC)
 public:
  explicit BossUfoVariant3ConstructRPC(BossUfoVariant3* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  // Once: a second set-up would leave the first turrets behind.
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

// The state hook as a call: registered, never sent (the states travel
// through the world object's state call).
class BossUfoVariant3StateRPC : public TargetedRPC<BossUfoVariant3> {
  KEZ_DECLARE_CLASS(BossUfoVariant3StateRPC)
 public:
  explicit BossUfoVariant3StateRPC(BossUfoVariant3* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->onStateEntered(); }
};
