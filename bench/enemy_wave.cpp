// The server's tick of the busiest enemy wave: 60 firing zorblets in three
// wandering groups (WaveEnemyC), four players, a local-network game of a
// server and four clients in one process on the runner library. Per frame
// the server's tick alone is timed (from the frame's start to the end of the
// server's tick), and the bytes it sends are counted.
//
// The peer does the same work the plain way: 60 structs in a std::vector,
// each following a Bezier leg at the same speed, flapping, blinking and
// counting down the same fire timers, with the leg, eggs and their flight
// made by the same formulas.
//
// Usage: bench_enemy_wave [frames, default 2000].
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "HeadlessGame.h"
#include "engine/KezRand.h"
#include "game/play/GameController.h"
#include "game/core/MovementDriver.h"
#include "game/play/RootObject.h"
#include "game/enemies/WaveEnemyC.h"
#include "game/enemies/Zorblet.h"
#include "game/net/NetConnection.h"
#include "game/net/Server.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int PLAYERS = 4, GROUPS = 3, PER_GROUP = 20;
constexpr int ENEMIES = GROUPS * PER_GROUP;
constexpr double DT = 0.015;

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The plain loop: what the server's tick does for one zorblet, in a struct.
struct Plain {
  float x = 0, y = 0, angle = 0;
  float flap = 0, bounce = 0;
  double blink = 0, nextFire = 0;
  // The group's leg: a cubic from p0 to p3.
  float p0x = 0, p0y = 0, p1x = 0, p1y = 0, p2x = 0, p2y = 0, p3x = 0, p3y = 0, t = 1, rate = 0;
  float ox = 0, oy = 0;  // place in the group
};

struct PlainEgg {
  float x, y, vy;
};

float rnd() { return float(kezRand()) / 32768.0f; }

void plainTick(std::vector<Plain>& all, std::vector<PlainEgg>& eggs, double time, float dt) {
  for (Plain& p : all) {
    if (p.t >= 1.0f) {
      const float r1 = rnd(), r2 = rnd();
      const float tx = -320.0f + 640.0f * r2, ty = -30.0f + 255.0f * r1;
      const float dx = tx - p.x, dy = ty - p.y, len = std::sqrt(dx * dx + dy * dy);
      p.p0x = p.x, p.p0y = p.y;
      p.p1x = p.x + 200.0f * std::cos(p.angle) / 3.0f, p.p1y = p.y + 200.0f * std::sin(p.angle) / 3.0f;
      p.p3x = tx, p.p3y = ty;
      p.p2x = tx - 200.0f * dx / len / 3.0f, p.p2y = ty - 200.0f * dy / len / 3.0f;
      p.rate = 100.0f / std::max(len, 1.0f);
      p.t = 0.0f;
    }
    p.t = std::min(1.0f, p.t + p.rate * dt);
    const float u = 1.0f - p.t;
    const float bx = u * u * u * p.p0x + 3 * u * u * p.t * p.p1x + 3 * u * p.t * p.t * p.p2x + p.t * p.t * p.t * p.p3x;
    const float by = u * u * u * p.p0y + 3 * u * u * p.t * p.p1y + 3 * u * p.t * p.t * p.p2y + p.t * p.t * p.t * p.p3y;
    p.angle = std::atan2(by - p.y, bx - p.x);
    p.x = bx + p.ox;
    p.y = by + p.oy;
    p.flap += dt;
    p.flap -= std::floor(p.flap);
    const float c = std::cos(6.2831855f * p.flap);
    p.y += -4.0f * c + p.bounce;
    p.bounce *= 0.9f;
    p.blink -= dt;
    if (p.blink <= 0) p.blink = 0.2 + 1.8 * rnd();
    if (p.nextFire == 0) p.nextFire = time + 3.0 + 27.0 * rnd();
    else if (time > p.nextFire) {
      eggs.push_back({p.x, p.y - 10.0f, -50.0f - 50.0f * rnd()});
      p.nextFire = time + 3.0 + 27.0 * rnd();
    }
  }
  for (size_t i = 0; i < eggs.size();) {
    eggs[i].y += eggs[i].vy * dt;
    if (eggs[i].y < -266.0f) {
      eggs[i] = eggs.back();
      eggs.pop_back();
    } else {
      ++i;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
  kezSrand(1);
  HeadlessGame::Options o;
  o.trace = nullptr;
  o.clients = PLAYERS;
  o.gameType = 2;  // a local-network game
  o.framePeriod = DT;
  HeadlessGame game(o);
  if (!game.start()) {
    std::fprintf(stderr, "bench_enemy_wave: %s\n", game.lastError().c_str());
    return 1;
  }
  game.runSeconds(3.0);
  Server& server = game.server();
  game.withRole(&server, [&] {
    GameController* gc = RootObject::of(&server)->getGameController();
    for (int g = 0; g < GROUPS; ++g) {
      auto* group = new WaveEnemyC();
      server.registerObject(group, 0);
      group->construct(100.0f, false, 200.0f, -320.0f, 320.0f, -30.0f, 225.0f);
      group->netActivate();
      for (int i = 0; i < PER_GROUP; ++i) {
        auto* z = new Zorblet();
        server.registerObject(z, 0);
        z->construct();
        z->netActivate();
        group->addMember(z);
        z->getMovementDriver()->setPlacement(Vector3(40.0f * float(i % 5 - 2), -40.0f * float(i / 5), 0.0f), 1.5707964f, 1.0f);
      }
      gc->getLayer(GameController::WAVE_LAYER)->netAddChild(group);
    }
  });
  // The wave settles (first legs, first fire times) before it is timed.
  game.runSeconds(2.0);

  Clock::time_point frameStart;
  double serverUs = 0.0;
  game.onNetworkTick = [&](NetRole* r) {
    if (r == &server) serverUs += us(Clock::now() - frameStart);
  };
  const int32_t bytesBefore = server.connection->getTotals().payloadBytesOut;
  int alive = 0;
  for (int f = 0; f < frames; ++f) {
    frameStart = Clock::now();
    game.frame();
  }
  game.onNetworkTick = nullptr;
  const int32_t bytes = server.connection->getTotals().payloadBytesOut - bytesBefore;
  for (int32_t id : server.sortedIds())
    if (dynamic_cast<Zorblet*>(server.lookupObject(id))) ++alive;

  std::vector<Plain> plain(ENEMIES);
  for (int i = 0; i < ENEMIES; ++i) {
    plain[size_t(i)].ox = 40.0f * float(i % 5 - 2);
    plain[size_t(i)].oy = -40.0f * float((i % PER_GROUP) / 5);
    plain[size_t(i)].flap = rnd();
  }
  std::vector<PlainEgg> eggs;
  const Clock::time_point plainStart = Clock::now();
  for (int f = 0; f < frames; ++f) plainTick(plain, eggs, f * DT, float(DT));
  const double plainUs = us(Clock::now() - plainStart);

  const double perTick = serverUs / frames, perEnemy = perTick / ENEMIES;
  std::printf("bench_enemy_wave: %d frames, %d zorblets in %d wandering groups (%d alive at the end), %d players\n",
              frames, ENEMIES, GROUPS, alive, PLAYERS);
  std::printf("  server tick        %9.2f us per tick  %7.3f us per enemy  %6.2f%% of 15 ms\n", perTick, perEnemy,
              100.0 * perTick / 15000.0);
  std::printf("  plain loop         %9.2f us per tick  %7.3f us per enemy  %6.2f%% of 15 ms  (%zu eggs in flight)\n",
              plainUs / frames, plainUs / frames / ENEMIES, 100.0 * plainUs / frames / 15000.0, eggs.size());
  std::printf("  sent by the server %9.1f bytes per tick (payload, to %d clients)\n", double(bytes) / frames, PLAYERS);
  return 0;
}
