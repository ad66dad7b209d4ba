/*
 * Each tick the server checks the owner's ship, missile-pressed flag and stock, takes one missile
 * and calls fireAt. fireAt's RPC reaches fire through execute. setOwner's RPC sets owner, which is
 * the launcher's only link to its player and ship.
 */
#include "game/weapons/MissileLauncher.h"

#include <cmath>

#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(MissileLauncher, "_5c0828d9", GameObject);
KEZ_IMPLEMENT_CLASS(MissileLauncherSetOwnerRPC, "_6f799b01", RPC);
KEZ_IMPLEMENT_CLASS(MissileLauncherFireAtRPC, "_e7f40922", RPC);

PlayerInfo* MissileLauncher::getPlayer() const { return dynamic_cast<PlayerInfo*>(owner.get()); }

PlayerObject* MissileLauncher::getShip() const {
  PlayerInfo* player = getPlayer();
  return player ? player->getShip() : nullptr;
}

bool MissileLauncher::laysMines() {
  // With no global this is false. Only the server's tick calls it, and the fireAt message carries
  // the result.
  return global && global->profiles.getCurrentProfile().isOptionEnabled(MINE_OPTION);
}

void MissileLauncher::tick(double time, double dt) {
  KezBase::tick(time, dt);
  NetRole* role = currentRole();
  if (!role || !role->isServer) return;
  RoleFlagScope serverSide(role->bExecutesOnClient, 0);
  PlayerInfo* player = getPlayer();
  PlayerObject* ship = getShip();
  // getShip returns null without a player, so a non-null ship means player is non-null when it is
  // read here.
  if (!ship || !ship->isActive(true) || !player->bMissilePressed || player->missiles <= 0) return;
  // The missile is paid before the shot is sent: with 3 in stock, one press leaves 2.
  player->setMissiles(player->missiles - 1);
  fireAt(ship->position.x, ship->position.y, ship->position.z, laysMines());
}

void MissileLauncher::setOwner(KezBase* newOwner) {
  MissileLauncherSetOwnerRPC m(this, newOwner);
  m.run();
}

void MissileLauncher::fireAt(float x, float y, float z, bool mine) {
  MissileLauncherFireAtRPC m(this, Vector3(x, y, z), mine);
  m.run();
}

void MissileLauncherSetOwnerRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
}

void MissileLauncherFireAtRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&point);
  p->doBool(&mine);
}

bool MissileLauncherFireAtRPC::isValid() const {
  return target && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
