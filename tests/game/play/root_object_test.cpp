// The root of the world: players joining and leaving with their ids, at most
// four players, the find operations, saved games found at the start, the
// shared pause overlay that freezes the world, and the sequencer's world
// built alike on every machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Context.h"
#include "engine/ContextBlender.h"
#include "game/core/Global.h"
#include "game/widgets/ContextBackground.h"
#include "game/play/ContextGame.h"
#include "game/net/NetLog.h"
#include "game/net/Node.h"
#include "game/net/Packet.h"
#include "support/NetTestKit.h"
#include "support/WorldGame.h"

namespace {
Node* nodeOf(WorldGame& w, int i) { return w.server()->findNodeByUID(w.client(i)->hostUID); }
}  // namespace

TEST(RootObject, PlayersTakeTheSmallestFreeIdAndLeaveWithTheirShips) {
  WorldGame w(WorldGame::options(4));
  ASSERT_TRUE(w.started);
  RootObject* root = w.root(w.server());
  EXPECT_EQ(root->countPlayers(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.player(w.server(), i)->playerID, i);
  int32_t shipId = w.ship(w.server(), 2)->objectUID;
  NetLogCapture log;
  w.as(w.server(), [&] { root->server_playerDisconnected(nodeOf(w, 2)); });
  w.game.frame();
  EXPECT_TRUE(log.contains("Player '" + nodeOf(w, 2)->name + "' left."));
  for (NetRole* r : w.game.roles()) {
    EXPECT_EQ(w.root(r)->countPlayers(), 3) << w.game.label(r);
    EXPECT_EQ(r->lookupObject(shipId), nullptr) << w.game.label(r);
  }
  // Ids 0, 1 and 3 are used: 2 is free at once.
  EXPECT_EQ(root->getAvailablePlayerID(), 2);
  // A connection whose player was never built leaves a log line, nothing more.
  w.as(w.server(), [&] { root->server_playerDisconnected(nodeOf(w, 2)); });
  EXPECT_TRUE(log.contains("left before joining the game."));
  EXPECT_EQ(root->countPlayers(), 3);
}

TEST(RootObject, AFifthPlayerIsRefused) {
  HeadlessGame::Options o = WorldGame::options(5);
  HeadlessGame game(o);
  EXPECT_FALSE(game.start(300));
  EXPECT_EQ(game.server().getNodeCount(), 4);
  EXPECT_EQ(RootObject::of(&game.server())->countPlayers(), 4);
  EXPECT_EQ(game.client(4).root, nullptr);
}

TEST(RootObject, FindsPlayersByHostAndRole) {
  WorldGame w(WorldGame::options(2, 2));
  ASSERT_TRUE(w.started);
  for (int i = 0; i < 2; ++i) {
    w.as(w.client(i), [&] {
      EXPECT_EQ(w.root(w.client(i))->findLocalPlayerInfo(), w.player(w.client(i), i));
    });
  }
  EXPECT_EQ(w.root(w.server())->findPlayerInfoByHost(12345), nullptr);
  w.as(w.server(), [&] {
    PlayerInfo* picked = w.root(w.server())->findRandomPlayerInfo_local();
    EXPECT_TRUE(picked == w.player(w.server(), 0) || picked == w.player(w.server(), 1));
  });
  EXPECT_DEATH(w.as(w.server(), [&] { w.root(w.server())->findLocalPlayerInfo(); }), "isClient");
  EXPECT_DEATH(w.as(w.server(), [&] { w.root(w.server())->findSoloPlayerInfo(); }), "GAME_LOCAL");
}

TEST(RootObject, ASavedWaveIsPreferredToASavedPlanet) {
  // A player's progress at a wave and at a planet, as the sequencer saves them.
  auto savedGame = [](int32_t stage, int32_t planet, int32_t wave, int32_t score) {
    Packet p(512);
    p.mode = Packet::WRITE;
    int32_t numbers[4] = {stage, planet, wave, 1};
    for (int32_t& n : numbers) p.doInt(&n);
    for (double progress : {0.5, 0.25}) p.doFloat32(&progress);
    int32_t reserved = 0;
    p.doInt(&reserved);
    uint8_t stats[2 * CareerStats::IMAGE_SIZE] = {};
    p.doBytes(stats, sizeof stats);
    int32_t player[6] = {score, 3, 10, 4, 2000000, 1000000};
    for (int32_t& n : player) p.doInt(&n);
    int32_t weapon[2] = {0, 6};
    for (int32_t& n : weapon) p.doInt(&n);
    return p.size() ? std::string(reinterpret_cast<char*>(p.buffer), size_t(p.size())) : std::string();
  };
  // The profile is filled before the game starts (the game then takes this Global).
  HeadlessGame::Options o = WorldGame::options(1, 0);
  std::unique_ptr<Global> owned;
  if (!global) {
    owned = std::make_unique<Global>();
    global = owned.get();
  }
  ProfileData& profile = global->profiles.getCurrentProfile();
  profile.savedLives = 5;
  profile.savedWeaponLevel = 10;
  std::string wave = savedGame(24, 3, 3, 777);
  std::string planet = savedGame(11, 2, 0, 555);
  std::unique_ptr<Packet> wp(Packet::fromBytes(wave.data(), int(wave.size())));
  std::unique_ptr<Packet> pp(Packet::fromBytes(planet.data(), int(planet.size())));
  ASSERT_TRUE(profile.saveSavegamePacket(ProfileData::SAVEGAME_WAVE, *wp));
  ASSERT_TRUE(profile.saveSavegamePacket(ProfileData::SAVEGAME_PLANET, *pp));

  NetLogCapture log;
  WorldGame w(o);
  ASSERT_TRUE(w.started);
  EXPECT_TRUE(log.contains("Found savegame type 0."));
  EXPECT_FALSE(log.contains("Found savegame type 1."));
  EXPECT_TRUE(log.contains("Restored wave progress..."));
  GameController* gc = w.controller(w.server());
  EXPECT_EQ(gc->stage, 24);
  EXPECT_EQ(gc->planet, 3);
  EXPECT_EQ(gc->difficulty, 1);
  w.game.frame();
  EXPECT_EQ(w.player(w.client())->score, 777);
  EXPECT_EQ(w.player(w.client())->lives, 3);
  EXPECT_EQ(w.ship(w.client())->getWeaponLevel(), 6);
  EXPECT_EQ(w.controller(w.client())->stage, 24);
  // The game goes on from the planet's title three seconds after construction.
  w.game.runSeconds(3.1);
  EXPECT_EQ(gc->state, 4);
  EXPECT_EQ(w.controller(w.client())->state, 4);
  profile.hasSavegame[0] = profile.hasSavegame[1] = 0;
  if (owned) global = nullptr;
}

TEST(RootObject, ThePauseOverlayFreezesTheWorldUntilItIsClosed) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  Context* overlay = nullptr;
  w.as(w.server(), [&] {
    overlay = new Context();
    w.server()->registerObject(overlay, 0);
    w.root(w.server())->setSharedOverlay(overlay);
  });
  w.game.frame();
  PlayerObject* ship = w.ship(w.server());
  double inState = ship->timeInState, inStateOnClient = w.ship(w.client())->timeInState;
  w.game.runSeconds(1.0);
  // The ship stands still everywhere.
  EXPECT_EQ(ship->timeInState, inState);
  EXPECT_EQ(w.ship(w.client())->timeInState, inStateOnClient);
  auto* onClient = dynamic_cast<Context*>(w.client()->lookupObject(overlay->objectUID));
  ASSERT_NE(onClient, nullptr);
  EXPECT_EQ(w.root(w.client())->getSharedOverlay(), onClient);
  // A client asks for the overlay to close (the players' records still tick).
  w.as(w.client(), [&] { w.root(w.client())->closeSharedOverlay(onClient->objectUID + 1); });
  w.game.frame();
  EXPECT_NE(w.root(w.server())->getSharedOverlay(), nullptr);  // not the overlay's id: nothing
  int32_t id = overlay->objectUID;
  w.as(w.client(), [&] { w.root(w.client())->closeSharedOverlay(id); });
  w.game.frame();
  w.game.frame();
  for (NetRole* r : w.game.roles()) {
    EXPECT_EQ(w.root(r)->getSharedOverlay(), nullptr) << w.game.label(r);
    EXPECT_EQ(r->lookupObject(id), nullptr) << w.game.label(r);
  }
  w.game.runSeconds(0.5);
  EXPECT_GT(ship->timeInState, inState);
}

TEST(GameController, BuildsTheSameWorldViewOnEveryMachine) {
  HeadlessGame::Options o = WorldGame::options(2);
  o.sequencer = true;
  WorldGame w(o);
  ASSERT_TRUE(w.started);
  GameController* gc = w.controller(w.server());
  ASSERT_NE(gc, nullptr);
  ContextBlender* view = gc->getWorld();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->parent, gc);
  // The backdrop, the view and the display are the controller's children in
  // this order, under equal ids everywhere.
  ASSERT_NE(gc->getBackground(), nullptr);
  ASSERT_NE(gc->getHud(), nullptr);
  EXPECT_EQ(gc->firstKezChild(), gc->getBackground());
  EXPECT_EQ(gc->getBackground()->nextKezSibling(), view);
  EXPECT_EQ(view->nextKezSibling(), gc->getHud());
  for (NetRole* r : w.game.roles()) {
    EXPECT_EQ(w.controller(r)->getBackground()->objectUID, gc->getBackground()->objectUID);
    EXPECT_EQ(w.controller(r)->getHud()->objectUID, gc->getHud()->objectUID);
  }
  // The eight layers are the view's children in drawing order, under equal ids everywhere.
  KezBase* c = view->firstKezChild();
  for (int layer = 0; layer < GameController::LAYER_COUNT; ++layer, c = c ? c->nextKezSibling() : nullptr) {
    ASSERT_EQ(c, gc->getLayer(GameController::Layer(layer)));
    for (NetRole* r : w.game.roles())
      EXPECT_EQ(w.controller(r)->getLayer(GameController::Layer(layer))->objectUID, c->objectUID);
  }
  EXPECT_EQ(c, nullptr);
  // The ships are in the ship layer, their spheres in the players' shape layer.
  for (NetRole* r : w.game.roles()) {
    GameController* local = w.controller(r);
    EXPECT_EQ(local->getLayer(GameController::SHIP_LAYER)->count(), 2u) << w.game.label(r);
    EXPECT_EQ(local->playerTargets.count(), 2u) << w.game.label(r);
    EXPECT_EQ(local->state, 1) << w.game.label(r);
  }
  // The construction runs once: a second one from the server is refused.
  Packet again(64);
  w.as(w.server(), [&] {
    GameControllerConstructRPC m(gc);
    w.server()->sendRPC(&m, &again);
  });
  std::unique_ptr<Packet> in(Packet::fromBytes(again.buffer, again.size()));
  size_t objects = w.client()->objectCount();
  w.as(w.client(), [&] { w.client()->processPacket(in.get()); });
  EXPECT_TRUE(in->failed());
  EXPECT_EQ(w.client()->objectCount(), objects);
}

TEST(GameController, ReplicationAndSavedProgressKeepTheirRanges) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  GameController* gc = w.controller(w.server());
  gc->stage = 33;
  gc->planet = 4;
  gc->wave = 2;
  gc->difficulty = 2;
  gc->stageProgress = 0.275f;
  gc->waveStats.damageTotal = 900;
  gc->waveStats.damageDone = 300;
  gc->countedKills = 8;
  Packet copy(256);
  w.as(w.server(), [&] { gc->serialize(copy); });
  GameController* other = w.controller(w.client());
  std::unique_ptr<Packet> in(Packet::fromBytes(copy.buffer, copy.size()));
  w.as(w.client(), [&] { other->serialize(*in); });
  ASSERT_FALSE(in->failed());
  EXPECT_EQ(other->stage, 33);
  EXPECT_EQ(other->planet, 4);
  EXPECT_EQ(other->difficulty, 2);
  EXPECT_EQ(other->stageProgress, 0.275f);
  EXPECT_EQ(other->waveStats.damageDone, 300);
  EXPECT_EQ(other->countedKills, 0);  // the wave's own counters are not sent

  // A saved game out of range is brought into range.
  Packet saved(512);
  saved.mode = Packet::WRITE;
  int32_t numbers[4] = {-4, 99, 50, 9};
  for (int32_t& n : numbers) saved.doInt(&n);
  for (double progress : {7.0, -1.0}) saved.doFloat32(&progress);
  int32_t reserved = 3;
  saved.doInt(&reserved);
  std::unique_ptr<Packet> bad(Packet::fromBytes(saved.buffer, saved.size()));
  gc->serializeProgress(true, bad.get());
  EXPECT_EQ(gc->stage, 0);
  EXPECT_EQ(gc->planet, 12);
  EXPECT_EQ(gc->wave, 9);
  EXPECT_EQ(gc->difficulty, 2);
  EXPECT_EQ(gc->stageProgress, 1.0f);
  EXPECT_EQ(gc->planetProgress, 0.0f);
  EXPECT_EQ(gc->reservedCounter, 3);
  // A cut-short one changes nothing.
  std::unique_ptr<Packet> cut(Packet::fromBytes(saved.buffer, 3));
  gc->serializeProgress(true, cut.get());
  EXPECT_EQ(gc->planet, 12);
}
