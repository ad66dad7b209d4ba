// A machine that joins a running game plays on in step with the others: for
// every weapon type, a client that joins after a weapon change and a
// collected power-up, in the middle of a wave, agrees with the server and an
// early client on weapon levels, the shots of a press, the power-ups of the
// next wave start, a power-up's bonus, the clean-sweep bonus, the scores and
// every network id.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ArrivalKiller.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/enemies/Enemy.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/CollectiblePowerup.h"
#include "support/ShotGame.h"

namespace {

struct Given {
  NetRole* role;
  int32_t code, value;
};

std::vector<Given>& given() {
  static std::vector<Given> g;
  return g;
}

struct LateJoinGame : ShotGame {
  LateJoinGame() : ShotGame(WorldGame::options(1, 2)) {
    given().clear();
    PlayerInfo::bonusGiven = [](PlayerInfo*, int32_t code, int32_t value) {
      given().push_back({global->netRole, code, value});
    };
  }
  ~LateJoinGame() { PlayerInfo::bonusGiven = nullptr; }

  void asServer(const std::function<void()>& fn) {
    as(server(), [&] {
      RoleFlagScope serverSide(server()->bExecutesOnClient, 0);
      fn();
    });
  }
  // The bonuses of `code` that `r` gave since the record was cleared (5 a
  // power-up's, 9 the clean sweep).
  std::vector<int32_t> bonusesOn(NetRole* r, int32_t code) {
    std::vector<int32_t> values;
    for (const Given& g : given())
      if (g.role == r && g.code == code) values.push_back(g.value);
    return values;
  }
  // A power-up made by the server on the ship, collected in the next frames.
  void collectPowerup() {
    asServer([&] {
      auto* atom = new CollectiblePowerup();
      server()->registerObject(atom, 0);
      atom->spawn(ship(server())->firstShape()->position);
      atom->netActivate();
      layer(server(), GameController::PICKUP_LAYER)->netAddChild(atom);
    });
    game.runFrames(3);
  }
  // Every pickup gone from the server's layer (and so everywhere), so no
  // level rises unseen by the test.
  void clearPickups() {
    asServer([&] {
      KezBase* pickups = layer(server(), GameController::PICKUP_LAYER);
      while (KezBase* first = pickups->firstKezChild()) root(server())->destroyObject(first);
    });
  }
  // The counted enemies the server holds that can still be killed.
  std::vector<Enemy*> livingEnemies() {
    std::vector<Enemy*> all;
    for (int32_t id : server()->sortedIds())
      if (auto* e = dynamic_cast<Enemy*>(server()->lookupObject(id)))
        if (e->counted && e->hitPoints > 0 && !e->deleteMe) all.push_back(e);
    return all;
  }
  // Up to `n` of them shot down by the player's weapon (its owner scores).
  int killEnemies(size_t n) {
    int killed = 0;
    asServer([&] {
      for (Enemy* e : livingEnemies()) {
        if (size_t(killed) >= n) break;
        e->takeDamage(weapon(server()), 1 << 30, 0, e->position.x, e->position.y, 0.0f, e->firstShape());
        ++killed;
      }
    });
    return killed;
  }
  // Every machine at (planet, wave, stage), then the server enters the wave start.
  void startWaveAt(int32_t planet, int32_t wave, int32_t stage) {
    for (NetRole* r : game.roles()) {
      controller(r)->planet = planet;
      controller(r)->wave = wave;
      controller(r)->stage = stage;
    }
    asServer([&] { controller(server())->netSetState(GameController::STATE_WAVE_START, 0.0); });
    game.frame();
  }
  std::vector<int32_t> powerupIds(NetRole* r) {
    std::vector<int32_t> ids;
    for (KezBase* c = layer(r, GameController::PICKUP_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
      if (dynamic_cast<CollectiblePowerup*>(c)) ids.push_back(c->objectUID);
    return ids;
  }
  // Shots in the player-shot layer, and what the weapon holds (beams, arcs).
  std::pair<size_t, int> shotsAndParts(NetRole* r) {
    int parts = 0;
    for (KezBase* c = weapon(r)->firstKezChild(); c; c = c->nextKezSibling()) parts += c->isValidUID() ? 1 : 0;
    return {shots(r).size(), parts};
  }
};

}  // namespace

TEST(LateJoin, EveryWeaponTypeStaysInStepWithAClientThatJoinsMidWave) {
  for (int32_t type = 0; type < Weapon::NONE; ++type) {
    SCOPED_TRACE("weapon type " + std::to_string(type));
    LateJoinGame w;
    ASSERT_TRUE(w.flying);
    // A weapon change, then a power-up: level 1, then 2.
    w.asServer([&] { w.ship(w.server())->setWeapon(type, 1); });
    w.game.frame();
    w.collectPowerup();
    ASSERT_EQ(w.ship(w.server())->getWeaponLevel(), 2);

    // Planet 8, wave 3 (not its last): the wave start tops a level-2 gun up
    // to 3 with one power-up.
    w.startWaveAt(8, 2, 73);
    EXPECT_EQ(w.powerupIds(w.server()).size(), 1u);
    EXPECT_EQ(w.powerupIds(w.client()), w.powerupIds(w.server()));
    w.clearPickups();
    w.game.runSeconds(3.0);
    const size_t before = w.livingEnemies().size();
    ASSERT_GE(before, 10u);
    const int killedEarly = w.killEnemies(before / 2);
    w.game.runFrames(3);

    Client* joiner = nullptr;
    ASSERT_NE(w.joinLate(&joiner, w.weapon(w.server())), nullptr);
    Client& late = *joiner;
    const std::vector<NetRole*> roles = {w.server(), w.client(), &late};
    for (NetRole* r : roles) {
      SCOPED_TRACE(w.game.label(r));
      EXPECT_EQ(w.weapon(r)->level, w.weapon(w.server())->level);
      EXPECT_EQ(w.controller(r)->waveStats.enemiesKilled, killedEarly);
    }

    // One press: the same shots (or beams and arcs) under the same ids.
    w.asServer([&] { w.weapon(w.server())->fire(); });
    w.game.runFrames(2);
    const auto pressed = w.shotsAndParts(w.server());
    EXPECT_GT(pressed.first + size_t(pressed.second), 0u);
    for (NetRole* r : roles) EXPECT_EQ(w.shotsAndParts(r), pressed) << w.game.label(r);
    EXPECT_EQ(HeadlessGame::idsHash(&late), HeadlessGame::idsHash(w.server()));

    // The rest of the wave shot down: every machine gives the clean sweep
    // for every enemy of the wave, those killed before the join included.
    given().clear();
    for (int f = 0; f < 2000 && w.controller(w.server())->wave == 2; ++f) {
      w.killEnemies(1000);
      w.clearPickups();
      w.game.frame();
    }
    w.game.runFrames(3);
    ASSERT_EQ(w.controller(w.server())->wave, 3);
    const std::vector<int32_t> sweep = w.bonusesOn(w.server(), 9);
    // One for each of the two players.
    ASSERT_EQ(sweep.size(), 2u);
    EXPECT_GE(sweep[0], int32_t(before));
    EXPECT_EQ(sweep[1], sweep[0]);
    for (NetRole* r : roles) EXPECT_EQ(w.bonusesOn(r, 9), sweep) << w.game.label(r);

    // The next wave start reads every machine's level alike (the late
    // client knows the first player's from its welcome alone): one power-up
    // for the first player's level 2, three for the late player's level 0,
    // against the planet's 3.
    for (int f = 0; f < 2000 && w.controller(w.server())->state != GameController::STATE_WAVE_ANNOUNCED; ++f)
      w.game.frame();
    w.game.runFrames(2);
    ASSERT_EQ(w.weapon(w.server())->level, 2);
    EXPECT_EQ(w.powerupIds(w.server()).size(), 4u);
    for (NetRole* r : roles) EXPECT_EQ(w.powerupIds(r), w.powerupIds(w.server())) << w.game.label(r);
    w.clearPickups();
    w.game.frame();

    // A power-up after the join: the same bonus everywhere.
    given().clear();
    w.collectPowerup();
    const int32_t level = w.weapon(w.server())->level;
    for (NetRole* r : roles) {
      EXPECT_EQ(w.weapon(r)->level, level) << w.game.label(r);
      EXPECT_EQ(w.bonusesOn(r, 5), std::vector<int32_t>{level}) << w.game.label(r);
    }

    // Every player's score and weapon, the late player's own included.
    for (NetRole* r : roles) {
      SCOPED_TRACE(w.game.label(r));
      for (PlayerInfo* p = w.root(w.server())->firstPlayer(); p; p = RootObject::nextPlayer(p)) {
        auto* q = w.on(r, p);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->score, p->score) << p->name;
        ASSERT_NE(q->getShip(), nullptr);
        EXPECT_EQ(q->getShip()->getWeaponType(), p->getShip()->getWeaponType()) << p->name;
        EXPECT_EQ(q->getShip()->getWeaponLevel(), p->getShip()->getWeaponLevel()) << p->name;
      }
      EXPECT_EQ(HeadlessGame::idsHash(r), HeadlessGame::idsHash(w.server()));
    }
  }
}

// The game's own course over its first planets (the opening's weapon, wave
// starts, power-ups, loot, bosses): the first player fires whenever its ship
// flies and every enemy is shot down as it comes; one client joins during
// the opening and one in the middle of a later wave. From its join on, each
// holds every object under the server's ids and every player's score,
// lives, missiles, food and weapon as the server does, frame by frame.
TEST(LateJoin, ClientsJoiningAtAnyTimeStayInStepThroughTheGame) {
  HeadlessGame::Options o = WorldGame::options(1, 2);
  o.sequencer = true;
  WorldGame w(o);
  ASSERT_TRUE(w.started);
  w.server()->maxNodes = 3;
  struct Join {
    double at;
    Client* client;
    int framesCompared;
  };
  // During the opening, with the opening's weapon; then in a wave of the
  // second planet.
  Join joins[2] = {{20.0, nullptr, 0}, {100.0, nullptr, 0}};
  std::set<int32_t> killed;
  std::set<int32_t> stagesSeen;
  auto firstPlayerFires = [&] {
    w.as(w.server(), [&] {
      RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
      PlayerObject* ship = w.ship(w.server());
      if (ship && ship->state == PlayerObject::STATE_FLYING)
        if (Weapon* weapon = Weapon::of(ship)) weapon->fire();
    });
  };
  // What `r` holds of the server's players, next to the server's.
  auto playersOn = [&](NetRole* r) {
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>> all;
    for (PlayerInfo* p = w.root(w.server())->firstPlayer(); p; p = RootObject::nextPlayer(p)) {
      auto* q = dynamic_cast<PlayerInfo*>(r->lookupObject(p->objectUID));
      PlayerObject* ship = q ? q->getShip() : nullptr;
      all.emplace_back(q ? q->score : -1, q ? q->lives : -1, q ? q->missiles : -1, q ? q->food : -1,
                       ship ? ship->getWeaponType() : -1, ship ? ship->getWeaponLevel() : -2);
    }
    return all;
  };
  for (int frame = 1; w.game.time() < 200.0 && !w.server()->quitReason; ++frame) {
    killArrivals(w.game.server(), killed);
    if (frame % 8 == 0) firstPlayerFires();
    for (Join& j : joins)
      if (!j.client && w.game.time() >= j.at) j.client = &w.game.addClient();
    w.game.frame();
    GameController* gc = w.controller(w.server());
    stagesSeen.insert(gc->stage);
    for (Join& j : joins) {
      if (!j.client || !j.client->root || !j.client->lookupObject(gc->objectUID)) continue;
      ASSERT_EQ(HeadlessGame::idsHash(j.client), HeadlessGame::idsHash(w.server()))
          << "the client that joined at " << j.at << " s, at " << w.game.time() << " s (stage " << gc->stage << ")";
      ASSERT_EQ(playersOn(j.client), playersOn(w.server()))
          << "the client that joined at " << j.at << " s, at " << w.game.time() << " s (stage " << gc->stage << ")";
      j.framesCompared += 1;
    }
  }
  EXPECT_EQ(w.server()->quitReason, 0);
  // Both joined soon and played on for most of the run, through the
  // opening and several waves of the next planets.
  EXPECT_GT(joins[0].framesCompared, 10000);
  EXPECT_GT(joins[1].framesCompared, 6000);
  EXPECT_GE(*stagesSeen.rbegin(), 6);
}
