#pragma once
// Enemies in a headless game: made by the server as the wave builders make
// them (constructed, registered, set up by their construct calls, activated,
// then put into a layer or group), looked up on every role by id, and hit
// or shot through calls that run on every machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "game/core/HitSphere.h"
#include "game/enemies/Egg.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/net/RoleFlagScope.h"
#include "game/waves/WaveScripts.h"
#include "support/WorldGame.h"

struct EnemyWorld : WorldGame {
  explicit EnemyWorld(const HeadlessGame::Options& o = options()) : WorldGame(o) {}
  explicit EnemyWorld(int clients) : WorldGame(options(clients, clients > 1 ? 2 : 0)) {}

  KezBase* layer(NetRole* r, GameController::Layer which) { return controller(r)->getLayer(which); }
  // The objects of class T in a layer of `r` (its enemy shots unless named),
  // in the layer's order.
  template <class T>
  std::vector<T*> inLayer(NetRole* r, GameController::Layer which = GameController::ENEMY_SHOT_LAYER) {
    std::vector<T*> all;
    for (KezBase* c = layer(r, which)->firstKezChild(); c; c = c->nextKezSibling())
      if (auto* t = dynamic_cast<T*>(c)) all.push_back(t);
    return all;
  }

  // Every machine's game on `planet`.
  void onPlanet(int32_t planet) {
    for (NetRole* r : game.roles()) controller(r)->planet = planet;
  }

  // An enemy of class T made on the server: `setUp` sends its construct
  // calls; it goes into `into` (a group by addMember) or the wave layer.
  template <class T>
  T* make(const std::function<void(T*)>& setUp, EnemyGroup* into = nullptr) {
    T* e = nullptr;
    as(server(), [&] {
      e = new T();
      server()->registerObject(e, 0);
      setUp(e);
      e->netActivate();
      if (into) into->addMember(e);
      else layer(server(), GameController::WAVE_LAYER)->netAddChild(e);
    });
    return e;
  }
  // An egg made on the server as an enemy drops one (a zorblet's look), in
  // the enemy shots' layer.
  Egg* launchedEgg(float x, float y, float angle, float speed) {
    Egg* egg = nullptr;
    as(server(), [&] {
      egg = new Egg();
      server()->registerObject(egg, 0);
      egg->launch(x, y, 0.0f, angle, speed, true, false);
      egg->netActivate();
      layer(server(), GameController::ENEMY_SHOT_LAYER)->netAddChild(egg);
    });
    return egg;
  }
  // An enemy of class T made on the server and set up by its own construct
  // call without arguments, in the wave layer.
  template <class T>
  T* constructed() {
    return make<T>([](T* e) { e->construct(); });
  }
  // The boss of `planet` as its wave brings it: every machine sets the
  // planet and builds the boss into a wave container in the wave layer at
  // once (as the wave script runs everywhere), then two frames pass.
  void buildBoss(int32_t planet) {
    onPlanet(planet);
    for (NetRole* r : game.roles())
      as(r, [&] {
        RoleFlagScope onServer(r->bExecutesOnServer, 1), onClient(r->bExecutesOnClient, 1);
        auto* container = new WaveEnemyA();
        r->registerObject(container, 0);
        container->construct(0.0, 0.001, 0.001);
        container->netActivate();
        WaveScripts(*controller(r)).createBoss(container);
        layer(r, GameController::WAVE_LAYER)->netAddChild(container);
      });
    game.runFrames(2);
  }
  // A plain enemy with a driver (set up on every machine through the
  // class's own call) and `hp` hit points.
  Enemy* plain(int32_t hp, EnemyGroup* into = nullptr) {
    return make<Enemy>(
        [hp](Enemy* e) {
          EnemySetupMotionRPC m(e);
          m.run();
          e->setHitPoints(hp);
        },
        into);
  }
  // A group with its driver, in the wave layer.
  template <class G = EnemyGroup>
  G* group(const std::function<void(G*)>& setUp = [](G* g) { g->construct(); }) {
    return make<G>(setUp);
  }

  // The copy of a server object on `r` (null when it is gone there).
  template <class T>
  T* on(NetRole* r, const T* serverCopy) {
    return serverCopy ? dynamic_cast<T*>(r->lookupObject(serverCopy->objectUID)) : nullptr;
  }

  // Each value of `bad` for `field` reaches the client from the server both
  // in `Call` (made from `o` and the value) and in a copy of `o` carrying it;
  // the client refuses both, and `unchanged` holds for its copy after each.
  template <class Call, class O, class M, class Check>
  void expectRefused(O* o, int32_t M::*field, std::initializer_list<int32_t> bad, const Check& unchanged) {
    Client* cl = client();
    O* mine = on(cl, o);
    ASSERT_NE(mine, nullptr);
    for (int32_t value : bad) {
      Call m(o, value);
      EXPECT_FALSE(deliverFromServer(cl, [&](Packet* p) { server()->sendRPC(&m, p); })) << value;
      unchanged(mine);
      EXPECT_FALSE(deliverFromServer(cl, [&](Packet* p) { writeCopyWith(p, o, field, value); })) << value;
      unchanged(mine);
    }
  }
  // The same for a boss's stage: the client's copy stays at stage 0 with
  // `hitPoints`.
  template <class Call, class Boss>
  void expectStagesRefused(Boss* b, std::initializer_list<int32_t> bad, int32_t hitPoints) {
    expectRefused<Call>(b, &Boss::stage, bad, [hitPoints](Boss* mine) {
      EXPECT_EQ(mine->stage, 0);
      EXPECT_EQ(mine->hitPoints, hitPoints);
    });
  }

  // A hit on `e` by the server alone (the clients hear of it through its calls).
  int32_t serverHit(Enemy* e, int32_t damage, int32_t kind = 2, KezBase* attacker = nullptr) {
    int32_t dealt = 0;
    as(server(), [&] { dealt = e->takeDamage(attacker, damage, kind, e->position.x, e->position.y, 0, e->firstShape()); });
    return dealt;
  }
  // `e` fires towards (x, y) on the server alone, as its fire timer makes it
  // (the clients hear of it through its calls).
  void serverFire(Enemy* e, float x, float y) {
    as(server(), [&] {
      RoleFlagScope serverSide(server()->bExecutesOnClient, 0);
      e->fire(x, y, 0.0f, 0);
    });
  }
  // A killing hit on `e` by the server's ship (whose player it pays), and the
  // two frames that carry it to every machine.
  void killAsServerShip(Enemy* e) {
    serverHit(e, 1 << 30, 0, ship(server()));
    game.runFrames(2);
  }
  // A boss that takes `stages` kills before its death, killed by the server's
  // ship: each of those kills moves it a stage on on every machine, to
  // `base` + `step` x stage hit points, and pays nothing, and `look(stage,
  // client's copy)` runs after it (a fatal failure there ends the kills);
  // the next kill removes it everywhere and
  // pays `points` to the score as both machines (a server and one client)
  // hold it.
  template <class Boss, class Look>
  void expectKilledByStages(Boss* b, int32_t stages, int32_t base, int32_t step, int32_t points, const Look& look) {
    Boss* c = on(client(), b);
    ASSERT_NE(c, nullptr);
    const int32_t id = b->objectUID;
    const int32_t score = player(server())->score;
    for (int32_t kill = 1; kill <= stages; ++kill) {
      killAsServerShip(b);
      EXPECT_EQ(b->stage, kill);
      EXPECT_EQ(c->stage, kill);
      EXPECT_EQ(b->hitPoints, step * kill + base);
      EXPECT_EQ(c->hitPoints, step * kill + base);
      look(kill, c);
      if (::testing::Test::HasFatalFailure()) return;
      EXPECT_EQ(player(server())->score, score);
    }
    killAsServerShip(b);
    EXPECT_TRUE(goneEverywhere(id));
    EXPECT_EQ(scores(), (std::vector<int32_t>{score + points, score + points}));
  }
  // Where an enemy starts and how it flies, and whether it is to be gone
  // from every machine 20 frames later (out-of-view removal).
  struct Flight {
    float x, y, speed, heading;
    bool gone;
  };
  // Each flight's enemy, made on the server by `make`, is gone from the
  // server and the client 20 frames later exactly when the flight says so;
  // `after` then runs on it.
  void expectFlightsEnd(std::initializer_list<Flight> flights, const std::function<Enemy*(const Flight&)>& make,
                        const std::function<void(Enemy*, const Flight&)>& after = {}) {
    for (const Flight& k : flights) {
      Enemy* e = make(k);
      const int32_t id = e->objectUID;
      game.runFrames(20);
      EXPECT_EQ(server()->lookupObject(id) == nullptr, k.gone) << k.x << " " << k.y << " " << k.heading;
      EXPECT_EQ(client()->lookupObject(id) == nullptr, k.gone) << k.x << " " << k.y << " " << k.heading;
      if (after) after(e, k);
    }
  }
  // Three hits of 10 by the server on `e`, a second and then 0.3 s apart,
  // each carried to the client in a frame: the sound clock `clock` of the
  // client's copy `c` (the time of the last hit that played the sound)
  // takes the first hit's time, the server's staying 0; keeps it at the
  // second, too soon after; and moves on at the third. `afterFirst` runs
  // after the first hit's frame.
  template <class E, class M>
  void expectSoundPause(E* e, E* c, double M::*clock, const std::function<void()>& afterFirst = {}) {
    game.runSeconds(1.0);
    serverHit(e, 10);
    game.runFrames(1);
    if (afterFirst) afterFirst();
    const double first = c->*clock;
    EXPECT_GT(first, 0.0);
    EXPECT_EQ(e->*clock, 0.0);  // the server plays nothing
    game.runSeconds(0.3);
    serverHit(e, 10);
    game.runFrames(1);
    EXPECT_EQ(c->*clock, first);
    game.runSeconds(0.3);
    serverHit(e, 10);
    game.runFrames(1);
    EXPECT_GT(c->*clock, first);
  }
  // A killing hit taken by the client's copy `c` on its own machine, run
  // there as the server would run it.
  void clientKillingHit(Enemy* c) {
    as(client(), [&] {
      RoleFlagScope onServer(client()->bExecutesOnServer, 1), onClient(client()->bExecutesOnClient, 1);
      c->onHit(0, 0, 0, true);
    });
  }
  // Whether no machine holds the object `id` any more.
  bool goneEverywhere(int32_t id) {
    for (NetRole* r : game.roles())
      if (r->lookupObject(id)) return false;
    return true;
  }
  // The first player's score as each machine holds it, the server first.
  std::vector<int32_t> scores() {
    std::vector<int32_t> out;
    for (NetRole* r : game.roles()) out.push_back(player(r) ? player(r)->score : -1);
    return out;
  }
};
