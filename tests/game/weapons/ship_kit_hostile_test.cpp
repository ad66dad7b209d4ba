// Messages about the ship's kit that a hostile host sends to a client: each
// is dropped (and counted as a failed packet), the client runs on; values a
// peer may send that the kit cannot draw take a safe default.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/net/Packet.h"
#include "game/weapons/EnergyPullObject.h"
#include "game/weapons/MissileLauncherPlayer.h"
#include "game/weapons/Ring.h"
#include "game/weapons/SuperMine.h"
#include "game/weapons/SuperMissile.h"
#include "support/ShotGame.h"

namespace {

// Each call of the returned writer builds a fresh message with `make`, has the current net role
// serialize it into the packet, and then frees it. The messages stay well-formed, so only their
// argument values are hostile.
template <class Make>
std::function<void(Packet*)> call(Make make) {
  return [make](Packet* p) {
    std::unique_ptr<RPC> m(make());
    global->netRole->sendRPC(m.get(), p);
  };
}

// A call of `classId` whose wire form is written by `body`.
std::function<void(Packet*)> raw(int32_t classId, std::function<void(Packet*)> body) {
  // Writes the RPCCALL code in two bits and the class id by hand, then lets `body` write the
  // fields. This puts argument kinds on the wire that the typed constructors would not accept,
  // such as a ship where a player belongs.
  return [classId, body](Packet* p) {
    uint8_t code = NetRole::RPCCALL;
    p->doBits(&code, 2);
    int32_t id = classId;
    p->doUInt(&id);
    body(p);
  };
}

// A copy of `o` whose own fields after the world object's part are written
// by `tail`.
std::function<void(Packet*)> copyOf(GameObject* o, std::function<void(Packet*)> tail) {
  // The qualified call writes only the GameObject part, not the class's own fields, so `tail` can
  // fill those fields with any values it likes behind a valid object header.
  return [o, tail](Packet* p) {
    uint8_t code = NetRole::COPYOBJ;
    p->doBits(&code, 2);
    int32_t id = o->objectUID;
    p->doUInt(&id);
    o->GameObject::serialize(*p);
    tail(p);
  };
}

// A fingerprint of the client: its object count, the uid and class of each player shot, and the
// wave's missile count. If a refused message created, removed or counted anything, the string
// before and after it differs.
std::string kitState(WorldGame& w, NetRole* r) {
  std::string s = std::to_string(r->objectCount());
  for (KezBase* c = w.controller(r)->getLayer(GameController::PLAYER_SHOT_LAYER)->firstKezChild(); c;
       c = c->nextKezSibling())
    s += Kez::format(" %d:%s", c->objectUID, c->getClassInfo()->name.c_str());
  s += Kez::format(" | %d", w.controller(r)->waveStats.missilesUsed);
  return s;
}

}  // namespace

TEST(HostileKit, MessagesAClientRefuses) {
  ShotGame w(WorldGame::options(1, 2));
  ASSERT_TRUE(w.flying);
  Client* c = w.client();
  PlayerInfo* player = w.player(w.server());
  PlayerObject* ship = w.ship(w.server());
  auto* launcher = dynamic_cast<MissileLauncher*>(ship->launcher.get());
  ASSERT_NE(launcher, nullptr);
  // A ring and an energy-pull bar in place on both sides.
  Ring* ring = nullptr;
  EnergyPullObject* pull = nullptr;
  w.as(w.server(), [&] {
    ring = new Ring();
    w.server()->registerObject(ring, 0);
    ring->construct(player, 30.0);
    ring->netActivate();
    ship->attachments.get()->netAddChild(ring);
    pull = new EnergyPullObject();
    w.server()->registerObject(pull, 0);
    pull->construct(player, 60.0f, 1.0f, 0.0f);
    pull->netActivate();
    ship->attachments.get()->netAddChild(pull);
  });
  // Two frames let the copies reach the client before the client's copy of the bar is looked up.
  w.game.runFrames(2);
  auto* pullCopy = dynamic_cast<EnergyPullObject*>(c->lookupObject(pull->objectUID));
  ASSERT_NE(pullCopy, nullptr);
  const float nan = std::nanf("");
  // Writes a pointer to `o` in the slot where an owner belongs, so the message names an object of
  // the wrong kind.
  auto owner = [](KezBase* o) { return [o](Packet* p) { KezBase* x = o; p->doPointer2(&x); }; };
  struct Case {
    const char* what;
    std::function<void(Packet*)> write;
  } cases[] = {
      {"a ring for no one", call([&] { return new RingConstructRPC(ring, nullptr, 3.0); })},
      {"a ring owned by a ship",
       raw(RingConstructRPC::classInfo.classId, [&](Packet* p) {
         KezBase* t = ring;
         p->doPointer2(&t);
         owner(ship)(p);
         double l = 3.0;
         p->doDouble16(&l);
       })},
      {"an energy pull of length 0", call([&] { return new EnergyPullObjectConstructRPC(pull, player, 0.0f, 1, 0); })},
      {"an energy pull for no one", call([&] { return new EnergyPullObjectConstructRPC(pull, nullptr, 50, 1, 0); })},
      {"an energy pull of length NaN", call([&] { return new EnergyPullObjectConstructRPC(pull, player, nan, 1, 0); })},
      {"an energy pull's copy of length 0", copyOf(pull, [](Packet* p) {
         // Four 16-bit floats stand in for the bar's own fields after its world-object part.
         float v[4] = {1.0f, 0.5f, 0.0f, 0.0f};
         for (float& f : v) p->doFloat16(&f);
       })},
      {"an angle for a ring", raw(EnergyPullObjectSetAngleRPC::classInfo.classId, [&](Packet* p) {
         KezBase* t = ring;
         p->doPointer2(&t);
         float a = 1.0f;
         p->doFloat16(&a);
       })},
      {"a missile for no one", call([&] { return new SuperMissileLaunchRPC(nullptr, nullptr, Vector3()); })},
      {"a launcher told by a ship to fire", raw(MissileLauncherFireAtRPC::classInfo.classId, [&](Packet* p) {
         KezBase* t = ship;
         p->doPointer2(&t);
         Vector3 at;
         p->doVector2(&at);
         bool mine = true;
         p->doBool(&mine);
       })},
      {"an area hit on the ship", raw(GameControllerSendMessageRPC::classInfo.classId, [&](Packet* p) {
         KezBase* t = ship;
         p->doPointer2(&t);
         KezBase* a = nullptr;
         p->doPointer2(&a);
         int32_t d = 10000, k = 0;
         p->doInt(&d);
         p->doInt(&k);
         Vector3 at;
         p->doVector2(&at);
       })},
  };
  // Each case is written as the server, read back from its raw bytes and processed as the client.
  // The packet must end up marked as failed, and nothing the fingerprint or the bar's length shows
  // may have changed.
  for (const Case& k : cases) {
    const std::string before = kitState(w, c);
    const float lengthBefore = pullCopy->length;
    Packet out(8192);
    w.as(w.server(), [&] { k.write(&out); });
    // The client parses exactly the bytes that were written, not the writer's packet object.
    std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
    w.as(c, [&] { c->processPacket(in.get()); });
    EXPECT_TRUE(in->failed()) << k.what;
    EXPECT_EQ(kitState(w, c), before) << k.what;
    EXPECT_EQ(pullCopy->length, lengthBefore) << k.what;
  }
  // The client runs on with the server.
  w.game.runSeconds(1.0);
  EXPECT_EQ(c->quitReason, 0);
  EXPECT_NE(c->lookupObject(pull->objectUID), nullptr);
}

TEST(HostileKit, AnOwnerWithoutShipOrAStrangePlayerIdIsSkippedNotFatal) {
  EngineShotGame w;
  ASSERT_TRUE(w.flying);
  Client* c = w.client();
  PlayerInfo* copy = w.player(c);
  ASSERT_NE(copy, nullptr);
  // A player id beyond the four colours: the ring takes the first.
  copy->playerID = 9;
  // Putting the server's ship back into its entering state makes a new arrival ring, which the 1.5
  // s run lets reach the client.
  w.as(w.server(), [&] { w.ship(w.server())->enterState(PlayerObject::STATE_ENTERING); });
  w.game.runSeconds(1.5);
  Ring* ring = nullptr;
  for (KezBase* a = w.ship(c)->attachments.get()->firstKezChild(); a; a = a->nextKezSibling())
    if (auto* r = dynamic_cast<Ring*>(a)) ring = r;
  ASSERT_NE(ring, nullptr);
  // With id 9, the ring's frame falls back to the first colour, 0.
  EXPECT_EQ(ring->ownerFrame(), 0);
  copy->playerID = 0;
  // A player without a ship: the ring, the bar and the launcher skip what
  // needs the ship.
  ObjectRef keptShip;
  keptShip.set(copy->ship.get());
  copy->ship.set(nullptr);
  // A bar that stands alone on the stack, owned by the player that now has no ship and given a
  // length so it has something to place.
  EnergyPullObject bar;
  bar.owner.set(copy);
  bar.length = 40.0f;
  const Vector3 ringAt = ring->position;
  w.as(c, [&] {
    ring->tick(0.0, 0.01);
    bar.tick(0.0, 0.01);
  });
  // The ring did not move, so its tick skipped following a ship it could not find.
  EXPECT_EQ(ring->position, ringAt);
  // The ship is restored before play runs on, and the client must still be connected afterwards.
  copy->ship.set(keptShip.get());
  w.game.runSeconds(0.5);
  EXPECT_EQ(c->quitReason, 0);
}
