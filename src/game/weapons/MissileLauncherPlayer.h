#pragma once

#include "game/play/ShipKit.h"
#include "game/weapons/MissileLauncher.h"

// The launcher a player's ship carries: it builds a SuperMine or a
// SuperMissile (with the sound "missileLaunch") owned by its player, in the
// players' shot layer, on every machine alike.
class MissileLauncherPlayer : public MissileLauncher, public ShipLauncher {
  KEZ_DECLARE_CLASS(MissileLauncherPlayer)
 public:
  MissileLauncherPlayer() = default;

  GameObject* launcherObject() override { return this; }
  void setLauncherOwner(KezBase* player) override { setOwner(player); }

  // Without an owner or a game nothing is built (on every machine alike).
  void fire(float x, float y, float z, bool mine) override;
  // Told on each machine of every projectile it builds, once launched; the
  // run-time tools trace them through it.
  static void (*built)(GameObject* projectile);
};

// Its own message (three floats); registered, nothing sends it.
class MissileLauncherPlayerFireRPC : public TargetedRPC<MissileLauncherPlayer> {
  KEZ_DECLARE_CLASS(MissileLauncherPlayerFireRPC)
 public:
  MissileLauncherPlayerFireRPC(MissileLauncherPlayer* t = nullptr, const Vector3& at = Vector3())
      : TargetedRPC(3, t), point(at) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->fire(point.x, point.y, point.z, false); }
  Vector3 point;
};
