// The player's ship: its five states and their timings on every machine, the
// flying area, the banking, kicks, heat, the death rule and the ship's part of
// a saved game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/CameraBlend.h"
#include "engine/ContextBlender.h"
#include "game/core/Global.h"
#include "game/widgets/ContextBackground.h"
#include "game/net/Packet.h"
#include "game/weapons/Weapon.h"
#include "support/RisingTexts.h"
#include "support/WorldGame.h"

namespace {
// A running wave with something in it (an empty one would be won at once),
// on every role.
void runAWave(WorldGame& w) {
  w.as(w.server(), [&] {
    w.server()->bExecutesOnClient = 0;
    auto* held = new KezBase();
    w.server()->registerObject(held, 0);
    w.controller(w.server())->getLayer(GameController::WAVE_LAYER)->netAddChild(held);
  });
  w.game.frame();
  for (NetRole* r : w.game.roles()) w.controller(r)->state = GameController::STATE_WAVE_RUNNING;
}
}  // namespace

TEST(PlayerObject, RunsItsStatesWithTheirTimingsOnEveryMachine) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  PlayerObject* ship = w.ship(w.server());
  ASSERT_NE(ship, nullptr);
  for (NetRole* r : w.game.roles()) ASSERT_NE(w.ship(r), nullptr) << w.game.label(r);
  EXPECT_EQ(ship->state, PlayerObject::STATE_ENTERING);
  // Entering for 1 s, arriving for 1 s, then flying.
  double enteredAt = w.game.time();
  while (ship->state == PlayerObject::STATE_ENTERING && w.game.time() < enteredAt + 5) w.game.frame();
  EXPECT_NEAR(w.game.time() - enteredAt, 1.0, 0.02);
  EXPECT_EQ(ship->state, PlayerObject::STATE_ARRIVING);
  EXPECT_EQ(w.ship(w.client())->state, PlayerObject::STATE_ARRIVING);
  double arrivedAt = w.game.time();
  while (ship->state == PlayerObject::STATE_ARRIVING && w.game.time() < arrivedAt + 5) w.game.frame();
  EXPECT_NEAR(w.game.time() - arrivedAt, 1.0, 0.02);
  EXPECT_EQ(ship->state, PlayerObject::STATE_FLYING);
  EXPECT_EQ(w.ship(w.client())->state, PlayerObject::STATE_FLYING);
}

TEST(PlayerObject, StaysInItsAreaOnEveryMachineWhateverTheInput) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  // Right and up for three seconds, then left and down.
  for (int i = 0; i < 200; ++i) w.moveFrame(0, 25, 25);
  for (NetRole* r : w.game.roles()) {
    PlayerObject* s = w.ship(r);
    EXPECT_EQ(s->serverPos.x, 380) << w.game.label(r);
    EXPECT_EQ(s->serverPos.y, 240) << w.game.label(r);
  }
  for (int i = 0; i < 200; ++i) w.moveFrame(0, -40, -40);
  for (NetRole* r : w.game.roles()) {
    PlayerObject* s = w.ship(r);
    EXPECT_EQ(s->serverPos.x, -380) << w.game.label(r);
    EXPECT_EQ(s->serverPos.y, -210) << w.game.label(r);
    EXPECT_GE(s->position.y, -210 - 256);  // the arrival kick is long over
  }
  EXPECT_EQ(w.ship(w.server())->position, Vector3(-380, -210, 0));
}

TEST(PlayerObject, DiesOnlyWhileFlyingAndComesBackWithHalfItsWeapon) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  PlayerObject* ship = w.ship(w.server());
  auto hit = [&] {
    int32_t dealt = 0;
    w.as(w.server(), [&] { dealt = ship->takeDamage(nullptr, 5000, 1, 0, 0, 0, ship->firstShape()); });
    w.game.frame();
    return dealt;
  };
  EXPECT_EQ(hit(), 0);  // entering: nothing
  EXPECT_EQ(ship->state, PlayerObject::STATE_ENTERING);
  struct Case {
    int32_t level, after;
  } cases[] = {{12, 7}, {4, 2}, {1, 0}, {0, 0}};
  int32_t lives = w.player(w.server())->lives;
  for (const Case& c : cases) {
    ASSERT_TRUE(w.untilUnshielded());
    w.as(w.server(), [&] { ship->setWeapon(0, c.level); });
    EXPECT_EQ(hit(), 5000);
    for (NetRole* r : w.game.roles()) {
      SCOPED_TRACE(w.game.label(r));
      EXPECT_EQ(w.ship(r)->state, PlayerObject::STATE_DYING);
      EXPECT_EQ(w.ship(r)->getWeaponType(), 0);
      EXPECT_EQ(w.ship(r)->getWeaponLevel(), c.after) << "from " << c.level;
      EXPECT_EQ(w.player(r)->lives, lives - 1);
      EXPECT_EQ(w.controller(r)->waveStats.livesLost, 5 - lives + 1);
    }
    EXPECT_EQ(hit(), 0);  // dying: nothing
    lives -= 1;
    // Back to entering a second later.
    w.game.runSeconds(1.0);
    EXPECT_EQ(ship->state, PlayerObject::STATE_ENTERING);
    EXPECT_EQ(w.ship(w.client())->state, PlayerObject::STATE_ENTERING);
  }
}

// A client that joins after another player receives that player's ship as a
// copy: the copy must carry the weapon, or the late joiner skips the weapon
// change at that ship's death that every other machine makes, and its object
// ids fall out of step with the server's for the rest of the game.
TEST(PlayerObject, ALateJoinerReceivesTheEarlierShipsWithTheirWeapons) {
  WorldGame w(WorldGame::options(2, NetRole::GAME_LAN));
  ASSERT_TRUE(w.started);
  for (int i = 0; i < 2; ++i) {
    Weapon* held = Weapon::of(w.ship(w.server(), i));
    ASSERT_NE(held, nullptr);
    for (NetRole* r : w.game.roles()) {
      SCOPED_TRACE(w.game.label(r) + " ship " + std::to_string(i));
      Weapon* copy = Weapon::of(w.ship(r, i));
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->objectUID, held->objectUID);
      EXPECT_EQ(w.ship(r, i)->getWeaponType(), held->type);
    }
  }
  // Both ships die; every machine replaces both weapons under the same ids.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(w.untilFlying(i));
  for (int i = 0; i < 2; ++i) {
    PlayerObject* ship = w.ship(w.server(), i);
    w.as(w.server(), [&] { ship->takeDamage(nullptr, 5000, 1, 0, 0, 0, ship->firstShape()); });
  }
  w.game.frame();
  for (int i = 0; i < 2; ++i)
    for (NetRole* r : w.game.roles()) {
      SCOPED_TRACE(w.game.label(r) + " ship " + std::to_string(i));
      ASSERT_NE(w.ship(r, i)->getWeapon(), nullptr);
      EXPECT_EQ(w.ship(r, i)->getWeapon()->objectUID, w.ship(w.server(), i)->getWeapon()->objectUID);
    }
}

TEST(PlayerObject, OutOfLivesStaysDownAloneAndWaitsForFireInANetworkGame) {
  struct Case {
    int gameType;
    int32_t finalState;
  } cases[] = {{0, PlayerObject::STATE_DYING}, {2, PlayerObject::STATE_OUT}};
  for (const Case& c : cases) {
    // In the network game a second player stays in: with every player out
    // the running wave would be lost.
    WorldGame w(WorldGame::options(c.gameType == 0 ? 1 : 2, c.gameType));
    ASSERT_TRUE(w.started);
    PlayerObject* ship = w.ship(w.server());
    w.as(w.server(), [&] { w.player(w.server())->setLives(1); });
    ASSERT_TRUE(w.untilUnshielded());
    w.as(w.server(), [&] { ship->takeDamage(nullptr, 1, 1, 0, 0, 0, nullptr); });
    w.game.runSeconds(2.0);
    EXPECT_EQ(w.player(w.server())->bOut, 1);
    EXPECT_EQ(ship->state, c.finalState) << c.gameType;
    EXPECT_EQ(w.ship(w.client())->state, c.finalState) << c.gameType;
    if (c.gameType == 0) continue;
    // Out: fire during a running wave brings the ship back (it plays along).
    runAWave(w);
    w.as(w.client(), [&] { w.player(w.client())->bFireHeld = 1; });
    w.game.runSeconds(0.1);
    EXPECT_EQ(ship->state, PlayerObject::STATE_ENTERING);
    EXPECT_EQ(w.ship(w.client())->state, PlayerObject::STATE_ENTERING);
  }
}

TEST(PlayerObject, AStrongerKickRunsOnAndTheHeatRecovers) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  PlayerObject* ship = w.ship(w.server());
  w.game.runSeconds(1.5);  // the arrival kick is over
  struct Case {
    float first, second, kept;
  } cases[] = {{-256, 100, -256}, {-256, 300, 300}, {50, -50, 50}};
  for (const Case& c : cases) {
    w.as(w.server(), [&] {
      ship->thrustLeft = 0;
      ship->setThrust(c.first, 1.0f);
      ship->setThrust(c.second, 1.0f);
    });
    EXPECT_EQ(ship->thrust, c.kept) << c.first << " then " << c.second;
  }
  // From empty, 0.35 a second: the overheat ends after about 2.9 s.
  w.as(w.server(), [&] { ship->setHeat(0.0f); });
  w.game.frame();
  ASSERT_EQ(ship->bOverheated, 1);
  EXPECT_FALSE(ship->isActive(false));
  EXPECT_TRUE(ship->isActive(true));
  double from = w.game.time();
  while (ship->bOverheated && w.game.time() < from + 10) w.game.frame();
  EXPECT_NEAR(w.game.time() - from, 1.0 / 0.35, 0.05);
  EXPECT_EQ(w.ship(w.client())->bOverheated, 0);
  EXPECT_EQ(ship->heatLeft, 1.0f);
  w.as(w.server(), [&] { ship->setHeat(-2.0f); });
  EXPECT_EQ(ship->heatLeft, 0.0f);
}

TEST(PlayerObject, ASavedGameNeverGivesBackMoreWeaponThanTheProfileKept) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  PlayerObject* ship = w.ship(w.server());
  w.as(w.server(), [&] { ship->setWeapon(0, 9); });
  ProfileData& profile = global->profiles.getCurrentProfile();
  EXPECT_EQ(profile.savedWeaponLevel, 9);  // a solo game keeps the level
  Packet saved(64);
  saved.mode = Packet::WRITE;
  w.as(w.server(), [&] { ship->serializeProgress(0, &saved); });
  profile.savedWeaponLevel = 4;
  std::unique_ptr<Packet> in(Packet::fromBytes(saved.buffer, saved.size()));
  w.as(w.server(), [&] { ship->serializeProgress(0, in.get()); });
  w.game.frame();
  EXPECT_EQ(w.ship(w.client())->getWeaponType(), 0);
  EXPECT_EQ(w.ship(w.client())->getWeaponLevel(), 4);
}

namespace {
// Every message line shown, with the role that showed it.
struct ShownLine {
  NetRole* role;
  int32_t line;
  std::string text;
  double seconds;
};
std::vector<ShownLine> shown;
}  // namespace

// An overheat puts an orange "OVERHEAT!" over the ship on the clients only.
TEST(PlayerObject, OverheatRisesOverTheShipOnTheClients) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  w.game.runSeconds(1.5);
  EXPECT_TRUE(risingTexts(w, w.client()).empty());
  w.as(w.server(), [&] { w.ship(w.server())->setHeat(0.0f); });
  w.game.frame();
  ASSERT_EQ(w.ship(w.client())->bOverheated, 1);
  EXPECT_EQ(risingTexts(w, w.client()), std::vector<std::string>{"OVERHEAT! FFFF8000 1.50"});
  EXPECT_TRUE(risingTexts(w, w.server()).empty());
}

// A hit that destroys the ship shakes both cameras of the clients.
TEST(PlayerObject, AHitShakesTheCameras) {
  WorldGame w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilUnshielded());
  GameController* gc = w.controller(w.client());
  CameraBlend* blends[] = {gc->getWorld()->getCameraBlend(), gc->getBackground()->getCameraBlend()};
  for (CameraBlend* b : blends) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->shakeAmplitude, 0.0);
  }
  PlayerObject* ship = w.ship(w.server());
  w.as(w.server(), [&] { ship->netCollide(ship->firstShape(), ship->firstShape()); });
  w.game.frame();
  ASSERT_EQ(w.ship(w.client())->state, PlayerObject::STATE_DYING);
  for (CameraBlend* b : blends) {
    EXPECT_NEAR(b->shakeAmplitude, 0.1, 1e-6);
    EXPECT_NEAR(b->shakeDuration, 1.0, 1e-6);
  }
}

// A player out of lives in a network game is told, on its own machine
// only and only while a wave runs, that it lost all its lives and may play
// along.
TEST(PlayerObject, APlayerOutOfLivesIsToldHowToPlayAlong) {
  for (bool running : {true, false}) {
    SCOPED_TRACE(running ? "wave running" : "between waves");
    WorldGame w(WorldGame::options(2, 2));
    ASSERT_TRUE(w.started);
    ASSERT_TRUE(w.untilUnshielded());
    if (running) runAWave(w);
    shown.clear();
    GameController::messageShown = [](int32_t line, const std::string& text, double seconds) {
      shown.push_back({global->netRole, line, text, seconds});
    };
    PlayerObject* ship = w.ship(w.server());
    w.as(w.server(), [&] {
      w.player(w.server())->setLives(1);
      ship->takeDamage(nullptr, 1, 1, 0, 0, 0, nullptr);
    });
    w.game.runSeconds(1.5);
    GameController::messageShown = nullptr;
    ASSERT_EQ(ship->state, PlayerObject::STATE_OUT);
    std::vector<std::string> seen;
    for (const ShownLine& s : shown)
      if (s.text.find("lives") != std::string::npos || s.text.find("play along") != std::string::npos)
        seen.push_back(w.game.label(s.role) + " " + std::to_string(s.line) + " " + s.text + " " +
                       std::to_string(int(s.seconds)));
    const std::string own = w.game.label(w.client(0));
    const std::vector<std::string> expected =
        running ? std::vector<std::string>{own + " 2 You have lost all your lives. 10",
                                           own + " 3 Press fire to play along (your score won't increase). 10"}
                : std::vector<std::string>{};
    EXPECT_EQ(seen, expected);
  }
}
