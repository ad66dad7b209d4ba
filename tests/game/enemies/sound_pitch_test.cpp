// The pitch of the enemies' sounds given by an offset o and a spread s: the
// frequency factor is 1 + o + s r (r in [0, 1)), so the bounds handed to the
// player of positioned sounds are o and o + s. Each event is run on the
// client, where sounds play, and the bounds it starts are compared.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Comet.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/Zorblet.h"
#include "game/enemies/ZorbletBalloon.h"
#include "support/EngineEnemyWorld.h"

namespace {
struct Started {
  Sound* sound;
  float low, high;
};
std::vector<Started> started;

// Whether `s` is one of the sounds named `base` or `base1`..`base6`.
bool named(Sound* s, const std::string& base) {
  if (!s) return false;
  for (int i = 0; i <= 6; ++i)
    if (s == kez->resourceManager->find(i == 0 ? base : base + std::to_string(i), false)) return true;
  return false;
}

// An enemy of the row's kind on the server, its client copy's event run.
using Event = std::function<void(EnemyWorld&)>;

template <class T>
T* clientCopy(EnemyWorld& w, T* onServer) {
  w.game.runSeconds(1.0);  // replicated, and past every "not within 0.5 s" pause
  return w.on(w.client(), onServer);
}

// The event sent by the server as the game sends it (a call that runs on
// every machine), then carried to the client.
template <class T>
void onClient(EnemyWorld& w, T* onServer, const std::function<void(T*)>& event) {
  ASSERT_NE(clientCopy(w, onServer), nullptr);
  w.as(w.server(), [&] { event(onServer); });
  w.game.runFrames(3);
}

Event balloonPop(int32_t stage) {
  return [stage](EnemyWorld& w) {
    auto* b = w.make<ZorbletBalloon>([stage](ZorbletBalloon* e) { e->construct(stage); });
    onClient<ZorbletBalloon>(w, b, [](ZorbletBalloon* c) { c->destroyed(nullptr); });
  };
}

Event rock(int32_t size) {
  return [size](EnemyWorld& w) {
    auto* a = w.make<Asteroid>([size](Asteroid* e) { e->construct(0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, size); });
    onClient<Asteroid>(w, a, [](Asteroid* c) { c->destroyed(nullptr); });
  };
}

Event saucerHum(int32_t size) {
  return [size](EnemyWorld& w) {
    auto* s = w.make<FlyingSaucer>([size](FlyingSaucer* e) { e->construct(size); });
    // Out of the field it keeps its hum; brought in, it hums on its next tick.
    w.as(w.server(), [&] { s->getMovementDriver()->setPlacement(Vector3(0.0f, 600.0f, 0.0f), 0.0f, 0.0f); });
    FlyingSaucer* c = clientCopy(w, s);
    ASSERT_NE(c, nullptr);
    started.clear();
    w.as(w.server(), [&] { s->getMovementDriver()->setPlacement(Vector3(0.0f, 100.0f, 0.0f), 0.0f, 0.0f); });
    w.game.runSeconds(0.5);
  };
}
}  // namespace

TEST(EnemySoundPitch, OffsetAndSpreadGiveTheBoundsOAndOPlusS) {
  const struct {
    const char* what;  // class and event
    const char* sound;
    float low, high;
    Event event;
  } cases[] = {
      {"ZorbletBalloon pop at stage 0", "balloonPop", -0.25f, -0.5f, balloonPop(0)},
      {"ZorbletBalloon pop at stage 2", "balloonPop", 0.375f, 0.75f, balloonPop(2)},
      {"ZorbletBalloon pop at stage 3", "balloonPop", 0.6875f, 1.375f, balloonPop(3)},
      {"ZorbletBalloon deflate at stage 4", "balloonDeflate", 0.0f, 0.35f, balloonPop(4)},
      {"Zorblet hit", "zorbPluck", 0.0f, 0.2f,
       [](EnemyWorld& w) {
         auto* z = w.make<Zorblet>([](Zorblet* e) { e->construct(); });
         onClient<Zorblet>(w, z, [](Zorblet* c) { c->hit(0.0f, 0.0f, 0.0f, false); });
       }},
      {"Zorblet destroyed", "zorbDie", 0.0f, 0.2f,
       [](EnemyWorld& w) {
         auto* z = w.make<Zorblet>([](Zorblet* e) { e->construct(); });
         onClient<Zorblet>(w, z, [](Zorblet* c) { c->destroyed(nullptr); });
       }},
      {"Zorblet fire", "eggDrop", -0.25f, 0.0f,
       [](EnemyWorld& w) {
         auto* z = w.make<Zorblet>([](Zorblet* e) { e->construct(); });
         onClient<Zorblet>(w, z, [](Zorblet* c) { c->fire(0.0f, 0.0f, 0.0f, 0); });
       }},
      {"EggShip fire", "tubePop", 0.5f, 1.2f,
       [](EnemyWorld& w) {
         auto* s = w.make<EggShip>([](EggShip* e) { e->construct(); });
         onClient<EggShip>(w, s, [](EggShip* c) { c->fire(0.0f, 0.0f, 0.0f, 0); });
       }},
      {"EggShip destroyed", "explosionMedium", 0.0f, 0.5f,
       [](EnemyWorld& w) {
         auto* s = w.make<EggShip>([](EggShip* e) { e->construct(); });
         onClient<EggShip>(w, s, [](EggShip* c) { c->destroyed(nullptr); });
       }},
      {"FlyingSaucer hum, size 0", "saucerEngine", -0.5f, -1.0f, saucerHum(0)},
      {"FlyingSaucer hum, size 1", "saucerEngine", -0.25f, -0.5f, saucerHum(1)},
      {"FlyingSaucer hum, size 3", "saucerEngine", 0.0f, 0.0f, saucerHum(3)},
      {"FlyingSaucer fire", "zigzagZap", 0.0f, 0.0f,
       [](EnemyWorld& w) {
         auto* s = w.make<FlyingSaucer>([](FlyingSaucer* e) { e->construct(1); });
         onClient<FlyingSaucer>(w, s, [](FlyingSaucer* c) { c->fire(0.0f, 0.0f, 0.0f, 0); });
       }},
      {"FlyingSaucer destroyed", "explosionSmall", 0.25f, 0.75f,
       [](EnemyWorld& w) {
         auto* s = w.make<FlyingSaucer>([](FlyingSaucer* e) { e->construct(1); });
         onClient<FlyingSaucer>(w, s, [](FlyingSaucer* c) { c->destroyed(nullptr); });
       }},
      {"Asteroid size 0 destroyed", "rock", 0.5f, 1.1f, rock(0)},
      {"Asteroid size 1 destroyed", "rock", 0.25f, 0.6f, rock(1)},
      {"Asteroid size 2 destroyed", "rock", 0.0f, 0.1f, rock(2)},
      {"Comet destroyed", "rock", 0.5f, 1.5f,
       [](EnemyWorld& w) {
         auto* c = w.make<Comet>([](Comet* e) { e->construct(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f); });
         onClient<Comet>(w, c, [](Comet* k) { k->destroyed(nullptr); });
       }},
  };
  // Sounds play on clients only.
  GameObject::soundStarted = [](Sound* s, float low, float high) { started.push_back({s, low, high}); };
  // One world for every row: each makes its own enemy and looks only at
  // what starts from its own event on.
  EngineEnemyWorld w;
  ASSERT_TRUE(w.started);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    started.clear();
    c.event(w);
    bool found = false;
    for (const Started& s : started) {
      if (!named(s.sound, c.sound)) continue;
      found = true;
      EXPECT_FLOAT_EQ(s.low, c.low) << c.sound;
      EXPECT_FLOAT_EQ(s.high, c.high) << c.sound;
    }
    EXPECT_TRUE(found) << c.sound << " did not play";
  }
  GameObject::soundStarted = nullptr;
}
