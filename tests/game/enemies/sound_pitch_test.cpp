// The pitch of the enemies' sounds: each event names two bounds, low and
// high, and the sound plays at 1 + low + (high - low) r times its own
// frequency, r a local draw in [0, 1). Each event is run on the client, where
// sounds play, and the frequency the mixer was given is compared with the one
// the row's bounds make with the draw that was taken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezRand.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "engine/SoundChannel.h"
#include "game/core/MovementDriver.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Comet.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/Zorblet.h"
#include "game/enemies/ZorbletBalloon.h"
#include "support/Angles.h"
#include "support/EngineEnemyWorld.h"

namespace {
struct Played {
  NetRole* role;
  Sound* sound;
  float hertz;  // as the mixer plays it
  float r;      // the draw that chose it
};
std::vector<Played> played;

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
  played.clear();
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
    ASSERT_NE(clientCopy(w, s), nullptr);
    played.clear();
    w.as(w.server(), [&] { s->getMovementDriver()->setPlacement(Vector3(0.0f, 100.0f, 0.0f), 0.0f, 0.0f); });
    w.game.runSeconds(0.5);
  };
}

// An egg at rest in the field that the server breaks.
void eggBreak(EnemyWorld& w) {
  Egg* egg = w.launchedEgg(100.0f, 0.0f, -HALF_PI, 0.0f);
  onClient<Egg>(w, egg, [](Egg* e) { e->breakUp(); });
}
}  // namespace

TEST(EnemySoundPitch, EachPairIsPlayedBetweenItsLowAndHighBound) {
  const struct {
    const char* what;  // class and event
    const char* sound;
    float low, high;
    Event event;
  } cases[] = {
      // Offset and spread both p: a fixed pitch p.
      {"ZorbletBalloon pop at stage 0", "balloonPop", -0.25f, -0.25f, balloonPop(0)},
      {"ZorbletBalloon pop at stage 2", "balloonPop", 0.375f, 0.375f, balloonPop(2)},
      {"ZorbletBalloon pop at stage 3", "balloonPop", 0.6875f, 0.6875f, balloonPop(3)},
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
      {"Zorblet fire", "eggDrop", -0.25f, 0.25f,
       [](EnemyWorld& w) {
         auto* z = w.make<Zorblet>([](Zorblet* e) { e->construct(); });
         onClient<Zorblet>(w, z, [](Zorblet* c) { c->fire(0.0f, 0.0f, 0.0f, 0); });
       }},
      {"Egg break", "eggBreakSound", -0.25f, 0.0f, eggBreak},
      {"EggShip fire", "tubePop", 0.5f, 0.7f,
       [](EnemyWorld& w) {
         auto* s = w.make<EggShip>([](EggShip* e) { e->construct(); });
         onClient<EggShip>(w, s, [](EggShip* c) { c->fire(0.0f, 0.0f, 0.0f, 0); });
       }},
      {"EggShip hit", "ricochet", -0.25f, 0.25f,
       [](EnemyWorld& w) {
         auto* s = w.make<EggShip>([](EggShip* e) { e->construct(); });
         onClient<EggShip>(w, s, [](EggShip* c) { c->hit(0.0f, 0.0f, 0.0f, false); });
       }},
      {"EggShip destroyed", "explosionMedium", 0.0f, 0.5f,
       [](EnemyWorld& w) {
         auto* s = w.make<EggShip>([](EggShip* e) { e->construct(); });
         onClient<EggShip>(w, s, [](EggShip* c) { c->destroyed(nullptr); });
       }},
      {"FlyingSaucer hum, size 0", "saucerEngine", -0.5f, -0.5f, saucerHum(0)},
      {"FlyingSaucer hum, size 1", "saucerEngine", -0.25f, -0.25f, saucerHum(1)},
      {"FlyingSaucer hum, size 3", "saucerEngine", 0.0f, 0.0f, saucerHum(3)},
      {"FlyingSaucer fire", "zigzagZap", 0.0f, 0.0f,
       [](EnemyWorld& w) {
         auto* s = w.make<FlyingSaucer>([](FlyingSaucer* e) { e->construct(1); });
         onClient<FlyingSaucer>(w, s, [](FlyingSaucer* c) { c->fire(0.0f, 0.0f, 0.0f, 0); });
       }},
      {"FlyingSaucer destroyed", "explosionSmall", 0.25f, 0.5f,
       [](EnemyWorld& w) {
         auto* s = w.make<FlyingSaucer>([](FlyingSaucer* e) { e->construct(1); });
         onClient<FlyingSaucer>(w, s, [](FlyingSaucer* c) { c->destroyed(nullptr); });
       }},
      {"Asteroid size 0 destroyed", "rock", 0.5f, 0.6f, rock(0)},
      {"Asteroid size 1 destroyed", "rock", 0.25f, 0.35f, rock(1)},
      {"Asteroid size 2 destroyed", "rock", 0.0f, 0.1f, rock(2)},
      {"Comet destroyed", "rock", 0.5f, 1.0f,
       [](EnemyWorld& w) {
         auto* c = w.make<Comet>([](Comet* e) { e->construct(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f); });
         onClient<Comet>(w, c, [](Comet* k) { k->destroyed(nullptr); });
       }},
  };
  // The draw is the one taken just before the playback starts: the
  // generator's state at the start is the state that draw left.
  SoundChannel::onPlaybackStarted = [](const SoundChannel& c) {
    const unsigned state = kezRandState();
    float hertz = 0.0f;
    kez->audio->getMixer().channelGetAttributes(c.channel, &hertz, nullptr, nullptr);
    played.push_back({NetRole::current(), c.pSound, hertz, float((state >> 16) & 0x7FFF) / 32768.0f});
  };
  // One world for every row: each makes its own enemy and looks only at
  // what starts from its own event on.
  EngineEnemyWorld w;
  ASSERT_TRUE(w.started);
  ASSERT_NE(kez->audio, nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    kezSrand(unsigned(i) + 7);
    c.event(w);
    bool found = false;
    for (const Played& p : played) {
      if (!named(p.sound, c.sound)) continue;
      found = true;
      EXPECT_EQ(p.role, static_cast<NetRole*>(w.client())) << c.sound << " plays on the client only";
      ASSERT_NE(p.sound->pSample, 0u) << c.sound;
      const float factor = 1.0f + c.low + (c.high - c.low) * p.r;
      EXPECT_NEAR(p.hertz, float(p.sound->info.freq) * factor, 1.0f) << c.sound << " drawn at r = " << p.r;
    }
    EXPECT_TRUE(found) << c.sound << " did not play";
  }
  SoundChannel::onPlaybackStarted = nullptr;
}
