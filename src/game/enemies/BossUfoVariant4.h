#pragma once
#include <cstdint>

#include "game/enemies/BossUfo.h"

// Planet 10's saucer: two red beam guns (A left, F right), two thick-laser
// guns (B, E) and two egg launchers (C, D). Each cycle flies a leg of 2.5 s,
// then eight volleys: on the first the beams sweep the bottom edge's left
// and right points and the lasers fire at the ship; the egg launchers aim at
// the ship every volley and take turns, C on even volleys, D on odd ones.
// 180000 hit points, never scaled by the number of players.
//
// Replication, after the enemy's: the timed state, the volley counter
// (signed varint), then the turrets A, B, C, D, E, F (object references).
class BossUfoVariant4 : public BossUfo {
  KEZ_DECLARE_CLASS(BossUfoVariant4)
 public:
  static constexpr int32_t HIT_POINTS = 180000;
  // The turrets' places in `guns`.
  enum Gun : int32_t { A = 0, B = 1, C = 2, D = 3, E = 4, F = 5, GUN_COUNT };

  // Its points.
  BossUfoVariant4();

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

class BossUfoVariant4ConstructRPC : public TargetedRPC<BossUfoVariant4> {
  KEZ_DECLARE_CLASS(BossUfoVariant4ConstructRPC)
 public:
  explicit BossUfoVariant4ConstructRPC(BossUfoVariant4* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  // Once: a second set-up would leave the first turrets behind.
  bool isValid() const override { return target && !target->motion.get(); }
  void execute() override { target->local_construct(); }
};

// The state hook as a call: registered, never sent (the states travel
// through the world object's state call).
class BossUfoVariant4StateRPC : public TargetedRPC<BossUfoVariant4> {
  KEZ_DECLARE_CLASS(BossUfoVariant4StateRPC)
 public:
  explicit BossUfoVariant4StateRPC(BossUfoVariant4* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->onStateEntered(); }
};
