// A busy frame of shots: four ships at weapon level 20 holding fire (seven
// default shots every quarter second each) and 2,000 particles of an
// explosion on the first client, in a local-network game of a server and
// four clients in one process on the runner library, offscreen 800 x 600.
// Per frame: the server's tick, the four clients' ticks, and the drawing of
// the first client's world (ended by a one-pixel read-back and glFinish).
// The same game runs a second time with the four ships' gatlings at level 20
// (five streaks every 0.095 s each, a muzzle flash per shot on every
// client), measured alike.
//
// The peers do the same amount of work the plain way: a std::vector of
// structs moved by the same formulas (the shots' speed and step, the
// particles' eased flight), and SDL2's renderer drawing the same number of
// textured quads with one SDL_RenderGeometry call per frame.
//
// Usage: bench_shots_frame [frames, default 400]; run in the folder of
// Qmxdemo.dat (the build's data folder is used when it is not there).
#include <SDL.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezRand.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/net/Client.h"
#include "game/net/Server.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ExplosionEmitter.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int PLAYERS = 4, PARTICLES = 2000;
constexpr double DT = 0.015;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stat {
  std::vector<double> v;
  void add(double x) { v.push_back(x); }
  double mean() const {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / double(v.size());
  }
  double pct(double p) {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[size_t(p * double(s.size() - 1))];
  }
};

void row(const char* what, Stat& s) {
  std::printf("%-44s %9.3f %9.3f %9.3f\n", what, s.mean(), s.pct(0.5), s.pct(0.99));
}

int shotsOn(NetRole& r) {
  GameController* gc = RootObject::of(&r) ? RootObject::of(&r)->getGameController() : nullptr;
  return gc ? int(gc->getLayer(GameController::PLAYER_SHOT_LAYER)->count()) : 0;
}

// The peer's world: plain structs in one vector each.
struct PlainShot {
  float x, y, c, s, speed;
};
struct PlainParticle {
  float sx, sy, ex, ey, rate, age;
};

// One game of four ships holding fire with `weaponType` at level 20; the
// per-frame figures and the shots and particles in flight.
bool measureGame(int weaponType, int frames, Stat& server, Stat& clients, Stat& draw, int& shotCount,
                 int& particleCount) {
  shotCount = 0;
  particleCount = 0;
  {
    HeadlessGame::Options o;
    o.trace = nullptr;
    o.video = true;
    o.clients = PLAYERS;
    o.gameType = NetRole::GAME_LAN;
    HeadlessGame game(o);
    if (!game.start()) {
      std::fprintf(stderr, "bench_shots_frame: %s\n", game.lastError().c_str());
      return false;
    }
    game.runSeconds(3.0);  // the ships fly
    game.withRole(&game.server(), [&] {
      RootObject* root = RootObject::of(&game.server());
      for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p))
        if (p->getShip()) p->getShip()->setWeapon(weaponType, 20);
    });
    auto hold = [&] {
      for (int i = 0; i < game.clientCount(); ++i) {
        Client& c = game.client(i);
        if (PlayerInfo* p = RootObject::of(&c) ? RootObject::of(&c)->findPlayerInfoByHost(c.hostUID) : nullptr) p->bFireHeld = 1;
      }
    };
    Client& first = game.client(0);
    game.withRole(&first, [&] {
      EffectKit::addToEffectLayer([] {
        return new ExplosionEmitter(PARTICLES, 0, 0, 0, 50, 300, 0, EffectKit::TWO_PI, 0.02, 0.03, 1.0, 2.0,
                                    0xFFFF8080);
      });
    });
    for (int i = 0; i < 150; ++i) {  // the screen fills with shots
      hold();
      game.frame();
    }
    // Each role's end of tick, in the frame's order (server, then clients).
    std::vector<Clock::time_point> done;
    game.onNetworkTick = [&](NetRole*) { done.push_back(Clock::now()); };
    GraphicsDevice& d = *kez->pKezGraphics->dxDevice;
    for (int f = 0; f < frames; ++f) {
      hold();
      done.clear();
      const Clock::time_point start = Clock::now();
      game.frame();
      if (done.size() == size_t(PLAYERS + 1)) {
        server.add(ms(done[0] - start));
        clients.add(ms(done.back() - done[0]));
      }
      const Clock::time_point drawStart = Clock::now();
      d.clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
      d.beginScene();
      game.withRole(&first, [&] {
        if (first.root) first.root->render();
      });
      d.endScene();
      uint32_t px;
      glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &px);
      glFinish();
      draw.add(ms(Clock::now() - drawStart));
      shotCount += shotsOn(game.server());
    }
    shotCount /= frames;
    GameController* gc = RootObject::of(&first)->getGameController();
    for (KezBase* e = gc->getLayer(GameController::EFFECT_LAYER)->firstKezChild(); e; e = e->nextKezSibling())
      particleCount += int(e->count());
    game.onNetworkTick = nullptr;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!std::filesystem::exists("Qmxdemo.dat")) std::filesystem::current_path(QMX_BENCH_DATA_DIR);
  std::string scratch = (std::filesystem::temp_directory_path() / "qmx_shots_bench_XXXXXX").string();
  if (!mkdtemp(scratch.data())) return 1;
  setenv("U3_APP_DATA_PATH", scratch.c_str(), 1);
  kezSrand(1);

  Stat server, clients, draw, plainTick, sdlDraw;
  Stat gatlingServer, gatlingClients, gatlingDraw;
  int shotCount = 0, particleCount = 0, gatlingShots = 0, gatlingParticles = 0;
  if (!measureGame(0, frames, server, clients, draw, shotCount, particleCount)) return 1;
  if (!measureGame(3, frames, gatlingServer, gatlingClients, gatlingDraw, gatlingShots, gatlingParticles)) return 1;

  // The peer's tick: the same shots and particles, five copies of the world
  // (a server and four clients) as the game ticks.
  std::vector<PlainShot> shots(static_cast<size_t>(shotCount));
  std::vector<PlainParticle> particles(PARTICLES);
  for (size_t i = 0; i < shots.size(); ++i) shots[i] = {float(i % 40) * 10 - 200, -150, 0.0f, 1.0f, 128.0f};
  for (size_t i = 0; i < particles.size(); ++i) {
    const float a = float(i) * 0.0031f;
    particles[i] = {0, 0, std::cos(a) * 200, std::sin(a) * 200, 0.025f, 0};
  }
  float sink = 0;
  for (int f = 0; f < frames; ++f) {
    const Clock::time_point start = Clock::now();
    for (int copy = 0; copy < PLAYERS + 1; ++copy) {
      for (PlainShot& s : shots) {
        s.speed += 384.0f * float(DT);
        const float step = s.speed * float(DT);
        s.x += s.c * step;
        s.y += s.s * step;
        if (s.y > 300) s.y = -150, s.speed = 128;
      }
    }
    for (PlainParticle& p : particles) {
      p.age += float(DT);
      float t = std::min(p.rate * p.age, 1.0f);
      t = 1 - (1 - t) * (1 - t);
      sink += p.sx + (p.ex - p.sx) * t + p.sy + (p.ey - p.sy) * t;
    }
    plainTick.add(ms(Clock::now() - start));
  }

  // SDL2's renderer: the same number of textured quads in one geometry call.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_Window* w = SDL_CreateWindow("shots bench sdl", 0, 0, 800, 600, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r) {
    std::fprintf(stderr, "bench_shots_frame: %s\n", SDL_GetError());
    return 1;
  }
  std::vector<uint32_t> pixels(16 * 16, 0xFFFFC040);
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 16, 16);
  SDL_UpdateTexture(tex, nullptr, pixels.data(), 16 * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
  const int quads = shotCount + particleCount;
  std::vector<SDL_Vertex> verts(size_t(quads) * 4);
  std::vector<int> index(size_t(quads) * 6);
  for (int q = 0; q < quads; ++q) {
    const int k[6] = {0, 1, 2, 2, 1, 3};
    for (int j = 0; j < 6; ++j) index[size_t(q * 6 + j)] = q * 4 + k[j];
  }
  for (int f = 0; f < frames; ++f) {
    const Clock::time_point start = Clock::now();
    for (int q = 0; q < quads; ++q) {
      const float x = 400 + 300 * std::cos(float(q) * 0.37f + float(f) * 0.01f);
      const float y = 300 + 250 * std::sin(float(q) * 0.11f + float(f) * 0.01f);
      const SDL_FPoint corner[4] = {{x - 8, y - 8}, {x + 8, y - 8}, {x - 8, y + 8}, {x + 8, y + 8}};
      const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
      for (int j = 0; j < 4; ++j) verts[size_t(q * 4 + j)] = {corner[j], {255, 255, 255, 255}, uv[j]};
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderGeometry(r, tex, verts.data(), quads * 4, index.data(), quads * 6);
    uint32_t px;
    SDL_Rect one = {0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    glFinish();
    SDL_RenderPresent(r);
    sdlDraw.add(ms(Clock::now() - start));
  }
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  std::filesystem::remove_all(scratch);

  std::printf("%d ships at level 20 holding fire: %d shots in flight on average; %d particles; %d frames\n", PLAYERS,
              shotCount, particleCount, frames);
  std::printf("%-44s %9s %9s %9s\n", "per frame", "mean ms", "p50 ms", "p99 ms");
  row("server tick", server);
  row("4 client ticks", clients);
  row("draw of one client's world", draw);
  row("plain std::vector loop (5 copies of shots)", plainTick);
  row("SDL_RenderGeometry, same quads", sdlDraw);
  std::printf("%d ships with the gatling at level 20: %d streaks in flight on average; %d particles\n", PLAYERS,
              gatlingShots, gatlingParticles);
  row("server tick", gatlingServer);
  row("4 client ticks", gatlingClients);
  row("draw of one client's world", gatlingDraw);
  return sink == 12345.0f ? 2 : 0;
}
