// Movement state and calls from a peer: hostile paths, sweeps, parents and
// anchors are refused without harm, and the world goes on in step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "support/MotionWorld.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementOrbit.h"
#include "game/core/MovementToTarget.h"
#include "game/play/RootObject.h"
#include "support/NetTestKit.h"

namespace {

// A message as the server would send it, built field by field.
struct Message {
  // A 256-byte packet the message fields are written into, in the order the client will read them.
  Packet p{256};
  // Writes the command code in 2 bits, then the object or class number; returns itself so fields
  // can follow in a chain.
  Message& command(uint8_t code, int32_t number) {
    p.doBits(&code, 2);
    p.doUInt(&number);
    return *this;
  }
  // Copies just the written bytes, so the message can be rebuilt and sent more than once.
  std::string bytes() const { return std::string(reinterpret_cast<const char*>(p.buffer), size_t(p.size())); }
};

int32_t classId(const ClassInfo& info) { return info.classId; }

// Delivers the bytes to the client as one message; true when it was dropped.
bool deliverDropped(MotionWorld& w, const std::string& bytes) {
  // The capture is made before the packet is processed so the drop message is caught.
  NetLogCapture log;
  std::unique_ptr<Packet> in(Packet::fromBytes(bytes.data(), int(bytes.size())));
  // Processed under the client role, as if the message came from the server.
  w.game.withRole(w.client(), [&] { w.client()->processPacket(in.get()); });
  return log.contains("Dropping a malformed message");
}

// A driver at (-100, 0) with a slow Bezier (rate 0.2, five seconds) and an orbit behind it; two
// frames let the client build its copies, which are then looked up.
struct HostileWorld : MotionWorld {
  HostileWorld() {
    driver = MotionWorld::driver(-100, 0);
    bezier = queue<MovementBezier>(driver, [](MovementBezier* m) {
      m->setSpeed(0.2f, true);
      m->addPoint(-100, 0, 50, 0);
      m->addPoint(100, 50, 50, 0);
    });
    orbit = queue<MovementOrbit>(driver, [](MovementOrbit* m) { m->start(1, true, 0, 0, 3.0f, false); });
    game.runFrames(2);
    clientBezier = onClient(bezier);
    clientOrbit = onClient(orbit);
    clientDriver = onClient(driver);
  }

  // COPYOBJ of the client's Bezier: the movement's own fields as they are,
  // then a path as given.
  std::string bezierCopy(float length, int32_t count, int floats) {
    // A copy aimed at the server's Bezier id, as the client would receive it.
    Message m;
    m.command(NetRole::COPYOBJ, bezier->objectUID);
    // Only the base class's fields are written from the client's copy, so everything after them is
    // the path as the caller gives it.
    clientBezier->MovementTimed::serialize(m.p);
    bool no = false;
    m.p.doBool(&no);  // the path's child list
    m.p.doBool(&no);  // wrap
    m.p.doFloat16(&length);
    m.p.doInt(&count);
    // The floats are plain multiples of 10; only their count and the count given above matter.
    for (int i = 0; i < floats; ++i) {
      float v = float(i * 10);
      m.p.doFloat16(&v);
    }
    return m.bytes();
  }

  // Server objects first, then their counterparts on the client, all set by the constructor.
  MovementDriver* driver = nullptr;
  MovementBezier* bezier = nullptr;
  MovementOrbit* orbit = nullptr;
  MovementDriver* clientDriver = nullptr;
  MovementBezier* clientBezier = nullptr;
  MovementOrbit* clientOrbit = nullptr;
};

}  // namespace

TEST(MovementReplication, HostileMessagesAreDroppedAndTheWorldGoesOn) {
  HostileWorld w;
  ASSERT_TRUE(w.clientBezier && w.clientOrbit && w.clientDriver);
  // The client's Bezier starts with one segment; every refused message must leave it so.
  ASSERT_EQ(w.clientBezier->path.segmentCount(), 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();

  struct Case {
    const char* what;
    std::function<std::string()> bytes;
  } cases[] = {
      {"path of 2^31-1 segments", [&] { return w.bezierCopy(100, 0x7FFFFFFF, 8); }},
      {"path of a negative count", [&] { return w.bezierCopy(100, -5, 8); }},
      {"truncated path", [&] { return w.bezierCopy(100, 3, 13); }},
      {"path of a negative length", [&] { return w.bezierCopy(-100, 1, 8); }},
      {"orbit with a NaN sweep",
       [&] {
         Message m;
         // A call to the orbit's start, field by field: target id, speed, rate flag, centre,
         // sweep, clockwise flag.
         m.command(NetRole::RPCCALL, classId(MovementOrbitStartRPC::classInfo));
         int32_t target = w.orbit->objectUID;
         m.p.doUInt(&target);
         float speed = 1;
         bool rate = true, clockwise = false;
         Vector3 centre(5, 5, 0);
         m.p.doFloat16(&speed);
         m.p.doBool(&rate);
         m.p.doVector2(&centre);
         uint8_t raw[4];
         std::memcpy(raw, &nan, 4);
         // The NaN is written as its four raw bytes in the sweep's place.
         m.p.doBytes(raw, 4);
         m.p.doBool(&clockwise);
         return m.bytes();
       }},
      {"a point for a movement that is not a Bezier",
       [&] {
         Message m;
         // An add-point call aimed at the orbit, whose class is not a Bezier.
         m.command(NetRole::RPCCALL, classId(MovementBezierAddPointRPC::classInfo));
         int32_t target = w.orbit->objectUID;
         m.p.doUInt(&target);
         Vector3 v(1, 2, 0);
         m.p.doVector2(&v);
         m.p.doVector2(&v);
         return m.bytes();
       }},
      {"driver whose anchor is the world's root",
       [&] {
         KezBase* root = w.client()->root;
         Message m;
         m.command(NetRole::COPYOBJ, w.driver->objectUID);
         ObjectRef saved;
         // The client's true anchor is kept aside, the driver written with the root as anchor,
         // then the anchor put back, so only the message carries the bad value.
         saved.set(w.clientDriver->anchor.get());
         w.clientDriver->anchor.set(root);
         w.clientDriver->serialize(m.p);
         w.clientDriver->anchor.set(saved.get());
         return m.bytes();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = c.bytes();
    EXPECT_TRUE(deliverDropped(w, bytes));
    // Nothing of it stayed: the path and the sweep are as before (the state
    // put back after a refused copy is the state as the wire carries it).
    EXPECT_EQ(w.clientBezier->path.segmentCount(), 1);
    // The client's length went through the wire once, so it equals the server's length after a
    // 16-bit float round trip.
    EXPECT_EQ(w.clientBezier->path.length, Packet::halfToFloat(Packet::floatToHalf(w.bezier->path.length)));
    EXPECT_EQ(w.clientOrbit->sweep, 3.0f);
    EXPECT_EQ(w.clientDriver->getAnchor(), w.client()->lookupObject(w.driver->getAnchor()->objectUID));
  }
  // Eight seconds cover the five-second Bezier and the orbit behind it, so the queue empties on
  // the server.
  w.game.runSeconds(8.0);
  w.expectInStep(w.driver);
  EXPECT_EQ(w.driver->getQueuedCount(), 0);
}

TEST(MovementReplication, AParentWithoutADriverReadsAsNone) {
  HostileWorld w;
  ASSERT_TRUE(w.clientDriver);
  KezBase* players = RootObject::of(w.client())->getPlayers();
  ASSERT_NE(players, nullptr);
  Message m;
  m.command(NetRole::COPYOBJ, w.driver->objectUID);
  w.clientDriver->parent.set(players);  // past setParent's check, as a peer could name it
  w.clientDriver->serialize(m.p);
  // Cleared before delivery, so only the message could set the parent again.
  w.clientDriver->parent.set(nullptr);
  // This message is not dropped: the parent is read as none instead.
  EXPECT_FALSE(deliverDropped(w, m.bytes()));
  EXPECT_EQ(w.clientDriver->parent.get(), nullptr);
  EXPECT_EQ(w.clientDriver->getParentFrame(), nullptr);
  w.game.runSeconds(1.0);
  w.expectInStep(w.driver);
}

TEST(MovementReplication, StateTravelsAsTheWireCarriesIt) {
  MotionWorld w;
  // The x of 10.3 is not exact in a 16-bit float, so the driver's place shows the wire's rounding.
  MovementDriver* d = w.driver(10.3f, 20);
  MovementBezier* b = w.queue<MovementBezier>(d, [](MovementBezier* m) {
    m->setSpeed(50, false);
    m->addPoint(10, 20, 30, 0);
    m->addPoint(200, 20, 30, 0);
  });
  MovementToTarget* t = w.queue<MovementToTarget>(d, [](MovementToTarget* m) { m->start(2, true, 5, 6, 7); });
  MovementOrbit* o = w.queue<MovementOrbit>(d, [](MovementOrbit* m) { m->start(1, true, 3, 4, 2.5f, true); });
  // Loop and mode can only be set under the server role.
  w.game.withRole(w.server(), [&] {
    d->setLoop(true);
    d->setMode(MovementDriver::MODE_TILT_HALF);
  });
  w.game.runSeconds(0.5);
  // Each object written by the server and read into a fresh one of its class.
  auto copyOf = [&](KezBase* from) {
    // A fresh object of the same class; made owns it until it is handed back.
    std::unique_ptr<RuntimeObject> made(from->getClassInfo()->create());
    KezBase* to = dynamic_cast<KezBase*>(made.get());
    Packet out(256);
    // Written and read under the server role; the read must not fail and must use every byte
    // written.
    w.game.withRole(w.server(), [&] {
      from->serialize(out);
      std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
      to->serialize(*in);
      EXPECT_FALSE(in->failed()) << from->getClassInfo()->name;
      EXPECT_EQ(in->remaining(), 0) << from->getClassInfo()->name;
    });
    // The copy took the queue over from the original: give it back.
    while (to->firstChild) from->append(to->remove(to->firstChild));
    // Ownership passes to the caller, who deletes each copy at the end.
    made.release();
    return to;
  };
  auto* bc = static_cast<MovementBezier*>(copyOf(b));
  EXPECT_EQ(bc->path.segmentCount(), 1);
  // t travels as a 16-bit float, so the copy holds its rounded value.
  EXPECT_EQ(bc->t, Packet::halfToFloat(Packet::floatToHalf(b->t)));
  EXPECT_EQ(bc->speedParam, 50.0f);
  EXPECT_FALSE(bc->speedIsRate);
  EXPECT_EQ(bc->position.z, 0.0f);
  auto* tc = static_cast<MovementToTarget*>(copyOf(t));
  EXPECT_EQ(tc->end, Vector3(5, 6, 0));  // z stayed behind on every machine
  EXPECT_EQ(t->end, Vector3(5, 6, 0));
  // The -1 end weight travels as it is; only starting replaces it.
  EXPECT_EQ(tc->endWeight, -1.0f);
  auto* oc = static_cast<MovementOrbit*>(copyOf(o));
  EXPECT_EQ(oc->center, Vector3(3, 4, 0));
  EXPECT_EQ(oc->sweep, 2.5f);
  EXPECT_TRUE(oc->clockwise);
  auto* dc = static_cast<MovementDriver*>(copyOf(d));
  // The anchor travels as a reference, so the copy names the same object.
  EXPECT_EQ(dc->getAnchor(), d->getAnchor());
  EXPECT_EQ(dc->mode, MovementDriver::MODE_TILT_HALF);
  EXPECT_TRUE(dc->loop);
  EXPECT_FALSE(dc->removeWhenDone);
  EXPECT_EQ(dc->worldPosition, Vector3(Packet::halfToFloat(Packet::floatToHalf(d->worldPosition.x)),
                                       Packet::halfToFloat(Packet::floatToHalf(d->worldPosition.y)), 0));
  // The queue was given back to the originals, so deleting the copies leaves it whole.
  for (KezBase* c : {static_cast<KezBase*>(bc), static_cast<KezBase*>(tc), static_cast<KezBase*>(oc),
                     static_cast<KezBase*>(dc)})
    delete c;
}
