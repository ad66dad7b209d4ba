#pragma once
// Movement drivers on a headless server with one client: drivers and
// movements made by the server as the builders make them, looked up on the
// client by network id.
#include <gtest/gtest.h>

#include <functional>

#include "HeadlessGame.h"
#include "game/core/Movement.h"
#include "game/core/MovementDriver.h"
#include "game/core/MovementParent.h"
#include "game/net/Client.h"
#include "game/net/Server.h"

struct MotionWorld {
  static HeadlessGame::Options quiet() {
    HeadlessGame::Options o;
    o.trace = nullptr;
    return o;
  }

  explicit MotionWorld(const HeadlessGame::Options& options = quiet()) : game(options) {
    started = game.start();
    EXPECT_TRUE(started) << game.lastError();
  }

  Server* server() { return &game.server(); }
  Client* client() { return &game.client(); }

  // A driver placed at (x, y), angle 0, weight 0, in the server's world.
  MovementDriver* driver(float x, float y) {
    MovementDriver* d = nullptr;
    game.withRole(server(), [&] {
      d = new MovementDriver();
      server()->registerObject(d, 0);
      d->createAnchor();
      d->netActivate();
      d->setPlacement(Vector3(x, y, 0), 0, 0);
      server()->root->netAddChild(d);
    });
    return d;
  }

  // A movement of class M registered, configured by `setUp` and queued on `d`.
  template <class M>
  M* queue(MovementDriver* d, const std::function<void(M*)>& setUp) {
    M* m = nullptr;
    game.withRole(server(), [&] {
      m = new M();
      server()->registerObject(m, 0);
      setUp(m);
      m->netActivate();
      d->netAddChild(m);
    });
    return m;
  }

  template <class T>
  T* onClient(T* o) {
    return dynamic_cast<T*>(client()->lookupObject(o->objectUID));
  }

  // The client's copy of a driver is where the server's is.
  void expectInStep(MovementDriver* d) {
    MovementDriver* c = onClient(d);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->worldPosition, d->worldPosition);
    EXPECT_EQ(c->worldAngle, d->worldAngle);
    EXPECT_EQ(c->getQueuedCount(), d->getQueuedCount());
  }

  HeadlessGame game;
  bool started = false;
};

// A parent frame for drivers: a world matrix and a driver of its own.
struct TestFrame : KezBase, MovementParent {
  const Matrix4& getMovementFrame() const override { return matrix; }
  MovementDriver* getMovementDriver() const override { return const_cast<MovementDriver*>(&driver); }
  Matrix4 matrix = matrixIdentity();
  MovementDriver driver;
};
