#pragma once
// Enemies in a headless game whose engine runs on the stand-in data, so that
// sprites and sounds are found (sheets animate, images have sizes, sounds
// are told).
#include "support/EnemyWorld.h"
#include "support/ShotGame.h"

struct EngineEnemyWorld : DataSandbox, EnemyWorld {
  static HeadlessGame::Options engineOptions(int clients = 1, int gameType = 0) {
    HeadlessGame::Options o = WorldGame::options(clients, gameType);
    o.engine = true;
    o.onDemand = HeadlessGame::ALL_ON_DEMAND;
    return o;
  }
  explicit EngineEnemyWorld(const HeadlessGame::Options& o = engineOptions()) : EnemyWorld(o) {}
};
