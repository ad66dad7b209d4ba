// weaponlab: fires the players' weapons at chosen levels on a driven clock,
// server and client in one process, and writes what every role saw.
//
//   weaponlab [--weapon LIST|all] [--level LIST] [--seconds S]
//             [--fire hold|tap:P|none] [--players N] [--targets N] [--detail D]
//             [--screenshots K] [--out DIR] [--record FILE] [--playback FILE]
//             [--seed N] [--enemy-fire KINDS] [--drop KIND[:TYPE]@X,Y[@T]]...
//             [--missiles N] [--missile-at T1,T2,...] [--unlock mines]
//             [--energy-pull L,S,P] [--effect NAME@X,Y[@T]]...
//
// LIST: values and ranges A..B, separated by commas. One stint per weapon
// type and level (types outer), starting once the ships fly; then 2 s with
// fire released. Targets are static spheres of radius 24 in the upper half
// that never die, six to a row, every second row shifted by half a place.
// Screenshots: K per stint from the first client, DIR/w<type>-l<level>-<k>.bmp.
// The whole run's events go to DIR/trace.jsonl.
// Standing beams and arcs (types 2, 4 and 5) are spawned at each level
// change; their spawn events give the world place as x and y and add their
// offset and heading in the ship's frame (arcs also damage, spread and
// intensity). The server tells every beam's pulse and arc's strike, clients
// every laser flash and every looping sound that starts ("loop", with its
// pitch) and every target an arc takes ("target"); "voices" counts the loops playing on the clients (and the arcs
// switched on there) 0.5 s into each stint and at the end.
// With --enemy-fire KINDS (a list of thicklaser, zigzag, purplebolt,
// taperGreen, taperRed and taperVesk) a gun at the top centre fires the listed
// kinds in turn, one a second, without owner at the first ship, on every role
// in step: the thick laser at 600 units a second, the bolts at 200, the taper
// beams with rate 0.5 and opening 0.3, anchored to the gun.
// --drop builds a pickup by the server T seconds into each stint (default
// 0.5): KIND coin, food, gift (TYPE its kind or weapon type, default 0) or
// powerup (powerup:P is reserved for player id P); X,Y a place or "ship" for
// the first ship's position.
// --missiles N gives every player N missiles once the ships fly; with
// --missile-at every client presses the missile key for one frame T seconds
// into each stint; --unlock mines switches the mine bombs on in the lab's
// profile (they act in the solo game); --energy-pull L,S,P puts an
// energy-pull bar of length L, speed S and phase P around the first ship.
// Rings, mines, missiles and energy-pull bars are traced as they appear and
// go ("spawn", "remove"), blasts as "explode", missile counts as "missiles".
// --effect makes a local effect on every client T seconds into each stint
// (default 0.5) at X,Y: feather, tumble (a piece of clothing), splat,
// blackhole, sun, danger or safe (zone banners of radius 100). Each is traced
// as "effect" when made (phase "start") and when it has gone (phase "end",
// with its age in seconds); the black hole and the sun, which end only when
// their scene removes them, are removed at the end of their stint. The
// sounds the effects play are traced as "sound".
// Data (Qmxdemo.dat) comes from the current folder; the display is an
// offscreen 800 x 600 one.
//
// The last line compares the server with every client: the ids and classes
// of each kind of event in order, the places of fire and spawn events within
// the wire's rounding. Exit status: 0 they agree, 1 they differ or the run
// failed, 2 a wrong command line.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessGame.h"
#include "StaticTarget.h"
#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/net/Client.h"
#include "game/net/Server.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/Bullet.h"
#include "engine/KezAudio.h"
#include "engine/SoundChannel.h"
#include "game/weapons/BulletArc.h"
#include "game/weapons/BulletGatlingBase.h"
#include "game/weapons/BulletLaser.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/BulletTaperBeamGreen.h"
#include "game/weapons/BulletTaperBeamRed.h"
#include "game/weapons/BulletTaperBeamVesk.h"
#include "game/weapons/BulletThickLaser.h"
#include "game/weapons/BulletZigZag.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleFood.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/weapons/BlackHole.h"
#include "game/weapons/DangerZoneBanner.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/EggSplat.h"
#include "game/weapons/EnergyPullObject.h"
#include "game/weapons/Feather.h"
#include "game/weapons/SafeZoneBanner.h"
#include "game/weapons/Sun.h"
#include "game/weapons/TumblingCloth.h"
#include "game/weapons/MissileLauncher.h"
#include "game/weapons/Ring.h"
#include "game/weapons/SuperMine.h"
#include "game/weapons/SuperMissile.h"
#include "game/weapons/Weapon.h"

namespace {

constexpr double RELEASE_SECONDS = 2.0;
constexpr float TARGET_RADIUS = 24.0f;
constexpr float ENEMY_GUN_Y = 280.0f;
constexpr float ENEMY_SHOT_SPEED = 600.0f;
constexpr float ENEMY_BOLT_SPEED = 200.0f;
constexpr double ENEMY_BEAM_RATE = 0.5;
constexpr float ENEMY_BEAM_OPENING = 0.3f;
const char* const ENEMY_KINDS[] = {"thicklaser", "zigzag", "purplebolt", "taperGreen", "taperRed", "taperVesk"};

struct Options {
  std::vector<int> weapons{0};
  std::vector<int> levels{0};
  double seconds = 3.0;
  enum { HOLD, TAP, NONE } fire = HOLD;
  double tapPeriod = 0.5;
  int players = 1;
  int targets = 0;
  int detail = -1;
  int screenshots = 0;
  std::string out = "weaponlab-out";
  std::string record;
  std::string playback;
  unsigned seed = 1;
  bool enemyFire = false;
  std::vector<std::string> enemyKinds;
  // One pickup built by the server in every stint.
  struct Drop {
    std::string kind;
    int type = 0;
    bool atShip = false;
    float x = 0, y = 0;
    double at = 0.5;
  };
  std::vector<Drop> drops;
  int missiles = -1;
  std::vector<double> missileAt;
  bool unlockMines = false;
  bool energyPull = false;
  float pullLength = 0, pullSpeed = 0, pullPhase = 0;
  // One local effect made on every client in every stint.
  struct Effect {
    std::string name;
    float x = 0, y = 0;
    double at = 0.5;
  };
  std::vector<Effect> effects;
};

// A comma-separated list of the enemy gun's kinds, each one of ENEMY_KINDS.
bool parseEnemyKinds(const std::string& v, std::vector<std::string>& out) {
  out.clear();
  size_t start = 0;
  while (start <= v.size()) {
    const size_t comma = std::min(v.find(',', start), v.size());
    const std::string kind = v.substr(start, comma - start);
    bool known = false;
    for (const char* k : ENEMY_KINDS) known = known || kind == k;
    if (!known) return false;
    out.push_back(kind);
    start = comma + 1;
  }
  return !out.empty();
}

// The usage on `to`.
void printUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: weaponlab [--weapon LIST|all] [--level LIST] [--seconds S] [--fire hold|tap:P|none]\n"
               "                 [--players N] [--targets N] [--detail D] [--screenshots K] [--out DIR]\n"
               "                 [--record FILE] [--playback FILE] [--seed N] [--enemy-fire KINDS]\n"
               "                 [--drop KIND[:TYPE]@X,Y[@T]]...\n"
               "                 [--missiles N] [--missile-at T1,T2,...] [--unlock mines] [--energy-pull L,S,P]\n"
               "                 [--effect NAME@X,Y[@T]]...\n");
}

// A wrong command line: why, then the usage, on stderr.
int usage(const std::string& why) {
  std::fprintf(stderr, "weaponlab: %s\n", why.c_str());
  printUsage(stderr);
  return 2;
}

bool parseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end || v < -1000000 || v > 1000000) return false;
  out = int(v);
  return true;
}

// KIND[:TYPE]@X,Y[@T] or KIND[:TYPE]@ship[@T].
bool parseDrop(const std::string& s, Options::Drop& d) {
  const size_t at = s.find('@');
  if (at == std::string::npos) return false;
  std::string kind = s.substr(0, at), place = s.substr(at + 1);
  const size_t colon = kind.find(':');
  if (colon != std::string::npos) {
    if (!parseInt(kind.substr(colon + 1), d.type)) return false;
    kind = kind.substr(0, colon);
  } else if (kind == "powerup") {
    d.type = -1;  // reserved for nobody
  }
  static const struct {
    const char* name;
    int last;
  } KINDS[] = {{"coin", 2}, {"food", 8}, {"gift", 6}, {"powerup", 3}};
  bool known = false;
  for (const auto& k : KINDS)
    if (kind == k.name) known = d.type >= (kind == "powerup" ? -1 : 0) && d.type <= k.last;
  if (!known) return false;
  d.kind = kind;
  const size_t when = place.find('@');
  if (when != std::string::npos) {
    char* end = nullptr;
    d.at = std::strtod(place.c_str() + when + 1, &end);
    if (*end || !std::isfinite(d.at) || d.at < 0) return false;
    place = place.substr(0, when);
  }
  if (place == "ship") {
    d.atShip = true;
    return true;
  }
  const size_t comma = place.find(',');
  if (comma == std::string::npos) return false;
  char* end = nullptr;
  d.x = std::strtof(place.c_str(), &end);
  if (end != place.c_str() + comma) return false;
  d.y = std::strtof(place.c_str() + comma + 1, &end);
  return !*end && std::isfinite(d.x) && std::isfinite(d.y);
}

// NAME@X,Y[@T] of --effect.
bool parseEffect(const std::string& s, Options::Effect& e) {
  const size_t at = s.find('@');
  if (at == std::string::npos) return false;
  e.name = s.substr(0, at);
  static const char* const NAMES[] = {"feather", "tumble", "splat", "blackhole", "sun", "danger", "safe"};
  bool known = false;
  for (const char* n : NAMES) known = known || e.name == n;
  if (!known) return false;
  std::string place = s.substr(at + 1);
  const size_t when = place.find('@');
  if (when != std::string::npos) {
    char* end = nullptr;
    e.at = std::strtod(place.c_str() + when + 1, &end);
    if (*end || !std::isfinite(e.at) || e.at < 0) return false;
    place = place.substr(0, when);
  }
  const size_t comma = place.find(',');
  if (comma == std::string::npos) return false;
  char* end = nullptr;
  e.x = std::strtof(place.c_str(), &end);
  if (end != place.c_str() + comma) return false;
  e.y = std::strtof(place.c_str() + comma + 1, &end);
  return !*end && std::isfinite(e.x) && std::isfinite(e.y);
}

// Values and ranges A..B, comma-separated.
bool parseList(const std::string& s, std::vector<int>& out) {
  out.clear();
  size_t at = 0;
  while (at <= s.size()) {
    size_t comma = s.find(',', at);
    std::string item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    size_t dots = item.find("..");
    int a = 0, b = 0;
    if (dots == std::string::npos) {
      if (!parseInt(item, a)) return false;
      out.push_back(a);
    } else {
      if (!parseInt(item.substr(0, dots), a) || !parseInt(item.substr(dots + 2), b) || b < a || b - a > 10000)
        return false;
      for (int v = a; v <= b; ++v) out.push_back(v);
    }
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return !out.empty();
}

// Finite numbers separated by commas.
bool parseNumbers(const std::string& s, std::vector<double>& out) {
  out.clear();
  size_t at = 0;
  while (at <= s.size()) {
    size_t comma = s.find(',', at);
    const std::string item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    char* end = nullptr;
    const double v = std::strtod(item.c_str(), &end);
    if (item.empty() || *end || !std::isfinite(v)) return false;
    out.push_back(v);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return !out.empty();
}

bool parse(int argc, char** argv, Options& o, std::string& why) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) {
      why = "missing value after " + flag;
      return false;
    }
    const std::string v = argv[++i];
    bool ok = true;
    if (flag == "--weapon") {
      if (v == "all") {
        o.weapons.clear();
        for (int t = 0; t < Weapon::NONE; ++t)
          if (Weapon::canCreate(t)) o.weapons.push_back(t);
      } else {
        ok = parseList(v, o.weapons);
        for (int t : o.weapons)
          if (ok && !Weapon::canCreate(t)) {
            why = Kez::format("weapon type %d is not built", t);
            return false;
          }
      }
    } else if (flag == "--level") {
      ok = parseList(v, o.levels);
    } else if (flag == "--seconds") {
      char* end = nullptr;
      o.seconds = std::strtod(v.c_str(), &end);
      ok = !*end && std::isfinite(o.seconds) && o.seconds > 0 && o.seconds <= 3600;
    } else if (flag == "--fire") {
      if (v == "hold") o.fire = Options::HOLD;
      else if (v == "none") o.fire = Options::NONE;
      else if (v.rfind("tap:", 0) == 0) {
        o.fire = Options::TAP;
        char* end = nullptr;
        o.tapPeriod = std::strtod(v.c_str() + 4, &end);
        ok = !*end && std::isfinite(o.tapPeriod) && o.tapPeriod > 0;
      } else ok = false;
    } else if (flag == "--players") {
      ok = parseInt(v, o.players) && o.players >= 1 && o.players <= 4;
    } else if (flag == "--targets") {
      ok = parseInt(v, o.targets) && o.targets >= 0 && o.targets <= 64;
    } else if (flag == "--detail") {
      ok = parseInt(v, o.detail) && o.detail >= 0 && o.detail <= MAX_DETAIL_LEVEL;
    } else if (flag == "--screenshots") {
      ok = parseInt(v, o.screenshots) && o.screenshots >= 0 && o.screenshots <= 100;
    } else if (flag == "--out") {
      o.out = v;
    } else if (flag == "--record") {
      o.record = v;
    } else if (flag == "--playback") {
      o.playback = v;
    } else if (flag == "--drop") {
      Options::Drop d;
      ok = parseDrop(v, d);
      if (ok) o.drops.push_back(d);
    } else if (flag == "--enemy-fire") {
      ok = parseEnemyKinds(v, o.enemyKinds);
      o.enemyFire = ok;
    } else if (flag == "--missiles") {
      ok = parseInt(v, o.missiles) && o.missiles >= 0 && o.missiles <= 99;
    } else if (flag == "--missile-at") {
      ok = parseNumbers(v, o.missileAt);
      for (double t : o.missileAt) ok = ok && t >= 0;
    } else if (flag == "--unlock") {
      ok = v == "mines";
      o.unlockMines = ok;
    } else if (flag == "--energy-pull") {
      std::vector<double> lsp;
      ok = parseNumbers(v, lsp) && lsp.size() == 3 && lsp[0] != 0;
      if (ok) {
        o.energyPull = true;
        o.pullLength = float(lsp[0]);
        o.pullSpeed = float(lsp[1]);
        o.pullPhase = float(lsp[2]);
      }
    } else if (flag == "--effect") {
      Options::Effect e;
      ok = parseEffect(v, e);
      if (ok) o.effects.push_back(e);
    } else if (flag == "--seed") {
      int s = 0;
      ok = parseInt(v, s) && s >= 0;
      o.seed = unsigned(s);
    } else {
      why = "unknown option " + flag;
      return false;
    }
    if (!ok) {
      why = "bad value '" + v + "' for " + flag;
      return false;
    }
  }
  return true;
}

// A local effect of --effect as a client holds it: the effect is its only
// child. It tells when the effect is made and when it has gone, with the
// effect's age (the time it has been ticked), then goes itself. The sounds
// that start while an effect is made or ticked are the effect's.
class EffectWatch : public KezBase {
 public:
  using Told = std::function<void(EffectWatch*, const char* phase)>;

  EffectWatch(std::string name, Told told) : name(std::move(name)), told_(std::move(told)) {}

  void tick(double time, double dt) override {
    Busy busy(this);
    KezBase::tick(time, dt);
    if (!firstChild && !deleteMe) {
      told_(this, "end");
      deleteMe = 1;
    }
  }
  // Removes the effect as its scene would, telling its end now.
  void end() {
    if (!firstChild) return;
    deleteChildren();
    told_(this, "end");
    deleteMe = 1;
  }

  // Marks the effect whose code runs, for the sounds it starts.
  struct Busy {
    explicit Busy(EffectWatch* w) : before(current) { current = w; }
    ~Busy() { current = before; }
    EffectWatch* before;
  };
  static EffectWatch* current;

  std::string name;

 private:
  Told told_;
};

EffectWatch* EffectWatch::current = nullptr;

// One event as the comparison sees it: its identity and, for places, x and y.
struct Seen {
  std::string key;
  bool hasPlace = false;
  float x = 0, y = 0;
};

// The run: the game, its trace file and what each role saw.
class Lab {
 public:
  Lab(HeadlessGame& game, std::FILE* trace) : game_(game), trace_(trace) {}

  void install() {
    current_ = this;
    Weapon::fireStarted = [](Weapon* w, float x, float y, float z) { current_->onFire(w, x, y, z); };
    Bullet::shotLaunched = [](Bullet* b) { current_->onLaunch(b); };
    Bullet::shotImpact = [](Bullet* b, HitSphere* s, float x, float y, float z) { current_->onImpact(b, s, x, y, z); };
    Bullet::shotRemoved = [](Bullet* b) { current_->onRemoved(b); };
    GameObject::soundStarted = [](Sound* s, float low, float) { current_->onSound(s, low); };
    BulletGatlingBase::cutSet = [](BulletGatlingBase* b, float d) { current_->onCut(b, d); };
    BulletLaser::pulsed = [](BulletLaser* b, bool hit, float length) { current_->onPulse(b, hit, length); };
    BulletLaser::flashed = [](BulletLaser* b, float length) { current_->onFlash(b, length); };
    BulletArc::struck = [](BulletArc* a, HitSphere* s) { current_->onStrike(a, s); };
    BulletArc::targetSet = [](BulletArc* a, HitSphere* s) { current_->onTarget(a, s); };
    SoundChannel::onPlaybackStarted = [](const SoundChannel& c) { current_->onPlayback(c); };
    Collectible::spawned = [](Collectible* c) { current_->onPickup(c); };
    Collectible::collected = [](Collectible* c, HitSphere* s) { current_->onCollect(c, s); };
    PlayerInfo::bonusGiven = [](PlayerInfo* p, int32_t code, int32_t value) { current_->onBonus(p, code, value); };
    SuperMine::exploded = [](GameObject* o) { current_->onExplode(o); };
  }
  ~Lab() {
    Weapon::fireStarted = nullptr;
    Bullet::shotLaunched = nullptr;
    Bullet::shotImpact = nullptr;
    Bullet::shotRemoved = nullptr;
    GameObject::soundStarted = nullptr;
    BulletGatlingBase::cutSet = nullptr;
    BulletLaser::pulsed = nullptr;
    BulletLaser::flashed = nullptr;
    BulletArc::struck = nullptr;
    BulletArc::targetSet = nullptr;
    SoundChannel::onPlaybackStarted = nullptr;
    Collectible::spawned = nullptr;
    Collectible::collected = nullptr;
    PlayerInfo::bonusGiven = nullptr;
    SuperMine::exploded = nullptr;
    current_ = nullptr;
  }

  // Writes one trace line of `role` with the event's own fields (JSON text).
  void event(NetRole* role, const char* name, const std::string& fields) {
    std::fprintf(trace_, "{\"t\":%.4f,\"frame\":%d,\"role\":\"%s\",\"event\":\"%s\"%s%s}\n", game_.time(),
                 game_.frameCount(), game_.label(role) == "S" ? "S" : "C", name, fields.empty() ? "" : ",",
                 fields.c_str());
  }

  // Per-frame checks of every role: weapons set and overheating.
  void poll() {
    for (NetRole* r : game_.roles()) {
      RootObject* root = RootObject::of(r);
      if (!root) continue;
      for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p)) {
        PlayerObject* ship = p->getShip();
        if (!ship) continue;
        Weapon* w = Weapon::of(ship);
        const std::string key = Kez::format("%s/%d", game_.label(r).c_str(), p->playerID);
        const std::string now = w ? Kez::format("%d %d %d", w->objectUID, w->type, w->level) : "none";
        if (w && weaponSeen_[key] != now) {
          weaponSeen_[key] = now;
          event(r, "weapon",
                Kez::format("\"player\":%d,\"weapon\":%d,\"type\":%d,\"level\":%d", p->playerID, w->objectUID,
                            w->type, w->level));
        }
        const std::string counters = Kez::format("%d %d", p->score, p->food);
        if (countersSeen_[key] != counters) {
          const bool first = countersSeen_[key].empty();
          int oldScore = 0, oldFood = 0;
          if (!first) std::sscanf(countersSeen_[key].c_str(), "%d %d", &oldScore, &oldFood);
          countersSeen_[key] = counters;
          if (first || oldScore != p->score)
            event(r, "score", Kez::format("\"player\":%d,\"score\":%d", p->playerID, p->score));
          if (first || oldFood != p->food)
            event(r, "food", Kez::format("\"player\":%d,\"count\":%d", p->playerID, p->food));
        }
        const int hot = ship->bOverheated;
        auto it = overheatSeen_.find(key);
        if (it == overheatSeen_.end() ? hot != 0 : it->second != hot)
          event(r, "overheat", Kez::format("\"player\":%d,\"on\":%s", p->playerID, hot ? "true" : "false"));
        overheatSeen_[key] = hot;
        auto counted = missilesSeen_.find(key);
        if (counted == missilesSeen_.end() ? p->missiles != 0 : counted->second != p->missiles)
          event(r, "missiles", Kez::format("\"player\":%d,\"count\":%d", p->playerID, p->missiles));
        missilesSeen_[key] = p->missiles;
      }
      pollKit(r);
    }
  }

  // The ship's kit as each role holds it: rings, energy-pull bars (in the
  // ships' attachments), mines and missiles (in the players' shot layer).
  void pollKit(NetRole* r) {
    RootObject* root = RootObject::of(r);
    GameController* gc = root ? root->getGameController() : nullptr;
    std::map<int, std::string> now;
    auto look = [&](KezBase* parent) {
      for (KezBase* c = parent ? parent->firstKezChild() : nullptr; c; c = c->nextKezSibling())
        if (dynamic_cast<Ring*>(c) || dynamic_cast<EnergyPullObject*>(c) || dynamic_cast<SuperMine*>(c) ||
            dynamic_cast<SuperMissile*>(c))
          now[c->objectUID] = c->getClassInfo()->name;
    };
    for (PlayerInfo* p = root ? root->firstPlayer() : nullptr; p; p = RootObject::nextPlayer(p))
      if (PlayerObject* ship = p->getShip()) look(ship->attachments.get());
    if (gc) look(gc->getLayer(GameController::PLAYER_SHOT_LAYER));
    std::map<int, std::string>& before = kitSeen_[r];
    for (const auto& [id, cls] : now) {
      if (before.count(id)) continue;
      auto* o = dynamic_cast<GameObject*>(r->lookupObject(id));
      const int owner = o && o->owner.get() ? o->owner.get()->objectUID : 0;
      event(r, "spawn",
            Kez::format("\"id\":%d,\"class\":\"%s\",\"x\":%.3f,\"y\":%.3f,\"owner\":%d", id, cls.c_str(),
                        o ? o->position.x : 0.0f, o ? o->position.y : 0.0f, owner));
      remember(r, "kit-spawn", Kez::format("%d %s %d", id, cls.c_str(), owner), false, 0, 0);
    }
    for (const auto& [id, cls] : before) {
      if (now.count(id)) continue;
      event(r, "remove", Kez::format("\"id\":%d,\"class\":\"%s\"", id, cls.c_str()));
      remember(r, "kit-remove", Kez::format("%d %s", id, cls.c_str()), false, 0, 0);
    }
    before = now;
  }

  void onExplode(GameObject* o) {
    NetRole* r = global->netRole;
    const std::string cls = o->getClassInfo()->name;
    event(r, "explode", Kez::format("\"id\":%d,\"class\":\"%s\",\"x\":%.3f,\"y\":%.3f", o->objectUID,
                                    cls.c_str(), o->position.x, o->position.y));
    remember(r, "explode", Kez::format("%d %s", o->objectUID, cls.c_str()), true, o->position.x, o->position.y);
  }

  void stats(const char* at) {
    for (NetRole* r : game_.roles()) {
      GameController* gc = RootObject::of(r) ? RootObject::of(r)->getGameController() : nullptr;
      if (!gc) continue;
      static const char* const names[] = {
          "score",          "scoreBillions",   "missionsFlown",     "missionsCompleted", "wavesFlown",
          "shotsFired",     "shotsImpacted",   "missilesUsed",      "livesLost",         "powerupsSpawned",
          "powerupsCollected", "foodSpawned",  "foodCollected",     "coinsSpawned",      "coinsCollected",
          "enemiesSpawned", "enemiesKilled",   "damageTotal",       "damageDone",        "largestMultikill"};
      std::string fields = Kez::format("\"at\":\"%s\"", at);
      for (int i = 0; i < CareerStats::COUNTER_COUNT; ++i)
        fields += Kez::format(",\"%s\":%d", names[i], gc->waveStats.counter(i));
      event(r, "stats", fields);
    }
  }

  void onFire(Weapon* w, float x, float y, float) {
    NetRole* r = global->netRole;
    PlayerObject* ship = w->getShip();
    const float heat = ship ? ship->heatLeft : 0.0f;
    event(r, "fire",
          Kez::format("\"weapon\":%d,\"type\":%d,\"level\":%d,\"x\":%.3f,\"y\":%.3f,\"heat\":%.4f", w->objectUID,
                      w->type, w->level, x, y, heat));
    remember(r, "fire", Kez::format("%d %d %d", w->objectUID, w->type, w->level), true, x, y);
  }

  void onLaunch(Bullet* b) {
    NetRole* r = global->netRole;
    const std::string cls = b->getClassInfo()->name;
    live_[b] = {b->objectUID, cls};
    const int owner = b->owner.get() ? b->owner.get()->objectUID : 0;
    auto* beam = dynamic_cast<BulletLaser*>(b);
    auto* arc = dynamic_cast<BulletArc*>(b);
    if (beam || arc) {
      // Standing at an offset in the ship's frame: the world place through
      // the ship, the offset and the heading beside it. The comparison takes
      // the offsets, which are what travels.
      PlayerObject* ship = beam ? beam->ownerShip() : arc->ownerShip();
      Vector3 at = b->position;
      if (ship) at = beam ? beam->origin(*ship) : arc->origin(*ship);
      std::string extra;
      if (arc)
        extra = Kez::format(",\"damage\":%d,\"spread\":%.4f,\"intensity\":%.4f", arc->damage, arc->spread,
                            arc->intensity);
      event(r, "spawn",
            Kez::format("\"id\":%d,\"class\":\"%s\",\"x\":%.3f,\"y\":%.3f,\"angle\":%.4f,\"owner\":%d,"
                        "\"offset\":[%.3f,%.3f],\"heading\":%.4f%s",
                        b->objectUID, cls.c_str(), at.x, at.y, b->heading, owner, b->position.x, b->position.y,
                        b->heading, extra.c_str()));
      remember(r, "spawn", Kez::format("%d %s %d", b->objectUID, cls.c_str(), owner), true, b->position.x,
               b->position.y);
      ++spawns_;
      return;
    }
    event(r, "spawn",
          Kez::format("\"id\":%d,\"class\":\"%s\",\"x\":%.3f,\"y\":%.3f,\"angle\":%.4f,\"owner\":%d", b->objectUID,
                      cls.c_str(), b->position.x, b->position.y, b->heading, owner));
    remember(r, "spawn", Kez::format("%d %s %d", b->objectUID, cls.c_str(), owner), true, b->position.x,
             b->position.y);
    ++spawns_;
  }

  void onImpact(Bullet* b, HitSphere* s, float x, float y, float) {
    NetRole* r = global->netRole;
    const int shape = s ? s->objectUID : 0;
    GameObject* struck = s ? s->getOwnerObject() : nullptr;
    const int target = struck ? struck->objectUID : 0;
    const std::string cls = b->getClassInfo()->name;
    event(r, "hit",
          Kez::format("\"id\":%d,\"class\":\"%s\",\"shape\":%d,\"target\":%d,\"x\":%.3f,\"y\":%.3f,\"damage\":%d,"
                      "\"kind\":%d",
                      b->objectUID, cls.c_str(), shape, target, x, y, b->damage, b->kind));
    remember(r, "hit", Kez::format("%d %s %d %d", b->objectUID, cls.c_str(), shape, target), false, 0, 0);
  }

  void onRemoved(Bullet* b) {
    auto it = live_.find(b);
    if (it == live_.end()) return;
    NetRole* r = global->netRole;
    event(r, "remove", Kez::format("\"id\":%d,\"class\":\"%s\"", it->second.id, it->second.cls.c_str()));
    remember(r, "remove", Kez::format("%d %s", it->second.id, it->second.cls.c_str()), false, 0, 0);
    live_.erase(it);
  }

  void onCut(BulletGatlingBase* b, float distance) {
    NetRole* r = global->netRole;
    event(r, "cut", Kez::format("\"id\":%d,\"distance\":%.3f", b->objectUID, distance));
    remember(r, "cut", Kez::format("%d", b->objectUID), false, 0, 0);
  }

  // A pickup's spawn call ran on this role.
  void onPickup(Collectible* c) {
    NetRole* r = global->netRole;
    const std::string cls = c->getClassInfo()->name;
    Vector3 v;
    if (auto* x = dynamic_cast<CollectibleCoin*>(c)) v = x->velocity;
    if (auto* x = dynamic_cast<CollectibleFood*>(c)) v = x->velocity;
    if (auto* x = dynamic_cast<CollectibleGift*>(c)) v = x->velocity;
    if (auto* x = dynamic_cast<CollectiblePowerup*>(c)) v = x->velocity;
    event(r, "spawn",
          Kez::format("\"id\":%d,\"class\":\"%s\",\"x\":%.3f,\"y\":%.3f,\"type\":%d,\"vx\":%.3f,\"vy\":%.3f",
                      c->objectUID, cls.c_str(), c->position.x, c->position.y, c->lootType(), v.x, v.y));
    remember(r, "spawn", Kez::format("%d %s %d %.3f %.3f", c->objectUID, cls.c_str(), c->lootType(), v.x, v.y),
             true, c->position.x, c->position.y);
  }

  void onCollect(Collectible* c, HitSphere* s) {
    NetRole* r = global->netRole;
    GameObject* ship = s ? s->getOwnerObject() : nullptr;
    auto* p = ship ? dynamic_cast<PlayerInfo*>(ship->getOwner()) : nullptr;
    const std::string cls = c->getClassInfo()->name;
    event(r, "collect",
          Kez::format("\"id\":%d,\"class\":\"%s\",\"player\":%d,\"type\":%d", c->objectUID, cls.c_str(),
                      p ? p->playerID : -1, c->lootType()));
    remember(r, "collect", Kez::format("%d %s %d", c->objectUID, cls.c_str(), p ? p->playerID : -1), false, 0, 0);
  }

  void onBonus(PlayerInfo* p, int32_t code, int32_t value) {
    NetRole* r = global->netRole;
    event(r, "bonus", Kez::format("\"player\":%d,\"code\":%d,\"value\":%d", p->playerID, code, value));
    remember(r, "bonus", Kez::format("%d %d %d", p->playerID, code, value), false, 0, 0);
  }

  void onSound(Sound* s, float pitch) {
    NetRole* r = global->netRole;
    event(r, "sound", Kez::format("\"name\":\"%s\",\"pitch\":%.4f", nameOf(s).c_str(), pitch));
  }

  void onPulse(BulletLaser* b, bool hit, float length) {
    event(global->netRole, "pulse",
          Kez::format("\"id\":%d,\"hit\":%s,\"length\":%.3f", b->objectUID, hit ? "true" : "false", length));
  }

  void onFlash(BulletLaser* b, float length) {
    event(global->netRole, "flash", Kez::format("\"id\":%d,\"length\":%.3f", b->objectUID, length));
  }

  void onStrike(BulletArc* a, HitSphere* s) {
    event(global->netRole, "strike", Kez::format("\"id\":%d,\"shape\":%d", a->objectUID, s ? s->objectUID : 0));
  }

  // An arc's new target as a client takes it (a playback shows the
  // recorded calls through it).
  void onTarget(BulletArc* a, HitSphere* s) {
    NetRole* r = global->netRole;
    if (!r || r->isServer) return;
    event(r, "target", Kez::format("\"id\":%d,\"shape\":%d", a->objectUID, s ? s->objectUID : 0));
  }

  // Looping sounds, and the sounds of --effect's effects (the others are
  // told by the world objects' sounds).
  void onPlayback(const SoundChannel& c) {
    const bool loop = c.pSound && (c.pSound->info.flags & BASS_SAMPLE_LOOP);
    if (!c.pSound || !(loop || EffectWatch::current) || !mixer()) return;
    float freq = 0.0f, volume = 0.0f, pan = 0.0f;
    if (!mixer()->channelGetAttributes(c.channel, &freq, &volume, &pan) || c.pSound->info.freq == 0) return;
    NetRole* r = global ? global->netRole : nullptr;
    if (!r) return;
    event(r, loop ? "loop" : "sound",
          Kez::format("\"name\":\"%s\",\"pitch\":%.4f", nameOf(c.pSound).c_str(),
                      freq / float(c.pSound->info.freq) - 1.0f));
  }

  // The loops playing on the clients, beside the arcs switched on there.
  void voices() {
    int arcs = 0;
    NetRole* client = nullptr;
    for (NetRole* r : game_.roles()) {
      if (r == &game_.server()) continue;
      if (!client) client = r;
      RootObject* root = RootObject::of(r);
      for (PlayerInfo* p = root ? root->firstPlayer() : nullptr; p; p = RootObject::nextPlayer(p)) {
        Weapon* w = Weapon::of(p->getShip());
        for (KezBase* c = w ? w->firstKezChild() : nullptr; c; c = c->nextKezSibling())
          if (auto* a = dynamic_cast<BulletArc*>(c)) arcs += a->active ? 1 : 0;
      }
    }
    if (!client) return;
    event(client, "voices", Kez::format("\"count\":%d,\"arcs\":%d", mixer() ? mixer()->loopingCount() : 0, arcs));
  }

  void onDamage(const StaticTarget* target, const StaticTarget::Hit& h) {
    if (h.role != &game_.server()) return;
    event(h.role, "damage",
          Kez::format("\"target\":%d,\"attacker\":%d,\"damage\":%d,\"kind\":%d", target->objectUID,
                      h.attacker ? h.attacker->objectUID : 0, h.damage, h.kindMask));
  }

  // The first difference between the server and a client, or empty.
  std::string compare() {
    const std::vector<NetRole*> roles = game_.roles();
    for (size_t i = 1; i < roles.size(); ++i) {
      for (const char* kind : {"fire", "spawn", "hit", "cut", "remove", "collect", "bonus", "kit-spawn", "kit-remove",
                               "explode"}) {
        const std::vector<Seen>& s = seen_[roles[0]][kind];
        const std::vector<Seen>& c = seen_[roles[i]][kind];
        const std::string who = game_.label(roles[i]);
        for (size_t k = 0; k < s.size() || k < c.size(); ++k) {
          if (k >= s.size() || k >= c.size())
            return Kez::format("%s: %zu %s events on S, %zu on %s", kind, s.size(), kind, c.size(), who.c_str());
          if (s[k].key != c[k].key)
            return Kez::format("%s #%zu: S '%s', %s '%s'", kind, k, s[k].key.c_str(), who.c_str(),
                               c[k].key.c_str());
          if (s[k].hasPlace && (!near(s[k].x, c[k].x) || !near(s[k].y, c[k].y)))
            return Kez::format("%s #%zu at (%.3f, %.3f) on S, (%.3f, %.3f) on %s", kind, k, s[k].x, s[k].y, c[k].x,
                               c[k].y, who.c_str());
        }
      }
    }
    return "";
  }

  int spawns() const { return spawns_; }

 private:
  static AudioMixer* mixer() { return kez && kez->audio && !kez->audio->bMute ? &kez->audio->getMixer() : nullptr; }

  static std::string nameOf(Sound* s) {
    if (kez && kez->resourceManager) {
      auto it = kez->resourceManager->resourceKeys.find(static_cast<KezBase*>(s));
      if (it != kez->resourceManager->resourceKeys.end()) return it->second;
    }
    return "?";
  }

  // Within the rounding of a 16-bit float on the wire.
  static bool near(float a, float b) { return std::fabs(a - b) <= std::max(0.01f, std::fabs(a) / 1024.0f); }

  void remember(NetRole* r, const char* kind, const std::string& key, bool place, float x, float y) {
    seen_[r][kind].push_back({key, place, x, y});
  }

  struct Live {
    int id;
    std::string cls;
  };

  static Lab* current_;
  HeadlessGame& game_;
  std::FILE* trace_;
  std::map<std::string, std::string> weaponSeen_;
  std::map<std::string, int> overheatSeen_;
  std::map<std::string, std::string> countersSeen_;
  std::map<std::string, int> missilesSeen_;
  std::map<NetRole*, std::map<int, std::string>> kitSeen_;
  std::map<NetRole*, std::map<std::string, std::vector<Seen>>> seen_;
  std::map<Bullet*, Live> live_;
  int spawns_ = 0;
};

Lab* Lab::current_ = nullptr;

// The effect of --effect by its name, made at (x, y) as the game makes it.
KezBase* newEffect(const Options::Effect& e) {
  if (e.name == "feather") {
    // As a dying zorblet sheds one: the distance's draw first.
    const float r2 = EffectKit::random();
    const float r1 = EffectKit::random();
    return new Feather(e.x, e.y, 0.0f, EffectKit::TWO_PI * r1, 25.0f * (1.0f + r2));
  }
  if (e.name == "tumble") return new TumblingPiece(EffectKit::frame("bossClothesCap_0:0"), e.x, e.y, 0.0f);
  if (e.name == "splat") return new EggSplat(e.x, e.y, 0.0f, 1.0f);
  if (e.name == "blackhole") return new BlackHole(e.x, e.y, 0.0f);
  if (e.name == "sun") {
    auto* sun = new Sun();
    sun->setPosition(e.x, e.y, 0.0f);
    return sun;
  }
  if (e.name == "danger") return new DangerZoneBanner(e.x, e.y, 0.0f, 100.0f);
  return new SafeZoneBanner(e.x, e.y, 0.0f, 100.0f);
}

// Makes one effect of --effect on every client, in its effect layer (the
// banners in the banner layer, as the game controller puts them); the black
// hole and the sun are kept in `scene` for the stint's end to remove.
void makeEffect(HeadlessGame& game, Lab& lab, const Options::Effect& e,
                std::vector<std::pair<NetRole*, EffectWatch*>>& scene) {
  for (int i = 0; i < game.clientCount(); ++i) {
    Client& c = game.client(i);
    GameController* gc = RootObject::of(&c) ? RootObject::of(&c)->getGameController() : nullptr;
    if (!gc) continue;
    const bool banner = e.name == "danger" || e.name == "safe";
    KezBase* layer = gc->getLayer(banner ? GameController::BANNER_LAYER : GameController::EFFECT_LAYER);
    game.withRole(&c, [&] {
      RoleFlagScope clientSide(c.bExecutesOnServer, 0);
      NetRole* role = &c;
      auto* watch = new EffectWatch(e.name, [&lab, role](EffectWatch* w, const char* phase) {
        lab.event(role, "effect",
                  Kez::format("\"name\":\"%s\",\"phase\":\"%s\",\"age\":%.4f", w->name.c_str(), phase,
                              w->timeInState));
      });
      lab.event(role, "effect", Kez::format("\"name\":\"%s\",\"phase\":\"start\",\"age\":0", e.name.c_str()));
      EffectWatch::Busy busy(watch);
      watch->append(newEffect(e));
      layer->append(watch);
      if (e.name == "blackhole" || e.name == "sun") scene.push_back({role, watch});
    });
  }
}

// Every client draws its world once (unseen), as its screen would each frame:
// the camera's test is what ends the effects that leave the view. The lab's
// roles draw otherwise only for pictures.
void drawClients(HeadlessGame& game) {
  if (!kez) return;
  Context view;
  Context* previous = kez->currentContext;
  kez->currentContext = &view;
  view.camera->tick(0.0, 0.0);
  for (int i = 0; i < game.clientCount(); ++i) {
    Client& c = game.client(i);
    game.withRole(&c, [&] {
      if (RootObject* root = RootObject::of(&c)) root->render();
    });
  }
  kez->currentContext = previous;
}

// Presses fire for every client's own player as the pattern says.
void pressFire(HeadlessGame& game, const Options& o, bool released, double stintTime, double framePeriod) {
  if (released || o.fire == Options::NONE) return;
  bool press = true;
  if (o.fire == Options::TAP) {
    // One frame's press at the start of every period.
    press = std::fmod(stintTime, o.tapPeriod) < framePeriod;
  }
  if (!press) return;
  for (int i = 0; i < game.clientCount(); ++i) {
    Client& c = game.client(i);
    RootObject* root = RootObject::of(&c);
    PlayerInfo* p = root ? root->findPlayerInfoByHost(c.hostUID) : nullptr;
    if (p) p->bFireHeld = 1;
  }
}

// Presses the missile key of every client's own player for this frame when a
// time of --missile-at falls within it.
void pressMissile(HeadlessGame& game, const Options& o, double stintTime, double framePeriod) {
  bool press = false;
  for (double t : o.missileAt) press = press || (t >= stintTime && t < stintTime + framePeriod);
  if (!press) return;
  for (int i = 0; i < game.clientCount(); ++i) {
    Client& c = game.client(i);
    RootObject* root = RootObject::of(&c);
    PlayerInfo* p = root ? root->findPlayerInfoByHost(c.hostUID) : nullptr;
    if (p) p->bMissileHeld = 1;
  }
}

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

// The enemy gun of --enemy-fire: a plain world object at the top centre on
// every role, under the same id everywhere.
class EnemyGun {
 public:
  // False when the roles do not agree on the next id yet (try again later).
  bool place(HeadlessGame& game) {
    if (!agree(game)) return false;
    for (NetRole* r : game.roles()) {
      game.withRole(r, [&] {
        RoleFlagScope onServer(r->bExecutesOnServer, 1), onClient(r->bExecutesOnClient, 1);
        auto* gun = new GameObject();
        r->registerObject(gun, 0);
        gun->setPosition(0.0f, ENEMY_GUN_Y, 0.0f);
        RootObject::of(r)->getGameController()->getLayer(GameController::WAVE_LAYER)->addChild(gun);
        gunId_ = gun->objectUID;
      });
    }
    return true;
  }

  // Launches one shot of `kind` at the server's first ship on every role, as
  // a call that runs everywhere would; false when the roles do not agree on
  // the next id yet or there is no ship.
  bool fire(HeadlessGame& game, const std::string& kind) {
    RootObject* root = RootObject::of(&game.server());
    PlayerInfo* first = root ? root->firstPlayer() : nullptr;
    PlayerObject* ship = first ? first->getShip() : nullptr;
    if (!ship || !agree(game)) return false;
    const float angle = std::atan2(ship->position.y - ENEMY_GUN_Y, ship->position.x);
    for (NetRole* r : game.roles()) {
      game.withRole(r, [&] {
        RoleFlagScope onServer(r->bExecutesOnServer, 1), onClient(r->bExecutesOnClient, 1);
        Bullet* shot = nullptr;
        if (kind == "thicklaser") {
          auto* laser = new BulletThickLaser();
          r->registerObject(laser, 0);
          laser->launch(nullptr, 0.0f, ENEMY_GUN_Y, 0.0f, angle, ENEMY_SHOT_SPEED);
          shot = laser;
        } else if (kind == "zigzag") {
          shot = bolt<BulletZigZag>(r, angle);
        } else if (kind == "purplebolt") {
          shot = bolt<BulletPurpleBolt>(r, angle);
        } else if (kind == "taperGreen") {
          shot = beam<BulletTaperBeamGreen>(r, angle);
        } else if (kind == "taperRed") {
          shot = beam<BulletTaperBeamRed>(r, angle);
        } else {
          shot = beam<BulletTaperBeamVesk>(r, angle);
        }
        shot->netActivate();
        RootObject::of(r)->getGameController()->getLayer(GameController::ENEMY_SHOT_LAYER)->addChild(shot);
      });
    }
    return true;
  }

 private:
  template <class T>
  static T* bolt(NetRole* r, float angle) {
    auto* b = new T();
    r->registerObject(b, 0);
    b->launch(0.0f, ENEMY_GUN_Y, 0.0f, angle, ENEMY_BOLT_SPEED);
    return b;
  }
  template <class T>
  T* beam(NetRole* r, float angle) {
    auto* b = new T();
    r->registerObject(b, 0);
    b->launch(dynamic_cast<GameObject*>(r->lookupObject(gunId_)), 0.0f, ENEMY_GUN_Y, 0.0f, angle,
              ENEMY_BEAM_OPENING, ENEMY_BEAM_RATE);
    return b;
  }

  static bool agree(HeadlessGame& game) {
    std::vector<NetRole*> roles = game.roles();
    for (NetRole* r : roles)
      if (!RootObject::of(r) || !RootObject::of(r)->getGameController() || r->nextUID != roles.front()->nextUID) return false;
    return true;
  }

  int32_t gunId_ = 0;
};

// Builds one pickup of --drop as the loot roll does: by the server, spawned,
// activated and put in the pickup layer; a reserved power-up gets its player.
void dropPickup(HeadlessGame& game, const Options::Drop& d) {
  Server& server = game.server();
  RootObject* root = RootObject::of(&server);
  GameController* gc = root ? root->getGameController() : nullptr;
  if (!gc) return;
  Vector3 at(d.x, d.y, 0.0f);
  if (d.atShip) {
    PlayerInfo* first = root->firstPlayer();
    PlayerObject* ship = first ? first->getShip() : nullptr;
    if (!ship) return;
    at = ship->position;
  }
  game.withRole(&server, [&] {
    RoleFlagScope serverSide(server.bExecutesOnClient, 0);
    Collectible* item = nullptr;
    if (d.kind == "coin") {
      auto* c = new CollectibleCoin();
      server.registerObject(c, 0);
      c->spawn(d.type, at);
      item = c;
    } else if (d.kind == "food") {
      auto* c = new CollectibleFood();
      server.registerObject(c, 0);
      c->spawn(d.type, at);
      item = c;
    } else if (d.kind == "gift") {
      auto* c = new CollectibleGift();
      server.registerObject(c, 0);
      c->spawn(d.type, at);
      item = c;
    } else {
      auto* c = new CollectiblePowerup();
      server.registerObject(c, 0);
      c->spawn(at);
      item = c;
    }
    item->netActivate();
    if (d.kind == "powerup" && d.type >= 0)
      for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p))
        if (p->playerID == d.type) item->setTarget(p);
    gc->getLayer(GameController::PICKUP_LAYER)->netAddChild(item);
  });
}

int playback(const Options& o, std::FILE* trace) {
  HeadlessGame::Options go;
  go.trace = nullptr;
  go.video = true;
  go.clients = 0;
  HeadlessGame game(go);
  if (!game.startEngine()) {
    std::fprintf(stderr, "weaponlab: %s\n", game.lastError().c_str());
    return 1;
  }
  if (o.detail >= 0) setDetailLevelOption(o.detail);
  Client& player = game.playback(o.playback);
  Lab lab(game, trace);
  lab.install();
  for (int i = 0; i < 1000000 && player.quitReason != 4; ++i) {
    game.frame();
    lab.poll();
  }
  lab.stats("last");
  std::printf("weaponlab: playback of %s: %d shots\n", o.playback.c_str(), lab.spawns());
  return 0;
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
  mkdir(o.out.c_str(), 0755);
  const std::string tracePath = o.out + "/trace.jsonl";
  std::FILE* trace = std::fopen(tracePath.c_str(), "w");
  if (!trace) {
    std::fprintf(stderr, "weaponlab: cannot write %s\n", tracePath.c_str());
    return 1;
  }
  kezSrand(o.seed);
  if (!o.playback.empty()) {
    int rc = playback(o, trace);
    std::fclose(trace);
    return rc;
  }

  HeadlessGame::Options go;
  go.trace = nullptr;
  go.video = true;
  go.clients = o.players;
  go.gameType = o.players > 1 ? NetRole::GAME_LAN : NetRole::GAME_LOCAL;
  go.recordFile = o.record;
  HeadlessGame game(go);
  int rc = 1;
  {
    Lab lab(game, trace);
    lab.install();
    if (!game.start()) {
      std::fprintf(stderr, "weaponlab: %s\n", game.lastError().c_str());
      std::fclose(trace);
      return 1;
    }
    if (o.detail >= 0) setDetailLevelOption(o.detail);
    // Whatever the profile kept from an earlier run: mines only when asked.
    if (global) global->profiles.getCurrentProfile().enabled[MissileLauncher::MINE_OPTION] = o.unlockMines ? 1 : 0;
    const double frame = 0.015;
    for (int i = 0; i < 2000 && !shipsFly(game); ++i) {
      game.frame();
      lab.poll();
    }
    // The arrival kick settles before the first stint.
    for (int i = 0; i < 100; ++i) {
      game.frame();
      lab.poll();
    }
    for (int t = 0; t < o.targets; ++t) {
      const int perRow = 6;
      const int row = t / perRow, col = t % perRow;
      const int inRow = std::min(perRow, o.targets - row * perRow);
      // Every other row is shifted by half a place, so that one target
      // stands straight ahead of the ship for the guns that fire only ahead.
      const float shift = row % 2 ? 0.0f : 0.5f;
      const float x = -300.0f + 600.0f * (float(col) + shift) / float(inRow);
      const float y = 100.0f + 60.0f * float(row);
      // Made by the server, so a recording and a late joiner hold them too.
      StaticTarget* target = StaticTarget::placeByServer(game, x, y, TARGET_RADIUS);
      if (!target) {
        std::fprintf(stderr, "weaponlab: no game to place target %d in\n", t);
        std::fclose(trace);
        return 1;
      }
      target->onHit = [&lab](StaticTarget* s, const StaticTarget::Hit& h) { lab.onDamage(s, h); };
    }
    game.withRole(&game.server(), [&] {
      RootObject* root = RootObject::of(&game.server());
      if (o.missiles >= 0)
        for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p)) p->setMissiles(o.missiles);
      PlayerInfo* first = root->firstPlayer();
      PlayerObject* ship = first ? first->getShip() : nullptr;
      if (o.energyPull && ship && ship->attachments.get()) {
        auto* pull = new EnergyPullObject();
        game.server().registerObject(pull, 0);
        pull->construct(first, o.pullLength, o.pullSpeed, o.pullPhase);
        pull->netActivate();
        ship->attachments.get()->netAddChild(pull);
      }
    });
    EnemyGun enemyGun;
    bool gunPlaced = false;
    double sinceEnemyShot = 1.0;
    size_t enemyShots = 0;
    // Once a second (as soon as the roles agree on the next id), the kinds in
    // turn.
    auto enemyFire = [&] {
      if (!o.enemyFire) return;
      if (!gunPlaced) gunPlaced = enemyGun.place(game);
      sinceEnemyShot += frame;
      if (gunPlaced && sinceEnemyShot >= 1.0 &&
          enemyGun.fire(game, o.enemyKinds[enemyShots % o.enemyKinds.size()])) {
        sinceEnemyShot = 0.0;
        ++enemyShots;
      }
    };
    int stints = 0;
    for (int type : o.weapons) {
      for (int level : o.levels) {
        ++stints;
        lab.event(&game.server(), "stint", Kez::format("\"type\":%d,\"level\":%d", type, level));
        game.withRole(&game.server(), [&] {
          RootObject* root = RootObject::of(&game.server());
          for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p))
            if (PlayerObject* ship = p->getShip()) ship->setWeapon(type, std::max(level, 0));
          // A level below 0 is set on the weapon itself (setWeapon takes none).
          if (level < 0)
            for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p))
              if (PlayerObject* ship = p->getShip())
                if (Weapon* w = Weapon::of(ship)) w->setLevel(level);
        });
        const int frames = int(o.seconds / frame + 0.5);
        int shot = 0;
        const int voicesAt = int(0.5 / frame + 0.5);
        std::vector<bool> dropped(o.drops.size(), false);
        std::vector<bool> made(o.effects.size(), false);
        std::vector<std::pair<NetRole*, EffectWatch*>> scene;
        for (int f = 0; f < frames; ++f) {
          for (size_t e = 0; e < o.effects.size(); ++e)
            if (!made[e] && f * frame >= o.effects[e].at - 1e-9) {
              made[e] = true;
              makeEffect(game, lab, o.effects[e], scene);
            }
          for (size_t d = 0; d < o.drops.size(); ++d)
            if (!dropped[d] && f * frame >= o.drops[d].at - 1e-9) {
              dropped[d] = true;
              dropPickup(game, o.drops[d]);
            }
          pressFire(game, o, false, f * frame, frame);
          pressMissile(game, o, f * frame, frame);
          enemyFire();
          game.frame();
          if (!o.effects.empty()) drawClients(game);
          lab.poll();
          if (f + 1 == voicesAt) lab.voices();
          if (o.screenshots > 0 && shot < o.screenshots && f + 1 >= (shot + 1) * frames / (o.screenshots + 1)) {
            ++shot;
            const std::string path = Kez::format("%s/w%d-l%d-%d.bmp", o.out.c_str(), type, level, shot);
            if (!game.screenshot(&game.client(), path)) std::fprintf(stderr, "weaponlab: no picture %s\n", path.c_str());
          }
        }
        // The black hole and the sun end with their scene.
        for (auto& entry : scene) {
          EffectWatch* watch = entry.second;
          game.withRole(entry.first, [&] { watch->end(); });
        }
        lab.stats("stint");
      }
    }
    const int frames = int(RELEASE_SECONDS / frame + 0.5);
    for (int f = 0; f < frames; ++f) {
      game.frame();
      if (!o.effects.empty()) drawClients(game);
      lab.poll();
    }
    lab.stats("last");
    lab.voices();
    const std::string first = lab.compare();
    if (first.empty()) {
      std::printf("weaponlab: %d stints, %d shots, server and client agree\n", stints, lab.spawns());
      rc = 0;
    } else {
      std::printf("weaponlab: %d stints, %d shots, server and client differ: %s\n", stints, lab.spawns(),
                  first.c_str());
    }
  }
  std::fclose(trace);
  return rc;
}
