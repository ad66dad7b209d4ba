// The server's tick of every scripted wave of the stage table with four
// players: a local-network game of a server and four clients in one process
// over the emulated connection. For each stage the wave is built as the
// wave start builds it (on every machine in step), then ticked without
// anyone shooting; per frame the server's tick is timed (its world and its
// network send, from the frame's start to the end of the server's tick) and
// the bytes it sends are counted. Reported per stage and for the heaviest:
// mean and 99th percentile of the tick beside the 15 ms frame.
//
// The peer does the plain loop's share of the same work: as many structs as
// the wave has enemies in play each frame, in a std::vector, each following
// a cubic Bezier leg and flapping, for the same frames.
//
// Usage: bench_server_tick [frames per stage, default 1000] [first stage] [last stage].
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "HeadlessGame.h"
#include "engine/KezRand.h"
#include "game/play/GameController.h"
#include "game/play/RootObject.h"
#include "game/waves/WaveKit.h"
#include "game/waves/WaveScripts.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/net/NetConnection.h"
#include "game/net/RoleFlagScope.h"
#include "game/net/Server.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int PLAYERS = 4;
constexpr double DT = 0.015;
constexpr double FRAME_US = 15000.0;

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Figures {
  int stage = 0;
  double mean = 0, p99 = 0, worst = 0, plainMean = 0, bytes = 0;
  int peakEnemies = 0;
};

// Enemies in play (not waiting in a queue, groups aside) on the server.
int enemiesInPlay(Server& server) {
  int n = 0;
  for (int32_t id : server.sortedIds()) {
    auto* e = dynamic_cast<Enemy*>(server.lookupObject(id));
    if (e && !dynamic_cast<EnemyGroup*>(e) && !e->bCollisionExempt && e->kezParent()) ++n;
  }
  return n;
}

// The plain loop: a point on a cubic leg, flapping.
struct Plain {
  float p[8] = {};
  float t = 0, rate = 0.25f, x = 0, y = 0, flap = 0;
};

float rnd() { return float(kezRand()) / 32768.0f; }

double plainFrame(std::vector<Plain>& all, float dt) {
  double sum = 0;
  for (Plain& q : all) {
    if (q.t >= 1.0f) {
      for (float& v : q.p) v = 800.0f * rnd() - 400.0f;
      q.t = 0.0f;
    }
    q.t = std::min(1.0f, q.t + q.rate * dt);
    const float u = 1.0f - q.t, a = u * u * u, b = 3 * u * u * q.t, c = 3 * u * q.t * q.t, d = q.t * q.t * q.t;
    q.x = a * q.p[0] + b * q.p[2] + c * q.p[4] + d * q.p[6];
    q.y = a * q.p[1] + b * q.p[3] + c * q.p[5] + d * q.p[7];
    q.flap += dt;
    q.flap -= std::floor(q.flap);
    q.y += -4.0f * std::cos(6.2831855f * q.flap);
    sum += q.x + q.y;
  }
  return sum;
}

Figures runStage(int stage, int frames) {
  Figures f;
  f.stage = stage;
  HeadlessGame::Options o;
  o.trace = nullptr;
  o.clients = PLAYERS;
  o.gameType = 2;  // a local-network game
  o.framePeriod = DT;
  HeadlessGame game(o);
  if (!game.start()) {
    std::fprintf(stderr, "bench_server_tick: %s\n", game.lastError().c_str());
    std::exit(1);
  }
  game.runSeconds(1.0);
  const int planet = (stage - 1) / 10 + 1, wave = (stage - 1) % 10;
  for (NetRole* r : game.roles())
    game.withRole(r, [&] {
      RoleFlagScope onServer(r->bExecutesOnServer, 1);
      RoleFlagScope onClient(r->bExecutesOnClient, 1);
      GameController* gc = RootObject::of(r)->getGameController();
      gc->planet = planet;
      gc->wave = wave;
      gc->stage = stage;
      WaveKit kit(r);
      WaveEnemyA* container = kit.timedQueue(0.0, 0.001, 0.001);
      WaveScripts(*gc).createWave(container);
      gc->getLayer(GameController::WAVE_LAYER)->netAddChild(container);
    });

  Server& server = game.server();
  Clock::time_point frameStart;
  double tick = 0.0;
  game.onNetworkTick = [&](NetRole* r) {
    if (r == &server) tick = us(Clock::now() - frameStart);
  };
  std::vector<double> ticks;
  std::vector<int> inPlay;
  ticks.reserve(size_t(frames));
  const int32_t bytesBefore = server.connection->getTotals().payloadBytesOut;
  for (int i = 0; i < frames; ++i) {
    tick = 0.0;
    frameStart = Clock::now();
    game.frame();
    ticks.push_back(tick);
    inPlay.push_back(enemiesInPlay(server));
  }
  game.onNetworkTick = nullptr;
  f.bytes = double(server.connection->getTotals().payloadBytesOut - bytesBefore) / frames;
  double sum = 0;
  for (double t : ticks) sum += t;
  f.mean = sum / frames;
  std::vector<double> sorted = ticks;
  std::sort(sorted.begin(), sorted.end());
  f.p99 = sorted[size_t(std::min<double>(frames - 1, std::ceil(0.99 * frames) - 1))];
  f.worst = sorted.back();
  f.peakEnemies = *std::max_element(inPlay.begin(), inPlay.end());

  // The peer: as many plain structs as the wave had in play, frame by frame.
  std::vector<Plain> plain(size_t(f.peakEnemies));
  for (Plain& q : plain) q.t = 1.0f;
  double sink = 0;
  const Clock::time_point plainStart = Clock::now();
  for (int i = 0; i < frames; ++i) {
    plain.resize(size_t(inPlay[size_t(i)]));
    sink += plainFrame(plain, float(DT));
  }
  f.plainMean = us(Clock::now() - plainStart) / frames;
  if (sink == 12345.678) std::printf(" ");
  return f;
}
}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 1000;
  const int from = argc > 2 ? std::atoi(argv[2]) : 2;
  const int to = argc > 3 ? std::atoi(argv[3]) : 118;
  kezSrand(1);
  std::printf("bench_server_tick: %d frames of %.0f ms per stage, %d players, no shooting\n", frames, DT * 1000.0,
              PLAYERS);
  std::printf("  stage  in play   server mean    p99     worst   of 15 ms   plain loop   bytes/tick\n");
  Figures heaviest;
  for (int stage = from; stage <= to; ++stage) {
    const int planet = (stage - 1) / 10 + 1, wave = (stage - 1) % 10;
    // The table's stages: waves 1, 2, 4 and 7 of the planets that use it.
    if (planet == 5 || planet == 10 || !(wave == 1 || wave == 2 || wave == 4 || wave == 7)) continue;
    const Figures f = runStage(stage, frames);
    std::printf("  %5d  %7d  %8.1f us %8.1f %9.1f   %6.2f%%   %8.1f us  %9.1f\n", f.stage, f.peakEnemies, f.mean, f.p99,
                f.worst, 100.0 * f.mean / FRAME_US, f.plainMean, f.bytes);
    if (f.mean > heaviest.mean) heaviest = f;
  }
  if (heaviest.stage) {
    std::printf("heaviest: stage %d, %d enemies in play at most\n", heaviest.stage, heaviest.peakEnemies);
    std::printf("  server tick  mean %8.1f us (%5.2f%% of 15 ms)  p99 %8.1f us (%5.2f%%)  target under 1500 us: %s\n",
                heaviest.mean, 100.0 * heaviest.mean / FRAME_US, heaviest.p99, 100.0 * heaviest.p99 / FRAME_US,
                heaviest.p99 < 1500.0 ? "met" : "NOT met");
    std::printf("  plain loop   mean %8.1f us\n", heaviest.plainMean);
    std::printf("  sent by the server %9.1f bytes per tick (payload, to %d clients)\n", heaviest.bytes, PLAYERS);
  }
  return 0;
}
