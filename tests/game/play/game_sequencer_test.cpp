// The sequencer's states: the opening stage, the planets with their own
// texts, the bonus before the mission win, the lost game with its tips, the
// server's tick without players, the music and the messages on every
// machine, and the calls a hostile peer may send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/widgets/ContextBackground.h"
#include "game/play/ContextGame.h"
#include "game/net/Packet.h"
#include "game/weapons/CollectiblePowerup.h"
#include "platform/RecordingGraphicsDevice.h"
#include "support/EnemyKiller.h"
#include "support/NetTestKit.h"
#include "support/RecordedDraws.h"
#include "support/ShotGame.h"
#include "support/WorldGame.h"

namespace {

struct Entered {
  NetRole* role;
  int32_t state, stage, planet, wave;
};
struct Shown {
  NetRole* role;
  int32_t line;
  std::string text;
  double seconds;
};

// Records every state entry and every message shown, role by role, from
// before the game starts.
struct Recording {
  Recording() {
    entered().clear();
    shown().clear();
    GameController::stateEntered = [](GameController* gc) {
      entered().push_back({global->netRole, gc->state, gc->stage, gc->planet, gc->wave});
    };
    GameController::messageShown = [](int32_t line, const std::string& text, double seconds) {
      shown().push_back({global->netRole, line, text, seconds});
    };
  }
  ~Recording() {
    GameController::stateEntered = nullptr;
    GameController::messageShown = nullptr;
  }
  static std::vector<Entered>& entered() {
    static std::vector<Entered> e;
    return e;
  }
  static std::vector<Shown>& shown() {
    static std::vector<Shown> s;
    return s;
  }
};

// A solo game whose states and messages are recorded, with the engine up on
// the stand-in data and no display: the clients' screens draw on the
// recording device.
struct SequencerGame : DataSandbox, Recording, WorldGame {
  static HeadlessGame::Options running() {
    HeadlessGame::Options o = options();
    o.sequencer = true;
    o.engine = true;
    o.onDemand = HeadlessGame::ALL_ON_DEMAND;
    return o;
  }
  explicit SequencerGame(const HeadlessGame::Options& o = running()) : Recording(), WorldGame(o) {}

  GameController* gc(NetRole* r) { return controller(r); }
  // Frames until `done`; false after maxFrames.
  bool runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return true;
      game.frame();
    }
    return done();
  }
  // Frames until the client's controller has entered `state` (counting
  // entries since the start) `times` times.
  bool untilEntered(int32_t state, int maxFrames = 20000, int times = 1) {
    return runUntil([&] { return enteredCount(client(), state) >= times; }, maxFrames);
  }
  int enteredCount(NetRole* r, int32_t state) {
    return int(std::count_if(entered().begin(), entered().end(),
                             [&](const Entered& e) { return e.role == r && e.state == state; }));
  }
  // The states `r` entered, in order, from the index `from` of the record.
  std::vector<int32_t> statesOf(NetRole* r, size_t from = 0) {
    std::vector<int32_t> out;
    for (size_t i = from; i < entered().size(); ++i)
      if (entered()[i].role == r) out.push_back(entered()[i].state);
    return out;
  }
  // The texts shown on `line` of `r` from index `from` of the record.
  std::vector<std::string> textsOn(NetRole* r, int32_t line, size_t from = 0) {
    std::vector<std::string> out;
    for (size_t i = from; i < shown().size(); ++i)
      if (shown()[i].role == r && shown()[i].line == line) out.push_back(shown()[i].text);
    return out;
  }
  bool showed(NetRole* r, int32_t line, const std::string& text, size_t from = 0) {
    auto t = textsOn(r, line, from);
    return std::find(t.begin(), t.end(), text) != t.end();
  }
  // Puts every machine at (planet, wave, stage) and enters `state` from the server.
  void enterAt(int32_t planet, int32_t wave, int32_t stage, int32_t state) {
    for (NetRole* r : game.roles()) {
      gc(r)->planet = planet;
      gc(r)->wave = wave;
      gc(r)->stage = stage;
    }
    as(server(), [&] {
      server()->bExecutesOnClient = 0;
      gc(server())->netSetState(state, 0.0);
    });
  }
  // Holds the wave running: an object in the wave layer of every machine
  // that no tick removes, until `releaseWave`.
  void holdWave() {
    as(server(), [&] {
      server()->bExecutesOnClient = 0;
      hold = new KezBase();
      server()->registerObject(hold, 0);
      gc(server())->getLayer(GameController::WAVE_LAYER)->netAddChild(hold);
    });
    game.frame();
  }
  void releaseWave() {
    as(server(), [&] {
      server()->bExecutesOnClient = 0;
      root(server())->destroyObject(hold);
    });
    hold = nullptr;
  }
  // A new game held in its first running wave.
  bool heldInFirstWave() {
    if (!started || !untilEntered(GameController::STATE_WAVE_ANNOUNCED)) return false;
    holdWave();
    return untilEntered(GameController::STATE_WAVE_RUNNING);
  }
  KezBase* hold = nullptr;

  std::string speech(NetRole* r) {
    std::string all;
    if (PlayerObject* s = ship(r))
      for (const std::string& l : s->speechBubble.lines) all += l + " ";
    return all;
  }
};

}  // namespace

TEST(GameSequencer, TheOpeningStageRunsToThePlanetOneWithItsTextsAndNoSave) {
  SequencerGame w;
  ASSERT_TRUE(w.started);
  NetLogCapture log;
  // No display: the engine's device records what the clients draw.
  ASSERT_TRUE(kez && kez->pKezGraphics);
  auto* device = dynamic_cast<RecordingGraphicsDevice*>(kez->pKezGraphics->dxDevice);
  ASSERT_NE(device, nullptr);
  // The world of every machine holds backdrop, view and display alike.
  for (NetRole* r : w.game.roles()) {
    ASSERT_NE(w.gc(r)->getBackground(), nullptr) << w.game.label(r);
    ASSERT_NE(w.gc(r)->getHud(), nullptr) << w.game.label(r);
    EXPECT_EQ(w.gc(r)->getBackground()->objectUID, w.gc(w.server())->getBackground()->objectUID);
    EXPECT_EQ(w.gc(r)->getHud()->objectUID, w.gc(w.server())->getHud()->objectUID);
  }
  // The opening's two story breaks play whole here (nobody skips them):
  // nearly 290 s of scenes before planet 1's title. The opening stage's boss
  // falls as soon as it is there.
  ASSERT_TRUE(w.runUntil(
      [&] {
        killEveryEnemy(w.game);
        return w.enteredCount(w.client(), GameController::STATE_PLANET_TITLE) >= 2;
      },
      40000));
  // Arrival, intro, arrival in the system, title, then the boss wave of the
  // opening stage, its win, the results, the jump and planet 1.
  // The client joins a game in state 1 and receives its story whole.
  const std::vector<int32_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 11, 12, 2, 3, 4};
  EXPECT_EQ(w.statesOf(w.server()), expected);
  EXPECT_EQ(w.statesOf(w.client()), std::vector<int32_t>(expected.begin() + 1, expected.end()));
  Client* c = w.client();
  EXPECT_TRUE(w.showed(c, 2, "Prologue"));
  EXPECT_TRUE(w.showed(c, 2, "Wave 0"));
  EXPECT_TRUE(w.showed(c, 2, "Outstanding!"));
  EXPECT_TRUE(w.showed(c, 1, "En route to"));
  // The first tip on the hyperspace jump, on lines 8 and 9.
  EXPECT_EQ(w.textsOn(c, 8).size(), 1u);
  EXPECT_EQ(w.textsOn(c, 9).size(), 1u);
  // Nothing of the opening stage is saved.
  EXPECT_FALSE(log.contains("Saving progress"));
  EXPECT_TRUE(log.contains("S       GameController::local_onStateChange |   Wave is now 1"));
  EXPECT_TRUE(log.contains("     C  GameController::local_onStateChange |   Wave is now 1"));
  for (NetRole* r : w.game.roles()) {
    EXPECT_EQ(w.gc(r)->planet, 1) << w.game.label(r);
    EXPECT_EQ(w.gc(r)->stage, 1) << w.game.label(r);
    EXPECT_EQ(w.gc(r)->music, 1) << w.game.label(r);
    EXPECT_FLOAT_EQ(w.gc(r)->stageProgress, 1.0f / 120.0f);
  }
  // Both machines hold the same objects.
  EXPECT_EQ(HeadlessGame::idsHash(w.server()), HeadlessGame::idsHash(w.client()));
  // The client's world (backdrop, ship, display) draws on the device.
  takeDrawCalls(*device);
  w.as(c, [&] { w.root(c)->render(); });
  EXPECT_GT(takeDrawCalls(*device).size(), 10u);
}

TEST(GameSequencer, PlanetWavesShowTheirOwnTexts) {
  struct Case {
    int32_t planet, wave, stage;
    std::vector<std::pair<int32_t, std::string>> lines;
    int32_t music;  // after the wave start; -1: unchanged
    float climb;    // the backdrop's target speed
  };
  const Case cases[] = {
      {5, 0, 41, {{2, "Warp 9.1"}}, -1, 350.0f},
      {5, 8, 49, {{2, "Warp 9.9"}, {3, "She can't take much more of this, captain!"}}, -1, 350.0f},
      {5, 9, 50, {{2, "Wave 50"}}, GameController::MUSIC_BOSS, 0.0f},
      {10, 4, 95, {{1, "Wave 95"}, {2, "Incoming!"}, {3, "Hang in there!"}}, -1, 125.0f},
      {10, 8, 99, {{1, "Wave 99"}, {2, "Incoming!"}, {3, "Last one!"}}, -1, 225.0f},
      {12, 0, 111, {{1, "Now passing through"}, {2, "Pluto"}}, -1, 25.0f},
      {12, 6, 117, {{1, "Now passing through"}, {3, "Woo-hoo!"}}, -1, 175.0f},
      {12, 8, 119, {{1, "Now passing through"}, {2, "Mercury"}}, -1, 225.0f},
      {12, 9, 120, {{2, "Wave 120"}}, GameController::MUSIC_VESK, 0.0f},
      {3, 8, 29, {{1, "Wave 29"}, {2, "Bonus Challenge!"}}, -1, 225.0f},
  };
  SequencerGame w;
  ASSERT_TRUE(w.heldInFirstWave());
  for (const Case& c : cases) {
    const size_t from = SequencerGame::shown().size();
    w.enterAt(c.planet, c.wave, c.stage, GameController::STATE_WAVE_START);
    w.game.frame();
    for (const auto& [line, text] : c.lines)
      EXPECT_TRUE(w.showed(w.client(), line, text, from)) << c.planet << "/" << c.wave << " line " << line << " " << text;
    if (c.music >= 0) {
      EXPECT_EQ(w.gc(w.client())->music, c.music) << c.planet << "/" << c.wave;
    }
    EXPECT_FLOAT_EQ(w.gc(w.client())->getBackground()->velocity.end.y, c.climb) << c.planet << "/" << c.wave;
    // The server shows nothing: messages are the clients'.
    EXPECT_TRUE(w.textsOn(w.server(), 2, from).empty());
  }
  EXPECT_EQ(HeadlessGame::idsHash(w.server()), HeadlessGame::idsHash(w.client()));
}

TEST(GameSequencer, ThePlanetTitleNamesThePlanetAndPicksItsMusic) {
  SequencerGame w;
  ASSERT_TRUE(w.heldInFirstWave());
  const int32_t music[13] = {-1, 1, 2, 3, 1, 6, 2, 3, 1, 2, 6, 3, 7};
  for (int32_t planet = 1; planet <= 12; ++planet) {
    const size_t from = SequencerGame::shown().size();
    w.enterAt(planet, 0, 1 + (planet - 1) * 10, GameController::STATE_PLANET_TITLE);
    w.game.frame();
    EXPECT_TRUE(w.showed(w.client(), 1, planet == 5 || planet == 10 ? "Deep space encounter" : "En route to", from))
        << planet;
    EXPECT_EQ(w.textsOn(w.client(), 2, from).size(), 1u) << planet;
    EXPECT_EQ(w.gc(w.client())->music, music[planet]) << planet;
    EXPECT_EQ(w.gc(w.server())->music, music[planet]) << planet;
  }
}

TEST(GameSequencer, TheLastWaveOfTheMissionPaysLivesAndMissilesThenEnds) {
  SequencerGame w;
  ASSERT_TRUE(w.heldInFirstWave());
  PlayerInfo* p = w.player(w.server());
  w.as(w.server(), [&] {
    w.server()->bExecutesOnClient = 0;
    p->setScore(1000);
    p->setMissiles(3);
  });
  w.game.frame();
  const int32_t lives = p->lives;
  const size_t from = SequencerGame::entered().size();
  w.enterAt(12, 9, 119, GameController::STATE_WAVE_START);
  w.game.frame();
  // The opening stage's boss, still in the world, leaves without points.
  removeEveryEnemy(w.game);
  w.releaseWave();
  // The boss wave's egg leaves unbeaten (its fight is for its own tests).
  w.as(w.server(), [&] {
    w.server()->bExecutesOnClient = 0;
    std::vector<KezBase*> bosses;
    for (KezBase* c = w.gc(w.server())->getLayer(GameController::WAVE_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
      bosses.push_back(c);
    for (KezBase* c : bosses) w.root(w.server())->destroyObject(c);
  });
  ASSERT_TRUE(w.runUntil([&] { return w.client()->quitReason == 3; }, 5000));
  EXPECT_EQ(w.statesOf(w.client(), from), (std::vector<int32_t>{5, 6, 7, 8, 9, 15, 16, 18}));
  for (NetRole* r : w.game.roles()) {
    EXPECT_EQ(w.player(r)->score, 1000 + lives * 25000 + 3 * 10000) << w.game.label(r);
    EXPECT_EQ(w.gc(r)->planet, 13) << w.game.label(r);
    EXPECT_EQ(w.gc(r)->stage, 120) << w.game.label(r);
    EXPECT_EQ(r->quitReason, 3) << w.game.label(r);
  }
  EXPECT_TRUE(w.showed(w.client(), 2, "Excellent!"));
}

TEST(GameSequencer, ALostGameEndsThroughGameOverWithItsTip) {
  struct Case {
    int32_t planet, wave, stage;
    std::vector<int32_t> tipCount;  // texts on lines 8 and 9
  };
  const Case cases[] = {{1, 9, 10, {1, 1}}, {2, 9, 20, {1, 1}}, {5, 9, 50, {1, 1}}, {3, 3, 24, {0, 0}}};
  for (const Case& c : cases) {
    SequencerGame w;
    ASSERT_TRUE(w.heldInFirstWave());
    const size_t from = SequencerGame::entered().size();
    const size_t shownFrom = SequencerGame::shown().size();
    for (NetRole* r : w.game.roles()) {
      w.gc(r)->planet = c.planet;
      w.gc(r)->wave = c.wave;
      w.gc(r)->stage = c.stage;
    }
    // Every player out in a running wave: the server's tick loses the game.
    w.as(w.server(), [&] { w.player(w.server())->bOut = 1; });
    ASSERT_TRUE(w.runUntil([&] { return w.client()->quitReason == 3; }, 3000)) << c.stage;
    EXPECT_EQ(w.statesOf(w.client(), from), (std::vector<int32_t>{13, 14, 17, 18})) << c.stage;
    EXPECT_TRUE(w.showed(w.client(), 2, "Game Over!", shownFrom));
    EXPECT_EQ(w.textsOn(w.client(), 8, shownFrom).size(), size_t(c.tipCount[0])) << c.stage;
    EXPECT_EQ(w.textsOn(w.client(), 9, shownFrom).size(), size_t(c.tipCount[1])) << c.stage;
    EXPECT_EQ(w.gc(w.client())->music, 0);
  }
}

TEST(GameSequencer, WithoutPlayersTheServerTickStandsStill) {
  SequencerGame w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilEntered(GameController::STATE_WAVE_ANNOUNCED));
  GameController* gc = w.gc(w.server());
  RootObject* root = w.root(w.server());
  // The player leaves: nothing of the controller moves any more.
  w.as(w.server(), [&] { root->server_playerDisconnected(w.server()->findNodeByUID(w.client()->hostUID)); });
  const int32_t state = gc->state;
  const double flown = gc->waveStats.flightTime;
  const size_t entries = SequencerGame::entered().size();
  w.game.runSeconds(20.0);
  EXPECT_EQ(gc->state, state);
  EXPECT_EQ(gc->waveStats.flightTime, flown);
  EXPECT_EQ(SequencerGame::entered().size(), entries);
}

TEST(GameSequencer, PowerUpsFillTheGapToThePlanetsLevelBeforeTheStatisticsAreEmptied) {
  SequencerGame w;
  ASSERT_TRUE(w.heldInFirstWave());
  auto powerups = [&](NetRole* r) {
    int n = 0;
    for (KezBase* c = w.gc(r)->getLayer(GameController::PICKUP_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
      n += dynamic_cast<CollectiblePowerup*>(c) ? 1 : 0;
    return n;
  };
  // Level 0 on planet 8, wave 2: target 8 / 2 - 1 = 3; on its last wave 6.
  struct Case {
    int32_t planet, wave, level, expected;
  };
  const Case cases[] = {{8, 2, 0, 3}, {8, 9, 0, 6}, {8, 2, 3, 0}, {1, 2, 0, 0}};
  for (const Case& c : cases) {
    w.as(w.server(), [&] {
      w.server()->bExecutesOnClient = 0;
      KezBase* pickups = w.gc(w.server())->getLayer(GameController::PICKUP_LAYER);
      while (KezBase* first = pickups->firstKezChild()) w.root(w.server())->destroyObject(first);
      w.ship(w.server())->setWeapon(0, c.level);
    });
    w.game.frame();
    w.enterAt(c.planet, c.wave, 10, GameController::STATE_WAVE_START);
    w.game.frame();
    EXPECT_EQ(powerups(w.server()), c.expected) << c.planet << "/" << c.wave << " level " << c.level;
    EXPECT_EQ(powerups(w.client()), c.expected);
    // Each is reserved for the player whose gun is behind, on every machine.
    for (NetRole* r : {static_cast<NetRole*>(w.server()), static_cast<NetRole*>(w.client())})
      for (KezBase* o = w.gc(r)->getLayer(GameController::PICKUP_LAYER)->firstKezChild(); o; o = o->nextKezSibling())
        if (auto* atom = dynamic_cast<CollectiblePowerup*>(o)) {
          EXPECT_EQ(atom->getTarget(), w.player(r));
        }
    // Spawned before the wave's statistics were emptied: not counted.
    EXPECT_EQ(w.gc(w.server())->waveStats.powerupsSpawned, 0);
  }
  EXPECT_EQ(HeadlessGame::idsHash(w.server()), HeadlessGame::idsHash(w.client()));
}

TEST(GameSequencer, HostileCallsAreDroppedAndTheGameRuns) {
  SequencerGame w;
  ASSERT_TRUE(w.heldInFirstWave());
  GameController* gc = w.gc(w.server());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each message as a hostile host would send it to the client.
  auto deliver = [&](RPC& m) {
    Packet out(8192);
    w.as(w.server(), [&] { w.server()->sendRPC(&m, &out); });
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    in->node = w.client()->nodeAt(0);
    w.as(w.client(), [&] { w.client()->processPacket(in.get()); });
  };
  struct Case {
    const char* what;
    std::function<void()> send;
    bool shown;
  };
  const int32_t musicBefore = w.gc(w.client())->music;
  const Case cases[] = {
      {"line 99", [&] { GameControllerSetMessageRPC m(gc, 99, 0, "line 99", 1.0f); deliver(m); }, false},
      {"text 99999", [&] { GameControllerSetMessageRPC m(gc, 2, 99999, "text id", 1.0f); deliver(m); }, false},
      {"a format as text", [&] { GameControllerSetMessageRPC m(gc, 2, 0, "%s%s%n%s", 1.0f); deliver(m); }, true},
      {"broadcast line 4",
       [&] { GameControllerBroadcastTextRPC m(gc, w.client()->hostUID, 4, 0, "line 4", 1.0f); deliver(m); }, false},
      {"broadcast elsewhere",
       [&] { GameControllerBroadcastTextRPC m(gc, w.client()->hostUID + 1, 2, 0, "not mine", 1.0f); deliver(m); },
       false},
      {"broadcast here",
       [&] { GameControllerBroadcastTextRPC m(gc, w.client()->hostUID, 2, 0, "mine", 1.0f); deliver(m); }, true},
      {"music 8", [&] { GameControllerPlayMusicRPC m(gc, 8); deliver(m); }, false},
      {"music -1", [&] { GameControllerPlayMusicRPC m(gc, -1); deliver(m); }, false},
      {"banner at infinity",
       [&] { GameControllerShowZoneBannerRPC m(gc, Vector3(inf, 0, 0), 100.0f, false); deliver(m); }, false},
      {"shake NaN", [&] { GameControllerBlendCamerasRPC m(gc, nan, 1.0f); deliver(m); }, false},
  };
  const char* texts[] = {"line 99", "text id", "%s%s%n%s", "line 4", "not mine", "mine"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const size_t from = SequencerGame::shown().size();
    cases[i].send();
    const bool shown = SequencerGame::shown().size() > from;
    EXPECT_EQ(shown, cases[i].shown) << cases[i].what;
    // What is shown is the text itself, never filled in as a format.
    if (shown && i < std::size(texts)) {
      EXPECT_EQ(SequencerGame::shown().back().text, texts[i]) << cases[i].what;
    }
  }
  EXPECT_EQ(w.gc(w.client())->music, musicBefore);
  w.game.runSeconds(1.0);
  EXPECT_EQ(w.client()->quitReason, 0);
  EXPECT_EQ(w.gc(w.client())->state, GameController::STATE_WAVE_RUNNING);
}

TEST(GameSequencerDeathTest, AMusicNumberOutsideTheTableIsFatalInOwnCode) {
  EXPECT_EQ(GameController::musicEnum2SoundStream(0), nullptr);
  EXPECT_EXIT(GameController::musicEnum2SoundStream(8), ::testing::ExitedWithCode(255),
              "Should not be here\\.\n Function: GameController::musicEnum2SoundStream");
}
