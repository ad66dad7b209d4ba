// Messages about enemies that a client receives from its host in a wave in
// progress (zorblets in a swaying group, in a release queue's reserve and in
// a wandering group, an egg falling, a coin): the input is one whole message. The
// client runs it, then the game goes on for a few frames.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../tools/headless/HeadlessClock.cpp"
#include "../tools/headless/HeadlessGame.cpp"
#include "FuzzMessages.h"
#include "game/play/GameController.h"
#include "game/core/MovementDriver.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/enemies/WaveEnemyC.h"
#include "game/enemies/Zorblet.h"
#include "game/core/HitSphere.h"
#include "game/weapons/CollectibleCoin.h"

namespace {
using fuzzgame::HALF_PI;

struct EnemiesUnderTest : fuzzgame::ShipInFlight<27> {
  Zorblet* zorblet() { return made<Zorblet>([](Zorblet* z) { z->construct(); }); }

  EnemiesUnderTest() {
    game.withRole(&server(), [&] {
      KezBase* wave = RootObject::of(&server())->getGameController()->getLayer(GameController::WAVE_LAYER);
      group = made<EnemyGroup>([](EnemyGroup* g) { g->construct(); });
      for (int i = 0; i < 2; ++i) {
        Zorblet* z = zorblet();
        group->addMember(z);
        z->getMovementDriver()->setPlacement(Vector3(60.0f * float(i), 150.0f, 0.0f), HALF_PI, 1.0f);
      }
      wave->netAddChild(group);
      queueA = made<WaveEnemyA>([](WaveEnemyA* g) { g->construct(100.0, 1.0, 2.0); });
      queueA->attachObject(zorblet());
      wave->netAddChild(queueA);
      queueB = made<WaveEnemyB>([](WaveEnemyB* g) { g->construct(1); });
      for (int i = 0; i < 2; ++i) queueB->attachObject(zorblet());
      wave->netAddChild(queueB);
      wander = made<WaveEnemyC>([](WaveEnemyC* g) { g->construct(100.0f, false, 200.0f, -320, 320, -30, 225); });
      wander->addMember(zorblet());
      wave->netAddChild(wander);
      first = static_cast<Zorblet*>(group->firstKezChild());
      first->fire(0.0f, 100.0f, 0.0f, 0);
      coin = new CollectibleCoin();
      server().registerObject(coin, 0);
      coin->spawn(1, Vector3(0, 0, 0));
      coin->netActivate();
    });
    game.runFrames(3);
  }
  Egg* egg() {
    GameController* gc = RootObject::of(&server())->getGameController();
    return dynamic_cast<Egg*>(gc->getLayer(GameController::ENEMY_SHOT_LAYER)->firstKezChild());
  }

  EnemyGroup* group = nullptr;
  WaveEnemyA* queueA = nullptr;
  WaveEnemyB* queueB = nullptr;
  WaveEnemyC* wander = nullptr;
  Zorblet* first = nullptr;
  CollectibleCoin* coin = nullptr;
};

// The seeds (QMX_WRITE_SEEDS), written in the host's role: copies of each kind
// of enemy and of the egg as the host writes them, and one message of each
// enemy call.
void writeSeeds(EnemiesUnderTest& w, Server& s, fuzzgame::SeedFolder& seeds) {
  Zorblet* z = w.first;
  Egg* egg = w.egg();
  Zorblet* waiting = static_cast<Zorblet*>(w.queueA->getReserve()->firstKezChild());
  std::unique_ptr<RPC> calls[] = {
      std::make_unique<EnemySetupMotionRPC>(z),
      std::make_unique<EnemySetHitPointsRPC>(z, 250),
      std::make_unique<EnemyHitRPC>(z, Vector3(1, 2, 0), false),
      std::make_unique<EnemyFireRPC>(z, Vector3(5, 90, 0), 0),
      std::make_unique<EnemyDestroyedRPC>(z, RootObject::of(&w.game.server())->firstPlayer()),
      std::make_unique<EnemyCarryItemRPC>(z, w.coin),
      std::make_unique<EnemyGroupConstructRPC>(w.group),
      std::make_unique<EnemyGroupAddMemberRPC>(w.group, waiting),
      std::make_unique<EnemyGroupSetFlagRPC>(w.group, true),
      std::make_unique<WaveEnemyAConstructRPC>(w.queueA, 0.0, 0.5, 0.5),
      std::make_unique<WaveEnemyAAttachObjectRPC>(w.queueA, z),
      std::make_unique<WaveEnemyBConstructRPC>(w.queueB, 3),
      std::make_unique<WaveEnemyBAttachObjectRPC>(w.queueB, z),
      std::make_unique<WaveEnemyCConstructRPC>(w.wander, 50.0f, true, 100.0f, -10, 10, -10, 10),
      std::make_unique<ZorbletConstructRPC>(z),
      std::make_unique<ZorbletSetSkinRPC>(z, 7),
      std::make_unique<ZorbletSetStyleFlagRPC>(z, false),
      std::make_unique<ZorbletHitRPC>(),
      std::make_unique<ZorbletFireRPC>(),
      std::make_unique<ZorbletDestroyedRPC>(),
      std::make_unique<EggLaunchRPC>(egg, Vector3(0, 50, 0), -HALF_PI, 80.0f, true, false),
      std::make_unique<EggBreakRPC>(egg),
      std::make_unique<CollectibleCoinSpawnRPC>(w.coin, 2, Vector3(10, 20, 0)),
      std::make_unique<CollectibleCoinSyncRPC>(w.coin, Vector3(-390, -240, 0), Vector3(30, 150, 0)),
      std::make_unique<CollectibleSetTargetRPC>(w.coin, RootObject::of(&w.game.server())->firstPlayer()),
      std::make_unique<CollectibleCollectRPC>(w.coin, RootObject::of(&w.game.server())->firstPlayer()->getShip()->firstShape()),
  };
  // The zorblet's own copies of the events' shapes name the same zorblet.
  static_cast<EnemyHitRPC*>(calls[17].get())->target = z;
  static_cast<EnemyFireRPC*>(calls[18].get())->target = z;
  static_cast<EnemyDestroyedRPC*>(calls[19].get())->target = z;
  seeds.copiesAndCalls(s, {z, w.group, w.queueA, w.queueB, w.wander, egg, w.coin}, calls);
}
}  // namespace

QMX_FUZZ_MESSAGES_TO_CLIENT(EnemiesUnderTest, writeSeeds)
