// Messages about weapons and shots that a client receives from its host in a
// game in progress (its ship flying, shots in flight towards a target): the
// input is one whole message. The client runs it, then the game goes on for
// a few frames.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../tools/headless/HeadlessClock.cpp"
#include "../tools/headless/HeadlessGame.cpp"
#include "../tools/headless/StaticTarget.cpp"
#include "FuzzMessages.h"
#include "game/play/GameController.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/weapons/BulletDefault.h"
#include "game/weapons/BulletDefault1.h"
#include "game/weapons/BulletNeutron.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/BulletTaperBeamGreen.h"
#include "game/weapons/BulletZigZag.h"
#include "game/weapons/DefaultWeapon.h"

namespace {
using fuzzgame::HALF_PI;

struct ShotsUnderTest : fuzzgame::ShipInFlight<11> {
  ShotsUnderTest() {
    target = StaticTarget::placeEverywhere(game, 0, 150, 24);
    game.withRole(&game.server(), [&] {
      ship()->setWeapon(0, 20);
      Weapon::of(ship())->fireAt(0, -100, 0);
    });
    game.runFrames(3);
    // The enemies' bolts, standing in the enemy shot layer.
    game.withRole(&game.server(), [&] {
      zigZag = enemyShot<BulletZigZag>(-200.0f, 200.0f);
      purpleBolt = enemyShot<BulletPurpleBolt>(200.0f, 200.0f);
      // A slow beam that lives as long as the game is kept.
      beam = new BulletTaperBeamGreen();
      game.server().registerObject(beam, 0);
      beam->launch(target, 0.0f, 250.0f, 0.0f, -HALF_PI, 0.3f, 0.01);
      beam->netActivate();
      RootObject::of(&game.server())->getGameController()->getLayer(GameController::ENEMY_SHOT_LAYER)->netAddChild(beam);
    });
    game.runFrames(1);
  }
  template <class T>
  T* enemyShot(float x, float y) {
    T* b = new T();
    game.server().registerObject(b, 0);
    b->launch(x, y, 0.0f, 0.0f, 0.0f);
    b->netActivate();
    RootObject::of(&game.server())->getGameController()->getLayer(GameController::ENEMY_SHOT_LAYER)->netAddChild(b);
    return b;
  }
  Bullet* firstShot() {
    GameController* gc = RootObject::of(&game.server())->getGameController();
    return dynamic_cast<Bullet*>(gc->getLayer(GameController::PLAYER_SHOT_LAYER)->firstKezChild());
  }

  StaticTarget* target = nullptr;
  BulletZigZag* zigZag = nullptr;
  BulletPurpleBolt* purpleBolt = nullptr;
  BulletTaperBeam* beam = nullptr;
};

// The seeds (QMX_WRITE_SEEDS), written in the host's role: copies of the weapon
// and a shot as the host writes them, and one message of each weapon and shot
// call.
void writeSeeds(ShotsUnderTest& w, Server& s, fuzzgame::SeedFolder& seeds) {
  PlayerObject* ship = w.ship();
  Weapon* gun = Weapon::of(ship);
  Bullet* shot = w.firstShot();
  HitSphere* sphere = w.target ? w.target->sphere() : nullptr;
  auto* shotDefault = dynamic_cast<BulletDefault*>(shot);
  auto* defaultGun = dynamic_cast<DefaultWeapon*>(gun);
  std::unique_ptr<RPC> calls[] = {
      std::make_unique<WeaponFireAtRPC>(gun, Vector3(10, -50, 0)),
      std::make_unique<WeaponSetLevelRPC>(gun, 9),
      std::make_unique<WeaponSetLevelRPC>(gun, -3),
      std::make_unique<WeaponAttachToOwnerRPC>(gun, ship->owner.get()),
      std::make_unique<DefaultWeaponFireRPC>(defaultGun, Vector3(0, 0, 0)),
      std::make_unique<BulletHitRPC>(shot, sphere),
      std::make_unique<BulletHitRPC>(shot, nullptr),
      std::make_unique<BulletHitAtRPC>(shot, sphere, Vector3(3, 4, 0)),
      std::make_unique<BulletDefaultHitAtRPC>(shot, sphere, Vector3(3, 4, 0)),
      std::make_unique<BulletNeutronHitAtRPC>(shot, sphere, Vector3(3, 4, 0)),
      std::make_unique<BulletDefaultLaunchRPC>(shotDefault, ship->owner.get(), Vector3(-20, 30, 0), HALF_PI),
      std::make_unique<PlayerObjectSetWeaponRPC>(ship, 0, 20),
      std::make_unique<PlayerObjectSetWeaponRPC>(ship, 3, 1),
      std::make_unique<BulletZigZagLaunchRPC>(w.zigZag, Vector3(-20, 30, 0), -HALF_PI, 200.0f),
      std::make_unique<BulletPurpleBoltLaunchRPC>(w.purpleBolt, Vector3(20, 30, 0), HALF_PI, 384.0f),
      std::make_unique<BulletHitRPC>(w.zigZag, ship->firstShape()),
      std::make_unique<BulletTaperBeamLaunchRPC>(w.beam, w.target, Vector3(0, 200, 0), -HALF_PI, 0.4f, 0.5),
      std::make_unique<BulletTaperBeamLaunchRPC>(w.beam, nullptr, Vector3(-50, 100, 0), 0.5f, 0.1f, 2.0),
      std::make_unique<BulletHitRPC>(w.beam, ship->firstShape()),
  };
  seeds.copiesAndCalls(s, {gun, shot, w.zigZag, w.purpleBolt, w.beam}, calls);
}
}  // namespace

QMX_FUZZ_MESSAGES_TO_CLIENT(ShotsUnderTest, writeSeeds)
