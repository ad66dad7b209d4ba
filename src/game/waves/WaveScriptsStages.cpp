// The stage scripts of the game controller: each shows its wave's texts,
// builds its enemies in their release queues with their movements and
// returns the top object, which the wave build attaches to the wave's
// container. Every script runs on every machine in step: objects are made
// and shared random numbers drawn in one fixed order (one named local per
// draw). Where a script's geometry is ours to choose, its points stand in a
// table beside it, in units of the field's halves where they scale with it.
#include <algorithm>
#include <cmath>

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "game/play/GameController.h"
#include "game/waves/WaveScripts.h"
#include "game/core/GameField.h"
#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/waves/WaveKit.h"
#include "game/waves/WaveScriptValues.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/RocketVariant.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/enemies/WaveEnemyC.h"
#include "game/enemies/Zorblet.h"
#include "game/enemies/ZorbletBalloon.h"
#include "game/net/NetRole.h"
#include "game/net/NetText.h"

namespace {
enum StageText : int32_t {
  TEXT_CAROUSEL = 693,
  TEXT_HARMONICS = 694,
  TEXT_SINE_WAVE = 695,
  TEXT_SURROUNDED = 696,
  TEXT_ACROBATICS = 697,
  TEXT_REINFORCEMENTS = 698,
  TEXT_TERMINATORS = 699,
  TEXT_STOP_AT_NOTHING = 700,
  TEXT_GEOMETRY = 701,
  TEXT_SQUARE_DANCE = 702,
  TEXT_HUDDLE = 703,
  TEXT_INBOUND_MISSILE_STRIKE = 704,
  TEXT_TAKE_COVER = 705,
  TEXT_CAUTION = 706,
  TEXT_MINEFIELD = 707,
  TEXT_BALLOON_POP = 708,
  TEXT_CLOSE_ENCOUNTERS = 709,
  TEXT_EGGSHIPS_BEHIND = 710,
  TEXT_EGGSHIP_FLY_BY = 711,
};

// The fraction i / (n - 1) of a row of n items: a row of one item stands at
// its first position, so no division by zero reaches a position.
float spread(int32_t i, int32_t n) { return n > 1 ? float(i) / float(n - 1) : 0.0f; }

// Where `e` stands and how it is turned, in its group's frame when `weight` is 1.
void place(Enemy* e, float x, float y, float angle, float weight) {
  if (MovementDriver* d = WaveKit::driverOf(e)) d->setPlacement(Vector3(x, y, 0.0f), angle, weight);
}

void removeWhenDone(Enemy* e) {
  if (MovementDriver* d = WaveKit::driverOf(e)) d->setRemoveWhenDone(true);
}

// ---- Geometry of the scripts whose points are ours.

// Harmonics: one flight from the side s to the other, a gentle wave over
// its line; x and the tangents' x in halves of the width (times s), y in
// units above the queue's line 0.8 H - 100 k.
constexpr PathPoint HARMONICS_PATH[] = {
    {1.1f, 0.0f, -0.5f, 0.0f},
    {0.5f, -80.0f, -0.25f, 0.0f},
    {0.0f, 0.0f, -0.25f, 0.0f},
    {-0.5f, -80.0f, -0.25f, 0.0f},
    {-1.1f, 0.0f, -0.5f, 0.0f},
};

// Acrobatics: in from the side, over the top of a loop in the quadrant, out
// past the field's edge; x in halves of the width, y in halves of the height,
// both mirrored by the flight's signs; tangents in units, mirrored alike.
// The inner points move by the offset away from the middle when both flips
// are set.
constexpr PathPoint ACROBATICS_PATH[] = {
    {-1.1f, 0.5f, 300.0f, 0.0f},  {0.0f, 0.5f, 300.0f, 0.0f},  {0.4f, 0.1f, 0.0f, -300.0f},
    {0.0f, -0.3f, -300.0f, 0.0f}, {-0.4f, 0.1f, 0.0f, 300.0f}, {0.2f, 1.1f, 200.0f, 300.0f},
};
constexpr float ACROBATICS_OFFSET = 50.0f;
constexpr int32_t ACROBATICS_FIRST_SKIN = 15;
constexpr int32_t ACROBATICS_SECOND_SKIN = 18;

// Surround: the tangents of the seven given points (units; x by the
// flight's sx, y by its sy): loops through the middle.
constexpr float SURROUND_TANGENTS[7][2] = {{300.0f, 0.0f},  {300.0f, 0.0f},  {-300.0f, 0.0f}, {300.0f, 0.0f},
                                           {-300.0f, 0.0f}, {300.0f, 0.0f}, {300.0f, 0.0f}};

// Reinforcements: the two sets that join each group, with their places in
// the group's frame, where they come from (world, halves of the field) and
// the rate of their first member.
struct ReinforcementSet {
  float fromX, fromY, tangentX;
  float firstRate;
  int32_t members;
  float placeY;
};
constexpr ReinforcementSet REINFORCEMENT_SETS[] = {
    {-1.1f, 0.9f, 200.0f, 0.4f, 3, 0.0f},
    {1.1f, 0.9f, -200.0f, 0.75f, 5, 70.0f},
};
constexpr float REINFORCEMENT_SPACING = 70.0f;
constexpr float REINFORCEMENT_RATE_STEP = 0.1f;

// Geometry: nine zorblets, one in the middle and eight on an octagon of
// radius 60, in the group's frame; they come from above the field.
constexpr float GEOMETRY_SHAPE[9][2] = {{0.0f, 0.0f},     {60.0f, 0.0f},    {42.426407f, 42.426407f},
                                        {0.0f, 60.0f},    {-42.426407f, 42.426407f}, {-60.0f, 0.0f},
                                        {-42.426407f, -42.426407f}, {0.0f, -60.0f}, {42.426407f, -42.426407f}};
constexpr float GEOMETRY_FROM_SPREAD = 3.0f;
// Where a wandering group waits to be let in (halves of the field).
constexpr float WANDER_START_Y = 0.5f;
// Square dance: half the distance between neighbours of the grid.
constexpr float SQUARE_HALF_STEP = 25.0f;

// Huddle: the place of a group from its two draws, x = (d1 - 0.75) W and
// y = (0.1 + 0.6 d2) H, so the huddles keep to the upper part of the field.
constexpr float HUDDLE_X_DRAW = 1.5f;
constexpr float HUDDLE_X_SHIFT = 0.75f;
constexpr float HUDDLE_Y_BASE = 0.1f;
constexpr float HUDDLE_Y_SPAN = 0.6f;

// Minefield, wide: the two bugles of a mine, back to back, each firing
// outwards from its side of the pair (x in the mine's frame, and the side
// the bugle faces), so that one mine sweeps the whole width.
struct WideMineBugle {
  float offset;
  int32_t side;
};
constexpr WideMineBugle WIDE_MINE_BUGLES[] = {{-44.0f, -1}, {44.0f, 1}};

// Eggships from behind: the five points of the climb (y in halves of the
// height) and how far each point sways towards the middle of the field, in
// units of the ship's own sway draw (25 to 125): in, back to its line, in
// again. Each point's tangent is (0, EGGSHIP_CLIMB_TANGENT).
struct ClimbPoint {
  float y, sway;
};
constexpr ClimbPoint EGGSHIP_CLIMB[] = {{-1.3f, 0.0f}, {-0.6f, 1.0f}, {0.0f, 0.0f}, {0.6f, 1.0f}, {1.3f, 0.0f}};
constexpr float EGGSHIP_CLIMB_TANGENT = 100.0f;

// Eggship fly-by: in at the top corner of the ship's side (1.3 W s, 1.3 H),
// round the far side of the centre at EGGSHIP_SWING units and out at the
// bottom corner of the same side (1.3 W s, -1.3 H). The swing point lies at
// the angle (draw - pi / 4) from the far side's horizontal, so the draw of
// 0 .. pi / 2 puts it anywhere within 45 degrees of level with the centre.
// The tangents' lengths (units) of the entry, the swing and the exit.
constexpr float EGGSHIP_SWING = 200.0f;
constexpr float EGGSHIP_CORNER = 1.3f;
constexpr float EGGSHIP_SWING_SKEW = 0.7853982f;
constexpr float EGGSHIP_ENTRY_TANGENT = 400.0f;
constexpr float EGGSHIP_SWING_TANGENT = 300.0f;

// The skin of wandering group g: 0, 3, ... 21, then 1, 4, ... 22, then 2, ...
// Balloon pop: a slow drift across the field from x = -1.1 W s to the other
// side, rising and sinking a little over the drawn height; x and the
// tangents' x in halves of the width (times -s, so s = 1 starts on the
// left), y and the tangents' y in halves of the height above that height.
constexpr PathPoint BALLOON_DRIFT[] = {
    {1.1f, 0.0f, -0.3f, 0.0f},
    {0.5f, 0.1f, -0.3f, 0.0f},
    {0.0f, 0.0f, -0.3f, 0.0f},
    {-0.5f, 0.1f, -0.3f, 0.0f},
    {-1.1f, 0.0f, -0.3f, 0.0f},
};
constexpr int32_t BALLOON_LAST_STARTING_STAGE = 4;

// Missiles: the strike's rockets point straight down; each rocket of the
// storm turns a further pi / 30 from its side's first heading.
constexpr float MISSILE_DOWN = 4.712389f;
constexpr float QUARTER_PI_F = 0.7853982f;
constexpr float MISSILE_STORM_STEP = 0.10471976f;

int32_t wanderingSkin(int32_t g) { return (3 * g) % 24 + (g / 8) % 3; }

// The angles and places that follow from the wave's own sizes.
float ringAngle(int32_t j, int32_t n) {
  float a = TWO_PI_F * float(j) / float(n);
  while (a >= TWO_PI_F) a -= TWO_PI_F;
  while (a < 0.0f) a += TWO_PI_F;
  return a;
}
}  // namespace

namespace {
// "Wave %d" on line 1 and the wave's title on line 2.
void titled(GameController* gc, int32_t title) {
  gc->setMessage(1, 0, Kez::format(netText(TEXT_WAVE_NUMBER).c_str(), int(gc->stage)), TEXT_SECONDS);
  gc->setMessage(2, title, {}, TEXT_SECONDS);
}

// The missile waves' texts: the warning and the advice, no wave number.
void missileTexts(GameController* gc) {
  gc->setMessage(2, TEXT_INBOUND_MISSILE_STRIKE, {}, TEXT_SECONDS);
  gc->setMessage(3, TEXT_TAKE_COVER, {}, TEXT_SECONDS);
}

// A homing rocket of the given speed, made and activated on this machine.
RocketVariant* homingRocket(WaveKit& kit, float speed) {
  auto* rocket = new RocketVariant();
  kit.adopt(rocket);
  rocket->construct(speed);
  rocket->netActivate();
  return rocket;
}

// The wandering groups of the geometry and the square dance: `count`
// groups in a counted queue, each with its members at `places`, which fly in
// from above at `rate`.
WaveEnemyB* wanderingGroups(WaveKit& kit, int32_t count, int32_t maxActive, float size,
                            const std::vector<Vector3>& places, float rate, float fromSpread) {
  WaveEnemyB* top = kit.countedQueue(maxActive);
  for (int32_t g = 0; g < count; ++g) {
    auto* group = new WaveEnemyC();
    kit.adopt(group);
    group->construct(size, false, 200.0f, -0.8f * W, 0.8f * W, -0.1f * H, 0.75f * H);
    group->netActivate();
    const float a = kit.role->netRandom.getF(TWO_PI_F);
    place(group, 0.0f, WANDER_START_Y * H, a, 0.0f);
    const int32_t skin = wanderingSkin(g);
    for (const Vector3& at : places) {
      Zorblet* z = kit.zorblet(true, skin);
      kit.bezier(z, rate, true, {{at.x * fromSpread, 1.1f * H, 0.0f, -200.0f}, {at.x, at.y, 0.0f, -100.0f}}, 1.0f);
      group->addMember(z);
    }
    top->attachObject(group);
  }
  return top;
}
}  // namespace

EnemyGroup* WaveScripts::createGreatBall(int32_t circles, int32_t refills) {
  titled(&gc, TEXT_CAROUSEL);
  WaveKit kit(currentRole());
  EnemyGroup* centre = kit.group();
  place(centre, 0.0f, 50.0f, 0.0f, 0.0f);
  kit.spin(centre, 0.0f, -1.0f);
  if (circles > 4) ErrorManager::assertFailed("circles<=4", "WaveScripts::createGreatBall", "game\\GameController", __LINE__);
  // Entry point and tangent of each ring.
  const PathPoint entries[4] = {{1.1f * W, 0.0f, -200.0f, 200.0f},
                                {-1.1f * W, 0.0f, 200.0f, 200.0f},
                                {1.1f * W, 1.1f * H, -200.0f, 200.0f},
                                {1.1f * W, 1.1f * H, 200.0f, 200.0f}};
  for (int32_t i = 0; i < circles; ++i) {
    const int32_t n = 8 + 4 * i;
    const float r = 100.0f + 50.0f * float(i);
    const int32_t skin = 3 * i;
    WaveEnemyB* ring = kit.countedQueue(1);
    WaveKit::rideInFrame(ring);
    centre->addMember(ring);
    for (int32_t k = 0; k < refills; ++k) {
      WaveEnemyA* filling = kit.timedQueue(2.0 * double(i), 0.25, 0.25);
      WaveKit::rideInFrame(filling);
      ring->attachObject(filling);
      for (int32_t j = 0; j < n; ++j) {
        const float a = ringAngle(j, n);
        const float x = r * std::cos(a), y = r * std::sin(a);
        Zorblet* z = kit.zorblet(true, skin);
        kit.bezier(z, 0.5f, true, {entries[i], {x, y, x, y}}, 1.0f);
        filling->attachObject(z);
      }
    }
  }
  return centre;
}

WaveEnemyB* WaveScripts::createSurround(int32_t count, float speed) {
  titled(&gc, TEXT_SURROUNDED);
  gc.showZoneBanner(Vector3(0.0f, 0.0f, 0.0f), 100.0f, true);
  WaveKit kit(currentRole());
  WaveEnemyB* top = kit.countedQueue(1);
  for (float sx : {1.0f, -1.0f})
    for (float sy : {1.0f, -1.0f}) {
      WaveEnemyA* flight = kit.timedQueue(0.0, 0.25, 0.25);
      top->attachObject(flight);
      const float points[7][2] = {{-1.1f * W * sx, 0.8f * H * sy}, {0.0f, 0.8f * H * sy},  {0.0f, -0.8f * H * sy},
                                  {0.0f, 0.65f * H * sy},          {0.0f, -0.65f * H * sy}, {0.0f, 0.5f * H * sy},
                                  {1.1f * W * sx, 0.5f * H * sy}};
      auto at = [&](int p) {
        return PathPoint{points[p][0], points[p][1], SURROUND_TANGENTS[p][0] * sx, SURROUND_TANGENTS[p][1] * sy};
      };
      for (int32_t i = 0; i < count; ++i) {
        Zorblet* z = kit.zorblet(false);
        removeWhenDone(z);
        kit.bezier(z, speed, false, {at(0), at(1), at(2), at(3), at(4), at(5), at(6)});
        flight->attachObject(z);
      }
    }
  return top;
}

WaveEnemyA* WaveScripts::createSineWave(int32_t count, float interval, float speed, float span) {
  titled(&gc, TEXT_SINE_WAVE);
  WaveKit kit(currentRole());
  WaveEnemyA* top = kit.timedQueue(0.0, interval, interval);
  for (int32_t i = 0; i < count; ++i) {
    const float p = span * spread(i, count);
    const float x = 0.8f * W * std::cos(p);
    EnemyGroup* column = kit.group();
    removeWhenDone(column);
    place(column, x, 1.1f * H, 0.0f, 0.0f);
    kit.toTarget(column, speed, false, Vector3(x, -1.1f * H, 0.0f));
    const int32_t m = std::clamp(1 + int32_t(std::fabs(std::sin(p)) * 3.2f), 1, 4);
    for (int32_t k = 0; k < m; ++k) {
      Zorblet* z = kit.zorblet(true);
      place(z, 0.0f, 70.0f * float(k), HALF_PI_F, 1.0f);
      column->addMember(z);
    }
    top->attachObject(column);
  }
  return top;
}

WaveEnemyB* WaveScripts::createHarmonics(int32_t rounds) {
  titled(&gc, TEXT_HARMONICS);
  gc.showZoneBanner(Vector3(0.0f, -0.5f * H, 0.0f), 100.0f, true);
  WaveKit kit(currentRole());
  WaveEnemyB* top = kit.countedQueue(1);
  for (int32_t round = 0; round < rounds; ++round) {
    EnemyGroup* group = kit.group();
    top->attachObject(group);
    for (int32_t k = 0; k < 4; ++k) {
      WaveEnemyA* queue = kit.timedQueue(3.0 * double(k), 0.25, 0.25);
      group->addMember(queue);
      // Queues take turns at the side they come from.
      const float s = k % 2 == 0 ? 1.0f : -1.0f;
      const float line = 0.8f * H - 100.0f * float(k);
      auto at = [&](const PathPoint& p) { return PathPoint{s * p.x * W, line + p.y, s * p.tx * W, p.ty}; };
      for (int32_t j = 0; j < 12; ++j) {
        Zorblet* z = kit.zorblet(true);
        removeWhenDone(z);
        kit.bezier(z, 0.2f, true,
                   {at(HARMONICS_PATH[0]), at(HARMONICS_PATH[1]), at(HARMONICS_PATH[2]), at(HARMONICS_PATH[3]),
                    at(HARMONICS_PATH[4])});
        queue->attachObject(z);
      }
    }
  }
  return top;
}

WaveEnemyB* WaveScripts::createAcrobatics(int32_t count, float speed, bool flipA, bool flipB) {
  titled(&gc, TEXT_ACROBATICS);
  WaveKit kit(currentRole());
  WaveEnemyB* top = kit.countedQueue(1);
  const float offset = flipA && flipB ? ACROBATICS_OFFSET : 0.0f;
  for (float signX : {1.0f, -1.0f})
    for (float signY : {1.0f, -1.0f}) {
      const float sx = flipA ? -signX : signX;
      const float sy = flipB ? -signY : signY;
      WaveEnemyA* flight = kit.timedQueue(0.0, 0.25, 0.25);
      top->attachObject(flight);
      auto at = [&](int p) {
        const PathPoint& q = ACROBATICS_PATH[p];
        const bool inner = p > 0 && p < 5;
        return PathPoint{q.x * W * sx, (q.y * H + (inner ? offset : 0.0f)) * sy, q.tx * sx, q.ty * sy};
      };
      for (int32_t i = 0; i < count; ++i) {
        const int32_t skin = i == 0 ? ACROBATICS_FIRST_SKIN : i == 1 ? ACROBATICS_SECOND_SKIN : 0;
        Zorblet* z = kit.zorblet(false, skin);
        removeWhenDone(z);
        kit.bezier(z, speed, false, {at(0), at(1), at(2), at(3), at(4), at(5)});
        flight->attachObject(z);
      }
    }
  return top;
}

WaveEnemyA* WaveScripts::createReinforcements(int32_t count, float speed) {
  titled(&gc, TEXT_REINFORCEMENTS);
  NetRole* r = currentRole();
  WaveKit kit(r);
  WaveEnemyA* top = kit.timedQueue(0.0, 3.0, 3.0);
  for (int32_t g = 0; g < count; ++g) {
    EnemyGroup* group = kit.group();
    removeWhenDone(group);
    const float draw = r->netRandom.getF(1.6f);
    const float x = (draw - 0.8f) * W;
    place(group, x, 1.1f * H, 0.0f, 0.0f);
    kit.toTarget(group, speed, false, Vector3(x, -1.3f * H, 0.0f));
    for (const ReinforcementSet& set : REINFORCEMENT_SETS) {
      for (int32_t k = 0; k < set.members; ++k) {
        const float rate = set.firstRate - REINFORCEMENT_RATE_STEP * float(k);
        const float px = REINFORCEMENT_SPACING * (float(k) - 0.5f * float(set.members - 1));
        Zorblet* z = kit.zorblet(true);
        kit.bezier(z, rate, true,
                   {{set.fromX * W, set.fromY * H, set.tangentX, 0.0f}, {px, set.placeY, 0.0f, -100.0f}}, 1.0f);
        group->addMember(z);
      }
    }
    top->attachObject(group);
  }
  return top;
}

WaveEnemyB* WaveScripts::createTerminators(int32_t count, int32_t maxActive) {
  gc.setMessage(2, TEXT_TERMINATORS, {}, TEXT_SECONDS);
  gc.setMessage(3, TEXT_STOP_AT_NOTHING, {}, TEXT_SECONDS);
  gc.showZoneBanner(Vector3(-0.5f * W, -0.8f * H, 0.0f), 0.45f * W, false);
  gc.showZoneBanner(Vector3(0.5f * W, -0.8f * H, 0.0f), 0.45f * W, false);
  return buildFormation(count, maxActive);
}

WaveEnemyB* WaveScripts::createGeometry(int32_t count, int32_t maxActive, float size) {
  titled(&gc, TEXT_GEOMETRY);
  WaveKit kit(currentRole());
  std::vector<Vector3> places;
  for (const auto& p : GEOMETRY_SHAPE) places.emplace_back(p[0], p[1], 0.0f);
  return wanderingGroups(kit, count, maxActive, size, places, 0.5f, GEOMETRY_FROM_SPREAD);
}

WaveEnemyB* WaveScripts::createSquareDance(int32_t count, int32_t maxActive, float size, int32_t rows,
                                               int32_t columns) {
  titled(&gc, TEXT_SQUARE_DANCE);
  WaveKit kit(currentRole());
  std::vector<Vector3> places;
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < columns; ++j) {
      const float u = 2.0f * spread(j, columns) - 1.0f;
      const float v = 1.0f - 2.0f * spread(i, rows);
      places.emplace_back(u * SQUARE_HALF_STEP * float(std::max(columns - 1, 0)),
                          v * SQUARE_HALF_STEP * float(std::max(rows - 1, 0)), 0.0f);
    }
  return wanderingGroups(kit, count, maxActive, size, places, 0.35f, 1.0f);
}

WaveEnemyB* WaveScripts::createHuddle(int32_t count, int32_t second, int32_t members, float radius) {
  titled(&gc, TEXT_HUDDLE);
  NetRole* r = currentRole();
  WaveKit kit(r);
  WaveEnemyB* top = kit.countedQueue(second);
  int32_t skin = second;
  for (int32_t g = 0; g < count; ++g) {
    EnemyGroup* huddle = kit.group();
    const float dx = r->netRandom.getF(HUDDLE_X_DRAW);
    const float dy = r->netRandom.getF(1.0f);
    const float x = (dx - HUDDLE_X_SHIFT) * W;
    const float y = (HUDDLE_Y_BASE + HUDDLE_Y_SPAN * dy) * H;
    place(huddle, x, y, 0.0f, 0.0f);
    kit.spin(huddle, 0.0f, 0.5f);
    for (int32_t k = 0; k < members; ++k) {
      const float a = TWO_PI_F * float(k) / float(members);
      const float c = std::cos(a), s = std::sin(a);
      Zorblet* z = kit.zorblet(false, skin);
      kit.bezier(z, 0.35f, true,
                 {{x + radius * c, 1.2f * H, 0.0f, -200.0f}, {radius * c, radius * s, -100.0f * s, 100.0f * c}}, 1.0f);
      huddle->addMember(z);
    }
    top->attachObject(huddle);
    skin += 3;
    if (skin >= 24) skin = 1;
  }
  return top;
}

namespace {
// A bugle of the minefields: made, constructed with its first delay, fire
// interval and side, activated.
Bugle* bugle(WaveKit& kit, double firstDelay, double interval, int32_t side) {
  auto* b = new Bugle();
  kit.adopt(b);
  b->construct(firstDelay, interval, side);
  b->netActivate();
  return b;
}

// "Caution:" and the minefield's warning, and the danger zone along the
// bottom of the field.
void minefieldTexts(GameController* gc) {
  gc->setMessage(1, TEXT_CAUTION, {}, TEXT_SECONDS);
  gc->setMessage(2, TEXT_MINEFIELD, {}, TEXT_SECONDS);
  gc->showZoneBanner(Vector3(0.0f, -0.9f * H, 0.0f), 0.8f * W, false);
}
}  // namespace

WaveEnemyA* WaveScripts::createMinefield(int32_t count, float minInterval, float maxInterval, float speed,
                                            float delayLow, float delayHigh, float fireValue) {
  minefieldTexts(&gc);
  NetRole* r = currentRole();
  WaveKit kit(r);
  WaveEnemyA* top = kit.timedQueue(0.0, minInterval, maxInterval);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t sideDraw = r->netRandom.getI(2);
    const int32_t side = sideDraw == 0 ? 1 : -1;
    const float across = r->netRandom.getF(0.9f);
    const float x = -float(side) * across * W;
    const float delay = r->netRandom.getF(delayHigh - delayLow);
    Bugle* mine = bugle(kit, double(delayLow + delay), double(fireValue), side);
    removeWhenDone(mine);
    place(mine, x, -1.2f * H, 0.0f, 0.0f);
    kit.toTarget(mine, speed, false, Vector3(x, 1.2f * H, 0.0f));
    top->attachObject(mine);
  }
  return top;
}

WaveEnemyA* WaveScripts::createMinefieldWide(int32_t count, float minInterval, float maxInterval, float speed,
                                                float delayLow, float delayHigh, float fireValue) {
  minefieldTexts(&gc);
  NetRole* r = currentRole();
  WaveKit kit(r);
  WaveEnemyA* top = kit.timedQueue(0.0, minInterval, maxInterval);
  for (int32_t i = 0; i < count; ++i) {
    EnemyGroup* mine = kit.group();
    removeWhenDone(mine);
    const float across = r->netRandom.getF(1.6f);
    const float x = (across - 0.8f) * W;
    place(mine, x, -1.2f * H, 0.0f, 0.0f);
    kit.toTarget(mine, speed, false, Vector3(x, 1.2f * H, 0.0f));
    for (const WideMineBugle& at : WIDE_MINE_BUGLES) {
      const float delay = r->netRandom.getF(delayHigh - delayLow);
      Bugle* b = bugle(kit, double(delayLow + delay), double(fireValue), at.side);
      place(b, at.offset, 0.0f, 0.0f, 1.0f);
      mine->addMember(b);
    }
    top->attachObject(mine);
  }
  return top;
}

WaveEnemyA* WaveScripts::createCloseEncounters(int32_t count, float minInterval, float maxInterval,
                                                  float speedLow, float speedHigh) {
  titled(&gc, TEXT_CLOSE_ENCOUNTERS);
  NetRole* r = currentRole();
  WaveKit kit(r);
  WaveEnemyA* top = kit.timedQueue(0.0, minInterval, maxInterval);
  for (int32_t i = 0; i < count; ++i) {
    const float across = r->netRandom.getF(1.25f);
    const float u = across - 0.5f;
    const int32_t size = int32_t(r->netRandom.getI(FlyingSaucer::SIZE_COUNT));
    auto* saucer = new FlyingSaucer();
    kit.adopt(saucer);
    saucer->construct(size);
    saucer->netActivate();
    removeWhenDone(saucer);
    place(saucer, u * W, -1.2f * H, 0.0f, 0.0f);
    const float speed = speedLow + float(size) * (speedHigh - speedLow) * 0.25f;
    kit.toTarget(saucer, speed, false, Vector3(u * W, 1.2f * H, 0.0f));
    top->attachObject(saucer);
  }
  return top;
}

WaveEnemyA* WaveScripts::createEggshipsBehind(int32_t count, float minInterval, float maxInterval,
                                                 float speedLow, float speedHigh) {
  titled(&gc, TEXT_EGGSHIPS_BEHIND);
  gc.showZoneBanner(Vector3(0.0f, -0.9f * H, 0.0f), 0.8f * W, false);
  NetRole* r = currentRole();
  WaveKit kit(r);
  WaveEnemyA* top = kit.timedQueue(0.0, minInterval, maxInterval);
  for (int32_t i = 0; i < count; ++i) {
    const float across = r->netRandom.getF(1.6f);
    const float x = (across - 0.8f) * W;
    const float swayDraw = r->netRandom.getF(100.0f);
    const float sway = 25.0f + swayDraw;
    const float speedDraw = r->netRandom.getF(speedHigh - speedLow);
    const float speed = speedLow + speedDraw;
    // Towards the middle of the field.
    const float inwards = x < 0.0f ? 1.0f : -1.0f;
    EggShip* ship = kit.made<EggShip>();
    removeWhenDone(ship);
    auto at = [&](const ClimbPoint& p) {
      return PathPoint{x + inwards * sway * p.sway, p.y * H, 0.0f, EGGSHIP_CLIMB_TANGENT};
    };
    kit.bezier(ship, speed, false,
               {at(EGGSHIP_CLIMB[0]), at(EGGSHIP_CLIMB[1]), at(EGGSHIP_CLIMB[2]), at(EGGSHIP_CLIMB[3]),
                at(EGGSHIP_CLIMB[4])});
    top->attachObject(ship);
  }
  return top;
}

WaveEnemyA* WaveScripts::createEggshipFlyBy(int32_t count, float interval, float speed, bool banner) {
  titled(&gc, TEXT_EGGSHIP_FLY_BY);
  if (banner) gc.showZoneBanner(Vector3(0.0f, 0.0f, 0.0f), 100.0f, true);
  NetRole* r = currentRole();
  WaveKit kit(r);
  WaveEnemyA* top = kit.timedQueue(0.0, interval, interval);
  for (int32_t i = 0; i < count; ++i) {
    const float s = i % 2 == 0 ? 1.0f : -1.0f;
    const float a = r->netRandom.getF(HALF_PI_F);
    const float b = a - EGGSHIP_SWING_SKEW;
    const float cb = std::cos(b), sb = std::sin(b);
    EggShip* ship = kit.made<EggShip>();
    removeWhenDone(ship);
    kit.bezier(ship, speed, false,
               {{EGGSHIP_CORNER * s * W, EGGSHIP_CORNER * H, -s * EGGSHIP_ENTRY_TANGENT, 0.0f},
                {-s * EGGSHIP_SWING * cb, EGGSHIP_SWING * sb, -s * EGGSHIP_SWING_TANGENT * sb,
                 -EGGSHIP_SWING_TANGENT * cb},
                {EGGSHIP_CORNER * s * W, -EGGSHIP_CORNER * H, s * EGGSHIP_ENTRY_TANGENT, 0.0f}});
    top->attachObject(ship);
  }
  return top;
}

WaveEnemyA* WaveScripts::createMissileStrike(int32_t count, float interval, float rocketValue) {
  missileTexts(&gc);
  WaveKit kit(currentRole());
  WaveEnemyA* top = kit.timedQueue(0.0, interval, interval);
  for (int32_t i = 0; i < count; ++i) {
    RocketVariant* rocket = homingRocket(kit, rocketValue);
    place(rocket, (1.8f * spread(i, count) - 0.9f) * W, 1.3f * H, MISSILE_DOWN, 0.0f);
    top->attachObject(rocket);
  }
  return top;
}

WaveEnemyA* WaveScripts::createMissileStorm(int32_t count, float interval, float rocketValue) {
  missileTexts(&gc);
  WaveKit kit(currentRole());
  WaveEnemyA* top = kit.timedQueue(0.0, interval, interval);
  for (int32_t i = 0; i < count; ++i) {
    const float s = i % 2 == 0 ? 1.0f : -1.0f;
    RocketVariant* rocket = homingRocket(kit, rocketValue);
    const float angle = HALF_PI_F + s * (QUARTER_PI_F + float(i) * MISSILE_STORM_STEP);
    place(rocket, 1.3f * s * W, (0.75f - 0.1f * float(i)) * H, angle, 0.0f);
    top->attachObject(rocket);
  }
  return top;
}

WaveEnemyA* WaveScripts::createBalloonPop(int32_t count, float interval, float speedLow, float speedHigh,
                                             int32_t stageLow, int32_t stageHigh) {
  titled(&gc, TEXT_BALLOON_POP);
  NetRole* r = currentRole();
  WaveKit kit(r);
  WaveEnemyA* top = kit.timedQueue(0.0, interval, interval);
  // A range of no stages (a row with its ends the wrong way round) draws
  // from none: the generator then gives 0 without a draw, on every machine.
  const int32_t stages = std::max(stageHigh - stageLow + 1, 0);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t sideDraw = r->netRandom.getI(2);
    const float s = sideDraw == 0 ? 1.0f : -1.0f;
    const uint32_t stageDraw = r->netRandom.getI(uint32_t(stages));
    // A balloon starts with at least one balloon left.
    const int32_t startingStage = std::clamp(stageLow + int32_t(stageDraw), 0, BALLOON_LAST_STARTING_STAGE);
    const float heightDraw = r->netRandom.getF(1.0f);
    const float y = (heightDraw - 0.25f) * H;
    const float speedDraw = r->netRandom.getF(speedHigh - speedLow);
    const float speed = speedLow + speedDraw;
    auto* balloon = new ZorbletBalloon();
    kit.adopt(balloon);
    balloon->construct(startingStage);
    balloon->netActivate();
    removeWhenDone(balloon);
    auto at = [&](const PathPoint& p) { return PathPoint{-s * p.x * W, y + p.y * H, -s * p.tx * W, p.ty * H}; };
    kit.bezier(balloon, speed, false,
               {at(BALLOON_DRIFT[0]), at(BALLOON_DRIFT[1]), at(BALLOON_DRIFT[2]), at(BALLOON_DRIFT[3]),
                at(BALLOON_DRIFT[4])});
    top->attachObject(balloon);
  }
  return top;
}
