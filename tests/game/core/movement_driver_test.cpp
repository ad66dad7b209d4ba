// Movement drivers: the queue, weights and the parent's frame, spins that
// block, loops that replay, distance speeds, full orbits, and movements that
// finish at once instead of dividing by zero; server and client in step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/MotionWorld.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementOrbit.h"
#include "game/core/MovementSpin.h"
#include "game/core/MovementToTarget.h"
#include "support/Angles.h"

namespace {

// Queues on d a move to (x, y) with z 0, the true flag giving the speed as a rate;
// MovementDriver's later checks show z never survives anyway.
MovementToTarget* target(MotionWorld& w, MovementDriver* d, float x, float y, float rate) {
  return w.queue<MovementToTarget>(d, [&](MovementToTarget* m) { m->start(rate, true, x, y, 0); });
}
}  // namespace

// Each move runs at rate 4, a quarter second or about 17 frames of 0.015 s, so 80 frames cover all
// three with room left, and every frame also checks server and client agree.
TEST(MovementDriver, QueueRunsInOrderOnEveryMachine) {
  MotionWorld w;
  MovementDriver* d = w.driver(0, 0);
  std::vector<Movement*> queued = {target(w, d, 100, 0, 4), target(w, d, 100, 100, 4), target(w, d, 0, 100, 4)};
  EXPECT_EQ(d->getQueuedCount(), 3);
  std::vector<Movement*> seen;
  for (int i = 0; i < 80; ++i) {
    w.game.frame();
    w.expectInStep(d);
    Movement* active = d->getActiveMovement();
    // A movement is recorded only when the active one changes, so one running over many frames
    // appears once and the list gives the order of activation.
    if (active && (seen.empty() || seen.back() != active)) seen.push_back(active);
  }
  EXPECT_EQ(seen, queued);
  EXPECT_EQ(d->getQueuedCount(), 0);
  // The driver ends on the last target, (0, 100), not on an earlier one.
  EXPECT_EQ(d->worldPosition, Vector3(0, 100, 0));
  // Without loop the anchor kept nothing.
  ASSERT_NE(d->getAnchor(), nullptr);
  EXPECT_EQ(d->getAnchor()->firstChild, nullptr);
  // The client's anchor is empty too: finished movements are gone on both machines.
  EXPECT_EQ(w.onClient(d)->getAnchor()->firstChild, nullptr);
}

// The driver's own weight is set to 0.5 under the server role; a queued move left at its default
// end weight of -1 must not pull it anywhere.
TEST(MovementDriver, EndWeightMinusOneKeepsTheDriversWeight) {
  MotionWorld w;
  MovementDriver* d = w.driver(0, 0);
  w.game.withRole(w.server(), [&] { d->setPlacement(Vector3(0, 0, 0), 0, 0.5f); });
  MovementToTarget* m = target(w, d, 50, 0, 2);
  EXPECT_EQ(m->endWeight, -1.0f);
  // At rate 2 the move lasts half a second, about 33 frames, so these 30 frames all fall while it
  // is running.
  for (int i = 0; i < 30; ++i) {
    w.game.frame();
    EXPECT_EQ(d->weight, 0.5f) << "frame " << i;
  }
  // Both weights now read 0.5: the -1 was replaced by the driver's weight when the move began.
  EXPECT_EQ(m->startWeight, 0.5f);
  EXPECT_EQ(m->endWeight, 0.5f);
}

// The frame turns a quarter turn then shifts by (100, 50): local (10, 0) turns to (0, 10) and
// lands at (100, 60); angle 1 plus the frame's 6 gives 7. At weight 0.5 the place is halfway from
// (10, 0) to (100, 60), (55, 30), and the angle halfway from 1 to 7 - 2 pi (0.7168), 0.8584.
TEST(MovementDriver, WeightOneTakesTheParentsFrameDirectly) {
  TestFrame frame;
  frame.matrix = matrixMultiply(matrixRotationZ(HALF_PI), matrixTranslation(100, 50, 0));
  frame.driver.worldAngle = 6.0f;
  struct Case {
    float weight;
    Vector3 position;
    float angle;
  } cases[] = {
      {0.0f, {10, 0, 0}, 1.0f},        // the local frame only
      {1.0f, {100, 60, 0}, 7.0f},      // the parent's frame; the angle is a plain sum, not wrapped
      {0.9999f, {99.991f, 59.995f, 0}, 7.0f - 6.2831855f},  // blended, the angle the short way and wrapped
      {0.5f, {55, 30, 0}, 0.8584073f},        // halfway from 1 to 7 - 2 pi
  };
  for (const Case& c : cases) {
    // A fresh driver for each case, so no weight or placement carries over.
    MovementDriver d;
    d.setParent(&frame);
    ASSERT_EQ(d.getParentFrame(), &frame);
    d.local_setPlacement(Vector3(10, 0, 0), 1.0f, c.weight);
    EXPECT_NEAR(d.worldPosition.x, c.position.x, 1e-3) << c.weight;
    EXPECT_NEAR(d.worldPosition.y, c.position.y, 1e-3) << c.weight;
    EXPECT_NEAR(d.worldAngle, c.angle, 1e-4) << c.weight;
  }
  // An object without a driver is no frame.
  KezBase plain;
  MovementDriver d;
  d.setParent(&plain);
  // setParent refuses an object that is no frame and leaves the parent empty.
  EXPECT_EQ(d.parent.get(), nullptr);
}

// The spin starts at angle 1 and turns 2 radians a second; the move queued behind it must never
// start.
TEST(MovementDriver, SpinHoldsItsPlaceAndBlocksTheQueue) {
  MotionWorld w;
  MovementDriver* d = w.driver(30, -20);
  MovementSpin* spin = w.queue<MovementSpin>(d, [](MovementSpin* m) { m->start(1.0f, 2.0f); });
  MovementToTarget* after = target(w, d, 0, 0, 10);
  int frames = w.game.runSeconds(2.0);
  w.expectInStep(d);
  EXPECT_EQ(d->getActiveMovement(), spin);
  EXPECT_EQ(after->t, 0.0f);
  EXPECT_EQ(d->getQueuedCount(), 2);
  EXPECT_EQ(d->worldPosition, Vector3(30, -20, 0));
  // runSeconds returns the frames it ran, each 0.015 s, so the angle is 1 + 2 x frames x 0.015.
  EXPECT_NEAR(d->worldAngle, 1.0f + 2.0f * float(frames) * 0.015f, 1e-4);
  // The spin's t stays at 0: it never heads toward an end, which is why the queue stays blocked.
  EXPECT_EQ(spin->t, 0.0f);
}

// At rate 8 each move takes about 8 frames, so 130 frames give several full rounds of three; at
// least 7 entries prove the order wrapped back to the first move.
TEST(MovementDriver, LoopReplaysInTheOrderOfTheFirstRun) {
  MotionWorld w;
  MovementDriver* d = w.driver(0, 0);
  w.game.withRole(w.server(), [&] { d->setLoop(true); });
  std::vector<Movement*> queued = {target(w, d, 40, 0, 8), target(w, d, 40, 40, 8), target(w, d, 0, 40, 8)};
  std::vector<Movement*> seen;
  for (int i = 0; i < 130; ++i) {
    w.game.frame();
    w.expectInStep(d);
    Movement* active = d->getActiveMovement();
    if (active && (seen.empty() || seen.back() != active)) seen.push_back(active);
  }
  ASSERT_GE(seen.size(), 7u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], queued[i % 3]) << i;
  // Each replay starts from t = 0: the whole loop goes on for ever.
  EXPECT_EQ(d->getQueuedCount() + int(d->getAnchor()->count()), 3);
}

// None of the cases travels its full length in one second, so the move is still running when
// measured.
TEST(MovementDriver, DistanceSpeedIsWorldUnitsPerSecond) {
  struct Case {
    float length;
    float speed;
  } cases[] = {{300, 100}, {600, 100}, {150, 40}};
  for (const Case& c : cases) {
    MotionWorld w;
    MovementDriver* d = w.driver(0, 0);
    // Tangents a third of the chord: the parameter runs evenly along a straight line.
    float h = c.length / 3;
    w.queue<MovementBezier>(d, [&](MovementBezier* m) {
      m->setSpeed(c.speed, false);
      m->addPoint(0, 0, h, 0);
      m->addPoint(c.length, 0, h, 0);
    });
    int frames = w.game.runSeconds(1.0);
    // For speed 100 and about 67 frames this is about 100 units; the tolerance is 1% of the speed.
    float travelled = c.speed * float(frames) * 0.015f;
    EXPECT_NEAR(d->worldPosition.x, travelled, 0.01f * c.speed) << c.length;
    EXPECT_NEAR(d->worldPosition.y, 0.0f, 1e-3) << c.length;
    w.expectInStep(d);
  }
}

// Rate 1, centre at the origin, a sweep of one full turn, clockwise.
TEST(MovementDriver, FullClockwiseOrbitEndsWhereItBegan) {
  MotionWorld w;
  MovementDriver* d = w.driver(100, 0);
  MovementOrbit* orbit =
      w.queue<MovementOrbit>(d, [](MovementOrbit* m) { m->start(1.0f, true, 0, 0, 6.2831855f, true); });
  // A quarter turn clockwise from (100, 0) is (0, -100).
  int quarter = int(0.25 / 0.015 + 0.5);
  w.game.runFrames(quarter);
  float a = -float(quarter) * 0.015f * 6.2831855f;
  EXPECT_NEAR(d->worldPosition.x, 100 * std::cos(a), 0.05f);
  EXPECT_NEAR(d->worldPosition.y, 100 * std::sin(a), 0.05f);
  EXPECT_LT(d->worldPosition.y, -99.0f);
  // The id is taken now because the orbit object is deleted when it finishes.
  const int32_t orbitId = orbit->objectUID;
  w.game.runSeconds(1.0);
  EXPECT_EQ(w.server()->lookupObject(orbitId), nullptr);  // finished and deleted with the anchor's children
  EXPECT_NEAR(d->worldPosition.x, 100.0f, 0.05f);
  EXPECT_NEAR(d->worldPosition.y, 0.0f, 0.05f);
  w.expectInStep(d);
}

// Every case starts from a driver at (20, 10) and must end after one tick with t at 1, at a finite
// place and angle.
TEST(MovementDriver, ZeroOrNonFiniteWaysFinishAtOnce) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<Movement*(MotionWorld&, MovementDriver*)> make;
    Vector3 end;
  } cases[] = {
      {"move to where it stands",
       [](MotionWorld& w, MovementDriver* d) {
         return w.queue<MovementToTarget>(d, [](MovementToTarget* m) { m->start(50, false, 20, 10, 0); });
       },
       {20, 10, 0}},
      {"orbit about its own place",
       [](MotionWorld& w, MovementDriver* d) {
         return w.queue<MovementOrbit>(d, [](MovementOrbit* m) { m->start(50, false, 20, 10, 3.0f, false); });
       },
       {20, 10, 0}},
      {"orbit through no angle",
       [](MotionWorld& w, MovementDriver* d) {
         return w.queue<MovementOrbit>(d, [](MovementOrbit* m) { m->start(50, false, 0, 0, 0.0f, true); });
       },
       {20, 10, 0}},
      {"orbit through an infinite angle",
       [&](MotionWorld& w, MovementDriver* d) {
         auto* m = w.queue<MovementOrbit>(d, [](MovementOrbit* o) { o->start(50, false, 0, 0, 3.0f, true); });
         m->sweep = inf;  // on the server alone: the remote call refuses such a sweep
         return m;
       },
       {20, 10, 0}},
      {"Bezier without a segment",
       [](MotionWorld& w, MovementDriver* d) {
         return w.queue<MovementBezier>(d, [](MovementBezier* m) {
           m->setSpeed(50, false);
           m->addPoint(300, 0, 1, 0);
         });
       },
       {20, 10, 0}},
      {"Bezier of no length",
       [](MotionWorld& w, MovementDriver* d) {
         return w.queue<MovementBezier>(d, [](MovementBezier* m) {
           m->setSpeed(50, false);
           m->addPoint(5, 5, 0, 0);
           m->addPoint(5, 5, 0, 0);
         });
       },
       {5, 5, 0}},
  };
  // A first tick with dt 0 checks that finishing does not rely on time passing.
  for (double firstDt : {0.0, 0.015}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (firstDt == 0 ? ", first tick dt 0" : ""));
      MotionWorld w;
      MovementDriver* d = w.driver(20, 10);
      Movement* m = c.make(w, d);
      // Ticked directly as the server, before any frame, to see the result of the first tick
      // alone.
      w.game.withRole(w.server(), [&] { d->tick(0.0, firstDt); });
      EXPECT_EQ(m->t, 1.0f);
      EXPECT_EQ(d->localPosition, c.end);
      EXPECT_TRUE(std::isfinite(d->worldAngle));
      EXPECT_TRUE(std::isfinite(m->weight));
      // Three frames let the server's end reach the client before the queue and place are
      // compared.
      w.game.runFrames(3);  // the server settles it; the queue is empty everywhere
      EXPECT_EQ(d->getQueuedCount(), 0);
      EXPECT_EQ(d->worldPosition, c.end);
      w.expectInStep(d);
    }
  }
}
