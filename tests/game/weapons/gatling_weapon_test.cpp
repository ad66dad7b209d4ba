// The gatling gun: its barrels breathing with the count, its level table on
// every machine, and its sound and muzzle flash on clients only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameServices.h"
#include "game/core/Global.h"
#include "game/weapons/BulletGatlingBase.h"
#include "game/weapons/Flare.h"
#include "game/weapons/GatlingWeapon.h"
#include "support/ShotGame.h"
#include "support/Angles.h"

namespace {
// The three shot keys the table expects; which barrel fires which key depends only on the level.
const char* const G = "_14543c6e";
const char* const G1 = "_9edbca60";
const char* const G2 = "_9edbca61";
}  // namespace

TEST(GatlingWeapon, LevelTableWithTheBreathingBarrels) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  // Counts run 0, 1, 2 ... over the cases (one fire each): e = -1 on even
  // counts, +1 on odd ones; the centre swings -2, 0, +2, 0.
  struct Case {
    int32_t level;
    std::vector<ExpectedShot> shots;
  } cases[] = {
      {0, {{G, -10, 10, HALF_PI}}},                                                          // count 0
      {0, {{G, 10, 10, HALF_PI}}},                                                           // 1
      {0, {{G, -10, 10, HALF_PI}}},                                                          // 2
      {1, {{G, -12, 10, HALF_PI}, {G, 12, 10, HALF_PI}}},                                    // 3
      {1, {{G, -8, 10, HALF_PI}, {G, 8, 10, HALF_PI}}},                                      // 4
      {2, {{G, 0, 10, HALF_PI}, {G, -12, 10, HALF_PI}, {G, 12, 10, HALF_PI}}},               // 5
      {2, {{G, 2, 10, HALF_PI}, {G, -8, 10, HALF_PI}, {G, 8, 10, HALF_PI}}},                 // 6
      {3, {{G, -12, 10, HALF_PI}, {G, 12, 10, HALF_PI}, {G, -20, -15, HALF_PI}, {G, 20, -15, HALF_PI}}},  // 7
      {4, {{G1, -8, 10, HALF_PI}, {G, 8, 10, HALF_PI}, {G, -16, -15, HALF_PI}, {G, 16, -15, HALF_PI}}},   // 8
      {5, {{G1, -12, 10, HALF_PI}, {G1, 12, 10, HALF_PI}, {G, -20, -15, HALF_PI}, {G, 20, -15, HALF_PI}}},  // 9
      {6, {{G1, -8, 10, HALF_PI}, {G1, 8, 10, HALF_PI}, {G1, -16, -15, HALF_PI}, {G, 16, -15, HALF_PI}}},  // 10
      {7, {{G1, -12, 10, HALF_PI}, {G1, 12, 10, HALF_PI}, {G1, -20, -15, HALF_PI}, {G1, 20, -15, HALF_PI}}},  // 11
      {8, {{G2, -8, 10, HALF_PI}, {G1, 8, 10, HALF_PI}, {G1, -16, -15, HALF_PI}, {G1, 16, -15, HALF_PI}}},  // 12
      {9, {{G2, -12, 10, HALF_PI}, {G2, 12, 10, HALF_PI}, {G1, -20, -15, HALF_PI}, {G1, 20, -15, HALF_PI}}},  // 13
      {10, {{G2, -8, 10, HALF_PI}, {G2, 8, 10, HALF_PI}, {G2, -16, -15, HALF_PI}, {G2, 16, -15, HALF_PI}}},  // 14
      {19, {{G2, -12, 10, HALF_PI}, {G2, 12, 10, HALF_PI}, {G2, -20, -15, HALF_PI}, {G2, 20, -15, HALF_PI}}},  // 15
      {20,
       {{G2, -8, 10, HALF_PI}, {G2, 8, 10, HALF_PI}, {G2, -16, -15, HALF_PI}, {G2, 16, -15, HALF_PI},
        {G2, -2, 10, HALF_PI}}},  // 16: the centre last
      {-1, {}},                  // 17
      {25,
       {{G2, -8, 10, HALF_PI}, {G2, 8, 10, HALF_PI}, {G2, -16, -15, HALF_PI}, {G2, 16, -15, HALF_PI},
        {G2, 2, 10, HALF_PI}}},  // 18
  };
  // The cases run in order on one game, so each fire moves the shared count on; inserting or
  // reordering a case shifts the expected x of every later one.
  for (const Case& c : cases) {
    fireAndCompare(w, Weapon::GATLING, c.level, c.shots);
    // The recoil of -8 is expected on both machines after every case, the shotless level -1
    // included.
    EXPECT_EQ(w.ship(w.server())->thrust, -8.0f);
    EXPECT_EQ(w.ship(w.client())->thrust, -8.0f);
  }
  // Nineteen cases with one fire each give a count of 19, so the level -1 fire also counts;
  // reading it on the client shows the count reached the copy.
  EXPECT_EQ(static_cast<GatlingWeapon*>(w.weapon(w.client()))->shotCounter, 19);
}

// Level 2 fires three streaks, as the count 5 and 6 cases of the level table show.
TEST(GatlingWeapon, StreaksFlyStraightAheadAt1000) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  w.as(w.server(), [&] { w.ship(w.server())->setWeapon(Weapon::GATLING, 2); });
  w.game.frame();
  w.as(w.server(), [&] { w.weapon(w.server())->fireAt(0, -200, 0); });
  // Each pass runs one more frame before looking, so the client is checked only after the server's
  // shots have reached it.
  for (NetRole* r : w.game.roles()) {
    w.game.frame();
    std::vector<Bullet*> shots = w.shots(r);
    ASSERT_EQ(shots.size(), 3u);
    for (Bullet* b : shots) {
      auto* streak = dynamic_cast<BulletGatlingBase*>(b);
      ASSERT_NE(streak, nullptr);
      EXPECT_EQ(streak->speed, 1000.0f);
      // Heading HALF_PI puts the whole speed of 1000 on y, so velocity.y equals speed.
      EXPECT_NEAR(streak->velocity.y, 1000.0f, 1e-3);
      EXPECT_EQ(streak->playerShot, 1);
      EXPECT_EQ(streak->scale.y, 0.5f);
    }
  }
}

TEST(GatlingWeapon, SoundAndFlashOnClientsOnly) {
  EngineShotGame w;
  ASSERT_TRUE(w.flying);
  w.as(w.server(), [&] { w.ship(w.server())->setWeapon(Weapon::GATLING, 0); });
  w.game.frame();
  struct Played {
    NetRole* role;
    float low, high;
    int onServerFlag;
  };
  // Static so that the capture-free hook can reach it.
  static std::vector<Played> played;
  played.clear();
  GameObject::soundStarted = [](Sound*, float low, float high) {
    // Stores the role playing the sound and that role's server flag at the moment of playing, so
    // the flag can be checked from outside the call.
    played.push_back({global->netRole, low, high, global->netRole->bExecutesOnServer});
  };
  const struct {
    int32_t level;
    float pitch;
  } cases[] = {{0, 0.0f}, {3, 0.3f}, {5, 0.5f}, {12, 0.5f}};
  for (const auto& c : cases) {
    played.clear();
    for (NetRole* r : w.game.roles())
      w.layer(r, GameController::EFFECT_LAYER)->deleteChildren();
    w.as(w.server(), [&] {
      w.weapon(w.server())->setLevel(c.level);
      w.weapon(w.server())->fireAt(10, -50, 0);
    });
    w.game.frame();
    // Exactly one sound over all roles, so the server plays none.
    ASSERT_EQ(played.size(), 1u) << c.level;
    EXPECT_EQ(played[0].role, w.client());
    EXPECT_FLOAT_EQ(played[0].low, c.pitch);
    EXPECT_FLOAT_EQ(played[0].high, c.pitch);
    EXPECT_EQ(played[0].onServerFlag, 0);
    // The server gets no flash either; the effect is made on the client only.
    EXPECT_EQ(w.layer(w.server(), GameController::EFFECT_LAYER)->firstChild, nullptr);
    auto* flash = dynamic_cast<Flare*>(w.layer(w.client(), GameController::EFFECT_LAYER)->firstKezChild());
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->colour, 0xFF0080FFu);
    EXPECT_EQ(flash->size, 2.0f);
    EXPECT_EQ(flash->rate, 12.0);
    EXPECT_EQ(flash->position.x, 10.0f);
    EXPECT_EQ(flash->position.y, -50.0f);
    // The role's flag is back.
    EXPECT_EQ(w.client()->bExecutesOnServer, 0);
    // Deletes this fire's streaks everywhere, so the next case starts without old shots.
    w.as(w.server(), [&] { w.layer(w.server(), GameController::PLAYER_SHOT_LAYER)->netDeleteChildren(); });
    w.game.frame();
  }
  // Resets the hook so later tests record no sounds into this test's vector.
  GameObject::soundStarted = nullptr;
}
