// Progress saved by a solo game after every wave and planet and restored at
// the next start: the console lines, what the wave and planet files hold,
// the fall-back to the planet checkpoint when the wave file is corrupted,
// and saved games that hold no playable game.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/records/ProfileData.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "support/NetTestKit.h"
#include "support/TempDir.h"
#include "support/WorldGame.h"

namespace {

// A Global the test owns, so that one profile outlives several games.
struct OwnGlobal {
  OwnGlobal() {
    if (!global) {
      owned = std::make_unique<Global>();
      global = owned.get();
    }
    ProfileData& p = global->profiles.getCurrentProfile();
    p.hasSavegame[0] = p.hasSavegame[1] = 0;
  }
  // The next test starts as a new run would: no saved game, no kept copy of
  // a refused one, nothing refused.
  ~OwnGlobal() {
    ProfileData& p = global->profiles.getCurrentProfile();
    for (int type : {0, 1})
      for (const char* suffix : {"", ".damaged"}) std::filesystem::remove(p.getSavegameFile(type) + suffix);
    p.hasSavegame[0] = p.hasSavegame[1] = 0;
    p.savegameRefused[0] = p.savegameRefused[1] = false;
    if (owned) global = nullptr;
  }
  ProfileData& profile() { return global->profiles.getCurrentProfile(); }
  std::unique_ptr<Global> owned;
};

// A captured line ends with `end`.
bool lineEnds(const NetLogCapture& log, const std::string& end) {
  for (const std::string& l : log.lines)
    if (l.size() >= end.size() && l.compare(l.size() - end.size(), end.size(), end) == 0) return true;
  return false;
}

// A solo game that runs its states.
HeadlessGame::Options running() {
  HeadlessGame::Options o = WorldGame::options();
  o.sequencer = true;
  return o;
}

// The server takes every wave away as soon as it starts, so each wave is
// won at once.
void emptyWaves(WorldGame& w) {
  GameController* gc = w.controller(w.server());
  KezBase* waves = gc ? gc->getLayer(GameController::WAVE_LAYER) : nullptr;
  if (!waves || !waves->firstKezChild()) return;
  std::vector<KezBase*> all;
  for (KezBase* c = waves->firstKezChild(); c; c = c->nextKezSibling()) all.push_back(c);
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    for (KezBase* c : all) w.root(w.server())->destroyObject(c);
  });
}

bool runUntil(WorldGame& w, const std::function<bool()>& done, int maxFrames) {
  for (int f = 0; f < maxFrames && !done(); ++f) {
    emptyWaves(w);
    w.game.frame();
  }
  return done();
}

// stage, planet, wave of a saved game's packet.
std::vector<int32_t> heldProgress(const Packet& saved) {
  std::unique_ptr<Packet> p(Packet::fromBytes(saved.buffer, saved.size()));
  std::vector<int32_t> out(3);
  for (int32_t& n : out) p->doInt(&n);
  return out;
}

// A saved game as the sequencer writes it, with the player's part.
std::string savedGame(int32_t type, const std::vector<int32_t>& numbers, double progress = 0.5,
                      int32_t statsCounter = 0, int32_t lives = 3, int32_t weaponType = 0) {
  Packet p(1024);
  p.mode = Packet::WRITE;
  for (int32_t n : numbers) p.doInt(&n);
  for (double f : {progress, 0.25}) p.doFloat32(&f);
  int32_t reserved = 0;
  p.doInt(&reserved);
  if (type == 0) {
    CareerStats stats;
    stats.coinsSpawned = statsCounter;
    uint8_t image[CareerStats::IMAGE_SIZE];
    stats.writeImage(image);
    for (int i = 0; i < 2; ++i) p.doBytes(image, int(sizeof image));
    int32_t player[6] = {1000, lives, 3, 2, 20000, 10000};
    for (int32_t& n : player) p.doInt(&n);
  }
  int32_t weapon[2] = {weaponType, 2};
  for (int32_t& n : weapon) p.doInt(&n);
  return std::string(reinterpret_cast<char*>(p.buffer), size_t(p.size()));
}

std::unique_ptr<Packet> packetOf(const std::string& bytes) {
  return std::unique_ptr<Packet>(Packet::fromBytes(bytes.data(), int(bytes.size())));
}

}  // namespace

TEST(GameProgressSaves, WavesAndPlanetsAreSavedAndTheNextStartGoesOnFromThem) {
  OwnGlobal g;
  NetLogCapture log;
  {
    WorldGame w(running());
    ASSERT_TRUE(w.started);
    // Every wave is taken away, so each is won as it starts.
    ASSERT_TRUE(runUntil(w, [&] { return log.contains("Saving progress: WAVE (12)"); }, 200000));
    w.game.runSeconds(0.1);
  }
  for (int stage = 1; stage <= 12; ++stage)
    EXPECT_TRUE(lineEnds(log, "GameController::local_onStateChange |   Wave is now " + std::to_string(stage))) << stage;
  EXPECT_FALSE(lineEnds(log, "Saving progress: WAVE (1)"));
  for (int stage = 2; stage <= 12; ++stage)
    EXPECT_TRUE(log.contains("S       GameController::local_onStateChange |   Saving progress: WAVE (" +
                             std::to_string(stage) + ")"))
        << stage;
  EXPECT_TRUE(log.contains("Saving progress: PLANET (2)"));
  EXPECT_FALSE(log.contains("Saving progress: PLANET (1)"));
  std::unique_ptr<Packet> waveFile = g.profile().loadSavegamePacket(ProfileData::SAVEGAME_WAVE);
  std::unique_ptr<Packet> planetFile = g.profile().loadSavegamePacket(ProfileData::SAVEGAME_PLANET);
  ASSERT_TRUE(waveFile && planetFile);
  EXPECT_EQ(heldProgress(*waveFile), (std::vector<int32_t>{12, 2, 1}));
  EXPECT_EQ(heldProgress(*planetFile), (std::vector<int32_t>{11, 2, 0}));
  EXPECT_TRUE(GameController::isValidSavedGame(*waveFile, 0));
  EXPECT_TRUE(GameController::isValidSavedGame(*planetFile, 1));

  // The next start restores the wave and goes on with stage 13.
  log.lines.clear();
  {
    WorldGame w(running());
    ASSERT_TRUE(w.started);
    EXPECT_TRUE(log.contains("Found savegame type 0."));
    EXPECT_TRUE(log.contains("S       GameController::local_construct |   Restored wave progress..."));
    EXPECT_EQ(w.controller(w.client())->stage, 12);
    EXPECT_EQ(w.controller(w.client())->planet, 2);
    EXPECT_EQ(w.controller(w.client())->wave, 1);
    ASSERT_TRUE(runUntil(w, [&] { return log.contains("Wave is now 13"); }, 5000));
    EXPECT_FALSE(lineEnds(log, "Wave is now 2"));
  }

  // A wave file whose bytes were changed: the planet checkpoint is used.
  const std::string wavePath = g.profile().getSavegameFile(ProfileData::SAVEGAME_WAVE);
  {
    std::fstream f(wavePath, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(20);
    f.put('\x7f');
  }
  g.profile().hasSavegame[0] = 1;
  g.profile().hasSavegame[1] = 1;
  log.lines.clear();
  {
    WorldGame w(running());
    ASSERT_TRUE(w.started);
    EXPECT_TRUE(log.contains("Found savegame type 1."));
    EXPECT_TRUE(log.contains("Starting from planet checkpoint..."));
    EXPECT_EQ(w.controller(w.client())->stage, 11);
    EXPECT_EQ(w.controller(w.client())->planet, 2);
    EXPECT_EQ(w.controller(w.client())->wave, 0);
  }
}

TEST(GameProgressSaves, SavedGamesThatHoldNoPlayableGameAreRefused) {
  struct Case {
    const char* what;
    int32_t type;
    std::string bytes;
    bool valid;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"a wave of planet 3", 0, savedGame(0, {24, 3, 3, 1}), true},
      {"a planet checkpoint", 1, savedGame(1, {31, 4, 0, 2}), true},
      {"the opening stage", 0, savedGame(0, {0, 0, 0, 0}), true},
      {"planet 40", 0, savedGame(0, {24, 40, 3, 1}), false},
      {"planet -1", 0, savedGame(0, {24, -1, 3, 1}), false},
      {"wave 12", 0, savedGame(0, {33, 3, 12, 1}), false},
      {"wave 1 of the opening stage", 0, savedGame(0, {1, 0, 1, 1}), false},
      {"a stage that is not the wave's", 0, savedGame(0, {25, 3, 3, 1}), false},
      {"difficulty 5", 0, savedGame(0, {24, 3, 3, 5}), false},
      {"progress NaN", 0, savedGame(0, {24, 3, 3, 1}, nan), false},
      {"a negative statistic", 0, savedGame(0, {24, 3, 3, 1}, 0.5, -4), false},
      {"negative lives", 0, savedGame(0, {24, 3, 3, 1}, 0.5, 0, -1), false},
      {"weapon type 7", 0, savedGame(0, {24, 3, 3, 1}, 0.5, 0, 3, 7), false},
      {"weapon type 7 at a checkpoint", 1, savedGame(1, {31, 4, 0, 2}, 0.5, 0, 3, 7), false},
      {"cut short", 0, savedGame(0, {24, 3, 3, 1}).substr(0, 40), false},
      {"empty", 1, std::string(), false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Packet> p = packetOf(c.bytes.empty() ? std::string(1, '\0') : c.bytes);
    if (c.bytes.empty()) p->length = 0;
    EXPECT_EQ(GameController::isValidSavedGame(*p, c.type), c.valid) << c.what;
  }
}

TEST(GameProgressSaves, AnInvalidWaveSaveFallsBackToThePlanetAndThenToANewGame) {
  OwnGlobal g;
  g.profile().savedLives = 5;
  g.profile().savedWeaponLevel = 10;
  const std::string badWave = savedGame(0, {33, 3, 12, 1});
  const std::string planet = savedGame(1, {31, 4, 0, 2});
  ASSERT_TRUE(g.profile().saveSavegamePacket(0, *packetOf(badWave)));
  ASSERT_TRUE(g.profile().saveSavegamePacket(1, *packetOf(planet)));
  const std::string wavePath = g.profile().getSavegameFile(0);
  const std::string waveFile = readWholeFile(wavePath);
  NetLogCapture log;
  {
    WorldGame w(running());
    ASSERT_TRUE(w.started);
    EXPECT_TRUE(log.contains("RootObject::loadSavedGame(): Invalid saved game. Discarding."));
    // Kept aside, so that the saves of this game may write over it; until
    // then it stays as it is.
    EXPECT_EQ(readWholeFile(wavePath + ".damaged"), waveFile);
    EXPECT_EQ(readWholeFile(wavePath), waveFile);
    EXPECT_TRUE(log.contains("Found savegame type 1."));
    EXPECT_TRUE(log.contains("Starting from planet checkpoint..."));
    EXPECT_EQ(w.controller(w.server())->planet, 4);
    EXPECT_EQ(w.controller(w.server())->stage, 31);
    EXPECT_EQ(w.controller(w.server())->difficulty, 2);
  }
  // Both bad: a new game.
  ASSERT_TRUE(g.profile().saveSavegamePacket(1, *packetOf(savedGame(1, {31, 40, 0, 2}))));
  log.lines.clear();
  {
    WorldGame w(running());
    ASSERT_TRUE(w.started);
    EXPECT_FALSE(log.contains("Found savegame"));
    EXPECT_FALSE(log.contains("Starting from planet checkpoint..."));
    EXPECT_EQ(w.controller(w.server())->planet, 0);
    EXPECT_EQ(w.controller(w.server())->stage, 0);
    w.game.runSeconds(0.1);
    EXPECT_EQ(w.controller(w.client())->state, GameController::STATE_ARRIVAL);
  }
}
