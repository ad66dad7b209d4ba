// Medals after a won wave and the record of a finished game: which figures
// earn which medal (ratios decided in integers), the unlocked options, the
// one bonus for several medals, the career, the hall-of-fame entry with the
// game's stage and difficulty and a score that keeps its billions, the saved
// games cleared, and nothing at all outside solo games.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/records/ProfileData.h"
#include "support/WorldGame.h"

namespace {

// One bonus as the hook received it, keeping the code and value passed to PlayerInfo::bonusGiven
// so a test can count them and read them back.
struct Given {
  int32_t code, value;
};

// Starts each game with no medals and no unlocked options on the current profile. Every bonus
// given while the net role is the server is sent into one shared list that tests clear and read.
struct ResultsGame : WorldGame {
  explicit ResultsGame(const HeadlessGame::Options& o = options()) : WorldGame(o) {
    bonuses().clear();
    // The hook is a lambda without captures, so it reaches the list through the function-local
    // static in bonuses(). Bonuses given on a client are left out.
    PlayerInfo::bonusGiven = [](PlayerInfo*, int32_t code, int32_t value) {
      if (global->netRole && global->netRole->isServer) bonuses().push_back({code, value});
    };
    ProfileData& p = profile();
    for (int32_t& m : p.medals) m = 0;
    for (uint8_t& u : p.unlocked) u = 0;
  }
  // Without this reset, a later game could keep calling a hook that belongs to a finished test.
  ~ResultsGame() { PlayerInfo::bonusGiven = nullptr; }
  static std::vector<Given>& bonuses() {
    static std::vector<Given> b;
    return b;
  }
  ProfileData& profile() { return global->profiles.getCurrentProfile(); }
  GameController* gc() { return controller(server()); }
  // bExecutesOnClient is cleared inside the server's context so that the controller takes its
  // server-side paths in fn.
  void asServer(const std::function<void()>& fn) {
    as(server(), [&] {
      server()->bExecutesOnClient = 0;
      fn();
    });
  }
};

}  // namespace

// Each case sets the wave and planet figures and the planet number, then awards medals. Medal m
// must match the case's list, and so must option m + 1 where that option exists. Option 0 is never
// unlocked here, and a non-empty list gives exactly one bonus with code 11.
TEST(GameResults, MedalsOfAWonWaveAndPlanet) {
  struct Case {
    const char* what;
    std::function<void(CareerStats& wave, CareerStats& planet)> set;
    int32_t planet;  // after the won wave
    bool planetDone;
    std::vector<int> medals;
  };
  const Case cases[] = {
      {"a multikill of 30", [](CareerStats& w, CareerStats&) { w.largestMultikill = 30; }, 3, false, {0}},
      {"a multikill of 29", [](CareerStats& w, CareerStats&) { w.largestMultikill = 29; }, 3, false, {}},
      {"9 coins of 9", [](CareerStats& w, CareerStats&) { w.coinsSpawned = w.coinsCollected = 9; }, 3, false, {}},
      {"9 coins of 10",
       [](CareerStats& w, CareerStats&) {
         // 9 of 10 coins (90%) earns medal 1, but 9 of 9 earns nothing and 8 of 10 earns nothing,
         // so the cases mark both edges of the coin medal.
         w.coinsSpawned = 10;
         w.coinsCollected = 9;
       },
       3, false, {1}},
      {"8 coins of 10",
       [](CareerStats& w, CareerStats&) {
         w.coinsSpawned = 10;
         w.coinsCollected = 8;
       },
       3, false, {}},
      {"27 hits of 30 shots",
       [](CareerStats& w, CareerStats&) {
         w.shotsFired = 30;
         w.shotsImpacted = 27;
       },
       3, false, {2}},
      {"all food of 10", [](CareerStats& w, CareerStats&) { w.foodSpawned = w.foodCollected = 10; }, 3, false, {3}},
      {"a planet without lives lost or missiles", [](CareerStats&, CareerStats&) {}, 4, true, {5, 6}},
      {"a planet of hunting, losses and unused power-ups",
       [](CareerStats&, CareerStats& p) {
         // 90 of 100 enemies earns medal 4 and 3 power-ups left uncollected earn medal 7. The life
         // lost and the missiles used withhold medals 5 and 6, which an untouched planet earns.
         p.enemiesSpawned = 100;
         p.enemiesKilled = 90;
         p.livesLost = 1;
         p.missilesUsed = 2;
         p.powerupsSpawned = 3;
       },
       4, true, {4, 7}},
      {"power-ups collected", [](CareerStats&, CareerStats& p) {
         // Collecting a single power-up out of three is enough to withhold medal 7.
         p.livesLost = p.missilesUsed = 1;
         p.powerupsSpawned = 3;
         p.powerupsCollected = 1;
       },
       4, true, {}},
      {"the opening stage", [](CareerStats&, CareerStats& p) { p.enemiesSpawned = p.enemiesKilled = 20; }, 1, true,
       {}},
  };
  ResultsGame w;
  ASSERT_TRUE(w.started);
  // Medals, options, bonuses and stats are reset before every case, because all cases share one
  // game.
  for (const Case& c : cases) {
    ProfileData& p = w.profile();
    for (int32_t& m : p.medals) m = 0;
    for (uint8_t& u : p.unlocked) u = 0;
    ResultsGame::bonuses().clear();
    GameController* gc = w.gc();
    gc->emptyWaveStats();
    gc->planetStats.reset();
    c.set(gc->waveStats, gc->planetStats);
    // Setting planet to 1 makes a finished planet the opening stage, where even killing every
    // enemy earns nothing.
    gc->planet = c.planet;
    w.asServer([&] { gc->awardMedals(c.planetDone); });
    for (int m = 0; m < ProfileData::MEDAL_COUNT; ++m) {
      const bool earned = std::find(c.medals.begin(), c.medals.end(), m) != c.medals.end();
      EXPECT_EQ(p.medals[m], earned ? 1 : 0) << c.what << " medal " << m;
      if (m + 1 < ProfileData::OPTION_COUNT) {
        EXPECT_EQ(p.unlocked[m + 1], earned ? 1 : 0) << c.what << " medal " << m;
      }
    }
    EXPECT_EQ(p.unlocked[0], 0) << c.what;
    // Several medals give one bonus with their count.
    if (c.medals.empty()) {
      EXPECT_TRUE(ResultsGame::bonuses().empty()) << c.what;
    } else {
      ASSERT_EQ(ResultsGame::bonuses().size(), 1u) << c.what;
      EXPECT_EQ(ResultsGame::bonuses()[0].code, 11);
      EXPECT_EQ(ResultsGame::bonuses()[0].value, int32_t(c.medals.size())) << c.what;
    }
  }
}

// One game per case runs endGame on the server with a set stage, difficulty, score and reserved
// counter. It then checks the counters, the career, the hall-of-fame entry, the saved games
// cleared and the first option.
TEST(GameResults, TheEndOfAGameRecordsItsResult) {
  struct Case {
    const char* what;
    bool won;
    int32_t difficulty, reserved, score, billions;
    int32_t hallScore;
    bool unlocksFirstOption;
  };
  const Case cases[] = {
      {"lost", false, 2, 0, 200000, 0, 200000, false},
      {"won on easy", true, 0, 0, 300000, 0, 300000, false},
      {"won on normal", true, 1, 0, 400000, 0, 400000, true},
      {"a score above a billion", true, 2, 0, 5, 3, INT_MAX, true},
      {"a reserved game", false, 1, 1, 500000, 0, 500000, false},
  };
  for (const Case& c : cases) {
    ResultsGame w;
    ASSERT_TRUE(w.started);
    ProfileData& p = w.profile();
    // Both saved games are marked so the test can see which ones endGame clears: the wave save
    // always, the planet save only on a win.
    p.hasSavegame[0] = p.hasSavegame[1] = 1;
    p.careerStats.reset();
    GameController* gc = w.gc();
    gc->difficulty = c.difficulty;
    gc->reservedCounter = c.reserved;
    gc->stage = 57;
    gc->gameStats.reset();
    gc->gameStats.score = c.score;
    gc->gameStats.scoreBillions = c.billions;
    gc->emptyWaveStats();
    gc->waveStats.wavesFlown = 1;
    w.asServer([&] { gc->endGame(c.won); });
    EXPECT_EQ(gc->gameStats.missionsFlown, 1) << c.what;
    EXPECT_EQ(gc->gameStats.missionsCompleted, c.won ? 1 : 0) << c.what;
    EXPECT_EQ(gc->gameStats.wavesFlown, 1) << c.what;
    EXPECT_EQ(gc->planetStats.missionsFlown, 1) << c.what;
    // A game with a non-zero reservedCounter leaves the career untouched, yet it still reaches the
    // hall of fame.
    EXPECT_EQ(p.careerStats.missionsFlown, c.reserved == 0 ? 1 : 0) << c.what;
    const int rank = global->profiles.lastHallOfFameRank;
    ASSERT_GE(rank, 0) << c.what;
    const HighScoreEntry& e = global->configuration.hallOfFame[rank];
    EXPECT_EQ(e.score, c.hallScore) << c.what;
    EXPECT_EQ(e.stage, 57) << c.what;
    EXPECT_EQ(e.difficulty, c.difficulty) << c.what;
    EXPECT_EQ(p.hasSavegame[0], 0) << c.what;
    EXPECT_EQ(p.hasSavegame[1], c.won ? 0 : 1) << c.what;
    // Of the won games, the one on difficulty 0 does not unlock the first option, while
    // difficulties 1 and 2 do.
    EXPECT_EQ(p.unlocked[0], c.unlocksFirstOption ? 1 : 0) << c.what;
    p.hasSavegame[0] = p.hasSavegame[1] = 0;
  }
}

TEST(GameResults, NothingIsAwardedOrRecordedOutsideSoloGames) {
  {
  ResultsGame w(WorldGame::options(2, 2));
  ASSERT_TRUE(w.started);
  ProfileData& p = w.profile();
  p.hasSavegame[0] = 1;
  p.careerStats.reset();
  GameController* gc = w.gc();
  gc->waveStats.largestMultikill = 40;
  gc->planet = 4;
  // With the rank set to -1, any entry added to the hall of fame would show as a changed rank.
  global->profiles.lastHallOfFameRank = -1;
  w.asServer([&] {
    gc->awardMedals(true);
    gc->endGame(true);
  });
  for (int32_t m : p.medals) EXPECT_EQ(m, 0);
  EXPECT_TRUE(ResultsGame::bonuses().empty());
  EXPECT_EQ(p.careerStats.missionsFlown, 0);
  EXPECT_EQ(global->profiles.lastHallOfFameRank, -1);
  EXPECT_EQ(p.hasSavegame[0], 1);
  p.hasSavegame[0] = 0;
  }
  // And on a client of a solo game neither.
  ResultsGame solo;
  ASSERT_TRUE(solo.started);
  solo.controller(solo.client())->waveStats.largestMultikill = 40;
  solo.as(solo.client(), [&] { solo.controller(solo.client())->awardMedals(false); });
  EXPECT_EQ(solo.profile().medals[0], 0);
}
