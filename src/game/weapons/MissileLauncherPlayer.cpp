/*
 * Builds the player's projectile at the point fireAt delivers: a SuperMine when mine is set, else
 * a SuperMissile with a launch sound. Each is registered with the role, activated, added to the
 * player shot layer, then handed to the optional built hook.
 */
#include "game/weapons/MissileLauncherPlayer.h"

#include <cmath>

#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/net/NetRole.h"
#include "game/weapons/SuperMine.h"
#include "game/weapons/SuperMissile.h"

KEZ_IMPLEMENT_CLASS(MissileLauncherPlayer, "_7596b9be", MissileLauncher);
KEZ_IMPLEMENT_CLASS(MissileLauncherPlayerFireRPC, "_7a7998a7", RPC);

void (*MissileLauncherPlayer::built)(GameObject*) = nullptr;

void MissileLauncherPlayer::fire(float x, float y, float z, bool mine) {
  NetRole* role = currentRole();
  GameController* gc = GameController::current();
  KezBase* layer = gc ? gc->getLayer(GameController::PLAYER_SHOT_LAYER) : nullptr;
  PlayerInfo* player = getPlayer();
  // Without a role, a shot layer or an owning player, nothing is built and no sound plays.
  if (!role || !layer || !player) return;
  if (mine) {
    auto* bomb = new SuperMine();
    role->registerObject(bomb, 0);
    bomb->construct(player, x, y, z);
    bomb->netActivate();
    layer->netAddChild(bomb);
    if (built) built(bomb);
    // The mine branch returns here, so only a missile plays "missileLaunch".
    return;
  }
  auto* missile = new SuperMissile();
  role->registerObject(missile, 0);
  missile->launch(player, x, y, z);
  missile->netActivate();
  layer->netAddChild(missile);
  if (built) built(missile);
  playSound(findSound("missileLaunch"), Vector3(x, y, z), 0.0f, 0.25f);
}

void MissileLauncherPlayerFireRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector3(&point);
}

bool MissileLauncherPlayerFireRPC::isValid() const {
  return target && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
