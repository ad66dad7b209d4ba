// The wave record's counters filled by what happens in the game, and the
// medals that read them: a ship's death counts a life lost (no "no life
// lost" medal for the planet), a streak of kills its largest multi-kill (the
// medal at 30), and a mine's kill withholds the streak's bonus.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/records/ProfileData.h"
#include "game/enemies/Enemy.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/SuperMine.h"
#include "support/ShotGame.h"

namespace {

struct CounterGame : ShotGame {
  CounterGame() {
    given().clear();
    PlayerInfo::bonusGiven = [](PlayerInfo*, int32_t code, int32_t value) {
      if (global->netRole && global->netRole->isServer) given().push_back({code, value});
    };
    ProfileData& p = global->profiles.getCurrentProfile();
    for (int32_t& m : p.medals) m = 0;
  }
  ~CounterGame() { PlayerInfo::bonusGiven = nullptr; }
  static std::vector<std::pair<int32_t, int32_t>>& given() {
    static std::vector<std::pair<int32_t, int32_t>> g;
    return g;
  }
  void asServer(const std::function<void()>& fn) {
    as(server(), [&] {
      RoleFlagScope serverSide(server()->bExecutesOnClient, 0);
      fn();
    });
  }
  // `n` plain enemies in the wave layer, shot down at once by `attacker`.
  void killEnemies(int n, KezBase* attacker) {
    std::vector<Enemy*> made;
    asServer([&] {
      for (int i = 0; i < n; ++i) {
        auto* e = new Enemy();
        server()->registerObject(e, 0);
        EnemySetupMotionRPC m(e);
        m.run();
        e->setHitPoints(10);
        e->netActivate();
        layer(server(), GameController::WAVE_LAYER)->netAddChild(e);
        made.push_back(e);
      }
    });
    game.frame();
    asServer([&] {
      for (Enemy* e : made) e->takeDamage(attacker, 1 << 20, 2, e->position.x, e->position.y, 0.0f, e->firstShape());
    });
  }
  // The wave's results on every machine, as after a won wave; `planetDone`
  // when the planet's last wave was won.
  void waveResults(bool planetDone) {
    for (NetRole* r : game.roles()) {
      controller(r)->planet = 4;
      controller(r)->wave = planetDone ? 0 : 3;
    }
    asServer([&] { controller(server())->netSetState(GameController::STATE_WAVE_RESULTS, 0.0); });
    game.frame();
  }
  int32_t medal(int m) { return global->profiles.getCurrentProfile().medals[m]; }
  std::vector<int32_t> bonusesOf(int32_t code) {
    std::vector<int32_t> v;
    for (const auto& g : given())
      if (g.first == code) v.push_back(g.second);
    return v;
  }
};

}  // namespace

TEST(WaveCounters, AStreakSetsTheLargestMultiKillAndThirtyWinTheMedal) {
  struct Case {
    int kills;
    bool medal;
  };
  for (const Case c : {Case{30, true}, Case{29, false}}) {
    SCOPED_TRACE(c.kills);
    CounterGame w;
    ASSERT_TRUE(w.flying);
    w.killEnemies(c.kills, w.weapon(w.server()));
    w.game.runSeconds(1.5);  // the streak ends
    EXPECT_EQ(w.controller(w.server())->waveStats.largestMultikill, c.kills);
    EXPECT_EQ(w.bonusesOf(6), std::vector<int32_t>{c.kills});
    w.waveResults(false);
    EXPECT_EQ(w.medal(0), c.medal ? 1 : 0);
  }
}

TEST(WaveCounters, ADeathCountsALifeLostAndWithholdsThePlanetsMedal) {
  for (const bool dies : {true, false}) {
    SCOPED_TRACE(dies ? "a death" : "no death");
    CounterGame w;
    ASSERT_TRUE(w.flying);
    if (dies) {
      w.asServer([&] {
        PlayerObject* ship = w.ship(w.server());
        ship->takeDamage(nullptr, 5000, 1, 0, 0, 0, ship->firstShape());
      });
      w.game.frame();
    }
    for (NetRole* r : w.game.roles()) {
      EXPECT_EQ(w.controller(r)->waveStats.livesLost, dies ? 1 : 0) << w.game.label(r);
      EXPECT_EQ(w.player(r)->lives, dies ? 4 : 5) << w.game.label(r);
    }
    w.waveResults(true);
    EXPECT_EQ(w.controller(w.server())->planetStats.livesLost, dies ? 1 : 0);
    EXPECT_EQ(w.medal(5), dies ? 0 : 1);
  }
}

TEST(WaveCounters, AMineKillWithholdsTheStreakBonus) {
  CounterGame w;
  ASSERT_TRUE(w.flying);
  SuperMine* mine = nullptr;
  w.asServer([&] {
    mine = new SuperMine();
    w.server()->registerObject(mine, 0);
    mine->construct(w.player(w.server()), 0.0f, 0.0f, 0.0f);
    mine->netActivate();
    w.layer(w.server(), GameController::PLAYER_SHOT_LAYER)->netAddChild(mine);
  });
  w.game.frame();
  w.killEnemies(1, mine);
  EXPECT_EQ(w.controller(w.server())->mineKills, 1);
  // Five more by the gun in the same streak: no "Multi-kill".
  w.killEnemies(5, w.weapon(w.server()));
  w.game.runSeconds(1.5);
  EXPECT_TRUE(w.bonusesOf(6).empty());
  EXPECT_EQ(w.player(w.server())->kills, 0);
}

// The sequencer's copy carries the whole wave record (a machine that joins
// during a wave counts on from it); a flight time that is no number drops
// the copy and leaves the record as it was.
TEST(WaveCounters, TheWaveRecordTravelsInTheSequencersCopy) {
  CounterGame w;
  ASSERT_TRUE(w.flying);
  GameController* gc = w.controller(w.server());
  GameController* seen = w.controller(w.client());
  auto copy = [&] {
    Packet out(8192);
    w.as(w.server(), [&] {
      uint8_t code = NetRole::COPYOBJ;
      out.doBits(&code, 2);
      int32_t id = gc->objectUID;
      out.doUInt(&id);
      gc->serialize(out);
    });
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    in->node = w.client()->nodeAt(0);
    w.as(w.client(), [&] { w.client()->processPacket(in.get()); });
    return !in->failed();
  };
  gc->waveStats.enemiesSpawned = 64;
  gc->waveStats.enemiesKilled = 21;
  gc->waveStats.livesLost = 2;
  gc->waveStats.flightTime = 4.5;
  EXPECT_TRUE(copy());
  EXPECT_EQ(seen->waveStats.enemiesSpawned, 64);
  EXPECT_EQ(seen->waveStats.enemiesKilled, 21);
  EXPECT_EQ(seen->waveStats.livesLost, 2);
  EXPECT_EQ(seen->waveStats.flightTime, 4.5);
  gc->waveStats.enemiesKilled = 30;
  gc->waveStats.flightTime = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(copy());
  EXPECT_EQ(seen->waveStats.enemiesKilled, 21);
  EXPECT_EQ(seen->waveStats.flightTime, 4.5);
}
