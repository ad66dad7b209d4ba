// Messages about weapons and shots that a hostile host sends to a client: each
// is dropped (and counted as a failed packet), the client runs on and its
// world stays as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/net/Packet.h"
#include "game/weapons/BulletDefault.h"
#include "game/weapons/BulletGatling.h"
#include "game/weapons/BulletNeutron.h"
#include "game/weapons/BulletThickLaser.h"
#include "game/weapons/DefaultWeapon.h"
#include "game/weapons/ForkWeapon.h"
#include "game/weapons/GatlingWeapon.h"
#include "game/weapons/NeutronWeapon.h"
#include "support/WorldGame.h"
#include "support/Angles.h"

namespace {

// What a client's shots and weapon are, as text that must not move.
std::string shotState(WorldGame& w, NetRole* role) {
  std::string s = std::to_string(role->objectCount());
  GameController* gc = w.controller(role);
  for (KezBase* c = gc->getLayer(GameController::PLAYER_SHOT_LAYER)->firstKezChild(); c; c = c->nextKezSibling())
    if (auto* b = dynamic_cast<BulletDefault*>(c))
      s += Kez::format(" %d %.1f %.1f %.3f %.3f", b->objectUID, b->position.x, b->position.y, b->heading, b->speed);
  Weapon* gun = Weapon::of(w.ship(role));
  s += Kez::format(" | %d %d %d %d %.3f", gun->objectUID, gun->level, gun->flags[0], gun->flags[1], gun->minPressGap);
  s += Kez::format(" | %d %d", gc->waveStats.shotsFired, gc->waveStats.shotsImpacted);
  return s;
}

// A message made when the case is written (messages cannot be copied).
template <class Make>
std::function<void(Packet*)> call(Make make) {
  return [make](Packet* p) {
    std::unique_ptr<RPC> m(make());
    global->netRole->sendRPC(m.get(), p);
  };
}

}  // namespace

TEST(HostileShots, WorldMessagesAClientRefuses) {
  WorldGame w(WorldGame::options(1, 2));
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  // A shot in flight, made by the server.
  BulletDefault* shot = nullptr;
  w.as(w.server(), [&] {
    shot = new BulletDefault();
    w.server()->registerObject(shot, 0);
    shot->launch(w.player(w.server()), 0, 0, 0, HALF_PI);
    shot->netActivate();
    w.controller(w.server())->getLayer(GameController::PLAYER_SHOT_LAYER)->netAddChild(shot);
  });
  w.game.runFrames(2);
  Client* c = w.client();
  PlayerObject* ship = w.ship(w.server());
  Weapon* gun = Weapon::of(ship);
  const float nan = std::nanf(""), inf = INFINITY;
  auto weaponCopy = [&](int32_t word, float gap) {
    return [&, word, gap](Packet* p) {
      uint8_t code = NetRole::COPYOBJ;
      p->doBits(&code, 2);
      int32_t id = gun->objectUID;
      p->doUInt(&id);
      gun->GameObject::serialize(*p);
      int32_t w16 = word;
      p->doInt(&w16);
      float g = gap;
      p->doFloat16(&g);
    };
  };
  auto shotCopy = [&](float speed, float x) {
    return [&, speed, x](Packet* p) {
      uint8_t code = NetRole::COPYOBJ;
      p->doBits(&code, 2);
      int32_t id = shot->objectUID;
      p->doUInt(&id);
      const float keptSpeed = shot->speed, keptX = shot->position.x;
      shot->speed = speed;
      shot->position.x = x;
      shot->serialize(*p);
      shot->speed = keptSpeed;
      shot->position.x = keptX;
    };
  };
  // A message whose references name objects of the wrong classes.
  auto wrongClasses = [&](int32_t classId, std::vector<KezBase*> refs) {
    return [classId, refs](Packet* p) {
      uint8_t code = NetRole::RPCCALL;
      p->doBits(&code, 2);
      int32_t id = classId;
      p->doUInt(&id);
      for (KezBase* r : refs) p->doPointer2(&r);
      Vector3 at;
      p->doVector2(&at);
      float angle = 0;
      p->doFloat16(&angle);
    };
  };
  // Values on the wire are 16-bit floats, which are always finite numbers;
  // the one raw float of a shot, its speed, is checked.
  struct Case {
    const char* what;
    std::function<void(Packet*)> write;
  } cases[] = {
      {"an impact on the ship as its shape", wrongClasses(BulletHitAtRPC::classInfo.classId, {shot, ship})},
      {"a hit on the ship as its shape", wrongClasses(BulletHitRPC::classInfo.classId, {shot, ship})},
      {"a default impact on another class", call([&] { return new BulletNeutronHitAtRPC(shot, nullptr, Vector3()); })},
      {"a launch of the weapon", wrongClasses(BulletDefaultLaunchRPC::classInfo.classId, {gun, nullptr})},
      {"the shot told to fire", wrongClasses(WeaponFireAtRPC::classInfo.classId, {shot})},
      {"the default weapon's own call on the shot", wrongClasses(DefaultWeaponFireRPC::classInfo.classId, {shot})},
      {"the gatling's own call on the default weapon", wrongClasses(GatlingWeaponFireRPC::classInfo.classId, {gun})},
      {"the fork's own call on the default weapon", wrongClasses(ForkWeaponFireRPC::classInfo.classId, {gun})},
      {"the neutron's own call on the default weapon", wrongClasses(NeutronWeaponFireRPC::classInfo.classId, {gun})},
      {"a streak launch of a default shot", wrongClasses(BulletGatlingBaseLaunchRPC::classInfo.classId, {shot, nullptr})},
      {"a cut of a default shot", wrongClasses(BulletGatlingBaseSetCutDistanceRPC::classInfo.classId, {shot})},
      {"a thick laser's impact on a default shot",
       call([&] { return new BulletThickLaserHitAtRPC(shot, nullptr, Vector3()); })},
      {"weapon type 7, no type", call([&] { return new PlayerObjectSetWeaponRPC(ship, 7, 1); })},
      {"weapon type 9", call([&] { return new PlayerObjectSetWeaponRPC(ship, 9, 1); })},
      {"weapon level -1", call([&] { return new PlayerObjectSetWeaponRPC(ship, 0, -1); })},
      {"a weapon's flag word beyond 16 bits", weaponCopy(0x10000, 0.1f)},
      {"a weapon's negative flag word", weaponCopy(-1, 0.1f)},
      {"a shot's speed that is no number", shotCopy(nan, 0.0f)},
      {"a shot's speed that is endless", shotCopy(inf, 0.0f)},
  };
  for (const Case& k : cases) {
    const std::string before = shotState(w, c);
    Packet out(8192);
    w.as(w.server(), [&] { k.write(&out); });
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    w.as(c, [&] { c->processPacket(in.get()); });
    EXPECT_TRUE(in->failed()) << k.what;
    EXPECT_EQ(shotState(w, c), before) << k.what;
  }
  // The client runs on with the server: the shot still flies and is removed.
  const int32_t id = shot->objectUID;
  w.game.runSeconds(3.0);
  EXPECT_EQ(c->lookupObject(id), nullptr);
  EXPECT_EQ(c->quitReason, 0);
}

TEST(HostileShots, StreaksAndCountsFromAPeer) {
  WorldGame w(WorldGame::options(1, 2));
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  PlayerObject* ship = w.ship(w.server());
  w.as(w.server(), [&] { ship->setWeapon(Weapon::GATLING, 1); });
  w.game.frame();
  Client* c = w.client();
  auto* gun = static_cast<GatlingWeapon*>(ship->getWeapon());
  auto* copy = static_cast<GatlingWeapon*>(w.ship(c)->getWeapon());
  ASSERT_NE(copy, nullptr);
  // A weapon's copy with a negative count: taken, and it alternates from its
  // low bits like every other count.
  Packet out(8192);
  w.as(w.server(), [&] {
    uint8_t code = NetRole::COPYOBJ;
    out.doBits(&code, 2);
    int32_t id = gun->objectUID;
    out.doUInt(&id);
    gun->shotCounter = -7;
    gun->serialize(out);
  });
  std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
  w.as(c, [&] { c->processPacket(in.get()); });
  EXPECT_FALSE(in->failed());
  EXPECT_EQ(copy->shotCounter, -7);
  w.as(w.server(), [&] { gun->fireAt(0, -100, 0); });
  w.game.frame();
  GameController* gc = w.controller(c);
  auto* first = dynamic_cast<BulletGatlingBase*>(gc->getLayer(GameController::PLAYER_SHOT_LAYER)->firstKezChild());
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->position.x, -12.0f, 0.05f);  // -7 is odd: the wide stance
  EXPECT_EQ(copy->shotCounter, -6);
  // Values that are no numbers cannot travel: the 16-bit form has none, and
  // a call runs on its own machine with the values as they travel, so a
  // streak never holds one anywhere.
  const float nan = std::nanf(""), inf = INFINITY;
  const int32_t id = first->objectUID;
  auto* own = dynamic_cast<BulletGatlingBase*>(w.server()->lookupObject(id));
  ASSERT_NE(own, nullptr);
  w.as(w.server(), [&] {
    own->setCutDistance(inf);
    // A place that is no number travels as 0 and so does such a speed: the
    // streak stays in the field.
    own->launch(nullptr, nan, -100, 0, inf, nan);
  });
  w.game.frame();
  ASSERT_EQ(w.server()->lookupObject(id), own);
  ASSERT_EQ(c->lookupObject(id), first);
  for (BulletGatlingBase* b : {own, first}) {
    EXPECT_TRUE(std::isfinite(b->cutDistance));
    EXPECT_TRUE(std::isfinite(b->speed));
    EXPECT_TRUE(std::isfinite(b->heading));
    EXPECT_TRUE(std::isfinite(b->velocity.x) && std::isfinite(b->velocity.y));
    EXPECT_TRUE(std::isfinite(b->position.x) && std::isfinite(b->position.y));
  }
  EXPECT_EQ(first->cutDistance, own->cutDistance);
  EXPECT_EQ(first->speed, own->speed);
  w.game.runSeconds(2.0);
  EXPECT_EQ(c->quitReason, 0);
}
