// The clothed giant zorblet: what it wears at each stage, which piece falls
// from where, its variants, undressing kill by kill alike on every machine
// until the real death, a late joiner's copy, the egg ring's shared draws,
// and stages a peer may not send.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/play/PlayerInfo.h"
#include "engine/Skin.h"
#include "game/enemies/BossMotherZorblet.h"
#include "game/enemies/BossZorbletClothed.h"
#include "game/enemies/Egg.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/net/NetRandom.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/TumblingCloth.h"
#include "game/waves/WaveScripts.h"
#include "support/EngineEnemyWorld.h"
#include "support/Angles.h"

namespace {

template <class T>
T* clothed(EnemyWorld& w) {
  return w.make<T>([](T* b) { b->construct(); });
}

// The shown flags of the seven parts, in the order scarf, cap, pants, coat,
// shirt, underwear, undershirt.
std::string shown(const BossZorbletClothed& b) {
  std::string s;
  for (const Renderable* p : {&b.scarf, &b.cap, &b.pants, &b.coat, &b.shirt, &b.underwear, &b.undershirt})
    s += p->bHidden ? '-' : 'x';
  return s;
}

}  // namespace

TEST(BossZorbletClothedTable, WhatItWearsAndWhatFallsAtEachStage) {
  BossZorbletClothedVariant3 b;
  const struct {
    int32_t stage;
    const char* parts;  // scarf, cap, pants, coat, shirt, underwear, undershirt
    bool gloveFirst, gloveMirrored, bootFirst, bootMirrored;
    const char* falls;
    const Renderable* from;
  } cases[] = {
      {0, "xxxx---", true, true, true, true, nullptr, nullptr},
      {1, "xxxx---", true, false, true, true, "bossClothesGloves_0:1", &b.wings[1]},
      {2, "xxxx---", false, false, true, true, "bossClothesGloves_0:1", &b.wings[0]},
      {3, "-xxx---", false, false, true, true, "bossClothesScarf_0:0", &b.scarf},
      {4, "-xxx---", false, false, true, false, "bossClothesBoots_0:0", &b.feet[1]},
      {5, "-xxx---", false, false, false, false, "bossClothesBoots_0:0", &b.feet[0]},
      {6, "--xx---", false, false, false, false, "bossClothesCap_0:0", &b.cap},
      {7, "---x-x-", false, false, false, false, "bossClothesPants_0:0", &b.pants},
      {8, "----xx-", false, false, false, false, "bossClothesCoat_0:0", &b.coat},
      {9, "-----xx", false, false, false, false, "bossClothesShirt_0:0", &b.shirt},
      {10, "------x", false, false, false, false, "bossClothesUnderwear_0:0", &b.underwear},
      {11, "-------", false, false, false, false, "bossClothesUndershirt_0:0", &b.undershirt},
  };
  for (const auto& k : cases) {
    const BossZorbletClothed::Dress d = BossZorbletClothed::dressFor(k.stage);
    EXPECT_EQ(d.gloves[0], k.gloveFirst) << k.stage;
    EXPECT_EQ(d.gloves[1], k.gloveMirrored) << k.stage;
    EXPECT_EQ(d.boots[0], k.bootFirst) << k.stage;
    EXPECT_EQ(d.boots[1], k.bootMirrored) << k.stage;
    b.stage = k.stage;
    b.applyClothes();
    EXPECT_EQ(shown(b), k.parts) << k.stage;
    const char* falls = BossZorbletClothed::fallingPicture(k.stage);
    EXPECT_EQ(falls ? std::string(falls) : std::string(), k.falls ? std::string(k.falls) : std::string()) << k.stage;
    EXPECT_EQ(b.fallingFrom(k.stage), k.from) << k.stage;
  }
  EXPECT_EQ(BossZorbletClothed::fallingPicture(12), nullptr);
  EXPECT_EQ(b.fallingFrom(-1), nullptr);
}

TEST(BossZorbletClothedTable, EachVariantSetsItsValues) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  const struct {
    std::function<BossZorbletClothed*()> make;
    const char* key;
    int32_t pieces, step, points;
    float legSpeed, eggMin, eggMax;
    double min, max;
  } cases[] = {
      {[&] { return clothed<BossZorbletClothedVariant1>(w); }, "_f0bd742a", 7, 2000, 75000, 100, 100, 200, 4.0, 5.0},
      {[&] { return clothed<BossZorbletClothedVariant2>(w); }, "_f0bd742b", 9, 2500, 300000, 150, 100, 250, 3.0, 4.0},
      {[&] { return clothed<BossZorbletClothedVariant3>(w); }, "_f0bd742c", 11, 3000, 600000, 200, 100, 300, 2.0, 3.0},
  };
  const float loot[Enemy::LOOT_KINDS] = {1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
  const int32_t counts[Enemy::LOOT_KINDS] = {1, 0, 0, 0, 0, 0, 1, 1, 1, 5, 10};
  for (const auto& k : cases) {
    BossZorbletClothed* b = k.make();
    w.game.runFrames(2);
    EXPECT_EQ(b->getClassInfo()->name, k.key);
    EXPECT_EQ(b->piecesToLose, k.pieces);
    EXPECT_EQ(b->hitPointsStep, k.step);
    EXPECT_EQ(b->basePoints, k.points);
    EXPECT_EQ(b->legSpeed, k.legSpeed);
    EXPECT_EQ(b->eggSpeedMin, k.eggMin);
    EXPECT_EQ(b->eggSpeedMax, k.eggMax);
    EXPECT_EQ(b->firstFireDelay, 3.0);
    EXPECT_EQ(b->minFireDelay, k.min);
    EXPECT_EQ(b->maxFireDelay, k.max);
    EXPECT_EQ(b->size, 1.0f);
    // The clothed masks replace the giant zorblet's.
    EXPECT_EQ(b->resistantMask, 2);
    EXPECT_EQ(b->vulnerableMask, 4 | 16);
    for (int i = 0; i < Enemy::LOOT_KINDS; ++i) {
      EXPECT_EQ(b->lootChance[i], loot[i]) << k.key << " " << i;
      EXPECT_EQ(b->lootCount[i], counts[i]) << k.key << " " << i;
    }
    EXPECT_EQ(b->hitPoints, 1000);
    EXPECT_EQ(w.on(w.client(), b)->hitPoints, 1000);
    EXPECT_EQ(b->stage, 0);
  }
}

// Seven kills undress the first variant piece by piece on every machine with
// 2000 more hit points each time, without points; the eighth kills it for
// its 75000 points.
TEST(BossZorbletClothedUndress, KillByKillUntilTheRealDeath) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  BossZorbletClothed* b = clothed<BossZorbletClothedVariant1>(w);
  w.game.runFrames(2);
  ASSERT_NO_FATAL_FAILURE(w.expectKilledByStages(b, 7, 1000, 2000, 75000, [&](int32_t kill, BossZorbletClothed* c) {
    EXPECT_EQ(shown(*c), shown(*b)) << kill;
    // The piece of the table falls on the client, next to the boss; the
    // server makes none.
    const std::vector<TumblingPiece*> fallen = w.inLayer<TumblingPiece>(w.client(), GameController::EFFECT_LAYER);
    ASSERT_EQ(fallen.size(), size_t(kill)) << kill;
    EXPECT_EQ(fallen.back()->image, GameObject::findSkin(BossZorbletClothed::fallingPicture(kill))) << kill;
    EXPECT_NEAR(fallen.back()->position.x, c->position.x, 40.0f) << kill;
    EXPECT_NEAR(fallen.back()->position.y, c->position.y, 40.0f) << kill;
    EXPECT_TRUE(w.inLayer<TumblingPiece>(w.server(), GameController::EFFECT_LAYER).empty());
    // Coat and underwear to the end.
    if (kill == 7) {
      EXPECT_EQ(shown(*b), "---x-x-");
    }
  }));
}

// A client that joins when the boss has lost five pieces shows it without
// gloves, scarf and boots.
TEST(BossZorbletClothedLateJoin, ShowsTheStageItJoinsAt) {
  EnemyWorld w(WorldGame::options(1, 2));
  ASSERT_TRUE(w.started);
  BossZorbletClothed* b = clothed<BossZorbletClothedVariant2>(w);
  w.game.runFrames(2);
  for (int kill = 0; kill < 5; ++kill) w.serverHit(b, 1 << 30, 0);
  w.game.runFrames(3);
  ASSERT_EQ(b->stage, 5);
  w.server()->maxNodes = 2;
  Client& late = w.game.addClient();
  for (int i = 0; i < 200 && !(late.root && w.on(&late, b)); ++i) w.game.frame();
  BossZorbletClothed* c = w.on(&late, b);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->stage, 5);
  EXPECT_EQ(c->hitPoints, 2500 * 5 + 1000);
  EXPECT_EQ(shown(*c), "-xxx---");
}

// Ten eggs per fire event, each from two shared draws (speed, then heading),
// alike on every machine; one sound.
TEST(BossZorbletClothedEggs, ARingOfTenFromSharedDraws) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossZorbletClothed* b = clothed<BossZorbletClothedVariant3>(w);
  w.game.runFrames(2);
  static std::vector<std::pair<float, float>> draws;
  draws.clear();
  NetRandom::drawnF = [](NetRandom*, float max, float v) { draws.push_back({max, v}); };
  w.serverFire(b, 0.0f, 100.0f);
  ASSERT_EQ(draws.size(), 20u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(draws[2 * i].first, 200.0f) << i;
    EXPECT_EQ(draws[2 * i + 1].first, TWO_PI) << i;
  }
  std::vector<float> headings;
  for (KezBase* e = w.layer(w.server(), GameController::ENEMY_SHOT_LAYER)->firstKezChild(); e; e = e->nextKezSibling())
    if (auto* egg = dynamic_cast<Egg*>(e)) headings.push_back(egg->heading);
  ASSERT_EQ(headings.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(headings[i], draws[2 * i + 1].second, 2e-3) << i;
  w.game.runFrames(1);
  NetRandom::drawnF = nullptr;
  ASSERT_EQ(draws.size(), 40u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(draws[20 + i], draws[i]) << i;
  EXPECT_EQ(w.inLayer<Egg>(w.client()).size(), 10u);
}

TEST(BossZorbletClothedHostile, StagesOutsideTheTableAreRefused) {
  EnemyWorld w;
  ASSERT_TRUE(w.started);
  BossZorbletClothed* b = clothed<BossZorbletClothedVariant1>(w);
  w.game.runFrames(2);
  ASSERT_NO_FATAL_FAILURE(w.expectStagesRefused<BossZorbletClothedSetClothesRPC>(b, {-1, 12, 1 << 30}, 1000));
  // The server's own call with such a stage runs nowhere.
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    b->setClothes(12);
  });
  w.game.runFrames(1);
  EXPECT_EQ(b->stage, 0);
  EXPECT_EQ(w.on(w.client(), b)->stage, 0);
  EXPECT_EQ(w.client()->quitReason, 0);
}

// On the stand-in data every overlay is drawn at the boss's origin and sits
// on its part of the body (the body's ball: centre (0, -8), radius 64): the
// cap above it, the scarf at the neck, pants and underwear low, the boot at
// the first foot's side, low. The falling copies are centred on their
// picture; the glove on the wing is a whole wing of the wing's size.
TEST(BossZorbletClothedPictures, OverlaysSitOnTheBodyAndFallingCopiesAreCentred) {
  EngineEnemyWorld w;
  ASSERT_TRUE(w.started);
  // The centre of a picture drawn at the origin.
  auto centre = [](Skin* s) { return Vector3(-s->origin.x, -s->origin.y, 0.0f); };
  const struct {
    const char* name;
    float xMin, xMax, yMin, yMax;
  } cases[] = {
      {"bossClothesCap", -10, 10, 40, 80},        {"bossClothesScarf", -10, 10, -50, -20},
      {"bossClothesPants", -10, 10, -70, -30},    {"bossClothesCoat", -10, 10, -20, 0},
      {"bossClothesShirt", -10, 10, -60, -20},    {"bossClothesUnderwear", -10, 10, -80, -40},
      {"bossClothesUndershirt", -10, 10, -60, -30}, {"bossClothesBoots", 20, 50, -80, -50},
  };
  for (const auto& k : cases) {
    Skin* worn = GameObject::findSkin(std::string(k.name) + ":0");
    Skin* falling = GameObject::findSkin(std::string(k.name) + "_0:0");
    ASSERT_NE(worn, nullptr) << k.name;
    ASSERT_NE(falling, nullptr) << k.name;
    const Vector3 c = centre(worn);
    EXPECT_GE(c.x, k.xMin) << k.name;
    EXPECT_LE(c.x, k.xMax) << k.name;
    EXPECT_GE(c.y, k.yMin) << k.name;
    EXPECT_LE(c.y, k.yMax) << k.name;
    EXPECT_EQ(falling->origin.x, 0.0f) << k.name;
    EXPECT_EQ(falling->origin.y, 0.0f) << k.name;
    EXPECT_EQ(falling->width, worn->width) << k.name;
  }
  Skin* wing = GameObject::findSkin("zorbletBossWing:0");
  Skin* gloved = GameObject::findSkin("bossClothesGloves:0");
  Skin* glove = GameObject::findSkin("bossClothesGloves_0:1");
  ASSERT_TRUE(wing && gloved && glove);
  EXPECT_EQ(gloved->width, wing->width);
  EXPECT_EQ(gloved->height, wing->height);
  EXPECT_EQ(glove->origin.x, 0.0f);
  EXPECT_EQ(glove->origin.y, 0.0f);
  // The feet are pictures of their own in the body's frame, not a second body.
  Skin* body = GameObject::findSkin("zorbletBoss:0");
  Skin* foot = GameObject::findSkin("zorbletBoss:1");
  ASSERT_TRUE(body && foot);
  EXPECT_EQ(foot->width, body->width);
}

// The boss waves of the zorblet planets: the giant zorblets enter at their
// fractions of the field's half width (the field's, whatever the window),
// the mother and the clothed bosses alone at the centre; each under one id
// on every machine.
TEST(ZorbletBossWave, PlanetsBringTheirZorblets) {
  const struct {
    int planet;
    const char* key;
    std::vector<float> xs;
  } cases[] = {
      {0, "_ada3914d", {0.0f}},
      {2, "_bec34fe1", {0.0f}},
      {3, "_f0bd742a", {0.0f}},
      {6, "_ada3914e", {-200.0f, 200.0f}},
      {8, "_f0bd742b", {0.0f}},
      {9, "_ada3914f", {-300.0f, -100.0f, 100.0f, 300.0f}},
      {11, "_f0bd742c", {0.0f}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.planet);
    EnemyWorld w;
    ASSERT_TRUE(w.started);
    w.buildBoss(k.planet);
    std::vector<std::vector<int32_t>> ids;
    for (NetRole* r : w.game.roles()) {
      ids.emplace_back();
      std::vector<float> xs;
      for (int32_t id : r->sortedIds()) {
        auto* b = dynamic_cast<Enemy*>(r->lookupObject(id));
        if (!b || (!dynamic_cast<BossZorblet*>(b) && !dynamic_cast<BossMotherZorblet*>(b))) continue;
        EXPECT_EQ(b->getClassInfo()->name, k.key);
        ids.back().push_back(id);
        // The entry from above the field's top (y 450 of its 600).
        MovementDriver* d = b->getMovementDriver();
        auto* entry = d ? dynamic_cast<MovementBezier*>(d->firstKezChild()) : nullptr;
        ASSERT_NE(entry, nullptr);
        float heading = 0.0f;
        const Vector3 start = entry->path.evaluateScaled(0.0f, &heading);
        EXPECT_NEAR(start.y, 450.0f, 0.01f);
        xs.push_back(start.x);
      }
      ASSERT_EQ(xs.size(), k.xs.size());
      for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], k.xs[i], 0.01f) << i;
    }
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);
  }
}
