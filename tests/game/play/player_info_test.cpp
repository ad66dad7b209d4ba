// The player record: extra lives, food and missiles, kill streaks and the
// early kill, a player out of lives, the twelve bonuses, colours, the
// client's prediction, the player's part of a saved game and the input the
// server takes from a player's client.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Global.h"
#include "game/net/Packet.h"
#include "platform/InputCodes.h"
#include "support/RisingTexts.h"
#include "support/ShotGame.h"
#include "support/WorldGame.h"

namespace {
// Runs `fn` on the server's copy of client 0's player, then lets the calls reach the client.
void onServer(WorldGame& w, const std::function<void(PlayerInfo*)>& fn) {
  w.as(w.server(), [&] { fn(w.player(w.server())); });
  w.game.frame();
}
}  // namespace

TEST(PlayerInfo, ExtraLivesAtEachThresholdOnEveryMachine) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  PlayerInfo* p = w.player(w.server());
  EXPECT_EQ(p->extraLifeAt, 1000000);
  EXPECT_EQ(p->extraLifeStep, 1000000);
  onServer(w, [](PlayerInfo* p) { p->addScore(2500000); });
  // On a loaded machine the loopback may hand the client the server's
  // datagrams a frame or two later than the frame that sent them.
  for (int f = 0; f < 20 && w.player(w.client())->score != w.player(w.server())->score; ++f) w.game.frame();
  for (NetRole* r : w.game.roles()) {
    PlayerInfo* q = w.player(r);
    SCOPED_TRACE(w.game.label(r));
    EXPECT_EQ(q->lives, 7);
    EXPECT_EQ(q->extraLifeAt, 3000000);
    EXPECT_EQ(q->score, 2500000 + 2 * 50000);  // each extra life is worth its bonus
  }
}

TEST(PlayerInfo, ExtraLivesNeverRunAwayOnHostileThresholds) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  // A step of 0 becomes the difficulty's step.
  onServer(w, [](PlayerInfo* p) {
    p->setExtraLife(100, 0);
    p->addScore(100);
  });
  EXPECT_EQ(w.player(w.client())->lives, 6);
  EXPECT_EQ(w.player(w.client())->extraLifeAt, 1000100);
  // A step of 1 would give a life per point: at most 100 per score change.
  onServer(w, [](PlayerInfo* p) {
    p->setExtraLife(0, 1);
    p->addScore(5);
  });
  EXPECT_EQ(w.player(w.server())->lives, 106);
  EXPECT_EQ(w.player(w.client())->lives, 106);
  // Thresholds near the top of the range do not wrap round.
  onServer(w, [](PlayerInfo* p) {
    p->setScore(2147480000);
    p->setExtraLife(2147480000, 1000000);
    p->addScore(10);
  });
  PlayerInfo* q = w.player(w.client());
  EXPECT_EQ(q->extraLifeAt, INT32_MAX);
  EXPECT_EQ(q->score, INT32_MAX);
  EXPECT_LE(q->lives, 106 + 100);
}

TEST(PlayerInfo, FoodBuysMissilesUpTo99) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  onServer(w, [](PlayerInfo* p) { p->setFood(49); });
  EXPECT_EQ(w.player(w.client())->missiles, 0);
  onServer(w, [](PlayerInfo* p) { p->setFood(50); });
  EXPECT_EQ(w.player(w.client())->missiles, 1);
  EXPECT_EQ(w.player(w.client())->food, 0);
  onServer(w, [](PlayerInfo* p) {
    p->setMissiles(99);
    p->setFood(50);
  });
  EXPECT_EQ(w.player(w.client())->missiles, 99);
  onServer(w, [](PlayerInfo* p) { p->setMissiles(-5); });
  EXPECT_EQ(w.player(w.client())->missiles, 0);
}

TEST(PlayerInfo, KillStreaksAndTheEarlyKill) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  GameController* gc = w.controller(w.server());
  for (NetRole* r : w.game.roles()) w.controller(r)->planet = 3;
  auto killEverywhere = [&] {
    for (NetRole* r : w.game.roles()) w.as(r, [&] { w.player(r)->registerKill(); });
  };
  struct Case {
    int kills;
    double flight;  // the wave's flight time at the first kill
    int32_t points;
  } cases[] = {
      {3, 10.0, 0},             // three kills: no streak bonus
      {4, 10.0, 400},           // four: "Multi-kill" of 4 x 100 once the streak ends
      {1, 4.9, 3000},           // the first kill before 5 s: "Early bird", planet x 1000
      {1, 5.0, 0},              // at 5 s: nothing
  };
  for (const Case& c : cases) {
    int32_t before = w.player(w.server())->score;
    gc->waveStats.flightTime = c.flight;
    gc->countedKills = 0;
    for (int k = 0; k < c.kills; ++k) {
      killEverywhere();
      gc->countedKills += 1;
      w.game.runSeconds(0.5);
    }
    w.game.runSeconds(1.5);  // the streak ends
    EXPECT_EQ(w.player(w.server())->score - before, c.points) << c.kills << " kills at " << c.flight;
    EXPECT_EQ(w.player(w.client())->score, w.player(w.server())->score);
    EXPECT_EQ(w.player(w.server())->kills, 0);
  }
  EXPECT_EQ(gc->waveStats.largestMultikill, 4);
}

TEST(PlayerInfo, APlayerOutOfLivesScoresNoMore) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  onServer(w, [](PlayerInfo* p) { p->setLives(0); });
  onServer(w, [](PlayerInfo* p) {
    p->addScore(5000);
    p->setLives(3);
  });
  for (NetRole* r : w.game.roles()) {
    EXPECT_EQ(w.player(r)->bOut, 1);
    EXPECT_EQ(w.player(r)->score, 0);
    EXPECT_EQ(w.player(r)->lives, 0);
  }
}

TEST(PlayerInfo, TheTwelveBonuses) {
  struct Case {
    int32_t code, value;
    const char* title;
    int32_t points;
    const char* line;
    uint32_t colour;
    const char* sound;
  } cases[] = {
      {0, 3, "Pecking order", 1500, "1,500", 0x800080FFu, "bonusBeep"},
      {1, 0, "Extra life!", 50000, "50,000", 0x80FF0000u, "extraLife"},
      {2, 0, "Extra missile!", 0, "", 0x80FF0000u, "extraMissile"},
      {3, 0, "Max power!", 100000, "100,000", 0x80FFFFFFu, "bonusBeep"},
      {4, 2, "Laser Cannon", 3000, "3,000", 0x80FF8000u, "bonusBeep"},  // titled with the weapon's name
      {4, 0, "Ion Blaster", 1000, "1,000", 0x80FF8000u, "bonusBeep"},
      {5, 5, "Firepower", 1500, "1,500", 0x80FF8000u, "bonusBeep"},
      {6, 7, "Multi-kill", 700, "700", 0x80FF00FFu, "bonusBeep"},
      {7, 0, "Charity", 0, "", 0x80808080u, "bonusBeep"},
      {8, 0, "Super size me!", 0, "", 0x80FFFF00u, "bonusBeep"},
      {9, 12, "Clean sweep", 600, "600", 0x8000FF00u, "bonusBeep"},
      {10, 0, "Early bird", 4000, "4,000", 0x8000FFFFu, "bonusBeep"},
      {11, 3, "Career medals awarded", 0, "(\x08" "3)", 0xC00000FFu, "bonusBeep"},
  };
  for (const Case& c : cases) {
    PlayerInfo::Bonus b = PlayerInfo::describeBonus(c.code, c.value, 4);
    SCOPED_TRACE(c.code);
    EXPECT_EQ(b.title, c.title);
    EXPECT_EQ(b.points, c.points);
    EXPECT_EQ(b.line, c.line);
    EXPECT_EQ(b.colour, c.colour);
    EXPECT_STREQ(b.sound, c.sound);
  }
  // Points never wrap round.
  EXPECT_EQ(PlayerInfo::describeBonus(0, 2000000000, 0).points, INT32_MAX);
  EXPECT_EQ(PlayerInfo::describeBonus(6, -5, 0).points, -500);
  EXPECT_EQ(PlayerInfo::describeBonus(6, -5, 0).line, "");
}

TEST(PlayerInfo, BonusesAddTheirPointsEverywhere) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  onServer(w, [](PlayerInfo* p) {
    p->giveBonus(9, 20);  // 1,000
    p->giveBonus(2, 0);   // no points
    p->giveBonus(6, -5);  // negative: nothing added
  });
  EXPECT_EQ(w.player(w.server())->score, 1000);
  EXPECT_EQ(w.player(w.client())->score, 1000);
  // A weapon switch to a weapon without a name keeps the bonus's own name.
  onServer(w, [](PlayerInfo* p) { p->giveBonus(4, 7); });
  EXPECT_EQ(w.player(w.server())->score, 9000);
  EXPECT_EQ(w.player(w.client())->score, 9000);
  EXPECT_EQ(PlayerInfo::describeBonus(4, 7, 0).title, "Weapon switch");
  EXPECT_EQ(PlayerInfo::describeBonus(4, -1, 0).title, "Weapon switch");
  // A code no bonus has, asked for by the program's own code, is fatal before
  // anything is sent (a peer's is refused by its receivers).
  for (int32_t bad : {12, -1}) {
    EXPECT_EXIT(w.as(w.server(), [&] { w.player(w.server())->giveBonus(bad, 0); }), ::testing::ExitedWithCode(255),
                "Unknown bonus\n Function: PlayerInfo::local_giveBonus\\(\\)")
        << bad;
  }
  EXPECT_DEATH(w.as(w.server(), [&] { w.player(w.server())->local_giveBonus(12, 0); }), "Unknown bonus");
}

TEST(PlayerInfo, ColoursOfTheFourPlayers) {
  const uint32_t colours[4] = {0xFF0080FFu, 0xFFFF8000u, 0xFF40FF80u, 0xFFFF0080u};
  PlayerInfo p;
  for (int32_t id = 0; id < 4; ++id) {
    p.playerID = id;
    EXPECT_EQ(p.playerID2color(), colours[id]);
  }
  p.playerID = 4;
  EXPECT_DEATH(p.playerID2color(), "playerID<4");
}

TEST(PlayerInfo, PredictionFollowsTheSentInputOneRoundTripLate) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  PlayerInfo* p = w.player(w.client());
  p->inputHistory.clear();
  p->ping = 0.1f;
  double now = w.client()->netTime;
  p->inputHistory.push_back({now - 0.2, Vector3(0, 0, 0)});
  p->inputHistory.push_back({now, Vector3(100, 50, 0)});
  p->predicted = Vector3();
  w.as(w.client(), [&] { p->updatePrediction(0.01); });
  EXPECT_NEAR(p->predicted.x, 50, 1e-3);  // half-way: 0.1 s back of 0.2
  EXPECT_NEAR(p->predictedStep.y, 25, 1e-3);
  EXPECT_EQ(p->stickX, 1.0f);  // 50 units in 0.01 s is far beyond full deflection
  // No time passed: the stick stands still.
  w.as(w.client(), [&] { p->updatePrediction(0.0); });
  EXPECT_EQ(p->stickX, 0.0f);
  EXPECT_EQ(p->stickY, 0.0f);
  // The history of the inputs sent stays bounded.
  for (int i = 0; i < 400; ++i) w.moveFrame(0, 1, 0);
  EXPECT_LE(p->inputHistory.size(), PlayerInfo::MAX_INPUT_HISTORY);
}

TEST(PlayerInfo, SavedProgressComesBackThroughTheCalls) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  onServer(w, [](PlayerInfo* p) {
    p->setScore(123456);
    p->setLives(4);
    p->setFood(20);
    p->setMissiles(7);
    p->setExtraLife(2000000, 1000000);
  });
  ProfileData& profile = global->profiles.getCurrentProfile();
  Packet saved(256);
  saved.mode = Packet::WRITE;
  w.as(w.server(), [&] { w.player(w.server())->serializeProgress(0, &saved); });
  EXPECT_EQ(profile.savedLives, 4);
  // The profile kept fewer lives since: the saved game gives back no more.
  profile.savedLives = 2;
  onServer(w, [](PlayerInfo* p) {
    p->setScore(0);
    p->setFood(0);
  });
  std::unique_ptr<Packet> in(Packet::fromBytes(saved.buffer, saved.size()));
  w.as(w.server(), [&] { w.player(w.server())->serializeProgress(0, in.get()); });
  w.game.frame();
  for (NetRole* r : w.game.roles()) {
    PlayerInfo* q = w.player(r);
    SCOPED_TRACE(w.game.label(r));
    EXPECT_EQ(q->score, 123456);
    EXPECT_EQ(q->lives, 2);
    EXPECT_EQ(q->food, 20);
    EXPECT_EQ(q->missiles, 7);
    EXPECT_EQ(q->extraLifeAt, 2000000);
  }
}


// With unlockable option 2 on, the points a player gets rise green from its
// ship on the clients; with it off, or for no points, nothing rises.
TEST(PlayerInfo, PointsRiseFromTheShipWithTheOptionOn) {
  const struct {
    bool on;
    int32_t points;
    std::vector<std::string> texts;
  } cases[] = {
      {true, 250, {"+250 FF00FF00 0.75"}},
      {false, 250, {}},
      {true, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.on) + " " + std::to_string(c.points));
    WorldGame w;
    ASSERT_TRUE(w.started);
    ASSERT_TRUE(w.untilFlying());
    global->profiles.getCurrentProfile().enabled[2] = c.on ? 1 : 0;
    onServer(w, [&](PlayerInfo* p) { p->addScore(c.points); });
    EXPECT_EQ(risingTexts(w, w.client()), c.texts);
    EXPECT_TRUE(risingTexts(w, w.server()).empty());
    global->profiles.getCurrentProfile().enabled[2] = 0;
  }
}

// ---------------------------------------------------------------- input on the server

namespace {
// One input of a player's client: its buttons and newly pressed key.
struct Input {
  bool fire = false;
  bool missile = false;
  int32_t key = 0;
};

// Has client 0 send `inputs` in its next network tick, in this order: all
// but the last as calls of their own, the last as the tick's own input.
void sendInOneTick(WorldGame& w, const std::vector<Input>& inputs) {
  PlayerInfo* mine = w.player(w.client());
  for (size_t i = 0; i + 1 < inputs.size(); ++i) {
    const Input& in = inputs[i];
    w.as(w.client(), [&] { mine->sendInput(Vector3(), Vector3(), in.fire, in.missile, in.key, uint8_t(in.key), false); });
  }
  mine->bFireHeld = inputs.back().fire ? 1 : 0;
  mine->bMissileHeld = inputs.back().missile ? 1 : 0;
  mine->newKey = inputs.back().key;
  mine->newChar = uint8_t(inputs.back().key);
}

// The pause closed by client i, as its Resume button does; false when a
// machine still shows it 30 frames later.
bool closePause(WorldGame& w, int i = 0) {
  if (Context* shown = w.root(w.client(i))->getSharedOverlay()) {
    const int32_t id = shown->objectUID;
    w.as(w.client(i), [&] { w.root(w.client(i))->closeSharedOverlay(id); });
  }
  auto shown = [&] {
    for (NetRole* r : w.game.roles())
      if (w.root(r)->getSharedOverlay()) return true;
    return false;
  };
  for (int f = 0; f < 30 && shown(); ++f) w.game.frame();
  return !shown();
}
}  // namespace

// A guest's tap and the quiet input after it reach the host in one tick (a
// late datagram, a slow frame): the tap still counts, once.
TEST(PlayerInfo, ATapAndTheQuietInputAfterItInOneTickStillCount) {
  HeadlessGame::Options o = EngineShotGame::engineOptions();  // the pause needs its sprites
  o.netTickInterval = 0.05;  // frames between the ticks, as in a game
  EngineShotGame w(o);
  ASSERT_TRUE(w.flying);
  PlayerInfo* onServer = w.player(w.server());
  w.as(w.server(), [&] { onServer->setMissiles(2); });
  w.game.runSeconds(0.2);
  const size_t shotsBefore = w.shots(w.server()).size();

  // Fire and the missile pressed, then let go.
  sendInOneTick(w, {{true, true, 0}, {}});
  w.game.runSeconds(0.3);
  EXPECT_GT(w.shots(w.server()).size(), shotsBefore) << "the shot went out";
  EXPECT_EQ(onServer->missiles, 1) << "one missile went out";
  EXPECT_EQ(onServer->bFire, 0) << "and fire is let go";

  // Escape, then no key.
  sendInOneTick(w, {{false, false, InputCodes::DIK_ESCAPE}, {}});
  w.game.runSeconds(0.3);
  EXPECT_NE(w.root(w.server())->getSharedOverlay(), nullptr) << "the pause opened";
}

// What the server reads after each tick of a player's inputs: a button held
// in any input of the tick, a press or release any of them made against the
// input before it, and the first key of the tick.
TEST(PlayerInfo, TheServerReadsEachTickOfInputsAsAWhole) {
  const Input none, fire{true, true, 0}, keyA{false, false, InputCodes::DIK_A}, keyB{false, false, InputCodes::DIK_B};
  struct Read {
    uint8_t held, pressed, released;
    int32_t key;
  };
  const struct Case {
    const char* what;
    std::vector<std::vector<Input>> ticks;
    std::vector<Read> reads;
  } cases[] = {
      {"pressed, held, let go, one input a tick",
       {{fire}, {fire}, {none}, {none}},
       {{1, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}},
      {"a tap in one tick", {{fire, none}, {none}}, {{1, 1, 1, 0}, {0, 0, 0, 0}}},
      {"let go and pressed again in one tick", {{fire}, {none, fire}, {fire}}, {{1, 1, 0, 0}, {1, 1, 1, 0}, {1, 0, 0, 0}}},
      {"the first key of a tick", {{keyA, keyB}, {none, keyB}, {none}}, {{0, 0, 0, InputCodes::DIK_A}, {0, 0, 0, InputCodes::DIK_B}, {0, 0, 0, 0}}},
  };
  WorldGame w;
  ASSERT_TRUE(w.started);
  PlayerInfo* p = w.player(w.server());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every frame is a network tick: what the client sends in one frame the
    // server reads in the next.
    for (size_t t = 0; t <= c.ticks.size(); ++t) {
      if (t < c.ticks.size()) sendInOneTick(w, c.ticks[t]);
      w.game.frame();
      if (t == 0) continue;
      const Read& r = c.reads[t - 1];
      SCOPED_TRACE("tick " + std::to_string(t));
      EXPECT_EQ(p->bFire, r.held);
      EXPECT_EQ(p->bFirePressed, r.pressed);
      EXPECT_EQ(p->bFireReleased, r.released);
      EXPECT_EQ(p->bMissile, r.held);
      EXPECT_EQ(p->bMissilePressed, r.pressed);
      EXPECT_EQ(p->bMissileReleased, r.released);
      EXPECT_EQ(p->lastKey, r.key);
      EXPECT_EQ(p->lastChar, uint8_t(r.key));
    }
    w.game.frame();  // the client's quiet input after the case
  }
}

// Several inputs of a player reach the server in one tick, in this order:
// a pause key wins over any other key among them, and the first pause key
// over a second; among other keys the first stays.
TEST(PlayerInfo, APauseKeyWinsOverTheOtherKeysOfItsTick) {
  using namespace InputCodes;
  const Input a{false, false, DIK_A}, b{false, false, DIK_B}, escape{false, false, DIK_ESCAPE},
      pause{false, false, DIK_PAUSE};
  const struct Case {
    const char* what;
    std::vector<Input> tick;
    int32_t read;
    bool pauses;
  } cases[] = {
      {"a key, then Escape", {a, escape}, DIK_ESCAPE, true},
      {"Escape, then a key", {escape, a}, DIK_ESCAPE, true},
      {"a key, then Pause", {a, pause}, DIK_PAUSE, true},
      {"two keys, then Escape, then a quiet input", {a, b, escape, {}}, DIK_ESCAPE, true},
      {"Escape, then Pause", {escape, pause}, DIK_ESCAPE, true},
      {"two other keys", {a, b}, DIK_A, false},
  };
  EngineShotGame w;  // the pause needs its sprites
  ASSERT_TRUE(w.flying);
  PlayerInfo* p = w.player(w.server());
  RootObject* root = w.root(w.server());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sendInOneTick(w, c.tick);
    w.game.frame();  // the client sends
    w.game.frame();  // the server reads
    EXPECT_EQ(p->lastKey, c.read);
    EXPECT_EQ(p->lastChar, uint8_t(c.read));
    EXPECT_EQ(root->getSharedOverlay() != nullptr, c.pauses) << "the pause opened";
    ASSERT_TRUE(closePause(w));
    w.game.frame();  // the input that paused is dropped
  }
}

namespace {
// A game whose clients read the engine's keyboard and take the network every
// 0.05 s, as in the program: a solo game, two players at one keyboard (the
// second client plays with player 2's keys) or a local-network game of the
// host's own client and a guest. What the server reads from each client's
// player, input by input, is kept.
struct KeyboardGame : EngineShotGame {
  struct Read {
    int32_t key;
    uint8_t fire, firePressed, fireReleased;
    float moveX;
  };
  static HeadlessGame::Options keyboardOptions(int gameType) {
    HeadlessGame::Options o = engineOptions(gameType == NetRole::GAME_LOCAL ? 1 : 2, gameType);
    o.netTickInterval = 0.05;
    return o;
  }
  explicit KeyboardGame(int gameType) : EngineShotGame(keyboardOptions(gameType)) {
    if (gameType == NetRole::GAME_TWO_PLAYERS) client(1)->bSecondLocalPlayer = 1;
    reads.resize(size_t(game.clientCount()));
    game.onNetworkTick = [this](NetRole* r) {
      if (r != server()) return;
      for (int i = 0; i < game.clientCount(); ++i) {
        PlayerInfo* p = player(server(), i);
        if (p && p->lastInputFrame == server()->netTime)
          reads[size_t(i)].push_back({p->lastKey, p->bFire, p->bFirePressed, p->bFireReleased, p->frameMove.x});
      }
    };
  }
  ~KeyboardGame() { game.onNetworkTick = nullptr; }

  // Frames until client i has just sent an input: what the next frames
  // press goes out together in its next one.
  void untilSent(int i) {
    do game.frame();
    while (!client(i)->tickedThisFrame);
  }
  // One frame for each set of keys held in it, then every key let go.
  void hold(const std::vector<std::vector<int>>& frames) {
    for (const std::vector<int>& keys : frames) {
      game.holdKeys(keys);
      game.frame();
    }
    game.holdKeys({});
  }
  // The keys read from client i's player since `from`.
  std::vector<int32_t> keysRead(int i, size_t from = 0) {
    std::vector<int32_t> keys;
    for (size_t n = from; n < reads[size_t(i)].size(); ++n)
      if (reads[size_t(i)][n].key) keys.push_back(reads[size_t(i)][n].key);
    return keys;
  }
  Context* serverOverlay() { return root(server())->getSharedOverlay(); }

  std::vector<std::vector<Read>> reads;
};
}  // namespace

// A player taps a key and Escape (or Pause) within one input of the client:
// the pause key is what the input carries, and the pause opens, for a solo
// player, the second of two players at one keyboard and a network guest.
TEST(PlayerInfo, EscapeOrPauseJustAfterAnotherKeyOpensThePause) {
  using namespace InputCodes;
  const struct Game {
    int gameType;
    int client;  // the client whose player is watched
    const char* what;
  } games[] = {
      {NetRole::GAME_LOCAL, 0, "solo"},
      {NetRole::GAME_TWO_PLAYERS, 1, "the second player at one keyboard"},
      {NetRole::GAME_LAN, 1, "a guest"},
  };
  // The keys held in each frame after an input went out; the client sends
  // every fourth frame, so all of them go out in its next input.
  const struct Case {
    const char* what;
    std::vector<std::vector<int>> frames;
    int32_t read;
  } cases[] = {
      {"A one frame before Escape", {{DIK_A}, {DIK_ESCAPE}}, DIK_ESCAPE},
      {"F9 two frames before Escape", {{DIK_F9}, {}, {DIK_ESCAPE}}, DIK_ESCAPE},
      {"F9 three frames before Escape", {{DIK_F9}, {}, {}, {DIK_ESCAPE}}, DIK_ESCAPE},
      {"A and Pause going down in one frame", {{DIK_A, DIK_PAUSE}}, DIK_PAUSE},
      {"Escape one frame before A", {{DIK_ESCAPE}, {DIK_A}}, DIK_ESCAPE},
  };
  for (const Game& g : games) {
    SCOPED_TRACE(g.what);
    KeyboardGame w(g.gameType);
    ASSERT_TRUE(w.flying);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      w.untilSent(g.client);
      const size_t from = w.reads[size_t(g.client)].size();
      w.hold(c.frames);
      w.game.runSeconds(0.2);
      EXPECT_EQ(w.keysRead(g.client, from), std::vector<int32_t>{c.read});
      EXPECT_NE(w.serverOverlay(), nullptr) << "the pause opened";
      ASSERT_TRUE(closePause(w, g.client));
    }
  }
}

// Fire and a direction held while another key and Escape are tapped: they
// act as held in every input, the pause opens, and the held keys are not
// new keys again.
TEST(PlayerInfo, KeysHeldWhileEscapeIsTappedStayHeld) {
  using namespace InputCodes;
  KeyboardGame w(NetRole::GAME_LOCAL);
  ASSERT_TRUE(w.flying);
  const int32_t* keys = global->configuration.keys;
  const int fire = keys[Configuration::KEY_FIRE], left = keys[Configuration::KEY_LEFT];
  w.untilSent(0);
  const size_t from = w.reads[0].size();
  std::vector<std::vector<int>> frames = {{fire, left}, {fire, left, DIK_A}, {fire, left, DIK_ESCAPE}};
  frames.resize(16, {fire, left});  // three more inputs with both held
  w.hold(frames);
  w.game.runSeconds(0.2);
  EXPECT_NE(w.serverOverlay(), nullptr) << "the pause opened";
  // From the first input with fire held (the input sent before the keys
  // reaches the server while they are held).
  auto first = std::find_if(w.reads[0].begin() + std::ptrdiff_t(from), w.reads[0].end(),
                            [](const KeyboardGame::Read& r) { return r.fire != 0; });
  const std::vector<KeyboardGame::Read> reads(first, w.reads[0].end());
  ASSERT_GE(reads.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("input " + std::to_string(i));
    EXPECT_EQ(reads[i].key, i == 0 ? DIK_ESCAPE : 0);
    EXPECT_EQ(reads[i].fire, 1);
    EXPECT_EQ(reads[i].firePressed, i == 0 ? 1 : 0);
    EXPECT_LT(reads[i].moveX, 0.0f);
  }
  EXPECT_EQ(reads[4].fire, 0);
  EXPECT_EQ(reads[4].fireReleased, 1);
}
