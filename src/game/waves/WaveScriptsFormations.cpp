// The formation waves, the formation of hunting zorblets and the wave
// starters of the game controller.
#include <algorithm>
#include <cmath>

#include "engine/Kez.h"
#include "game/play/GameController.h"
#include "game/waves/WaveScripts.h"
#include "game/core/GameField.h"
#include "game/core/GameMath.h"
#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/waves/WaveKit.h"
#include "game/waves/WaveScriptValues.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Comet.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/Present.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/enemies/Zorblet.h"
#include "game/enemies/ZorbletVariant.h"
#include "game/net/NetRole.h"
#include "game/net/NetText.h"

namespace {
// The field width as a float, used where a start is a fraction of the whole width: 0.55 of it for
// the column and row entries, and up to 0.45 of it either side of the centre for comets.
constexpr float WIDTH = float(GameField::WIDTH);

// The constants written as fractions: the floats nearest to them.
constexpr float F500_7 = float(500.0 / 7.0);
constexpr float F200_3 = float(200.0 / 3.0);
// F200_3 is the vertical slot step, so slotY gives 220, 153.3, 86.7 and 20 for rows 0 to 3; F400_3
// is the step between the entry heights in createRowFormation (310, 176.7, 43.3, -90).
constexpr float F400_3 = float(400.0 / 3.0);

// 8 x 4 gives the 32 slots every formation fills; the slot helpers end on these bounds, as
// slotX(7) = 250 and slotY(3) = 20.
constexpr int32_t COLUMNS = 8;
constexpr int32_t ROWS = 4;

// Each formation wave picks its title by offset: TEXT_FIRST_TWO + planet % 6 spans 740 to 745 and
// TEXT_FIRST_THREE + planet % 6 spans 747 to 752, so the offset never reaches the next constant
// (746 or 753).
constexpr int32_t TEXT_FIRST_ADVENTURE = 738;
constexpr int32_t TEXT_CLASSIC = 739;
constexpr int32_t TEXT_FIRST_TWO = 740;
constexpr int32_t TEXT_MORE_THAN_MEETS = 746;
constexpr int32_t TEXT_FIRST_THREE = 747;
constexpr int32_t TEXT_THREE_TIMES = 753;

// The grid slot of column c and row j: columns from -250 to 250, rows from
// 220 down to 20.
float slotX(int32_t c) { return F500_7 * float(c) - 250.0f; }
// Neighbouring slots are 500 / 7 (about 71.4) apart across and 200 / 3 (about 66.7) apart down.
float slotY(int32_t j) { return 220.0f - F200_3 * float(j); }

// The border just outside the field that the hunters start on (minimum x,
// maximum y, maximum x, minimum y).
const float BORDER[4] = {-1.1f * W, 1.1f * H, 1.1f * W, -1.1f * H};

// The frame of a formation: a group that sways between two ends at 25 units
// a second for ever.
EnemyGroup* formationFrame(WaveKit& kit, float firstEnd, float secondEnd) {
  EnemyGroup* frame = kit.group();
  MovementDriver* driver = WaveKit::driverOf(frame);
  // Looping replays the two target legs in turn; the first leg goes to firstEnd, so a flipped
  // classic formation (firstEnd +100) sways the other way first.
  driver->setLoop(true);
  kit.toTarget(frame, 25.0f, false, Vector3(firstEnd, 0.0f, 0.0f));
  kit.toTarget(frame, 25.0f, false, Vector3(secondEnd, 0.0f, 0.0f));
  return frame;
}
}  // namespace

void WaveScripts::createFormationWave(WaveEnemyA* container) {
  // Formatted from the stage number, not the wave, and built even on the paths that do not show
  // it.
  const std::string waveNumber = Kez::format(netText(TEXT_WAVE_NUMBER).c_str(), int(gc.stage));
  EnemyGroup* formation = nullptr;
  // Wave 0 is the classic formation: planet 1 shows a single opening line, other planets the wave
  // number and the classic title.
  if (gc.wave == 0) {
    if (gc.planet == 1) {
      gc.setMessage(2, TEXT_FIRST_ADVENTURE, {}, TEXT_SECONDS);
    } else {
      gc.setMessage(1, 0, waveNumber, TEXT_SECONDS);
      gc.setMessage(2, TEXT_CLASSIC, {}, TEXT_SECONDS);
    }
    // Even planets mirror the formation, so planet 2 enters from the right and planet 3 from the
    // left again.
    formation = createClassicFormation(gc.planet % 2 == 0);
  } else if (gc.wave == 3 || gc.wave == 6) {
    // Wave 3 builds rows filled twice, wave 6 columns filled three times; planet 1 gets a third
    // line in place of the wave number.
    const bool rows = gc.wave == 3;
    gc.setMessage(2, (rows ? TEXT_FIRST_TWO : TEXT_FIRST_THREE) + gc.planet % 6, {}, TEXT_SECONDS);
    if (gc.planet == 1) gc.setMessage(3, rows ? TEXT_MORE_THAN_MEETS : TEXT_THREE_TIMES, {}, TEXT_SECONDS);
    else gc.setMessage(1, 0, waveNumber, TEXT_SECONDS);
    formation = rows ? createRowFormation(2) : createColumnFormation(3);
  }
  // Any other wave leaves formation null and nothing is attached; with a null container the
  // formation is still built but left unattached.
  if (formation && container) container->attachObject(formation);
}

EnemyGroup* WaveScripts::createClassicFormation(bool flip) {
  WaveKit kit(currentRole());
  const float sign = flip ? -1.0f : 1.0f;
  EnemyGroup* frame = formationFrame(kit, -100.0f * sign, 100.0f * sign);
  // All 32 zorblets share one queue: the first leaves at once and one follows every 0.1 s, so the
  // last leaves 3.1 s in.
  WaveEnemyA* queue = kit.timedQueue(0.0, 0.1, 0.1);
  WaveKit::rideInFrame(queue);
  frame->addMember(queue);
  // Column-major order: releases fill column 0 rows 0 to 3, then column 1, and so on; unflipped,
  // column 0 is the slot at x = -250.
  for (int32_t c = 0; c < COLUMNS; ++c)
    for (int32_t j = 0; j < ROWS; ++j) {
      Zorblet* z = kit.zorblet(true);
      // Along the bottom, up the far side, into the slot.
      kit.bezier(z, 0.35f, true,
                 {{-1.1f * sign * W, -0.9f * H, 10.0f * sign, 0.0f},
                  {0.0f, -0.9f * H, 200.0f * sign, 0.0f},
                  {0.9f * sign * W, -0.25f * H, 0.0f, 200.0f},
                  {sign * slotX(c), slotY(j), 0.0f, 100.0f}},
                 1.0f);
      queue->attachObject(z);
    }
  return frame;
}

EnemyGroup* WaveScripts::createColumnFormation(int32_t n) {
  WaveKit kit(currentRole());
  EnemyGroup* frame = formationFrame(kit, 100.0f, -100.0f);
  for (int32_t r = 0; r < COLUMNS; ++r) {
    // Distance from the nearer edge; the left half comes from the left.
    const int32_t m = r < 4 ? r : 7 - r;
    const float side = r < 4 ? -1.0f : 1.0f;
    const float fm = float(m);
    // Each column is its own counted queue of one, so the columns run side by side while a
    // column's fillings wait their turn.
    WaveEnemyB* column = kit.countedQueue(1);
    WaveKit::rideInFrame(column);
    frame->addMember(column);
    // Fillings step through skins: a level skin of 5 with n = 3 gives 5, 6 and 7, and the min
    // keeps any filling from passing SKIN_COUNT - 1.
    int32_t skin = WaveKit::heldSkin(Zorblet::getSkinForLevel());
    for (int32_t filling = 0; filling < n; ++filling) {
      // Inner columns start first: m = 3 (columns 3 and 4) at 0 s, m = 0 (columns 0 and 7) at 1.5
      // s; within a filling the four zorblets leave 0.25 s apart.
      WaveEnemyA* queue = kit.timedQueue(double(3 - m) * 0.5, 0.25, 0.25);
      WaveKit::rideInFrame(queue);
      column->attachObject(queue);
      for (int32_t j = 0; j < ROWS; ++j) {
        Zorblet* z = kit.zorblet(false, skin);
        // Starts just past the side edge at height -50 m: edge columns enter level with y 0, the
        // middle columns at y -150, with a tangent that steepens the same way.
        kit.bezier(z, 0.5f, true,
                   {{0.55f * WIDTH * side, -50.0f * fm, -50.0f * fm * side, -50.0f * fm},
                    {slotX(r), slotY(j), 0.0f, 100.0f}},
                   1.0f);
        queue->attachObject(z);
      }
      skin = std::min(skin + 1, Zorblet::SKIN_COUNT - 1);
    }
  }
  return frame;
}

EnemyGroup* WaveScripts::createRowFormation(int32_t n) {
  WaveKit kit(currentRole());
  EnemyGroup* frame = formationFrame(kit, 100.0f, -100.0f);
  for (int32_t i = 0; i < ROWS; ++i) {
    // Even rows enter from the left and odd rows from the right, alternating down the grid.
    const float side = i % 2 == 1 ? 1.0f : -1.0f;
    const float fi = float(i);
    WaveEnemyB* row = kit.countedQueue(1);
    WaveKit::rideInFrame(row);
    frame->addMember(row);
    int32_t skin = WaveKit::heldSkin(Zorblet::getSkinForLevel());
    for (int32_t filling = 0; filling < n; ++filling) {
      // Row i's fillings wait i * 0.5 s, so row 0 starts at once and row 3 after 1.5 s.
      WaveEnemyA* queue = kit.timedQueue(double(i) * 0.5, 0.25, 0.25);
      WaveKit::rideInFrame(queue);
      row->attachObject(queue);
      for (int32_t j = 0; j < COLUMNS; ++j) {
        Zorblet* z = kit.zorblet(false, skin);
        // Row 0 enters at y 310 with tangent y -300, row 3 at y -90 with +300; side * slotX(j)
        // sends a row's first zorblet to the slot farthest from its entry side, e.g. x = +250 for
        // a row entering from the left.
        kit.bezier(z, 0.5f, true,
                   {{0.55f * WIDTH * side, 310.0f - F400_3 * fi, 0.0f, 200.0f * fi - 300.0f},
                    {side * slotX(j), slotY(i), 0.0f, 100.0f}},
                   1.0f);
        queue->attachObject(z);
      }
      skin = std::min(skin + 1, Zorblet::SKIN_COUNT - 1);
    }
  }
  return frame;
}

WaveEnemyB* WaveScripts::buildFormation(int32_t count, int32_t maxActive) {
  NetRole* r = currentRole();
  WaveKit kit(r);
  // maxActive caps how many of the count hunters are out at once; the rest wait in the queue.
  WaveEnemyB* hunters = kit.countedQueue(maxActive);
  for (int32_t i = 0; i < count; ++i) {
    auto* z = new ZorbletVariant();
    kit.adopt(z);
    z->construct();
    z->netActivate();
    z->setStyleFlag(true);
    // One shared draw per hunter, in making order, so every machine gets the same angles; the draw
    // is taken before the driver check, so a hunter without a driver still uses up its number.
    const float a = r->netRandom.getF(TWO_PI_F);
    // Walking from the origin along angle a to BORDER puts the hunter on that border, 1.1 times
    // each half-size from the centre.
    if (MovementDriver* d = WaveKit::driverOf(z)) d->setPlacement(vectorToAreaEdge(0.0f, 0.0f, 0.0f, a, BORDER), 0.0f, 0.0f);
    hunters->attachObject(z);
  }
  return hunters;
}

namespace {
// The rectangle just outside the field that asteroids, comets and presents
// start on (minimum x, maximum y, maximum x, minimum y).
const float EXTENDED[4] = {-50.0f - W, H + 50.0f, W + 50.0f, -50.0f - H};

constexpr float PI_F = 3.1415927f;
constexpr float F275_6 = float(275.0 / 6.0);
constexpr float F250_9 = float(250.0 / 9.0);
constexpr float F200_9 = float(200.0 / 9.0);
constexpr float F20_9 = float(20.0 / 9.0);
constexpr float F11_360 = float(11.0 / 360.0);
constexpr float F1_12 = float(1.0 / 12.0);
constexpr float F100_3 = float(100.0 / 3.0);
constexpr float F550_9 = float(550.0 / 9.0);
constexpr float F9PI_8 = float(9.0 * M_PI / 8.0);
constexpr float F3PI_4 = float(3.0 * M_PI / 4.0);
constexpr float F11PI_8 = float(11.0 * M_PI / 8.0);
constexpr float FPI_4 = float(M_PI / 4.0);

// A field's queue: its items enter one every seconds / count, the first at
// once; a field of no items keeps an empty queue (no interval from a
// division by zero).
WaveEnemyA* fieldQueue(WaveKit& kit, int32_t count, float seconds) {
  // For example, 60 items over 15 s leave one every 0.25 s; a count of 0 or less gives interval 0.
  const float interval = count > 0 ? seconds / float(count) : 0.0f;
  return kit.timedQueue(0.0, double(interval), double(interval));
}

// The start of a field's item at `d` along the line across the travel
// direction; one inside the extended rectangle is moved back to its edge
// behind the travel direction.
Vector3 fieldStart(float c, float s, float d, float angle) {
  // c and s are the cosine and sine of angle + pi / 2, so d moves the start across the travel line
  // through the centre, from -500 to 500.
  Vector3 start(c * d, s * d, 0.0f);
  // Half-open bounds: a start on the left or top edge counts as inside, one on the right or bottom
  // edge as outside.
  const bool inside = EXTENDED[0] <= start.x && start.x < EXTENDED[2] && EXTENDED[3] < start.y && start.y <= EXTENDED[1];
  if (inside) {
    // The result of vectorToAreaEdge is added to the start as an offset, moving it along angle +
    // pi out to the rectangle's edge.
    const Vector3 out = vectorToAreaEdge(start.x, start.y, start.z, angle + PI_F, EXTENDED);
    start = Vector3(start.x + out.x, start.y + out.y, start.z + out.z);
  }
  return start;
}
}  // namespace

WaveEnemyA* WaveScripts::createAsteroidField(int32_t kind, int32_t count, float angle, float speedMin,
                                                float speedMax, float seconds) {
  NetRole* r = currentRole();
  WaveKit kit(r);
  WaveEnemyA* field = fieldQueue(kit, count, seconds);
  const float s = std::sin(angle + HALF_PI_F), c = std::cos(angle + HALF_PI_F);
  for (int32_t i = 0; i < count; ++i) {
    // Three draws per rock in fixed order (size, position, pace); sizes 0, 1 and 2 come with
    // chances of 60, 30 and 10 percent.
    const float sizeDraw = r->netRandom.getF(1.0f);
    const int32_t size = sizeDraw <= 0.6f ? 0 : sizeDraw <= 0.9f ? 1 : 2;
    const float along = r->netRandom.getF(2.0f);
    const Vector3 start = fieldStart(c, s, along * 500.0f - 500.0f, angle);
    const float pace = r->netRandom.getF(0.5f);
    // Bigger rocks are faster: pace is under 0.5, so size 0 gives t below 0.5 and size 2 gives t
    // from 1 to 1.5; e.g. size 2 with pace 0.25 gives speedMin + 1.25 (speedMax - speedMin).
    const float t = 0.5f * float(size) + pace;
    const float speed = speedMin + (speedMax - speedMin) * t;
    auto* rock = new Asteroid();
    kit.adopt(rock);
    rock->construct(kind, start.x, start.y, start.z, speed, angle, size);
    rock->netActivate();
    field->attachObject(rock);
  }
  return field;
}

WaveEnemyA* WaveScripts::createCometShower(int32_t count, float angle, float speed, float sizeMin, float sizeMax,
                                              float seconds) {
  // Comets always fall upwards through the field, whatever the angle.
  (void)angle;
  NetRole* r = currentRole();
  WaveKit kit(r);
  WaveEnemyA* shower = fieldQueue(kit, count, seconds);
  for (int32_t i = 0; i < count; ++i) {
    // Size falls in [sizeMin, sizeMax); across in [0, 1.8) puts x between -0.45 and 0.45 of the
    // width, centred.
    const float sizeDraw = r->netRandom.getF(sizeMax - sizeMin);
    const float size = sizeMin + sizeDraw;
    const float across = r->netRandom.getF(1.8f);
    const float x = WIDTH * (across - 0.9f) * 0.5f;
    // Every comet starts 256 below the bottom half-size and heads along HALF_PI_F.
    const float y = -256.0f - H;
    auto* comet = new Comet();
    kit.adopt(comet);
    comet->construct(x, y, 0.0f, speed, HALF_PI_F, size);
    comet->netActivate();
    shower->attachObject(comet);
  }
  return shower;
}

WaveEnemyA* WaveScripts::createPresentShower(int32_t count, float angle, float speedMin, float speedMax,
                                                float seconds) {
  NetRole* r = currentRole();
  WaveKit kit(r);
  WaveEnemyA* shower = fieldQueue(kit, count, seconds);
  const float s = std::sin(angle + HALF_PI_F), c = std::cos(angle + HALF_PI_F);
  for (int32_t i = 0; i < count; ++i) {
    // Three draws per present in fixed order: scale 0.35 to 1, speed in [speedMin, speedMax), then
    // the start along the line.
    const float scaleDraw = r->netRandom.getF(0.65f);
    const float scale = 0.35f + scaleDraw;
    const float speedDraw = r->netRandom.getF(speedMax - speedMin);
    const float speed = speedMin + speedDraw;
    const float along = r->netRandom.getF(2.0f);
    const Vector3 start = fieldStart(c, s, along * 500.0f - 500.0f, angle);
    auto* present = new Present();
    kit.adopt(present);
    present->construct(start.x, start.y, start.z, speed, angle, scale);
    present->netActivate();
    shower->attachObject(present);
  }
  return shower;
}

void WaveScripts::startAsteroidWave(WaveEnemyA* container) {
  // This shared draw comes before the field's own draws; the heading spans 9 pi / 8 to 15 pi / 8,
  // and on planet 2 speeds run from 100 to about 241.7.
  const float draw = currentRole()->netRandom.getF(F3PI_4);
  const float p = float(gc.planet);
  WaveEnemyA* field = createAsteroidField(0, 60, F9PI_8 + draw, 25.0f * p + 50.0f, F275_6 * p + 150.0f, 15.0f);
  if (container) container->attachObject(field);
}

void WaveScripts::startBonusWave(WaveEnemyA* container) {
  // Headings span 11 pi / 8 to 13 pi / 8; on planet 3 speeds run from about 233.3 to 300.
  const float draw = currentRole()->netRandom.getF(FPI_4);
  const float p = float(gc.planet);
  WaveEnemyA* shower = createPresentShower(60, F11PI_8 + draw, F250_9 * p + 150.0f, 50.0f * p + 150.0f, 15.0f);
  if (container) container->attachObject(shower);
}

void WaveScripts::startCometWave(WaveEnemyA* container) {
  const float w = float(gc.wave);
  // The count is truncated: wave 4 gives 28 comets (from 28.9), speed about 238.9 and sizes from
  // about 0.278 to 0.667, released about 0.43 s apart over twelve seconds.
  const int32_t n = int32_t(F20_9 * w + 20.0f);
  WaveEnemyA* shower =
      createCometShower(n, HALF_PI_F, F200_9 * w + 150.0f, 0.4f - F11_360 * w, 1.0f - F1_12 * w, 12.0f);
  if (container) container->attachObject(shower);
}

void WaveScripts::startMeteorWave(WaveEnemyA* container) {
  // Lava rocks from any heading; on wave 3 speeds run from 150 to about 333.3.
  const float draw = currentRole()->netRandom.getF(TWO_PI_F);
  const float w = float(gc.wave);
  WaveEnemyA* field = createAsteroidField(1, 60, draw, F100_3 * w + 50.0f, F550_9 * w + 150.0f, 15.0f);
  if (container) container->attachObject(field);
}
