#pragma once
#include <cstdint>

#include "game/core/GameObject.h"
#include "game/net/RPC.h"

class PlayerInfo;

// The mine bomb a player lays instead of a missile (the solo career's
// unlockable): it lies where it was laid and, one second later, the server
// sets it off: every enemy takes one hit of 10000 of no kind, every enemy
// shot is removed, and clients see a blue shock ring, a camera kick and hear
// the blast. Made by the launcher on every machine under the same id; only
// the server triggers and removes it. On clients its look is a FlareBig
// child (at Detail 1 or more).
class SuperMine : public GameObject {
  KEZ_DECLARE_CLASS(SuperMine)
 public:
  static constexpr double FUSE = 1.0;
  static constexpr int32_t BLAST_DAMAGE = 10000;

  SuperMine() = default;

  // Server: the fuse burns; at 0 the mine explodes and is removed. Then the
  // children (the glow) tick everywhere.
  void tick(double time, double dt) override;

  // Remote calls (server and every client).
  void construct(PlayerInfo* player, float x, float y, float z);
  void explode();
  void local_construct(PlayerInfo* player, float x, float y, float z);
  void local_explode();

  // The blast that the mine and the missile share, at `source`'s place on
  // every machine: the area hit and the wipe of the enemy shots; on clients
  // a shock ring of `ringColour` (Detail 1 or more), `particles` explosion
  // particles when above 0, the camera kick and the sound.
  static void blast(GameObject* source, uint32_t ringColour, int32_t particles);
  // Told on each machine of every explosion before its blast; the run-time
  // tools trace them through it.
  static void (*exploded)(GameObject* source);

  double fuse = FUSE;
};

// construct: the owner (a player), then x and y as 16-bit floats (z arrives
// as 0). From a peer a missing owner is refused.
class SuperMineConstructRPC : public TargetedRPC<SuperMine> {
  KEZ_DECLARE_CLASS(SuperMineConstructRPC)
 public:
  SuperMineConstructRPC(SuperMine* t = nullptr, PlayerInfo* o = nullptr, const Vector3& at = Vector3())
      : TargetedRPC(3, t), owner(o), point(at) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_construct(owner, point.x, point.y, point.z); }
  PlayerInfo* owner;
  Vector3 point;
};

class SuperMineExplodeRPC : public TargetedRPC<SuperMine> {
  KEZ_DECLARE_CLASS(SuperMineExplodeRPC)
 public:
  explicit SuperMineExplodeRPC(SuperMine* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->local_explode(); }
};
