// The fork gun: its level table with the swing on every machine, its count
// in the weapon's copy, its pitch and recoil.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "game/net/Packet.h"
#include "game/weapons/ForkWeapon.h"
#include "support/ShotGame.h"
#include "support/Angles.h"

namespace {
const char* const F = "_60e4ec1a";
const char* const F1 = "_7d826f8c";

// A pair whose + side turns by `d` to the right, the - side to the left.
std::vector<ExpectedShot> pair(const char* key, float dx, float dy, float d) {
  return {{key, dx, dy, HALF_PI - d}, {key, -dx, dy, HALF_PI + d}};
}
std::vector<ExpectedShot> join(std::vector<std::vector<ExpectedShot>> parts) {
  std::vector<ExpectedShot> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The shots of one level with swing s, written from the weapon's table.
std::vector<ExpectedShot> forkShots(int32_t level, float s) {
  auto C = [](const char* k) { return std::vector<ExpectedShot>{{k, 0, 0, HALF_PI}}; };
  auto I = [s](const char* k) { return pair(k, 10, -5, (1 + s) * PI / 32); };
  auto O = [s](const char* k) { return pair(k, 20, -10, (1 + s) * PI / 16); };
  auto E = [s](const char* k) { return pair(k, 30, -15, (1 + s) * 3 * PI / 32); };
  if (level < 0) return {};
  if (level >= 20) return join({C(F1), I(F1), O(F1), E(F)});
  if (level >= 10) return join({C(F1), I(F1), O(F1)});
  switch (level) {
    case 0:
      return {{F, 0, 0, HALF_PI + s * PI / 64}};
    case 1:
      return pair(F, 7, 0, (1 + s) * PI / 64);
    case 2:
      return join({C(F), pair(F, 10, -5, (1 + s) * PI / 64)});
    case 3:
      return join({C(F), I(F)});
    case 4:
      return join({C(F1), I(F)});
    case 5:
      return join({C(F), I(F), O(F)});
    case 6:
      return join({C(F1), I(F), O(F)});
    case 7:
      return join({C(F), I(F1), O(F)});
    case 8:
      return join({C(F1), I(F1), O(F)});
    default:
      return join({C(F), I(F1), O(F1)});
  }
}

float swingAt(int32_t count) {
  const float swing[] = {-1, 0, 1, 0};
  return swing[count & 3];
}
}  // namespace

TEST(ForkWeapon, LevelZeroSwingsTheCentreShotAndANewWeaponStartsTheCount) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  const float headings[] = {HALF_PI - PI / 64, HALF_PI, HALF_PI + PI / 64, HALF_PI, HALF_PI - PI / 64};
  for (float h : headings) fireAndCompare(w, Weapon::FORK, 0, {{F, 0, 0, h}});
  // Every setWeapon makes a new weapon whose count starts at 0 again.
  w.as(w.server(), [&] { w.ship(w.server())->setWeapon(Weapon::FORK, 0); });
  w.game.frame();
  for (NetRole* r : w.game.roles()) EXPECT_EQ(static_cast<ForkWeapon*>(w.weapon(r))->shotCounter, 0);
  fireAndCompare(w, Weapon::FORK, 0, {{F, 0, 0, headings[0]}});
}

TEST(ForkWeapon, LevelTable) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  const int32_t levels[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 20, 30};
  int32_t count = 0;
  // Twice through, so each level is seen at two swings.
  for (int round = 0; round < 2; ++round) {
    for (int32_t level : levels) {
      fireAndCompare(w, Weapon::FORK, level, forkShots(level, swingAt(count)));
      ++count;
      for (NetRole* r : w.game.roles()) {
        EXPECT_EQ(static_cast<ForkWeapon*>(w.weapon(r))->shotCounter, count) << w.game.label(r);
        EXPECT_EQ(w.ship(r)->thrust, -16.0f);
      }
    }
  }
  // Two things the table says in words.
  EXPECT_EQ(forkShots(15, 0).size(), 5u);
  EXPECT_EQ(forkShots(20, 0).back().key, F);
}

TEST(ForkWeapon, PitchRisesWithTheLevel) {
  struct Case {
    int32_t level;
    float factor;
  } cases[] = {{0, 0.75f}, {5, 1.0f}, {6, 1.05f}, {10, 1.25f}, {30, 1.25f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(1.0f + ForkWeapon::pitchOf(c.level), c.factor) << c.level;
}

TEST(ForkWeapon, AnyCountSwingsTheSameOnEveryMachine) {
  // Counts a peer may send, negative and at the wrap: the swing comes from
  // the low bits, the same as for the counts from 0 on.
  struct Case {
    int32_t count;
    int32_t swing;
  } cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 0}, {4, -1}, {-1, 0}, {-2, 1}, {-3, 0}, {-4, -1},
               {INT_MAX, 0}, {INT_MIN, -1}, {INT_MIN + 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(Weapon::swingOf(c.count), c.swing) << c.count;
  ShotGame w;
  ASSERT_TRUE(w.flying);
  fireAndCompare(w, Weapon::FORK, 3, forkShots(3, -1));
  for (NetRole* r : w.game.roles()) static_cast<ForkWeapon*>(w.weapon(r))->shotCounter = INT_MAX;
  fireAndCompare(w, Weapon::FORK, 3, forkShots(3, 0));
  // The count wraps to the lowest value and goes on.
  for (NetRole* r : w.game.roles()) EXPECT_EQ(static_cast<ForkWeapon*>(w.weapon(r))->shotCounter, INT_MIN);
  fireAndCompare(w, Weapon::FORK, 3, forkShots(3, -1));
}

TEST(ForkWeapon, TheCountTravelsInTheCopy) {
  const int32_t counts[] = {0, 7, -5, INT_MIN, INT_MAX};
  for (int32_t count : counts) {
    ForkWeapon sent;
    sent.shotCounter = count;
    sent.minPressGap = 0.25;
    Packet out(256);
    sent.serialize(out);
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    ForkWeapon got;
    got.serialize(*in);
    EXPECT_FALSE(in->failed()) << count;
    EXPECT_EQ(got.shotCounter, count);
    EXPECT_EQ(got.minPressGap, 0.25);
  }
}

TEST(ForkWeapon, TheLevelTravelsInTheCopyAndAHostileOneIsRefused) {
  struct Case {
    int32_t level;
    bool accepted;
  };
  const Case cases[] = {{-1, true}, {0, true}, {7, true}, {INT_MAX, true}, {-2, false}, {INT_MIN, false}};
  for (const Case& c : cases) {
    ForkWeapon sent;
    sent.level = c.level;
    sent.shotCounter = 4;
    Packet out(256);
    sent.serialize(out);
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    ForkWeapon got;
    got.level = 3;
    got.serialize(*in);
    EXPECT_EQ(in->failed(), !c.accepted) << c.level;
    // Copying the level builds nothing: what a level builds travels apart.
    EXPECT_EQ(got.firstKezChild(), nullptr) << c.level;
    if (c.accepted) {
      EXPECT_EQ(got.level, c.level);
    }
  }
}

TEST(ForkWeapon, ALateJoinerGoesOnWithTheSwing) {
  ShotGame w(WorldGame::options(1, 2));
  ASSERT_TRUE(w.flying);
  fireAndCompare(w, Weapon::FORK, 0, {{F, 0, 0, HALF_PI - PI / 64}});
  fireAndCompare(w, Weapon::FORK, 0, {{F, 0, 0, HALF_PI}});
  Client* joiner = nullptr;
  auto* copy = dynamic_cast<ForkWeapon*>(w.joinLate(&joiner, w.weapon(w.server())));
  ASSERT_NE(copy, nullptr);
  Client& late = *joiner;
  EXPECT_EQ(copy->shotCounter, 2);
  w.game.runFrames(5);
  // The copy carries the level: the third shot swings to the left on the
  // late joiner too.
  EXPECT_EQ(copy->level, 0);
  w.as(w.server(), [&] { w.weapon(w.server())->fireAt(0, -100, 0); });
  w.game.runFrames(3);
  std::vector<Bullet*> onServer = w.shots(w.server()), onLate = w.shots(&late);
  ASSERT_EQ(onServer.size(), 1u);
  ASSERT_EQ(onLate.size(), 1u);
  EXPECT_EQ(onLate[0]->objectUID, onServer[0]->objectUID);
  EXPECT_NEAR(onLate[0]->heading, HALF_PI + PI / 64, 1e-3);
  EXPECT_EQ(copy->shotCounter, 3);
}
