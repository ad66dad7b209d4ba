#pragma once
// A game whose ship flies with its kick and its arrival ring over, with the player's shots of any
// role, shots made by the server alone, and one fire of the ship's weapon
// compared shot by shot between the server and the client.
#include <gtest/gtest.h>

#include <vector>

#include "game/weapons/Bullet.h"
#include "game/weapons/Weapon.h"
#include "support/TempDir.h"
#include "support/WorldGame.h"

// A game whose ship flies with its kick over, and the shots of its layers.
struct ShotGame : WorldGame {
  explicit ShotGame(const HeadlessGame::Options& o = options()) : WorldGame(o) {
    if (!started) return;
    flying = untilFlying();
    game.runSeconds(1.5);  // the arrival kick is over
    flying = flying && untilUnshielded();  // and so is the arrival ring
  }

  KezBase* layer(NetRole* r, GameController::Layer which) { return controller(r)->getLayer(which); }
  std::vector<Bullet*> shots(NetRole* r) {
    std::vector<Bullet*> all;
    for (KezBase* c = layer(r, GameController::PLAYER_SHOT_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
      if (auto* b = dynamic_cast<Bullet*>(c)) all.push_back(b);
    return all;
  }
  Weapon* weapon(NetRole* r) { return Weapon::of(ship(r)); }
  CareerStats& stats(NetRole* r) { return controller(r)->waveStats; }

  // A shot made by the server alone (the clients get it through the network),
  // launched by the player at (x, y) heading `angle`.
  template <class T>
  T* serverShot(float x, float y, float angle, bool owned = true) {
    T* shot = nullptr;
    as(server(), [&] {
      shot = new T();
      server()->registerObject(shot, 0);
      shot->launch(owned ? player(server()) : nullptr, x, y, 0.0f, angle);
      shot->netActivate();
      layer(server(), GameController::PLAYER_SHOT_LAYER)->netAddChild(shot);
    });
    return shot;
  }
  // The copy of a server object on `r`.
  template <class T>
  T* on(NetRole* r, const T* serverCopy) {
    return serverCopy ? dynamic_cast<T*>(r->lookupObject(serverCopy->objectUID)) : nullptr;
  }

  // A client that joins now (the server takes one more player), run until
  // it holds its copy of `serverCopy`: that copy, or null after 200 frames.
  template <class T>
  T* joinLate(Client** late, const T* serverCopy) {
    server()->maxNodes = game.clientCount() + 1;
    Client& c = game.addClient();
    *late = &c;
    T* copy = nullptr;
    for (int i = 0; i < 200 && !copy; ++i) {
      game.frame();
      copy = c.root ? on(&c, serverCopy) : nullptr;
    }
    return copy;
  }

  bool flying = false;
};

// A user data folder with the stand-in data, made before the game starts.
struct DataSandbox : EngineSandbox {
  DataSandbox() { linkGameData(dir().path()); }
};

// The same game with the engine started on the stand-in data, so sprites
// and sounds are found (streaks measure their sprite; sounds are told).
struct EngineShotGame : DataSandbox, ShotGame {
  static HeadlessGame::Options engineOptions(int clients = 1, int gameType = 0) {
    HeadlessGame::Options o = WorldGame::options(clients, gameType);
    o.engine = true;
    o.onDemand = HeadlessGame::ALL_ON_DEMAND;
    return o;
  }
  explicit EngineShotGame(const HeadlessGame::Options& o = engineOptions()) : ShotGame(o) {}
};

// One expected shot of a fire: class key, offset from the firing point and heading.
struct ExpectedShot {
  const char* key;
  float dx, dy, angle;
};

// Sets the ship's weapon on the server (a new weapon of `type`) unless it is
// of that type already, sets `level`, fires once at (x, y) as the server, and
// checks the server's shots against `expected` and the client's copies
// against the server's (ids, classes, places, headings). Clears the layer
// afterwards. Returns the server's shots' count.
inline void fireAndCompare(ShotGame& w, int32_t type, int32_t level, const std::vector<ExpectedShot>& expected,
                           float x = 40.0f, float y = -100.0f) {
  SCOPED_TRACE("type " + std::to_string(type) + " level " + std::to_string(level));
  if (!w.weapon(w.server()) || w.weapon(w.server())->type != type) {
    w.as(w.server(), [&] { w.ship(w.server())->setWeapon(type, 0); });
    w.game.frame();
  }
  const int32_t firedBefore = w.stats(w.server()).shotsFired;
  w.as(w.server(), [&] {
    w.weapon(w.server())->setLevel(level);
    w.weapon(w.server())->fireAt(x, y, 0);
  });
  std::vector<Bullet*> made = w.shots(w.server());
  ASSERT_EQ(made.size(), expected.size());
  for (size_t i = 0; i < made.size(); ++i) {
    const ExpectedShot& e = expected[i];
    EXPECT_EQ(made[i]->getClassInfo()->name, e.key) << i;
    EXPECT_EQ(made[i]->position.x, x + e.dx) << i;
    EXPECT_EQ(made[i]->position.y, y + e.dy) << i;
    EXPECT_NEAR(made[i]->heading, e.angle, 1e-3) << i;
    EXPECT_NEAR(made[i]->rotation.z, e.angle, 1e-3) << i;
    EXPECT_EQ(made[i]->owner.get(), w.player(w.server())) << i;
  }
  EXPECT_EQ(w.stats(w.server()).shotsFired, firedBefore + int32_t(expected.size()));
  w.game.frame();
  std::vector<Bullet*> server = w.shots(w.server()), client = w.shots(w.client());
  ASSERT_EQ(client.size(), server.size());
  for (size_t i = 0; i < server.size(); ++i) {
    EXPECT_EQ(client[i]->objectUID, server[i]->objectUID);
    EXPECT_EQ(client[i]->getClassInfo(), server[i]->getClassInfo());
    EXPECT_EQ(client[i]->position.x, server[i]->position.x);
    EXPECT_EQ(client[i]->position.y, server[i]->position.y);
    EXPECT_EQ(client[i]->heading, server[i]->heading);
  }
  EXPECT_EQ(w.stats(w.client()).shotsFired, w.stats(w.server()).shotsFired);
  w.as(w.server(), [&] { w.layer(w.server(), GameController::PLAYER_SHOT_LAYER)->netDeleteChildren(); });
  w.game.frame();
  EXPECT_EQ(w.shots(w.client()).size(), 0u);
}
