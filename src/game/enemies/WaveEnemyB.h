#pragma once
#include <cstdint>

#include "game/enemies/WaveEnemyA.h"

// A release queue by count: the server keeps at most `maxActive` members in
// play and releases the next waiting enemy from the reserve whenever a member
// is gone. It never gives the "Pecking order" bonus.
//
// Replication, after the enemy's: reserve (object reference; from a peer it
// must be a plain object). attachObject is checked as WaveEnemyA's.
class WaveEnemyB : public EnemyGroup {
  KEZ_DECLARE_CLASS(WaveEnemyB)
 public:
  WaveEnemyB();
  // The reserve goes with the group (over the network while registered).
  ~WaveEnemyB() override;

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  bool isEmpty() const override;

  // Remote calls (server and every client).
  void construct(int32_t most);
  void attachObject(Enemy* object);
  void local_construct(int32_t most);
  void local_attachObject(Enemy* object);

  KezBase* getReserve() const { return reserve.get(); }

  ObjectRef reserve;
  // Made without a role: the group deletes it.
  uint8_t ownsReserve = 0;
  int32_t maxActive = 0;
};

class WaveEnemyBConstructRPC : public TargetedRPC<WaveEnemyB> {
  KEZ_DECLARE_CLASS(WaveEnemyBConstructRPC)
 public:
  WaveEnemyBConstructRPC(WaveEnemyB* t = nullptr, int32_t n = 0) : TargetedRPC(3, t), maxActive(n) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doInt(&maxActive);
  }
  bool isValid() const override { return target && !target->getReserve() && !target->motion.get(); }
  void execute() override { target->local_construct(maxActive); }
  int32_t maxActive;
};

class WaveEnemyBAttachObjectRPC : public ReserveAttachRPC<WaveEnemyB> {
  KEZ_DECLARE_CLASS(WaveEnemyBAttachObjectRPC)
 public:
  WaveEnemyBAttachObjectRPC(WaveEnemyB* t = nullptr, Enemy* o = nullptr) : ReserveAttachRPC(t, o) {}
};
