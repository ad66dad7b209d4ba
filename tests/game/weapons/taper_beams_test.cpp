// The enemies' taper beams: the opening curve, a beam's life by its rate,
// hurting only while full and then on every server tick, its removal at the
// end of its life or when its anchor goes, the three colours' strips, scroll
// and looping sound on the clients (gone with the beam), and the launches a
// client refuses from a peer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StaticTarget.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/Quad.h"
#include "engine/QuadStrip.h"
#include "engine/SoundChannel.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/net/NetConnection.h"
#include "game/net/Packet.h"
#include "game/weapons/BulletTaperBeamGreen.h"
#include "game/weapons/BulletTaperBeamRed.h"
#include "game/weapons/BulletTaperBeamVesk.h"
#include "game/weapons/BulletZigZag.h"
#include "platform/AudioMixer.h"
#include "support/ShotGame.h"
#include "support/Angles.h"

namespace {

// A standing target whose sphere is in the players' shape layer of every
// role (and takes every hit without dying, unlike a ship). Its sphere was at
// (previousX, y) before its last update (by default where it is).
StaticTarget* playerTarget(ShotGame& w, float x, float y, float previousX = NAN) {
  StaticTarget* t = StaticTarget::placeEverywhere(w.game, x, y, 16.0f);
  if (!t) return nullptr;
  for (NetRole* r : w.game.roles())
    if (StaticTarget* copy = StaticTarget::copyOn(r, t)) {
      copy->createShapeProxies(&w.controller(r)->playerTargets);
      copy->sphere()->previousPosition = Vector3(std::isnan(previousX) ? x : previousX, y, 0.0f);
    }
  return t;
}

// A beam of class T fired by the server as an enemy's fire does, anchored to
// `anchor`, into the enemy shot layer.
template <class T>
T* beam(ShotGame& w, GameObject* anchor, float x, float y, float angle, float maxAngle, double rate) {
  T* b = nullptr;
  w.as(w.server(), [&] {
    b = new T();
    w.server()->registerObject(b, 0);
    b->launch(anchor, x, y, 0.0f, angle, maxAngle, rate);
    b->netActivate();
    w.layer(w.server(), GameController::ENEMY_SHOT_LAYER)->netAddChild(b);
  });
  return b;
}

// Beams fire down along x = AXIS, away from the ship's place at the bottom
// centre (the first shape of the players' layer, which a beam would hit
// first).
constexpr float AXIS = 300.0f;

AudioMixer* mixer() { return kez && kez->audio && !kez->audio->bMute ? &kez->audio->getMixer() : nullptr; }
}  // namespace

TEST(TaperBeams, OpensHoldsAndCloses) {
  const float m = 0.4f;
  struct Case {
    float progress, opening;
    bool full;
  } cases[] = {
      {0.0f, 0.0f, false},         {0.0625f, 0.4375f * m, false}, {0.125f, 0.75f * m, false},
      {0.2499f, m, false},         {0.25f, m, true},              {0.5f, m, true},
      {0.75f, m, true},            {0.7501f, 0.9996f * 0.9996f * m, false},           {0.875f, 0.25f * m, false},
      {1.0f, 0.0f, false},         {1.5f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    EXPECT_NEAR(BulletTaperBeam::openingAt(c.progress, m), c.opening, 2e-4f);
    EXPECT_EQ(BulletTaperBeam::fullAt(c.progress), c.full);
  }
}

// Rate 0.5: two seconds of life, harmful from 0.5 s to 1.5 s only, and then
// on every server tick to a target that stays inside; removed everywhere at
// the end. The beam survives its hits and counts nothing.
TEST(TaperBeams, ARateHalfBeamLivesTwoSecondsAndHurtsOnEveryTickWhileFull) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  StaticTarget* gun = StaticTarget::placeEverywhere(w.game, AXIS, 250.0f, 8.0f);
  StaticTarget* target = playerTarget(w, AXIS, 50.0f);
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(target, nullptr);
  // The server's beam after each frame: its progress and the hits so far.
  struct Tick {
    double time;
    float progress;
    size_t hits;
  };
  std::vector<Tick> ticks;
  BulletTaperBeam* b = beam<BulletTaperBeamGreen>(w, gun, AXIS, 200.0f, -HALF_PI, 0.3f, 0.5);
  const int32_t id = b->objectUID;
  const double start = w.game.time();
  w.game.frame();
  BulletTaperBeam* c = w.on(w.client(), b);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->rate, 0.5);
  EXPECT_NEAR(c->maxAngle, 0.3f, 1e-3f);
  EXPECT_EQ(c->maxAngle, b->maxAngle);
  EXPECT_EQ(c->anchor.get(), StaticTarget::copyOn(w.client(), gun));
  EXPECT_EQ(c->owner.get(), nullptr);
  EXPECT_EQ(c->diesOnImpact, 0);
  double gone = 0.0;
  for (int f = 0; f < 300 && gone == 0.0; ++f) {
    w.game.frame();
    if (!w.server()->lookupObject(id)) gone = w.game.time() - start;
    else ticks.push_back({w.game.time(), b->progress, target->hits.size()});
  }
  EXPECT_NEAR(gone, 2.0, 0.02);
  w.game.frame();
  EXPECT_EQ(w.client()->lookupObject(id), nullptr);
  // Each tick while full hit the target once; no other tick did.
  ASSERT_GT(ticks.size(), 100u);
  size_t before = 0;
  int fullTicks = 0;
  for (const Tick& t : ticks) {
    SCOPED_TRACE(t.time - start);
    const bool full = t.progress >= 0.25f && t.progress <= 0.75f;
    EXPECT_EQ(t.hits - before, full ? 1u : 0u);
    if (full) {
      ++fullTicks;
      EXPECT_GE(t.time - start, 0.5 - 0.02);
      EXPECT_LE(t.time - start, 1.5 + 0.02);
    }
    before = t.hits;
  }
  EXPECT_GE(fullTicks, 60);
  for (const StaticTarget::Hit& h : target->hits) {
    EXPECT_EQ(h.damage, 1);
    EXPECT_EQ(h.kindMask, 0);
  }
  // Every machine applied the same impacts.
  EXPECT_EQ(StaticTarget::copyOn(w.client(), target)->hits.size(), target->hits.size());
  EXPECT_EQ(w.stats(w.server()).shotsImpacted, 0);
}

// The wedge of the full opening covers a target beside the axis far enough
// ahead; one that crossed the axis between two updates is hit too, however
// far beside it; one behind the beam's start never.
TEST(TaperBeams, OnlyWhatTheWedgeCoversOrCrossesIsHit) {
  struct Case {
    const char* what;
    float x, y, previousX;
    bool hit;
  } cases[] = {
      {"on the axis far ahead", 0.0f, -250.0f, 0.0f, true},
      {"beside the axis within the wedge", 60.0f, -150.0f, 60.0f, true},
      {"beside the axis outside the wedge", 200.0f, 100.0f, 200.0f, false},
      {"crossed the axis outside the wedge", 200.0f, 100.0f, -200.0f, true},
      {"behind the start", 0.0f, 260.0f, 0.0f, false},
      {"crossed the axis behind the start", 200.0f, 260.0f, -200.0f, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ShotGame w;
    ASSERT_TRUE(w.flying);
    StaticTarget* gun = StaticTarget::placeEverywhere(w.game, AXIS, 250.0f, 8.0f);
    StaticTarget* target = playerTarget(w, AXIS + k.x, k.y, AXIS + k.previousX);
    ASSERT_NE(target, nullptr);
    beam<BulletTaperBeamRed>(w, gun, AXIS, 200.0f, -HALF_PI, 0.6f, 1.0);
    w.game.runSeconds(1.2);
    EXPECT_EQ(!target->hits.empty(), k.hit);
  }
}

TEST(TaperBeams, TheAnchorGoneRemovesTheBeamOnTheNextServerTick) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  StaticTarget* gun = StaticTarget::placeEverywhere(w.game, 0.0f, 250.0f, 8.0f);
  ASSERT_NE(gun, nullptr);
  BulletTaperBeam* b = beam<BulletTaperBeamVesk>(w, gun, 0.0f, 130.0f, -HALF_PI, PI / 16, 0.75);
  const int32_t id = b->objectUID;
  w.game.runSeconds(0.3);
  ASSERT_EQ(w.server()->lookupObject(id), b);
  ASSERT_NE(w.client()->lookupObject(id), nullptr);
  w.as(w.server(), [&] { w.root(w.server())->destroyObject(gun); });
  w.game.frame();
  EXPECT_EQ(w.server()->lookupObject(id), nullptr);
  w.game.frame();
  EXPECT_EQ(w.client()->lookupObject(id), nullptr);
  // Launched without an anchor at all: gone at once.
  BulletTaperBeam* orphan = beam<BulletTaperBeamGreen>(w, nullptr, 0.0f, 0.0f, 0.0f, 0.3f, 0.5);
  const int32_t orphanId = orphan->objectUID;
  w.game.frame();
  EXPECT_EQ(w.server()->lookupObject(orphanId), nullptr);
}

// On the clients: the colour's strip, built 1000 long and anchored at its
// start, scrolling (wrapped at 256) and opening to 1000 sin(w); the loop
// plays while the beam lives and ends with it. The server draws and plays
// nothing.
TEST(TaperBeams, TheColoursStripsScrollAndSoundOnTheClients) {
  struct Colour {
    const char* key;
    std::function<BulletTaperBeam*(ShotGame&, GameObject*)> make;
    const char* sprite;
    const char* sound;
    float startWidth, scrollSpeed;
  } colours[] = {
      {"_3fe5e4d5",
       [](ShotGame& w, GameObject* a) { return beam<BulletTaperBeamGreen>(w, a, 0, 200, -HALF_PI, 0.3f, 0.5); },
       "taperBeamGreen:0", "greenBeamSound", 8.0f, 256.0f},
      {"_9464c3ff",
       [](ShotGame& w, GameObject* a) { return beam<BulletTaperBeamRed>(w, a, 0, 200, -HALF_PI, 0.3f, 0.5); },
       "taperBeamRed:0", "redBeamSound", 8.0f, 256.0f},
      {"_21014683",
       [](ShotGame& w, GameObject* a) { return beam<BulletTaperBeamVesk>(w, a, 0, 200, -HALF_PI, 0.3f, 0.5); },
       "taperBeamVesk:0", "veskBeamSound", 30.0f, 512.0f},
  };
  for (const Colour& k : colours) {
    SCOPED_TRACE(k.key);
    EngineShotGame w;
    ASSERT_TRUE(w.flying);
    ASSERT_NE(mixer(), nullptr);
    StaticTarget* gun = StaticTarget::placeEverywhere(w.game, 0.0f, 250.0f, 8.0f);
    const int loopsBefore = mixer()->loopingCount();
    BulletTaperBeam* b = k.make(w, gun);
    const int32_t id = b->objectUID;
    EXPECT_EQ(b->getClassInfo()->name, k.key);
    EXPECT_EQ(b->kind, 0);
    EXPECT_EQ(b->damage, 1);
    EXPECT_EQ(b->bSkipVisibility, 1);
    EXPECT_EQ(b->startWidth, k.startWidth);
    EXPECT_EQ(b->scrollSpeed, k.scrollSpeed);
    EXPECT_EQ(b->sound, GameObject::findSound(k.sound));
    EXPECT_EQ(b->emitter.getSound(), nullptr);  // silent on the server
    w.game.frame();
    BulletTaperBeam* c = w.on(w.client(), b);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->strip, nullptr);
    EXPECT_EQ(c->image, c->strip);
    const Quad* source = dynamic_cast<Quad*>(GameObject::findSkin(k.sprite));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(c->strip->texture, source->getTexture());
    EXPECT_EQ(c->strip->bTiled, 1);
    EXPECT_EQ(c->strip->width, 1000.0f);
    EXPECT_EQ(c->strip->origin.x, -500.0f);
    EXPECT_EQ(c->emitter.getSound(), GameObject::findSound(k.sound));
    EXPECT_EQ(mixer()->loopingCount(), loopsBefore + 1);
    // Half a second: full; the far end is 1000 sin(0.3) wide, the start
    // startWidth; the texture has scrolled by speed x time, wrapped.
    w.game.runSeconds(0.6);
    ASSERT_TRUE(BulletTaperBeam::fullAt(c->progress));
    const int32_t last = c->strip->pointCount - 1;
    const Vertex* v = c->strip->vertices.vertexData;
    EXPECT_NEAR(v[0].y - v[1].y, 1000.0f * std::sin(c->maxAngle), 1e-2f);
    EXPECT_NEAR(v[2 * last].y - v[2 * last + 1].y, k.startWidth, 1e-4f);
    EXPECT_GE(c->strip->tileOffset.x, 0.0f);
    EXPECT_LT(c->strip->tileOffset.x, 256.0f);
    const float offset = c->strip->tileOffset.x;
    const double t0 = w.game.time();
    w.game.frame();
    EXPECT_NEAR(std::fmod(offset + k.scrollSpeed * float(w.game.time() - t0), 256.0f), c->strip->tileOffset.x, 0.01f);
    // The end of its life ends the loop too.
    w.game.runSeconds(1.6);
    EXPECT_EQ(w.client()->lookupObject(id), nullptr);
    EXPECT_EQ(mixer()->loopingCount(), loopsBefore);
  }
}

// A client that joins while a beam is open sounds it from its welcome,
// once; the early client's sound goes on as it was, and ends with the beam.
TEST(TaperBeams, AClientJoiningWhileABeamIsOpenSoundsIt) {
  EngineShotGame w(EngineShotGame::engineOptions(1, 2));
  ASSERT_TRUE(w.flying);
  StaticTarget* gun = StaticTarget::placeEverywhere(w.game, 0.0f, 250.0f, 8.0f);
  ASSERT_NE(gun, nullptr);
  // A quarter of its life a second: four seconds.
  BulletTaperBeam* b = beam<BulletTaperBeamRed>(w, gun, AXIS, 200, -HALF_PI, 0.3f, 0.25);
  w.game.frame();
  BulletTaperBeam* early = w.on(w.client(), b);
  ASSERT_NE(early, nullptr);
  SoundChannel* earlyChannel = early->emitter.currentChannel;
  ASSERT_NE(earlyChannel, nullptr);

  Client* late = nullptr;
  BulletTaperBeam* joined = w.joinLate(&late, b);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->emitter.getSound(), GameObject::findSound("redBeamSound"));
  SoundChannel* joinedChannel = joined->emitter.currentChannel;
  w.game.runFrames(10);
  EXPECT_EQ(joined->emitter.currentChannel, joinedChannel);
  EXPECT_EQ(early->emitter.currentChannel, earlyChannel);
  EXPECT_EQ(b->emitter.getSound(), nullptr);  // silent on the server
  const int32_t id = b->objectUID;
  w.game.runSeconds(4.5);
  EXPECT_EQ(late->lookupObject(id), nullptr);
}

TEST(TaperBeamsHostile, LaunchesWithValuesThatAreNoNumbersAreRefused) {
  const float nan = std::nanf(""), inf = INFINITY;
  BulletTaperBeam b;
  struct Case {
    const char* what;
    Vector3 at;
    float angle, maxAngle;
    double rate;
  } cases[] = {
      {"x", Vector3(nan, 0, 0), 0, 0.3f, 0.5},   {"y", Vector3(0, -inf, 0), 0, 0.3f, 0.5},
      {"angle", Vector3(), inf, 0.3f, 0.5},      {"maxAngle", Vector3(), 0, nan, 0.5},
      {"rate", Vector3(), 0, 0.3f, double(nan)}, {"endless rate", Vector3(), 0, 0.3f, double(inf)},
  };
  for (const Case& k : cases)
    EXPECT_FALSE(BulletTaperBeamLaunchRPC(&b, nullptr, k.at, k.angle, k.maxAngle, k.rate).isValid()) << k.what;
  EXPECT_TRUE(BulletTaperBeamLaunchRPC(&b, nullptr, Vector3(1, 2, 0), 3, 0.3f, 0.5).isValid());
}

// From a peer: a launch of a bolt, one anchored to a shape, or one cut short
// fails the packet (counted as dropped); the client runs on, its beam
// unchanged.
TEST(TaperBeamsHostile, MessagesAClientRefuses) {
  ShotGame w;
  ASSERT_TRUE(w.flying);
  StaticTarget* gun = StaticTarget::placeEverywhere(w.game, 0.0f, 250.0f, 8.0f);
  BulletTaperBeam* b = beam<BulletTaperBeamGreen>(w, gun, 0.0f, 200.0f, -HALF_PI, 0.3f, 0.25);
  const int32_t id = b->objectUID;
  BulletZigZag* bolt = nullptr;
  w.as(w.server(), [&] {
    bolt = new BulletZigZag();
    w.server()->registerObject(bolt, 0);
    bolt->launch(100, 250, 0, 0, 0);
    bolt->netActivate();
    w.layer(w.server(), GameController::ENEMY_SHOT_LAYER)->netAddChild(bolt);
  });
  w.game.runFrames(2);
  Client* c = w.client();
  auto launch = [](KezBase* target, KezBase* anchor, bool whole) {
    return [=](Packet* p) {
      uint8_t code = NetRole::RPCCALL;
      p->doBits(&code, 2);
      int32_t id = BulletTaperBeamLaunchRPC::classInfo.classId;
      p->doUInt(&id);
      KezBase* t = target;
      p->doPointer2(&t);
      KezBase* a = anchor;
      p->doPointer2(&a);
      Vector3 at(5, 5, 0);
      p->doVector2(&at);
      float angle = 1, maxAngle = 0.5f;
      p->doFloat16(&angle);
      p->doFloat16(&maxAngle);
      if (whole) {
        double rate = 0.5;
        p->doDouble16(&rate);
      }
    };
  };
  struct Case {
    const char* what;
    std::function<void(Packet*)> write;
  } cases[] = {
      {"a beam launch of a bolt", launch(bolt, gun, true)},
      {"a beam anchored to a shape", launch(b, gun->sphere(), true)},
      {"a launch without its rate", launch(b, gun, false)},
  };
  auto state = [&] {
    BulletTaperBeam* copy = w.on(c, b);
    return copy ? Kez::format("%.2f %.2f %.3f %.3f %.3f %p", copy->position.x, copy->position.y, copy->heading,
                              copy->maxAngle, copy->rate, copy->anchor.get())
                : std::string("gone");
  };
  for (const Case& k : cases) {
    const std::string before = state();
    ASSERT_NE(c->connection, nullptr);
    const auto dropped = c->connection->currentStats()->dropped;
    Packet out(1024);
    w.as(w.server(), [&] { k.write(&out); });
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    w.as(c, [&] { c->processPacket(in.get()); });
    EXPECT_TRUE(in->failed()) << k.what;
    EXPECT_EQ(c->connection->currentStats()->dropped, dropped + 1) << k.what;
    EXPECT_EQ(state(), before) << k.what;
  }
  w.game.runSeconds(4.5);
  EXPECT_EQ(c->quitReason, 0);
  EXPECT_EQ(c->lookupObject(id), nullptr);
}
