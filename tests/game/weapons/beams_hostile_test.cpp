// Messages about beams and arcs that a hostile host sends to a client: each
// is dropped (and counted as a failed packet) and the client runs on; a
// pitch from a peer's intensity stays bounded; a beam or arc whose owner has
// no ship does nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/net/Packet.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletArc.h"
#include "game/weapons/BulletLaser.h"
#include "game/weapons/BulletLightning.h"
#include "game/weapons/BulletPlasma.h"
#include "game/weapons/Laser.h"
#include "game/weapons/LaserWeapon.h"
#include "game/weapons/LightningWeapon.h"
#include "support/WorldGame.h"

namespace {

template <class Make>
std::function<void(Packet*)> call(Make make) {
  return [make](Packet* p) {
    std::unique_ptr<RPC> m(make());
    global->netRole->sendRPC(m.get(), p);
  };
}

// A message of `classId` with these references, then filler.
std::function<void(Packet*)> refs(int32_t classId, std::vector<KezBase*> objects) {
  return [classId, objects](Packet* p) {
    uint8_t code = NetRole::RPCCALL;
    p->doBits(&code, 2);
    int32_t id = classId;
    p->doUInt(&id);
    for (KezBase* o : objects) p->doPointer2(&o);
    Vector3 at;
    p->doVector2(&at);
    float f = 0;
    p->doFloat16(&f);
    p->doFloat16(&f);
  };
}

size_t childCount(KezBase* k) {
  size_t n = 0;
  for (KezBase* c = k ? k->firstKezChild() : nullptr; c; c = c->nextKezSibling()) ++n;
  return n;
}

}  // namespace

TEST(HostileBeams, MessagesAClientRefuses) {
  WorldGame w(WorldGame::options(1, 2));
  ASSERT_TRUE(w.started);
  ASSERT_TRUE(w.untilFlying());
  PlayerObject* ship = w.ship(w.server());
  w.as(w.server(), [&] { ship->setWeapon(Weapon::LASER, 0); });
  w.game.frame();
  BulletLaser* beam = dynamic_cast<BulletLaser*>(ship->getWeapon()->firstKezChild());
  ASSERT_NE(beam, nullptr);
  // An arc of a lightning weapon beside it, made by the server.
  BulletLightning* arc = nullptr;
  w.as(w.server(), [&] {
    arc = new BulletLightning();
    w.server()->registerObject(arc, 0);
    arc->launch(w.player(w.server()), 0, 20, 0, 1.5f, 0.2f, 40, 0.5f);
    arc->netActivate();
    w.controller(w.server())->getLayer(GameController::PLAYER_SHOT_LAYER)->netAddChild(arc);
  });
  w.game.frame();
  Client* c = w.client();
  auto* copy = dynamic_cast<BulletArc*>(c->lookupObject(arc->objectUID));
  ASSERT_NE(copy, nullptr);
  KezBase* flashLayer = w.controller(c)->getLayer(GameController::BEAM_LAYER);
  auto state = [&] {
    return Kez::format("%zu %zu %d %.3f %.3f %d %.3f %d", c->objectCount(), childCount(flashLayer), copy->active,
                       copy->direction, copy->spread, copy->damage, copy->intensity, copy->target.get() ? 1 : 0);
  };
  struct Case {
    const char* what;
    std::function<void(Packet*)> write;
  } cases[] = {
      {"a flash of negative length", call([&] { return new BulletLaserShowPulseRPC(beam, true, -5.0f, 0.0f); })},
      {"a flash of an arc", refs(BulletLaserShowPulseRPC::classInfo.classId, {arc})},
      {"a beam's launch of an arc", refs(BulletLaserLaunchRPC::classInfo.classId, {arc, nullptr})},
      {"an arc's launch of a beam", refs(BulletArcLaunchRPC::classInfo.classId, {beam, nullptr})},
      {"an arc switched that is a beam", refs(BulletArcSetActiveRPC::classInfo.classId, {beam})},
      {"an arc's target that is a ship", refs(BulletArcSetTargetRPC::classInfo.classId, {arc, ship})},
      {"an arc's impact on a beam", call([&] { return new BulletArcHitAtRPC(beam, nullptr, Vector3()); })},
      {"the laser's own level call on an arc", refs(LaserWeaponSetLevelRPC::classInfo.classId, {arc})},
      {"the lightning's own level call on the laser", refs(LightningWeaponSetLevelRPC::classInfo.classId, {ship->getWeapon()})},
      {"start firing on the laser", refs(ArcWeaponStartFiringRPC::classInfo.classId, {ship->getWeapon()})},
  };
  for (const Case& k : cases) {
    const std::string before = state();
    Packet out(8192);
    w.as(w.server(), [&] { k.write(&out); });
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    w.as(c, [&] { c->processPacket(in.get()); });
    EXPECT_TRUE(in->failed()) << k.what;
    EXPECT_EQ(state(), before) << k.what;
  }

  // Values that are no numbers never travel (the 16-bit form has none), and
  // a call runs with its values as they travel; a receiver still refuses
  // them and a negative length.
  const float nan = std::nanf(""), inf = INFINITY;
  EXPECT_FALSE(BulletLaserShowPulseRPC(beam, true, nan, 0).isValid());
  EXPECT_FALSE(BulletLaserShowPulseRPC(beam, true, inf, 0).isValid());
  EXPECT_FALSE(BulletLaserShowPulseRPC(beam, true, -1, 0).isValid());
  EXPECT_FALSE(BulletLaserShowPulseRPC(beam, true, 10, nan).isValid());
  EXPECT_TRUE(BulletLaserShowPulseRPC(beam, false, 600, 0).isValid());
  EXPECT_FALSE(BulletLaserLaunchRPC(beam, nullptr, Vector3(), inf).isValid());
  EXPECT_FALSE(BulletArcLaunchRPC(arc, nullptr, Vector3(), nan, 0.1f, 1, 1).isValid());
  EXPECT_FALSE(BulletArcLaunchRPC(arc, nullptr, Vector3(), 0.1f, inf, 1, 1).isValid());
  EXPECT_FALSE(BulletArcLaunchRPC(arc, nullptr, Vector3(), 0.1f, 0.1f, 1, nan).isValid());
  EXPECT_TRUE(BulletArcLaunchRPC(arc, nullptr, Vector3(), 0.1f, 0.1f, 1, 1).isValid());

  // An intensity far out (the largest the wire carries) is taken, but the
  // pitch it sets is held to that of 4.
  w.as(w.server(), [&] { arc->launch(w.player(w.server()), 0, 20, 0, 1.5f, 0.2f, 40, 65504.0f); });
  w.game.frame();
  EXPECT_EQ(copy->intensity, 65504.0f);
  EXPECT_FLOAT_EQ(copy->pitch(), 4.0f * 0.3f - 0.15f);
  w.as(w.server(), [&] { arc->launch(w.player(w.server()), 0, 20, 0, 1.5f, 0.2f, 40, -300.0f); });
  w.game.frame();
  EXPECT_FLOAT_EQ(copy->pitch(), -0.15f);
  w.as(w.server(), [&] { arc->setActive(true); });
  w.game.runFrames(3);

  // Without the owner's ship: no pulse, no strike, no flash, no origin.
  w.as(w.server(), [&] {
    beam->launch(nullptr, 0, 12, 0, 1.5707964f);
    arc->launch(nullptr, 0, 20, 0, 1.5f, 0.2f, 40, 0.5f);
  });
  w.game.frame();
  const int32_t fired = w.controller(w.server())->waveStats.shotsFired;
  w.as(w.server(), [&] {
    RoleFlagScope serverSide(w.server()->bExecutesOnClient, 0);
    beam->pulse();
    arc->strike();
    beam->showPulse(true, 100, 0);
  });
  w.game.runFrames(2);
  EXPECT_EQ(w.controller(w.server())->waveStats.shotsFired, fired);
  EXPECT_EQ(childCount(flashLayer), 0u);
  EXPECT_EQ(c->quitReason, 0);
  w.game.runSeconds(1.0);
  EXPECT_EQ(c->quitReason, 0);
}
