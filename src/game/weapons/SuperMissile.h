#pragma once
#include <cstdint>

#include "game/core/GameObject.h"
#include "game/net/RPC.h"
#include "game/weapons/Exhaust.h"

class PlayerInfo;
class Texture;

// The player's screen-clearing bomb: launched from the ship, it points at the
// centre of the field and flies there straight, speeding up from 25 units a
// second at 150 units a second squared; within 64 units of the centre the
// server sets it off (the blast of SuperMine::blast with an orange shock ring
// and 40 explosion particles, 10 at Detail 0) and removes it. Made by the
// launcher on every machine under the same id. On clients its sheet
// animates and an exhaust trails from its tail.
//
// Replication, after the world object's part: speed (16-bit float). From a
// peer a speed that is no finite number fails the packet.
class SuperMissile : public GameObject {
  KEZ_DECLARE_CLASS(SuperMissile)
 public:
  static constexpr float ACCELERATION = 150.0f;
  static constexpr float START_SPEED = 25.0f;
  // The square of the distance from the centre at which it explodes.
  static constexpr float TRIGGER_SQUARED = 4096.0f;

  SuperMissile();

  void tick(double time, double dt) override;
  // Clients: the exhaust, then the missile.
  void render() override;
  void serialize(Packet& packet) override;

  // Remote calls (server and every client).
  void launch(PlayerInfo* player, float x, float y, float z);
  void explode();
  void local_launch(PlayerInfo* player, float x, float y, float z);
  void local_explode();

  float acceleration = ACCELERATION;
  Exhaust exhaust;
  Texture* sheet = nullptr;
  float animation = 0.0f;
  float speed = START_SPEED;
};

// launch: the owner (a player), then x and y as 16-bit floats (z arrives as
// 0). From a peer a missing owner is refused.
class SuperMissileLaunchRPC : public TargetedRPC<SuperMissile> {
  KEZ_DECLARE_CLASS(SuperMissileLaunchRPC)
 public:
  SuperMissileLaunchRPC(SuperMissile* t = nullptr, PlayerInfo* o = nullptr, const Vector3& at = Vector3())
      : TargetedRPC(3, t), owner(o), point(at) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_launch(owner, point.x, point.y, point.z); }
  PlayerInfo* owner;
  Vector3 point;
};

class SuperMissileExplodeRPC : public TargetedRPC<SuperMissile> {
  KEZ_DECLARE_CLASS(SuperMissileExplodeRPC)
 public:
  explicit SuperMissileExplodeRPC(SuperMissile* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->local_explode(); }
};
