// Messages about standing beams and arcs that a client receives from its host
// in a game in progress (its ship flying with the laser weapon's five beams,
// a lightning arc switched on beside them, a target ahead): the input is one
// whole message. The client runs it, then the game goes on for a few frames.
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
#include "game/net/RoleFlagScope.h"
#include "game/weapons/ArcWeapon.h"
#include "game/weapons/BulletArc.h"
#include "game/weapons/BulletLaser.h"
#include "game/weapons/BulletLightning.h"
#include "game/weapons/LaserWeapon.h"
#include "game/weapons/LightningWeapon.h"
#include "game/weapons/PlasmaWeapon.h"

namespace {
using fuzzgame::HALF_PI;

struct BeamsUnderTest : fuzzgame::ShipInFlight<13> {
  BeamsUnderTest() {
    target = StaticTarget::placeEverywhere(game, 0, 150, 24);
    game.withRole(&game.server(), [&] {
      ship()->setWeapon(Weapon::LASER, 20);
      arc = new BulletLightning();
      game.server().registerObject(arc, 0);
      arc->launch(ship()->owner.get(), 0, 20, 0, HALF_PI, 0.2f, 100, 1.0f);
      arc->netActivate();
      RootObject::of(&game.server())->getGameController()->getLayer(GameController::PLAYER_SHOT_LAYER)->netAddChild(arc);
      arc->setActive(true);
      RoleFlagScope serverSide(game.server().bExecutesOnClient, 0);
      Weapon::of(ship())->fire();
      arc->strike();
    });
    game.runFrames(3);
  }

  StaticTarget* target = nullptr;
  BulletArc* arc = nullptr;
};

// The seeds (QMX_WRITE_SEEDS), written in the host's role: copies of the
// weapon, a beam and the arc as the host writes them, and one message of each
// beam, arc and weapon call.
void writeSeeds(BeamsUnderTest& w, Server& s, fuzzgame::SeedFolder& seeds) {
  PlayerObject* ship = w.ship();
  auto* gun = dynamic_cast<LaserWeapon*>(ship->getWeapon());
  auto* beam = gun ? dynamic_cast<BulletLaser*>(gun->firstKezChild()) : nullptr;
  HitSphere* sphere = w.target ? w.target->sphere() : nullptr;
  std::unique_ptr<RPC> calls[] = {
      std::make_unique<BulletLaserLaunchRPC>(beam, ship->owner.get(), Vector3(10, 5, 0), HALF_PI),
      std::make_unique<BulletLaserShowPulseRPC>(beam, true, 135.0f, 1.0f),
      std::make_unique<BulletLaserShowPulseRPC>(beam, false, 600.0f, 0.0f),
      std::make_unique<BulletArcLaunchRPC>(w.arc, ship->owner.get(), Vector3(-10, 10, 0), 1.6f, 0.4f, 300, 0.9f),
      std::make_unique<BulletArcSetActiveRPC>(w.arc, false),
      std::make_unique<BulletArcSetActiveRPC>(w.arc, true),
      std::make_unique<BulletArcSetTargetRPC>(w.arc, sphere),
      std::make_unique<BulletArcSetTargetRPC>(w.arc, nullptr),
      std::make_unique<BulletArcHitAtRPC>(w.arc, sphere, Vector3(3, 100, 0)),
      std::make_unique<LaserWeaponSetLevelRPC>(gun, 7),
      std::make_unique<LaserWeaponFireRPC>(gun, Vector3(0, -100, 0)),
      std::make_unique<WeaponSetLevelRPC>(gun, 4),
      std::make_unique<ArcWeaponStartFiringRPC>(nullptr),
      std::make_unique<PlayerObjectSetWeaponRPC>(ship, Weapon::LIGHTNING, 20),
      std::make_unique<PlayerObjectSetWeaponRPC>(ship, Weapon::PLASMA, 3),
  };
  seeds.copiesAndCalls(s, {gun, beam, w.arc}, calls);
}
}  // namespace

QMX_FUZZ_MESSAGES_TO_CLIENT(BeamsUnderTest, writeSeeds)
