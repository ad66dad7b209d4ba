// enemylab: spawns enemies by their registered names on a driven clock, a
// server and 1-4 players' clients in one process, and traces what every role
// sees of them.
//
//   enemylab [options] KIND[:A,B..]...
//
// KIND is a registered name (_1fba92f5) or a class name (Zorblet); A,B.. are
// the arguments of its construct call. Once every player has joined, each
// KIND is made as the wave builders make it: plain enemies and zorblets
// --count of them, in rows in the upper half, each swaying by 100 units;
// a group kind once, filled with --count zorblets. Player i's ship waits,
// without input, at x = 200 i - 500 on the bottom of its area. The run is one
// wave (its statistics start at the spawn); all times count from the spawn.
// Kinds whose recipe names a place (Asteroid type,x,y,speed,heading,size;
// Comet x,y,speed,heading,scale; Present x,y,speed,heading,size) make
// --count copies 100 units apart along x, centred on it. ZorbletBalloon:STAGE
// hangs in the rows; RocketVariant:SPEED starts above the field nose down,
// spread across it; Rocket and Scooter circle in the rows.
//
// Options:
//   --players N (1)   --count N (8)   --seconds S (10)   --dt S (0.015)
//   --planet P   --difficulty D   --progress F   --detail N   --unlock N
//   --debug N    --seed N
//   --lockstep          made inside a call every machine runs (as the wave
//                       builders do); by default by server code
//   --hit T:DAMAGE:KIND at T every enemy then having hit points takes one hit
//                       at its first sphere from player 1's ship, through a
//                       call every machine runs (repeatable)
//   --kill T            the same with 2^30 damage of kind 0
//   --trace FILE --trace-every S (0.25)
//   --shots DIR --shot-every S   client 1's view, DIR/NNNN.bmp
//   --shot-at T         with --shots: pictures only in the first frame at or
//                       after each T (repeatable), numbered in time order
//
// Trace lines "ROLE TIME EVENT FIELDS" (ROLE S, C1..C4; CLASS the registered
// name): spawn ID CLASS; remove ID CLASS; pos ID CLASS X Y ANGLE HP (every
// period); hit ID DAMAGE HP; destroyed ID; stage ID N; fire ID X Y VALUE;
// shot ID CLASS X Y ANGLE; gun ID X Y ANGLE; loot ID CLASS TYPE; score PLAYER SCORE; bonus
// PLAYER CODE VALUE; sound NAME; draw I N VALUE; draw F MAX VALUE.
// Bugles (A,B,C: first delay, fire interval, side) stand at player 1's
// height between the ships; each laser hit: laser BUGLE SPHERE CLASS PLAYER.
// Frying pans (A,B,C: radius, speed, offset) circle player 1's ship, traced
// like enemies (their hit points 0). The sphere ship is made once.
// The saucers (BossUfoVariant1..4, no arguments) are made once each, with
// their turrets. A lone gun (Lasergun0/1/2/4, A,B,C,D: x, y, base angle,
// style) stands by itself, aims at player 1's ship at the spawn and then
// fires once a second, each time aiming afresh. Each turret shot: gun ID X Y
// ANGLE.
// The egg boss is made once, with its four ray guns; its cracks trace as
// stage events. A ray gun (A,B: xMin, xMax) is made once, alone; so is the
// Vesk.
// The zorblet bosses are made once each: the giant zorblet's variants
// (A: the entry's x, 0 by default), the clothed ones and the mother zorblet
// (no arguments); the clothes lost and the cracks trace as stage events.
//
// The last line of the output compares the server with every client: the
// ids, classes and values of each kind of event in order (places and sounds
// aside), and the players' last scores. Exit status: 0 they agree, 1 they differ or the run
// failed, 2 a wrong command line or a kind that is not built.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "engine/ResourceManager.h"
#include "engine/RuntimeClassManager.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/core/MovementToTarget.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/BossEgg.h"
#include "game/enemies/BossMotherZorblet.h"
#include "game/enemies/BossSphereShip.h"
#include "game/enemies/BossVesk.h"
#include "game/enemies/BossZorblet.h"
#include "game/enemies/BossZorbletClothed.h"
#include "game/enemies/BossUfoVariant1.h"
#include "game/enemies/BossUfoVariant2.h"
#include "game/enemies/BossUfoVariant3.h"
#include "game/enemies/BossUfoVariant4.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/Comet.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/FryingPan.h"
#include "game/enemies/Present.h"
#include "game/enemies/RaygunEnemy.h"
#include "game/enemies/Rocket.h"
#include "game/enemies/RocketVariant.h"
#include "game/enemies/Scooter.h"
#include "game/enemies/Lasergun0.h"
#include "game/enemies/Lasergun1.h"
#include "game/enemies/Lasergun2.h"
#include "game/enemies/Lasergun4.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/enemies/WaveEnemyC.h"
#include "game/enemies/Zorblet.h"
#include "game/enemies/ZorbletBalloon.h"
#include "game/enemies/ZorbletVariant.h"
#include "game/net/Client.h"
#include "game/net/NetRandom.h"
#include "game/net/RoleFlagScope.h"
#include "game/net/Server.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Collectible.h"

namespace {

constexpr float HALF_PI = 1.5707964f;

struct Hit {
  double at;
  int32_t damage;
  int32_t kind;
};

struct Kind {
  std::string name;
  std::vector<double> args;
};

struct Options {
  int players = 1;
  int count = 8;
  double seconds = 10.0;
  double dt = 0.015;
  int planet = -1;
  int difficulty = -1;
  double progress = -1.0;
  int detail = -1;
  std::vector<int> unlock;
  int debug = -1;
  unsigned seed = 1;
  bool lockstep = false;
  std::vector<Hit> hits;
  std::string trace;
  double traceEvery = 0.25;
  std::string shots;
  double shotEvery = 0.5;
  std::vector<double> shotAt;
  std::vector<Kind> kinds;
};

// The usage on `to`.
void printUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: enemylab [--players N] [--count N] [--seconds S] [--dt S] [--planet P] [--difficulty D]\n"
               "                [--progress F] [--detail N] [--unlock N] [--debug N] [--seed N] [--lockstep]\n"
               "                [--hit T:DAMAGE:KIND]... [--kill T]... [--trace FILE] [--trace-every S]\n"
               "                [--shots DIR] [--shot-every S] [--shot-at T]... KIND[:A,B..]...\n");
}

// A wrong command line: why, then the usage, on stderr.
int usage(const std::string& why) {
  std::fprintf(stderr, "enemylab: %s\n", why.c_str());
  printUsage(stderr);
  return 2;
}

bool number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !*end && std::isfinite(out);
}

bool integer(const std::string& s, int& out, int lo, int hi) {
  double v = 0;
  if (!number(s, v) || v != std::floor(v) || v < lo || v > hi) return false;
  out = int(v);
  return true;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (true) {
    size_t next = s.find(sep, at);
    parts.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return parts;
}

bool parse(int argc, char** argv, Options& o, std::string& why) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) != 0) {
      Kind k;
      const size_t colon = a.find(':');
      k.name = a.substr(0, colon);
      if (colon != std::string::npos) {
        for (const std::string& v : split(a.substr(colon + 1), ',')) {
          double d = 0;
          if (!number(v, d)) {
            why = "bad argument '" + v + "' of " + k.name;
            return false;
          }
          k.args.push_back(d);
        }
      }
      o.kinds.push_back(k);
      continue;
    }
    if (a == "--lockstep") {
      o.lockstep = true;
      continue;
    }
    if (i + 1 >= argc) {
      why = "missing value after " + a;
      return false;
    }
    const std::string v = argv[++i];
    bool ok = true;
    double d = 0;
    if (a == "--players") ok = integer(v, o.players, 1, 4);
    else if (a == "--count") ok = integer(v, o.count, 0, 1000);
    else if (a == "--seconds") ok = number(v, o.seconds) && o.seconds > 0 && o.seconds <= 3600;
    else if (a == "--dt") ok = number(v, o.dt) && o.dt > 0 && o.dt <= 1;
    else if (a == "--planet") ok = integer(v, o.planet, 0, GameController::PLANET_COUNT - 1);
    else if (a == "--difficulty") ok = integer(v, o.difficulty, 0, 2);
    else if (a == "--progress") ok = number(v, o.progress) && o.progress >= 0 && o.progress <= 1;
    else if (a == "--detail") ok = integer(v, o.detail, 0, MAX_DETAIL_LEVEL);
    else if (a == "--unlock") {
      int n = 0;
      ok = integer(v, n, 0, ProfileData::OPTION_COUNT - 1);
      o.unlock.push_back(n);
    } else if (a == "--debug") ok = integer(v, o.debug, 0, 0x7FFFFFFF);
    else if (a == "--seed") {
      int s = 0;
      ok = integer(v, s, 0, 0x7FFFFFFF);
      o.seed = unsigned(s);
    } else if (a == "--hit") {
      const std::vector<std::string> p = split(v, ':');
      Hit h{0, 0, 0};
      double dmg = 0, kind = 0;
      ok = p.size() == 3 && number(p[0], h.at) && h.at >= 0 && number(p[1], dmg) && dmg >= 0 && dmg <= 2147483647.0 &&
           dmg == std::floor(dmg) && number(p[2], kind) && kind >= 0 && kind <= 0x7FFFFFFF && kind == std::floor(kind);
      h.damage = int32_t(dmg);
      h.kind = int32_t(kind);
      o.hits.push_back(h);
    } else if (a == "--kill") {
      ok = number(v, d) && d >= 0;
      o.hits.push_back({d, 1 << 30, 0});
    } else if (a == "--trace") o.trace = v;
    else if (a == "--trace-every") ok = number(v, o.traceEvery) && o.traceEvery > 0;
    else if (a == "--shots") o.shots = v;
    else if (a == "--shot-every") ok = number(v, o.shotEvery) && o.shotEvery > 0;
    else if (a == "--shot-at") {
      ok = number(v, d) && d >= 0;
      o.shotAt.push_back(d);
    }
    else {
      why = "unknown option " + a;
      return false;
    }
    if (!ok) {
      why = "bad value '" + v + "' for " + a;
      return false;
    }
  }
  if (o.kinds.empty()) {
    why = "no KIND to spawn";
    return false;
  }
  std::sort(o.hits.begin(), o.hits.end(), [](const Hit& a, const Hit& b) { return a.at < b.at; });
  std::sort(o.shotAt.begin(), o.shotAt.end());
  return true;
}

// ---------------------------------------------------------------- building

// The grid of the formations: eight columns from -250 to 250, rows 200/3 apart
// from 220 down. The kinds of one run take their places one after the other.
int slotsTaken = 0;
Vector3 nextSlot() {
  const int i = slotsTaken++;
  const int c = i % 8, j = i / 8;
  return Vector3((500.0f / 7.0f) * float(c) - 250.0f, 220.0f - (200.0f / 3.0f) * float(j), 0.0f);
}

// A movement to (x, y) at 25 units a second, queued on `d`.
void queueLeg(NetRole* r, MovementDriver* d, float x, float y) {
  auto* m = new MovementToTarget();
  r->registerObject(m, 0);
  m->start(25.0f, false, x, y, 0.0f);
  m->netActivate();
  d->netAddChild(m);
}

// Sways the driver by 100 units either side of where it stands, for ever.
void sway(NetRole* r, MovementDriver* d, const Vector3& at) {
  d->setLoop(true);
  queueLeg(r, d, at.x - 100.0f, at.y);
  queueLeg(r, d, at.x + 100.0f, at.y);
}

// The i-th of `count` copies of a recipe that names a place: spread 100
// units apart along x, centred on the place (one copy stands on it).
float spreadX(double x, int i, int count) { return float(x + 100.0 * (double(i) - double(count - 1) * 0.5)); }

// Flies the driver round a circle of radius 60 about a point 100 units below
// `slot`, anticlockwise from its right-hand point, at 100 units a second, for
// ever: every heading in turn.
void circle(NetRole* r, MovementDriver* d, const Vector3& slot) {
  constexpr float R = 60.0f, K = 0.5523f * R;
  const Vector3 at(slot.x, slot.y - 100.0f, 0.0f);
  d->setPlacement(Vector3(at.x + R, at.y, 0.0f), HALF_PI, 0.0f);
  d->setLoop(true);
  auto* path = new MovementBezier();
  r->registerObject(path, 0);
  path->setSpeed(100.0f, false);
  path->netActivate();
  const float px[5] = {R, 0.0f, -R, 0.0f, R}, py[5] = {0.0f, R, 0.0f, -R, 0.0f};
  for (int i = 0; i < 5; ++i) path->addPoint(at.x + px[i], at.y + py[i], -py[i] / R * K, px[i] / R * K);
  d->netAddChild(path);
}

// A registered enemy of class T: construct, register, `setUp` (its construct
// calls), activate.
template <class T>
T* made(NetRole* r, const std::function<void(T*)>& setUp) {
  T* e = new T();
  r->registerObject(e, 0);
  setUp(e);
  e->netActivate();
  return e;
}

Zorblet* zorblet(NetRole* r) {
  Zorblet* z = made<Zorblet>(r, [](Zorblet* e) { e->construct(); });
  z->setStyleFlag(true);
  return z;
}

double arg(const Kind& k, size_t i, double fallback) { return i < k.args.size() ? k.args[i] : fallback; }

// Places a group's member at `at` in the group's frame.
void placeIn(Enemy* e, const Vector3& at) {
  if (MovementDriver* d = e->getMovementDriver()) d->setPlacement(at, HALF_PI, 1.0f);
}

// One builder per kind that is built: makes `count` enemies (or one group of
// `count` zorblets) on role `r` into the wave layer.
using Builder = std::function<void(NetRole* r, KezBase* layer, const Kind& k, int count)>;

PlayerObject* firstShip(NetRole* r);

void inRows(NetRole* r, KezBase* layer, int count, const std::function<Enemy*()>& make, bool swaying = true) {
  for (int i = 0; i < count; ++i) {
    Enemy* e = make();
    MovementDriver* d = e->getMovementDriver();
    const Vector3 at = nextSlot();
    if (d) {
      d->setPlacement(at, HALF_PI, 0.0f);
      if (swaying) sway(r, d, at);
    }
    layer->netAddChild(e);
  }
}

// One saucer with its turrets, made once however many are asked for.
template <class T>
void saucer(NetRole* r, KezBase* layer) {
  layer->netAddChild(made<T>(r, [](T* e) { e->construct(); }));
}

// The lone guns' ids (alike on every role).
std::vector<int32_t> loneGunIds;

// `count` guns at (x, y) with the base angle and style of the kind's
// arguments, each 60 units right of the one before.
template <class T>
void loneGuns(NetRole* r, KezBase* layer, const Kind& k, int count) {
  for (int i = 0; i < count; ++i) {
    const float x = float(arg(k, 0, 0.0)) + 60.0f * float(i);
    T* gun = made<T>(r, [&](T* e) {
      e->start(x, float(arg(k, 1, 100.0)), 0.0f, float(arg(k, 2, 4.712389)), arg(k, 3, 1.0) != 0.0);
    });
    layer->netAddChild(gun);
    if (r->isServer) loneGunIds.push_back(gun->objectUID);
  }
}

// The server's lone guns: each fires from its head (unless `aimOnly`), then
// aims afresh at player 1's ship.
void workLoneGuns(HeadlessGame& game, bool aimOnly) {
  Server& s = game.server();
  game.withRole(&s, [&] {
    RoleFlagScope serverSide(s.bExecutesOnClient, 0);
    PlayerObject* ship = firstShip(&s);
    for (int32_t id : loneGunIds) {
      auto* gun = dynamic_cast<TentacleEnemy*>(s.lookupObject(id));
      if (!gun) continue;
      if (!aimOnly) gun->netShoot(gun->position.x, gun->position.y, gun->position.z, gun->rotation.z);
      if (ship) gun->aim(ship->position.x, ship->position.y, 0.0f, 1.0f);
    }
  });
}

const std::map<std::string, Builder>& builders() {
  static const std::map<std::string, Builder> table = {
      // Bosses: one each, whatever --count, on their own entry path (x, 0 by default).
      {"BossZorbletVariant1",
       [](NetRole* r, KezBase* layer, const Kind& k, int) {
         layer->netAddChild(made<BossZorbletVariant1>(r, [&](BossZorbletVariant1* e) { e->construct(float(arg(k, 0, 0))); }));
       }},
      {"BossZorbletVariant2",
       [](NetRole* r, KezBase* layer, const Kind& k, int) {
         layer->netAddChild(made<BossZorbletVariant2>(r, [&](BossZorbletVariant2* e) { e->construct(float(arg(k, 0, 0))); }));
       }},
      {"BossZorbletVariant3",
       [](NetRole* r, KezBase* layer, const Kind& k, int) {
         layer->netAddChild(made<BossZorbletVariant3>(r, [&](BossZorbletVariant3* e) { e->construct(float(arg(k, 0, 0))); }));
       }},
      {"BossZorbletClothedVariant1",
       [](NetRole* r, KezBase* layer, const Kind&, int) {
         layer->netAddChild(made<BossZorbletClothedVariant1>(r, [](BossZorbletClothedVariant1* e) { e->construct(); }));
       }},
      {"BossZorbletClothedVariant2",
       [](NetRole* r, KezBase* layer, const Kind&, int) {
         layer->netAddChild(made<BossZorbletClothedVariant2>(r, [](BossZorbletClothedVariant2* e) { e->construct(); }));
       }},
      {"BossZorbletClothedVariant3",
       [](NetRole* r, KezBase* layer, const Kind&, int) {
         layer->netAddChild(made<BossZorbletClothedVariant3>(r, [](BossZorbletClothedVariant3* e) { e->construct(); }));
       }},
      {"BossMotherZorblet",
       [](NetRole* r, KezBase* layer, const Kind&, int) {
         layer->netAddChild(made<BossMotherZorblet>(r, [](BossMotherZorblet* e) { e->construct(); }));
       }},
      {"Enemy",
       [](NetRole* r, KezBase* layer, const Kind& k, int count) {
         const int32_t hp = int32_t(arg(k, 0, 100));
         inRows(r, layer, count, [&] {
           return made<Enemy>(r, [&](Enemy* e) {
             EnemySetupMotionRPC m(e);
             m.run();
             e->setHitPoints(hp);
           });
         });
       }},
      {"Zorblet", [](NetRole* r, KezBase* layer, const Kind&, int count) { inRows(r, layer, count, [&] { return zorblet(r); }); }},
      // It flies at the players on its own once placed.
      {"ZorbletVariant",
       [](NetRole* r, KezBase* layer, const Kind&, int count) {
         inRows(
             r, layer, count,
             [&] {
               auto* z = made<ZorbletVariant>(r, [](ZorbletVariant* e) { e->construct(); });
               z->setStyleFlag(true);
               return static_cast<Enemy*>(z);
             },
             false);
       }},
      // Recipes in the order of the construct call's arguments.
      {"Asteroid",
       [](NetRole* r, KezBase* layer, const Kind& k, int count) {
         for (int i = 0; i < count; ++i)
           layer->netAddChild(made<Asteroid>(r, [&](Asteroid* e) {
             e->construct(int32_t(arg(k, 0, 0)), spreadX(arg(k, 1, 0), i, count), float(arg(k, 2, 300)), 0.0f,
                          float(arg(k, 3, 100)), float(arg(k, 4, -HALF_PI)), int32_t(arg(k, 5, 1)));
           }));
       }},
      {"Comet",
       [](NetRole* r, KezBase* layer, const Kind& k, int count) {
         for (int i = 0; i < count; ++i)
           layer->netAddChild(made<Comet>(r, [&](Comet* e) {
             e->construct(spreadX(arg(k, 0, 0), i, count), float(arg(k, 1, -400)), 0.0f, float(arg(k, 2, 150)),
                          float(arg(k, 3, HALF_PI)), float(arg(k, 4, 0.7)));
           }));
       }},
      {"Present",
       [](NetRole* r, KezBase* layer, const Kind& k, int count) {
         for (int i = 0; i < count; ++i)
           layer->netAddChild(made<Present>(r, [&](Present* e) {
             e->construct(spreadX(arg(k, 0, 0), i, count), float(arg(k, 1, 0)), 0.0f, float(arg(k, 2, 50)),
                          float(arg(k, 3, -HALF_PI)), float(arg(k, 4, 1)));
           }));
       }},
      // Hanging in rows from the recipe's starting stage, swaying.
      {"ZorbletBalloon",
       [](NetRole* r, KezBase* layer, const Kind& k, int count) {
         inRows(r, layer, count, [&] {
           return made<ZorbletBalloon>(r, [&](ZorbletBalloon* e) { e->construct(int32_t(arg(k, 0, 0))); });
         });
       }},
      // No wave makes plain rockets or scooters: they circle in rows.
      {"Rocket",
       [](NetRole* r, KezBase* layer, const Kind&, int count) {
         for (int i = 0; i < count; ++i) {
           Rocket* e = made<Rocket>(r, [](Rocket* x) { x->construct(); });
           circle(r, e->getMovementDriver(), nextSlot());
           layer->netAddChild(e);
         }
       }},
      {"Scooter",
       [](NetRole* r, KezBase* layer, const Kind&, int count) {
         for (int i = 0; i < count; ++i) {
           Scooter* e = made<Scooter>(r, [](Scooter* x) { x->construct(); });
           circle(r, e->getMovementDriver(), nextSlot());
           layer->netAddChild(e);
         }
       }},
      // Evenly spaced above the field, nose down, all at once, at the
      // recipe's speed.
      {"RocketVariant",
       [](NetRole* r, KezBase* layer, const Kind& k, int count) {
         for (int i = 0; i < count; ++i) {
           RocketVariant* e = made<RocketVariant>(r, [&](RocketVariant* x) { x->construct(float(arg(k, 0, 250))); });
           const float u = count > 1 ? 1.8f * float(i) / float(count - 1) - 0.9f : 0.0f;
           e->getMovementDriver()->setPlacement(Vector3(u * 400.0f, 1.3f * 300.0f, 0.0f), 4.712389f, 0.0f);
           layer->netAddChild(e);
         }
       }},
      {"EnemyGroup",
       [](NetRole* r, KezBase* layer, const Kind&, int count) {
         auto* g = made<EnemyGroup>(r, [](EnemyGroup* e) { e->construct(); });
         sway(r, g->getMovementDriver(), Vector3());
         for (int i = 0; i < count; ++i) {
           Zorblet* z = zorblet(r);
           g->addMember(z);
           placeIn(z, nextSlot());
         }
         layer->netAddChild(g);
       }},
      {"WaveEnemyA",
       [](NetRole* r, KezBase* layer, const Kind& k, int count) {
         auto* g = made<WaveEnemyA>(r, [&](WaveEnemyA* e) { e->construct(arg(k, 0, 0.0), arg(k, 1, 0.5), arg(k, 2, 0.5)); });
         for (int i = 0; i < count; ++i) {
           Zorblet* z = zorblet(r);
           placeIn(z, nextSlot());
           g->attachObject(z);
         }
         layer->netAddChild(g);
       }},
      {"WaveEnemyB",
       [](NetRole* r, KezBase* layer, const Kind& k, int count) {
         auto* g = made<WaveEnemyB>(r, [&](WaveEnemyB* e) { e->construct(int32_t(arg(k, 0, 3))); });
         for (int i = 0; i < count; ++i) {
           Zorblet* z = zorblet(r);
           placeIn(z, nextSlot());
           g->attachObject(z);
         }
         layer->netAddChild(g);
       }},
      {"EggShip",
       [](NetRole* r, KezBase* layer, const Kind&, int count) {
         inRows(r, layer, count, [&] { return made<EggShip>(r, [](EggShip* e) { e->construct(); }); });
       }},
      {"FlyingSaucer",
       [](NetRole* r, KezBase* layer, const Kind& k, int count) {
         const int32_t size = int32_t(arg(k, 0, 2));
         inRows(r, layer, count, [&] { return made<FlyingSaucer>(r, [&](FlyingSaucer* e) { e->construct(size); }); });
       }},
      // One boss, however many are asked for: it flies its own entry.
      {"BossSphereShip",
       [](NetRole* r, KezBase* layer, const Kind&, int) {
         layer->netAddChild(made<BossSphereShip>(r, [](BossSphereShip* e) { e->construct(); }));
       }},
      {"BossUfoVariant1", [](NetRole* r, KezBase* layer, const Kind&, int) { saucer<BossUfoVariant1>(r, layer); }},
      {"BossUfoVariant2", [](NetRole* r, KezBase* layer, const Kind&, int) { saucer<BossUfoVariant2>(r, layer); }},
      {"BossUfoVariant3", [](NetRole* r, KezBase* layer, const Kind&, int) { saucer<BossUfoVariant3>(r, layer); }},
      {"BossUfoVariant4", [](NetRole* r, KezBase* layer, const Kind&, int) { saucer<BossUfoVariant4>(r, layer); }},
      {"Lasergun0", [](NetRole* r, KezBase* layer, const Kind& k, int count) { loneGuns<Lasergun0>(r, layer, k, count); }},
      {"Lasergun1", [](NetRole* r, KezBase* layer, const Kind& k, int count) { loneGuns<Lasergun1>(r, layer, k, count); }},
      {"Lasergun2", [](NetRole* r, KezBase* layer, const Kind& k, int count) { loneGuns<Lasergun2>(r, layer, k, count); }},
      {"Lasergun4", [](NetRole* r, KezBase* layer, const Kind& k, int count) { loneGuns<Lasergun4>(r, layer, k, count); }},
      // The egg boss slides in with its guns; one, however many are asked for.
      {"BossEgg",
       [](NetRole* r, KezBase* layer, const Kind&, int) {
         layer->netAddChild(made<BossEgg>(r, [](BossEgg* e) { e->construct(); }));
       }},
      // One gun on its own (no egg above it), roaming its stretch A..B.
      {"RaygunEnemy",
       [](NetRole* r, KezBase* layer, const Kind& k, int) {
         const float lo = float(arg(k, 0, -100.0)), hi = float(arg(k, 1, 100.0));
         layer->netAddChild(made<RaygunEnemy>(r, [&](RaygunEnemy* e) { e->construct(lo, hi); }));
       }},
      // The Vesk falls in on its own, as at the egg's burst.
      {"BossVesk",
       [](NetRole* r, KezBase* layer, const Kind&, int) {
         layer->netAddChild(made<BossVesk>(r, [](BossVesk* e) { e->construct(); }));
       }},
      // They stand at player 1's height (its area's bottom) between the
      // ships' places (x -200, 0, 200 in turn), so player 1's ship is the
      // first on the line of those facing left (side -1).
      {"Bugle",
       [](NetRole* r, KezBase* layer, const Kind& k, int count) {
         PlayerObject* ship = firstShip(r);
         const float y = ship ? ship->areaMinY : -250.0f;
         for (int i = 0; i < count; ++i) {
           auto* b = made<Bugle>(r, [&](Bugle* e) { e->construct(arg(k, 0, 1.0), arg(k, 1, 2.0), int32_t(arg(k, 2, 1))); });
           const float x = 200.0f * float(i % 3) - 200.0f;
           if (MovementDriver* d = b->getMovementDriver()) d->setPlacement(Vector3(x, y, 0.0f), 0.0f, 0.0f);
           layer->netAddChild(b);
         }
       }},
      // Pans circle player 1's ship (in its attachments), their offsets
      // spread evenly over the circle.
      {"FryingPan",
       [](NetRole* r, KezBase*, const Kind& k, int count) {
         PlayerObject* ship = firstShip(r);
         PlayerInfo* player = ship ? ship->getPlayer() : nullptr;
         if (!player || !ship->attachments.get()) return;
         for (int i = 0; i < count; ++i) {
           const float offset = float(arg(k, 2, 0.0)) + 6.2831855f * float(i) / float(count);
           auto* pan = made<FryingPan>(r, [&](FryingPan* e) {
             e->construct(player, float(arg(k, 0, 60.0)), float(arg(k, 1, 3.1416)), offset);
           });
           ship->attachments.get()->netAddChild(pan);
         }
       }},
      {"WaveEnemyC",
       [](NetRole* r, KezBase* layer, const Kind& k, int count) {
         auto* g = made<WaveEnemyC>(r, [&](WaveEnemyC* e) {
           e->construct(float(arg(k, 0, 100)), arg(k, 1, 0) != 0, float(arg(k, 2, 200)), float(arg(k, 3, -320)),
                        float(arg(k, 4, 320)), float(arg(k, 5, -30)), float(arg(k, 6, 225)));
         });
         for (int i = 0; i < count; ++i) {
           Zorblet* z = zorblet(r);
           g->addMember(z);
           const int c = i % 5, j = i / 5;
           placeIn(z, Vector3(40.0f * (float(c) - 2.0f), -40.0f * float(j), 0.0f));
         }
         layer->netAddChild(g);
       }},
  };
  return table;
}

// The class name of a kind given by class or registered name, when it is built.
std::string builtKind(const std::string& name) {
  static const std::map<std::string, std::string> keys = {
      {"_ada3914d", "BossZorbletVariant1"},
      {"_ada3914e", "BossZorbletVariant2"},
      {"_ada3914f", "BossZorbletVariant3"},
      {"_f0bd742a", "BossZorbletClothedVariant1"},
      {"_f0bd742b", "BossZorbletClothedVariant2"},
      {"_f0bd742c", "BossZorbletClothedVariant3"},
      {"_bec34fe1", "BossMotherZorblet"},
      {"_051ea89e", "Enemy"},      {"_1fba92f5", "Zorblet"},    {"_405bf20b", "EnemyGroup"}, {"_1549cdc2", "ZorbletVariant"},
      {"_a78b27bc", "WaveEnemyA"}, {"_9de66903", "WaveEnemyB"}, {"_2a0926e4", "WaveEnemyC"},
      {"_b72ce087", "EggShip"},    {"_04ec3e0f", "Bugle"},      {"_83c84a5e", "FryingPan"},
      {"_9b622c4c", "FlyingSaucer"}, {"_4763e572", "BossSphereShip"},
      {"_a71ad4fb", "Asteroid"},   {"_04fb24f8", "Comet"},      {"_1f838ac1", "Present"},
      {"_538a925c", "ZorbletBalloon"}, {"_c757c1a8", "Rocket"}, {"_86bb21da", "RocketVariant"},
      {"_e427e1bf", "Scooter"},
      {"_5e0bd8a2", "BossUfoVariant1"}, {"_5e0bd8a3", "BossUfoVariant2"}, {"_5e0bd8a4", "BossUfoVariant3"},
      {"_5e0bd8a5", "BossUfoVariant4"}, {"_97fe0011", "Lasergun0"},       {"_97fe0012", "Lasergun1"},
      {"_97fe0013", "Lasergun2"},       {"_97fe0015", "Lasergun4"},
      {"_1fd43737", "BossEgg"},
      {"_88651375", "RaygunEnemy"},
      {"_1fd43738", "BossVesk"},
  };
  auto it = keys.find(name);
  const std::string cls = it != keys.end() ? it->second : name;
  return builders().count(cls) ? cls : std::string();
}

// ---------------------------------------------------------------- the run

std::string label(HeadlessGame& game, const NetRole* r) {
  if (r == &game.server()) return "S";
  for (int i = 0; i < game.clientCount(); ++i)
    if (r == &game.client(i)) return Kez::format("C%d", i + 1);
  return "?";
}

class Lab {
 public:
  Lab(HeadlessGame& game, std::FILE* out) : game_(game), out_(out) {}

  void install() {
    current_ = this;
    Enemy::hitTaken = [](Enemy* e, int32_t d) { current_->event(e, "hit", Kez::format("%d %d %d", e->objectUID, d, e->hitPoints)); };
    Enemy::destroyedRaised = [](Enemy* e) { current_->event(e, "destroyed", Kez::format("%d", e->objectUID)); };
    Enemy::fireRaised = [](Enemy* e, float x, float y, float, int32_t v) {
      current_->event(e, "fire", Kez::format("%d %.3f %.3f %d", e->objectUID, x, y, v));
    };
    Enemy::stageChanged = [](Enemy* e, int32_t n) { current_->event(e, "stage", Kez::format("%d %d", e->objectUID, n)); };
    Bullet::shotLaunched = [](Bullet* b) {
      current_->event(b, "shot", Kez::format("%d %s %.3f %.3f %.4f", b->objectUID, b->getClassInfo()->name.c_str(),
                                             b->position.x, b->position.y, b->heading));
    };
    PlayerInfo::bonusGiven = [](PlayerInfo* p, int32_t code, int32_t value) {
      current_->event(p, "bonus", Kez::format("%d %d %d", p->playerID, code, value));
    };
    GameObject::soundStarted = [](Sound* s, float, float) {
      std::string name = "?";
      if (kez && kez->resourceManager) {
        auto it = kez->resourceManager->resourceKeys.find(reinterpret_cast<KezBase*>(s));
        if (it != kez->resourceManager->resourceKeys.end()) name = it->second;
      }
      current_->event(nullptr, "sound", name);
    };
    Bugle::laserHitRaised = [](Bugle* b, HitSphere* s) {
      GameObject* o = s->getOwnerObject();
      auto* ship = dynamic_cast<PlayerObject*>(o);
      PlayerInfo* p = ship ? ship->getPlayer() : nullptr;
      current_->event(b, "laser", Kez::format("%d %d %s %d", b->objectUID, s->objectUID,
                                              o ? o->getClassInfo()->name.c_str() : "-", p ? p->playerID : -1));
    };
    TentacleEnemy::shootRaised = [](TentacleEnemy* t, float x, float y, float angle) {
      current_->event(t, "gun", Kez::format("%d %.3f %.3f %.4f", t->objectUID, x, y, angle));
    };
    NetRandom::drawnI = [](NetRandom*, uint32_t n, uint32_t v) { current_->event(nullptr, "draw", Kez::format("I %u %u", n, v)); };
    NetRandom::drawnF = [](NetRandom*, float max, float v) { current_->event(nullptr, "draw", Kez::format("F %.6f %.6f", max, v)); };
  }
  ~Lab() {
    Enemy::hitTaken = nullptr;
    Enemy::destroyedRaised = nullptr;
    Enemy::fireRaised = nullptr;
    Enemy::stageChanged = nullptr;
    Bullet::shotLaunched = nullptr;
    Bugle::laserHitRaised = nullptr;
    TentacleEnemy::shootRaised = nullptr;
    PlayerInfo::bonusGiven = nullptr;
    GameObject::soundStarted = nullptr;
    NetRandom::drawnI = nullptr;
    NetRandom::drawnF = nullptr;
    current_ = nullptr;
  }

  void startClock(double t) {
    spawnTime_ = t;
    started_ = true;
  }

  // One trace line of the role that runs; the compared events are kept.
  void event(KezBase*, const char* name, const std::string& fields) {
    NetRole* r = global ? global->netRole : nullptr;
    if (!r || !started_) return;
    const std::string who = label(game_, r);
    if (out_) std::fprintf(out_, "%s %.3f %s %s\n", who.c_str(), game_.time() - spawnTime_, name, fields.c_str());
    const std::string n = name;
    // Scores are polled per frame, so their steps depend on when each role
    // heard of a change: only the last ones are compared.
    if (n != "sound" && n != "pos" && n != "score") seen_[who][n].push_back(fields);
  }

  // Per frame: enemies that appeared or went, loot, scores; every period the places.
  void poll(bool places) {
    for (NetRole* r : game_.roles()) {
      const std::string who = label(game_, r);
      game_.withRole(r, [&] {
        std::set<int32_t> now;
        GameController* gc = RootObject::of(r) ? RootObject::of(r)->getGameController() : nullptr;
        for (int32_t id : r->sortedIds()) {
          auto* e = dynamic_cast<Enemy*>(r->lookupObject(id));
          // Pans are traced as enemies without hit points.
          auto* pan = dynamic_cast<FryingPan*>(r->lookupObject(id));
          GameObject* o = e ? static_cast<GameObject*>(e) : pan;
          if (!o) continue;
          now.insert(id);
          if (!enemies_[who].count(id)) event(o, "spawn", Kez::format("%d %s", id, o->getClassInfo()->name.c_str()));
          if (places)
            event(o, "pos", Kez::format("%d %s %.3f %.3f %.4f %d", id, o->getClassInfo()->name.c_str(), o->position.x,
                                        o->position.y, o->rotation.z, e ? e->hitPoints : 0));
        }
        for (const auto& [id, cls] : enemies_[who])
          if (!now.count(id)) event(nullptr, "remove", Kez::format("%d %s", id, cls.c_str()));
        std::map<int32_t, std::string> kept;
        for (int32_t id : now) kept[id] = r->lookupObject(id)->getClassInfo()->name;
        enemies_[who] = kept;
        if (KezBase* pickups = gc ? gc->getLayer(GameController::PICKUP_LAYER) : nullptr)
          for (KezBase* c = pickups->firstKezChild(); c; c = c->nextKezSibling()) {
            if (!loot_[who].insert(c->objectUID).second) continue;
            auto* item = dynamic_cast<Collectible*>(c);
            event(c, "loot", Kez::format("%d %s %d", c->objectUID, c->getClassInfo()->name.c_str(),
                                         item ? item->lootType() : -1));
          }
        RootObject* root = RootObject::of(r);
        for (PlayerInfo* p = root ? root->firstPlayer() : nullptr; p; p = RootObject::nextPlayer(p)) {
          auto key = std::make_pair(who, p->playerID);
          auto it = scores_.find(key);
          if (it != scores_.end() && it->second == p->score) continue;
          scores_[key] = p->score;
          event(p, "score", Kez::format("%d %d", p->playerID, p->score));
        }
      });
    }
  }

  // The first difference between the server and a client, or empty: each
  // kind of event (places and sounds aside) in order, alike on every role.
  std::string compare() const {
    for (const auto& [key, score] : scores_) {
      auto server = scores_.find(std::make_pair(std::string("S"), key.second));
      if (server != scores_.end() && server->second != score)
        return Kez::format("player %d's score: S %d, %s %d", key.second, server->second, key.first.c_str(), score);
    }
    static const std::map<std::string, std::vector<std::string>> none;
    auto s = seen_.find("S");
    const auto& server = s != seen_.end() ? s->second : none;
    for (const auto& [who, kinds] : seen_) {
      if (who == "S") continue;
      std::set<std::string> names;
      for (const auto& [n, lines] : server) names.insert(n);
      for (const auto& [n, lines] : kinds) names.insert(n);
      for (const std::string& n : names) {
        static const std::vector<std::string> empty;
        auto a = server.find(n);
        auto b = kinds.find(n);
        const std::vector<std::string>& x = a != server.end() ? a->second : empty;
        const std::vector<std::string>& y = b != kinds.end() ? b->second : empty;
        for (size_t i = 0; i < x.size() || i < y.size(); ++i) {
          if (i >= x.size() || i >= y.size())
            return Kez::format("%zu %s events on S, %zu on %s", x.size(), n.c_str(), y.size(), who.c_str());
          if (x[i] != y[i])
            return Kez::format("%s #%zu: S '%s', %s '%s'", n.c_str(), i, x[i].c_str(), who.c_str(), y[i].c_str());
        }
      }
    }
    return "";
  }

  size_t eventCount(const std::string& who) const {
    auto it = seen_.find(who);
    size_t n = 0;
    if (it != seen_.end())
      for (const auto& [k, lines] : it->second) n += lines.size();
    return n;
  }

 private:
  static Lab* current_;
  HeadlessGame& game_;
  std::FILE* out_;
  double spawnTime_ = 0;
  bool started_ = false;
  std::map<std::string, std::map<int32_t, std::string>> enemies_;
  std::map<std::string, std::set<int32_t>> loot_;
  std::map<std::pair<std::string, int32_t>, int32_t> scores_;
  std::map<std::string, std::map<std::string, std::vector<std::string>>> seen_;
};

Lab* Lab::current_ = nullptr;

bool shipsFly(HeadlessGame& game) {
  for (NetRole* r : game.roles()) {
    RootObject* root = RootObject::of(r);
    if (!root) return false;
    int flying = 0;
    for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p))
      if (p->getShip() && p->getShip()->state == PlayerObject::STATE_FLYING) ++flying;
    if (flying < game.clientCount()) return false;
  }
  return true;
}

// Runs `fn` on every role in turn as inside a call that every machine runs
// (nothing is announced, nested calls run here). What makes objects on every
// machine (`makes`) needs the roles to agree on the next id: false when they
// do not.
bool everywhere(HeadlessGame& game, bool makes, const std::function<void(NetRole*)>& fn) {
  std::vector<NetRole*> roles = game.roles();
  for (NetRole* r : roles)
    if (makes && r->nextUID != roles.front()->nextUID) return false;
  for (NetRole* r : roles)
    game.withRole(r, [&] {
      RoleFlagScope onServer(r->bExecutesOnServer, 1);
      RoleFlagScope onClient(r->bExecutesOnClient, 1);
      fn(r);
    });
  return true;
}

PlayerObject* firstShip(NetRole* r) {
  RootObject* root = RootObject::of(r);
  PlayerInfo* first = nullptr;
  for (PlayerInfo* p = root ? root->firstPlayer() : nullptr; p; p = RootObject::nextPlayer(p))
    if (!first || p->playerID < first->playerID) first = p;
  return first ? first->getShip() : nullptr;
}

// Every enemy of the role with hit points takes one hit from player 1's ship.
void hitAll(NetRole* r, const Hit& h) {
  KezBase* attacker = firstShip(r);
  for (int32_t id : r->sortedIds()) {
    auto* e = dynamic_cast<Enemy*>(r->lookupObject(id));
    if (!e || e->hitPoints <= 0) continue;
    HitSphere* s = e->firstShape();
    if (s) s->forwardHit(attacker, h.damage, h.kind, s->position.x, s->position.y, 0.0f);
    else e->takeDamage(attacker, h.damage, h.kind, e->position.x, e->position.y, 0.0f, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string why;
  if (argc == 2 && std::string(argv[1]) == "--help") {
    printUsage(stdout);
    return 0;
  }
  if (!parse(argc, argv, o, why)) return usage(why);
  std::vector<std::string> classes;
  for (const Kind& k : o.kinds) {
    const std::string cls = builtKind(k.name);
    if (cls.empty()) {
      std::fprintf(stderr, "enemylab: kind '%s' is not built\n", k.name.c_str());
      return 2;
    }
    classes.push_back(cls);
  }
  std::FILE* out = nullptr;
  if (!o.trace.empty()) {
    out = o.trace == "-" ? stdout : std::fopen(o.trace.c_str(), "w");
    if (!out) {
      std::fprintf(stderr, "enemylab: cannot write %s\n", o.trace.c_str());
      return 1;
    }
  }
  if (!o.shots.empty()) mkdir(o.shots.c_str(), 0755);
  kezSrand(o.seed);

  HeadlessGame::Options go;
  go.trace = nullptr;
  go.engine = true;
  go.video = !o.shots.empty();
  go.clients = o.players;
  go.framePeriod = o.dt;
  go.gameType = o.players > 1 ? NetRole::GAME_LAN : NetRole::GAME_LOCAL;
  int rc = 1;
  {
    HeadlessGame game(go);
    Lab lab(game, out);
    lab.install();
    if (!game.start()) {
      std::fprintf(stderr, "enemylab: %s\n", game.lastError().c_str());
      if (out && out != stdout) std::fclose(out);
      return 1;
    }
    for (int i = 0; i < 4000 && !shipsFly(game); ++i) game.frame();
    if (o.detail >= 0) setDetailLevelOption(o.detail);
    if (o.debug >= 0 && kez) kez->debugLevel = o.debug;
    if (global)
      for (int n : o.unlock) {
        ProfileData& profile = global->profiles.getCurrentProfile();
        profile.unlocked[n] = 1;
        profile.enabled[n] = 1;
      }
    // The ships wait at the bottom of their area, without input.
    game.withRole(&game.server(), [&] {
      RootObject* root = RootObject::of(&game.server());
      for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p))
        if (PlayerObject* ship = p->getShip()) {
          ship->serverPos = Vector3(200.0f * float(p->playerID + 1) - 500.0f, ship->areaMinY, 0.0f);
          ship->clampToArea();
        }
    });
    game.runSeconds(1.0);
    for (NetRole* r : game.roles()) {
      GameController* gc = RootObject::of(r) ? RootObject::of(r)->getGameController() : nullptr;
      if (!gc) continue;
      if (o.planet >= 0) gc->planet = o.planet;
      if (o.difficulty >= 0) gc->difficulty = o.difficulty;
      if (o.progress >= 0) gc->stageProgress = float(o.progress);
      gc->emptyWaveStats();
    }
    lab.startClock(game.time());
    auto build = [&](NetRole* r) {
      slotsTaken = 0;
      GameController* gc = RootObject::of(r)->getGameController();
      KezBase* layer = gc->getLayer(GameController::WAVE_LAYER);
      for (size_t i = 0; i < o.kinds.size(); ++i) builders().at(classes[i])(r, layer, o.kinds[i], o.count);
    };
    bool built = true;
    if (o.lockstep) {
      built = everywhere(game, true, build);
    } else {
      game.withRole(&game.server(), [&] {
        RoleFlagScope serverSide(game.server().bExecutesOnClient, 0);
        build(&game.server());
      });
    }
    if (!built) {
      std::fprintf(stderr, "enemylab: the roles do not agree on the next id; nothing built\n");
    } else {
      const int frames = int(o.seconds / o.dt + 0.5);
      size_t nextHit = 0;
      double nextTrace = 0.0, nextShot = 0.0, nextGunShot = 1.0;
      int shot = 0;
      size_t nextShotAt = 0;
      auto takePicture = [&] {
        const std::string path = Kez::format("%s/%04d.bmp", o.shots.c_str(), shot++);
        if (!game.screenshot(&game.client(0), path)) std::fprintf(stderr, "enemylab: no picture %s\n", path.c_str());
      };
      workLoneGuns(game, true);
      lab.poll(true);
      for (int f = 0; f < frames; ++f) {
        game.frame();
        const double since = double(f + 1) * o.dt;
        if (since + 1e-9 >= nextGunShot) {
          nextGunShot += 1.0;
          workLoneGuns(game, false);
        }
        while (nextHit < o.hits.size() && o.hits[nextHit].at <= since + 1e-9) {
          const Hit h = o.hits[nextHit++];
          // A hit makes objects on the server alone (loot), which it
          // announces to the clients.
          everywhere(game, false, [&](NetRole* r) { hitAll(r, h); });
        }
        const bool places = since + 1e-9 >= nextTrace + o.traceEvery;
        if (places) nextTrace += o.traceEvery;
        lab.poll(places);
        if (o.shots.empty()) continue;
        if (o.shotAt.empty()) {
          if (since + 1e-9 >= nextShot) {
            nextShot += o.shotEvery;
            takePicture();
          }
        } else {
          for (; nextShotAt < o.shotAt.size() && since + 1e-9 >= o.shotAt[nextShotAt]; ++nextShotAt) takePicture();
        }
      }
      // A few frames more, so what the server sent last reaches the clients.
      for (int f = 0; f < 3; ++f) {
        game.frame();
        lab.poll(false);
      }
      const std::string first = lab.compare();
      if (first.empty()) {
        std::printf("enemylab: %zu events on S, server and clients agree\n", lab.eventCount("S"));
        rc = 0;
      } else {
        std::printf("enemylab: server and clients differ: %s\n", first.c_str());
      }
    }
  }
  if (out && out != stdout) std::fclose(out);
  return rc;
}
