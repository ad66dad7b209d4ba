// Messages about the drifting and diving enemies that a client receives from
// its host in a wave in progress (an asteroid, a comet, a present, a balloon
// zorblet, a rocket, a homing rocket and a scooter): the input is one whole
// message. The client runs it, then the game goes on for a few frames.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "../tools/headless/HeadlessClock.cpp"
#include "../tools/headless/HeadlessGame.cpp"
#include "FuzzMessages.h"
#include "game/play/GameController.h"
#include "game/core/MovementDriver.h"
#include "game/play/RootObject.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Comet.h"
#include "game/enemies/Present.h"
#include "game/enemies/Rocket.h"
#include "game/enemies/RocketVariant.h"
#include "game/enemies/Scooter.h"
#include "game/enemies/ZorbletBalloon.h"

namespace {
using fuzzgame::HALF_PI;

struct DriftersUnderTest : fuzzgame::ShipInFlight<35> {
  // An enemy of the host's wave.
  template <class T>
  T* made(const std::function<void(T*)>& setUp) {
    T* e = ShipInFlight::made<T>(setUp);
    RootObject::of(&server())->getGameController()->getLayer(GameController::WAVE_LAYER)->netAddChild(e);
    return e;
  }

  DriftersUnderTest() {
    game.withRole(&server(), [&] {
      rock = made<Asteroid>([](Asteroid* a) { a->construct(1, -100.0f, 250.0f, 0.0f, 40.0f, -HALF_PI, 2); });
      comet = made<Comet>([](Comet* c) { c->construct(100.0f, -350.0f, 0.0f, 60.0f, HALF_PI, 0.6f); });
      present = made<Present>([](Present* p) { p->construct(-300.0f, 0.0f, 0.0f, 30.0f, 0.0f, 0.8f); });
      balloon = made<ZorbletBalloon>([](ZorbletBalloon* b) { b->construct(3); });
      balloon->getMovementDriver()->setPlacement(Vector3(200.0f, 150.0f, 0.0f), 0.0f, 0.0f);
      rocket = made<Rocket>([](Rocket* r) { r->construct(); });
      rocket->getMovementDriver()->setPlacement(Vector3(0.0f, 100.0f, 0.0f), 0.0f, 0.0f);
      homing = made<RocketVariant>([](RocketVariant* r) { r->construct(200.0f); });
      homing->getMovementDriver()->setPlacement(Vector3(0.0f, 390.0f, 0.0f), 4.712389f, 0.0f);
      scooter = made<Scooter>([](Scooter* s) { s->construct(); });
      scooter->getMovementDriver()->setPlacement(Vector3(-150.0f, 100.0f, 0.0f), 1.0f, 0.0f);
    });
    game.runFrames(3);
  }

  Asteroid* rock = nullptr;
  Comet* comet = nullptr;
  Present* present = nullptr;
  ZorbletBalloon* balloon = nullptr;
  Rocket* rocket = nullptr;
  RocketVariant* homing = nullptr;
  Scooter* scooter = nullptr;
};

// The seeds (QMX_WRITE_SEEDS), written in the host's role: copies of each kind
// as the host writes them, and one message of each of their calls.
void writeSeeds(DriftersUnderTest& w, Server& s, fuzzgame::SeedFolder& seeds) {
  std::unique_ptr<RPC> calls[] = {
      std::make_unique<AsteroidConstructRPC>(w.rock, 0, Vector3(10, 20, 0), 50.0f, 0.5f, 1),
      std::make_unique<CometConstructRPC>(w.comet, Vector3(-10, -20, 0), 80.0f, HALF_PI, 0.9f),
      std::make_unique<PresentConstructRPC>(w.present, Vector3(5, 5, 0), 20.0f, 1.0f, 0.4f),
      std::make_unique<ZorbletBalloonConstructRPC>(w.balloon, 1),
      std::make_unique<ZorbletBalloonSetStageRPC>(w.balloon, 5),
      std::make_unique<RocketConstructRPC>(w.rocket),
      std::make_unique<RocketExplodeRPC>(w.rocket),
      std::make_unique<RocketVariantConstructRPC>(w.homing, 300.0f),
      std::make_unique<ScooterConstructRPC>(w.scooter),
      std::make_unique<EnemyDestroyedRPC>(w.balloon, nullptr),
      std::make_unique<EnemyDestroyedRPC>(w.rock, nullptr),
  };
  seeds.copiesAndCalls(s, {w.rock, w.comet, w.present, w.balloon, w.rocket, w.homing, w.scooter}, calls);
}
}  // namespace

QMX_FUZZ_MESSAGES_TO_CLIENT(DriftersUnderTest, writeSeeds)
