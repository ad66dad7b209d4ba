#pragma once
#include <cstdint>

#include "game/core/GameObject.h"
#include "game/net/RPC.h"

class PlayerInfo;
class PlayerObject;

// Every ship's missile launcher, on every machine. Only the server decides:
// in the frame in which the owner's missile key went down, with the ship
// flying and a missile in stock, it pays one missile and sends fireAt with
// the ship's place and its choice of projectile (a mine in a solo game whose
// profile has the mine bombs switched on, else a missile); every machine then
// builds that projectile under the same id. The base fires nothing.
class MissileLauncher : public GameObject {
  KEZ_DECLARE_CLASS(MissileLauncher)
 public:
  // The unlockable option that turns missiles into mines.
  static constexpr int MINE_OPTION = 5;

  MissileLauncher() = default;

  void tick(double time, double dt) override;
  // The projectile at (x, y, z) on every machine; `mine` is the server's
  // choice.
  virtual void fire(float, float, float, bool) {}

  // Whether the server's launcher lays mines: the option switched on in a
  // solo game.
  static bool laysMines();

  // Remote calls (server and every client).
  void setOwner(KezBase* newOwner);
  void fireAt(float x, float y, float z, bool mine);

  PlayerInfo* getPlayer() const;
  PlayerObject* getShip() const;
};

class MissileLauncherSetOwnerRPC : public TargetedRPC<MissileLauncher> {
  KEZ_DECLARE_CLASS(MissileLauncherSetOwnerRPC)
 public:
  MissileLauncherSetOwnerRPC(MissileLauncher* t = nullptr, KezBase* o = nullptr) : TargetedRPC(3, t), owner(o) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setOwner(owner); }
  KezBase* owner;
};

// fireAt: x and y as two 16-bit floats (z arrives as 0), then one bit, the
// mine. From a peer a place that is no finite number is refused.
class MissileLauncherFireAtRPC : public TargetedRPC<MissileLauncher> {
  KEZ_DECLARE_CLASS(MissileLauncherFireAtRPC)
 public:
  MissileLauncherFireAtRPC(MissileLauncher* t = nullptr, const Vector3& at = Vector3(), bool m = false)
      : TargetedRPC(3, t), point(at), mine(m) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->fire(point.x, point.y, point.z, mine); }
  Vector3 point;
  bool mine;
};
