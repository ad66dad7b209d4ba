// The neutron gun: its level table on every machine, its pitch and recoil.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/weapons/NeutronWeapon.h"
#include "support/ShotGame.h"
#include "support/Angles.h"

namespace {
// Keys the expected shots carry, taken as they stand; the level table picks one of the three for
// each shot.
const char* const N = "_38972a33";
const char* const N1 = "_4b7c70c5";
const char* const N2 = "_4b7c70c6";

// Every expected shot points at HALF_PI; only the key and the offset (dx, dy) vary.
ExpectedShot at(const char* key, float dx, float dy) { return {key, dx, dy, HALF_PI}; }
// A mirrored pair: the shot at +dx comes first, then the one at -dx, both at the same dy.
std::vector<ExpectedShot> pair(const char* key, float dx, float dy) { return {at(key, dx, dy), at(key, -dx, dy)}; }
// Concatenates the parts in the order given, so the shots read centre, then side, then wide.
std::vector<ExpectedShot> joinShots(std::vector<std::vector<ExpectedShot>> parts) {
  std::vector<ExpectedShot> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
}  // namespace

TEST(NeutronWeapon, LevelTable) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  // C is one shot at the origin, F one shot 5 ahead, S the pair at ±14 and -5, W the pair at ±24
  // and -10. Levels 10, 12 and 19 give the same set, and from 20 the wide pair moves out to ±26
  // with key N2.
  auto C = [](const char* k) { return std::vector<ExpectedShot>{at(k, 0, 0)}; };
  auto F = [](const char* k) { return std::vector<ExpectedShot>{at(k, 0, 5)}; };
  auto S = [](const char* k) { return pair(k, 14, -5); };
  auto W = [](const char* k) { return pair(k, 24, -10); };
  struct Case {
    int32_t level;
    std::vector<ExpectedShot> shots;
  } cases[] = {
      {-1, {}},
      {0, C(N)},
      {1, C(N1)},
      {2, pair(N, 10, -5)},
      {3, joinShots({C(N1), S(N)})},
      {4, joinShots({C(N), S(N1)})},
      {5, joinShots({C(N1), S(N1)})},
      {6, joinShots({C(N2), S(N1)})},
      {7, joinShots({C(N1), S(N2)})},
      {8, joinShots({F(N2), S(N1), W(N)})},
      {9, joinShots({F(N2), S(N1), W(N1)})},
      {10, joinShots({F(N2), S(N2), W(N1)})},
      {12, joinShots({F(N2), S(N2), W(N1)})},
      {19, joinShots({F(N2), S(N2), W(N1)})},
      {20, joinShots({F(N2), S(N2), pair(N2, 26, -10)})},
      {31, joinShots({F(N2), S(N2), pair(N2, 26, -10)})},
  };
  for (const Case& c : cases) {
    fireAndCompare(w, Weapon::NEUTRON, c.level, c.shots);
    // Even a level that fires nothing kicks the ship on both machines.
    EXPECT_EQ(w.ship(w.server())->thrust, -16.0f);
    EXPECT_EQ(w.ship(w.client())->thrust, -16.0f);
  }
  Weapon* gun = w.weapon(w.client());
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->getClassInfo()->name, "_04ad0335");
  EXPECT_EQ(gun->repeatInterval, 0.35);
  EXPECT_EQ(gun->shotCost, 0.15f);
}

TEST(NeutronWeapon, PitchRisesWithTheLevel) {
  struct Case {
    int32_t level;
    float factor;
  } cases[] = {{-1, 0.75f}, {0, 0.75f}, {5, 1.0f}, {10, 1.25f}, {40, 1.25f}};
  // The sum is the factor: 0.75 at levels -1 and 0, 1.0 at 5, and 1.25 at both 10 and 40, so the
  // pitch stops rising by level 10.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(1.0f + NeutronWeapon::pitchOf(c.level), c.factor) << c.level;
}

TEST(NeutronWeapon, WithoutAnOwnerNoRecoilAndNoFailure) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  // A gun attached to no ship, fired on the server; the thrust read before must be unchanged, and
  // the shots are then cleared from the player-shot layer.
  NeutronWeapon loose;
  loose.level = 3;
  const float thrust = w.ship(w.server())->thrust;
  w.as(w.server(), [&] { loose.local_fireAt(0, 0, 0); });
  EXPECT_EQ(w.ship(w.server())->thrust, thrust);
  w.as(w.server(), [&] { w.layer(w.server(), GameController::PLAYER_SHOT_LAYER)->netDeleteChildren(); });
}
