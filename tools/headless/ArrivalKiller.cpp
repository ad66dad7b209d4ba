#include "ArrivalKiller.h"

#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/RootObject.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyGroup.h"
#include "game/net/RoleFlagScope.h"
#include "game/net/Server.h"

namespace {
void killBelow(KezBase* node, PlayerInfo* killer, std::set<int32_t>& done) {
  for (KezBase* c = node->firstKezChild(); c; c = c->nextKezSibling()) {
    auto* enemy = dynamic_cast<Enemy*>(c);
    // Groups hold enemies, except a boss that is a group (it counts as an
    // enemy itself): it goes whole, its members with it. An exempt enemy
    // still waits out of play.
    const bool boss = enemy && dynamic_cast<EnemyGroup*>(enemy) && enemy->counted;
    // One still here after its first kill (a boss that cracks, loses a
    // layer or comes back) is shot again, as a player keeps firing at it.
    if (enemy && (boss || !dynamic_cast<EnemyGroup*>(enemy)) && !enemy->bCollisionExempt && !enemy->deleteMe &&
        enemy->isValidUID()) {
      done.insert(enemy->objectUID);
      enemy->destroyed(killer);
    }
    if (!boss) killBelow(c, killer, done);
  }
}
}  // namespace

void killArrivals(Server& server, std::set<int32_t>& done) {
  RootObject* root = RootObject::of(&server);
  GameController* gc = root ? root->getGameController() : nullptr;
  KezBase* waves = gc ? gc->getLayer(GameController::WAVE_LAYER) : nullptr;
  if (!waves) return;
  NetRole* previous = global->netRole;
  global->netRole = &server;
  {
    RoleFlagScope serverSide(server.bExecutesOnClient, 0);
    killBelow(waves, root->firstPlayer(), done);
  }
  global->netRole = previous;
}
