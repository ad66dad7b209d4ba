// The ship in the running program: a game started inside it as the network
// screen starts one (a server and local clients over the emulated
// connection), flown with the keyboard, its five states and their timings,
// the bonuses' sounds, who plays positioned sounds, and a picture of it.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "game/records/Configuration.h"
#include "game/play/GameController.h"
#include "engine/Renderable.h"
#include "game/core/Global.h"
#include "game/widgets/ContextBackground.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/net/Client.h"
#include "game/net/NetConnection.h"
#include "game/net/Server.h"
#include "platform/InputCodes.h"
#include "support/GameHarness.h"
#include "support/LocalGame.h"
#include "support/PictureFiles.h"
#include "support/StandInResources.h"

namespace {
class ShipInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    game.start();
    loadStandInResources({"spaceship", "networkPredictor", "speechBubble", "extraLife", "extraMissile", "bonusBeep",
                          "overheat", "explosionPlayer", "speechBeep", "messageBeep", "bulletDefault",
                          "defaultWeaponSound", "smoke", "explosion", "flareBig", "spark", "starfield",
                          "starfieldHyperspace", "hud", "progressBoss", "fontSmall", "fontSmallOutline", "fontMedium", "fontLarge", "scoreboard", "overheatBeep",
                          "exhaustSpaceship", "circleBlur", "ring"});
    game.runFrames(1);
  }
  void TearDown() override {
    if (!global || game.closed() || !local) return;
    game.screens()->remove(local);
    delete local;
  }
  void play(int gameType, int players) {
    local = new LocalGame(gameType, players);
    game.screens()->push(local);
    ASSERT_TRUE(game.runUntil([&] { return local->ship(local->clients.back(), players - 1) != nullptr; }, 300));
    // The game's star backdrop is hidden: the pictures hold the ships alone.
    for (Client* c : local->clients)
      for (KezBase* f = RootObject::of(c)->getGameController()->getBackground()->firstKezChild(); f; f = f->nextKezSibling())
        if (auto* r = dynamic_cast<Renderable*>(f)) r->bHidden = 1;
  }
  // Frames until client i's ship is in `state` on the server; the frame number.
  int untilState(int i, int32_t state, int maxFrames = 400) {
    game.runUntil([&] { return local->ship(local->server, i)->state == state; }, maxFrames);
    return game.frame();
  }
  int soundsNamed(const std::string& name) const {
    int n = 0;
    for (const GameHarness::SoundStart& s : game.soundsStarted()) n += s.name == name;
    return n;
  }

  GameHarness game;
  LocalGame* local = nullptr;
};
}  // namespace

TEST_F(ShipInTheProgram, FliesWithTheKeysInItsAreaThroughItsFiveStates) {
  // A network game, so that a player out of lives waits to play along.
  play(NetRole::GAME_LAN, 1);
  Client* client = local->clients[0];
  PlayerObject* ship = local->ship(local->server, 0);
  ASSERT_EQ(ship->state, PlayerObject::STATE_ENTERING);
  const double period = 0.015;
  int entered = game.frame();
  int arrived = untilState(0, PlayerObject::STATE_ARRIVING);
  int flying = untilState(0, PlayerObject::STATE_FLYING);
  EXPECT_NEAR((arrived - entered) * period, 1.0, 0.05);
  EXPECT_NEAR((flying - arrived) * period, 1.0, 0.05);

  // Right and up held: the ship goes to its corner and stays there.
  const int32_t* keys = global->configuration.keys;
  game.keyDown(game.frame(), keys[Configuration::KEY_RIGHT]);
  game.keyDown(game.frame(), keys[Configuration::KEY_UP]);
  float highestX = -1000, highestY = -1000;
  for (int i = 0; i < 300; ++i) {
    game.runFrames(1);
    highestX = std::max(highestX, ship->serverPos.x);
    highestY = std::max(highestY, ship->serverPos.y);
    ASSERT_LE(ship->position.x, 380.0f);
    ASSERT_LE(ship->position.y, 240.0f);
  }
  EXPECT_EQ(highestX, 380.0f);
  EXPECT_EQ(highestY, 240.0f);
  PlayerObject* seen = local->ship(client, 0);
  EXPECT_EQ(seen->serverPos.x, 380.0f);
  EXPECT_EQ(seen->serverPos.y, 240.0f);
  EXPECT_GT(seen->bank, 0.9f);  // leaning into the move
  std::string picture = game.userFile("ship.bmp");
  game.screenshotAt(game.frame(), picture);
  game.runFrames(1);
  // The ship in its corner: its hull's light grey near (380, 240) of the view.
  MemoryImageFile::Decoded shot = decodePictureFile(picture);
  ASSERT_EQ(shot.width, 800);
  ASSERT_EQ(shot.height, 600);
  // Pixels by view units: origin at the centre, y up.
  auto rgb = [&](int x, int y) { return shot.pixels[size_t(300 - y) * 800 + size_t(x + 400)] & 0x00FFFFFFu; };
  int lit = 0;
  for (int y = 225; y <= 255; ++y)
    for (int x = 365; x <= 395; ++x) lit += rgb(x, y) != 0;
  EXPECT_GT(lit, 100);
  EXPECT_EQ(rgb(0, 0), 0u);  // nothing else in the world
  if (const char* keep = std::getenv("QMX_KEEP_PICTURES"))
    std::filesystem::copy_file(picture, std::string(keep) + "/ship.bmp",
                               std::filesystem::copy_options::overwrite_existing);
  game.keyUp(game.frame(), keys[Configuration::KEY_RIGHT]);
  game.keyUp(game.frame(), keys[Configuration::KEY_UP]);
  game.runFrames(2);

  // Its last life lost in a collision (the call runs on every machine):
  // dying for 1 s, then out.
  global->netRole = local->server;
  local->player(local->server, 0)->setLives(1);
  ship->netCollide(ship->firstShape(), ship->firstShape());
  global->netRole = nullptr;
  int died = game.frame();
  EXPECT_EQ(ship->state, PlayerObject::STATE_DYING);
  int out = untilState(0, PlayerObject::STATE_OUT);
  EXPECT_NEAR((out - died) * period, 1.0, 0.05);
  game.runFrames(5);  // the next network tick brings it to the client
  EXPECT_EQ(local->ship(client, 0)->state, PlayerObject::STATE_OUT);
  // A running wave whose only player is out is lost: the ship stays down
  // (with another player in, fire would bring it back).
  RootObject::of(local->server)->getGameController()->state = GameController::STATE_WAVE_RUNNING;
  RootObject::of(client)->getGameController()->state = GameController::STATE_WAVE_RUNNING;
  game.keyPress(game.frame(), keys[Configuration::KEY_FIRE]);
  game.runFrames(10);
  EXPECT_EQ(RootObject::of(local->server)->getGameController()->state, GameController::STATE_GAME_LOST);
  EXPECT_EQ(ship->state, PlayerObject::STATE_OUT);
  EXPECT_EQ(soundsNamed("explosionPlayer"), 1);
}

TEST_F(ShipInTheProgram, BonusesSoundOnThePlayersOwnMachine) {
  play(NetRole::GAME_LOCAL, 1);
  global->netRole = local->server;
  PlayerInfo* p = local->player(local->server, 0);
  p->giveBonus(1, 0);
  p->giveBonus(2, 0);
  p->giveBonus(9, 3);
  global->netRole = nullptr;
  game.runFrames(10);
  std::vector<std::string> names;
  for (const GameHarness::SoundStart& s : game.soundsStarted())
    if (s.name == "extraLife" || s.name == "extraMissile" || s.name == "bonusBeep") names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"extraLife", "extraMissile", "bonusBeep"}));
}

TEST_F(ShipInTheProgram, OnlyTheFirstLocalPlayersMachinePlaysPositionedSounds) {
  // Two players at one computer: the server and the second player's client
  // play no positioned sound, the first player's client plays each once.
  play(NetRole::GAME_TWO_PLAYERS, 2);
  ASSERT_TRUE(game.runUntil([&] { return local->ship(local->server, 1)->state == PlayerObject::STATE_FLYING; }, 400));
  global->netRole = local->server;
  local->ship(local->server, 0)->setHeat(0.0f);
  local->ship(local->server, 1)->setHeat(0.0f);
  global->netRole = nullptr;
  game.runFrames(10);
  EXPECT_EQ(soundsNamed("overheat"), 2);  // one per ship, both on the first client
}
