#pragma once
#include <cstdint>

#include "game/enemies/EnemyGroup.h"

// A release queue on a timer: attached enemies wait out of play in the
// reserve (a plain object outside the ticked tree, each flagged exempt from
// collisions) and the server releases them into the group one at a time,
// the first after the first delay, each next one after a fresh interval
// between the minimum and the maximum. The group lasts while it has members
// or reserve.
//
// Replication, after the enemy's: reserve (object reference; from a peer it
// must be a plain object). From a peer the construct values must be numbers
// and attachObject must name an enemy that is neither the group nor one of
// its holders, nor a group's member.
class WaveEnemyA : public EnemyGroup {
  KEZ_DECLARE_CLASS(WaveEnemyA)
 public:
  // The reserve goes with the group (over the network while registered).
  ~WaveEnemyA() override;

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  bool isEmpty() const override;

  // Remote calls (server and every client).
  void construct(double firstDelay, double minDelay, double maxDelay);
  void attachObject(Enemy* object);
  void local_construct(double firstDelay, double minDelay, double maxDelay);
  void local_attachObject(Enemy* object);

  KezBase* getReserve() const { return reserve.get(); }

  ObjectRef reserve;
  // Made without a role: the group deletes it.
  uint8_t ownsReserve = 0;
  double releaseTimer = 0.0;
  double minReleaseDelay = 0.0;
  double maxReleaseDelay = 0.0;
};

class WaveEnemyAConstructRPC : public TargetedRPC<WaveEnemyA> {
  KEZ_DECLARE_CLASS(WaveEnemyAConstructRPC)
 public:
  WaveEnemyAConstructRPC(WaveEnemyA* t = nullptr, double first = 0, double lo = 0, double hi = 0)
      : TargetedRPC(3, t), firstDelay(first), minDelay(lo), maxDelay(hi) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_construct(firstDelay, minDelay, maxDelay); }
  double firstDelay, minDelay, maxDelay;
};

// attachObject of the release queues (WaveEnemyA and WaveEnemyB).
template <class T>
class ReserveAttachRPC : public TargetedRPC<T> {
 public:
  ReserveAttachRPC(T* t, Enemy* o) : TargetedRPC<T>(3, t), object(o) {}
  void serialize(Packet* p) override {
    this->serializeTarget(p);
    rpcDoReference(p, &object);
  }
  bool isValid() const override { return this->target && this->target->getReserve() && this->target->mayAdd(object); }
  void execute() override { this->target->local_attachObject(object); }
  Enemy* object;
};

class WaveEnemyAAttachObjectRPC : public ReserveAttachRPC<WaveEnemyA> {
  KEZ_DECLARE_CLASS(WaveEnemyAAttachObjectRPC)
 public:
  WaveEnemyAAttachObjectRPC(WaveEnemyA* t = nullptr, Enemy* o = nullptr) : ReserveAttachRPC(t, o) {}
};
