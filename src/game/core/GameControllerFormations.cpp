// The formation waves, the formation of hunting zorblets and the wave
// starters of the game controller.
#include <algorithm>
#include <cmath>

#include "engine/Kez.h"
#include "game/core/GameController.h"
#include "game/core/GameField.h"
#include "game/core/GameMath.h"
#include "game/core/Global.h"
#include "game/core/MovementDriver.h"
#include "game/core/WaveKit.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/enemies/Zorblet.h"
#include "game/enemies/ZorbletVariant.h"
#include "game/net/NetRole.h"
#include "game/net/NetText.h"

namespace {
using PathPoint = WaveKit::PathPoint;

// The field's halves, the same on every machine.
constexpr float W = GameField::HALF_WIDTH;
constexpr float H = GameField::HALF_HEIGHT;
constexpr float WIDTH = float(GameField::WIDTH);

// The constants written as fractions: the floats nearest to them.
constexpr float F500_7 = float(500.0 / 7.0);
constexpr float F200_3 = float(200.0 / 3.0);
constexpr float F400_3 = float(400.0 / 3.0);
constexpr float F2PI = 6.2831855f;

constexpr int32_t COLUMNS = 8;
constexpr int32_t ROWS = 4;

constexpr int32_t TEXT_WAVE_NUMBER = 692;
constexpr int32_t TEXT_FIRST_ADVENTURE = 738;
constexpr int32_t TEXT_CLASSIC = 739;
constexpr int32_t TEXT_FIRST_TWO = 740;
constexpr int32_t TEXT_MORE_THAN_MEETS = 746;
constexpr int32_t TEXT_FIRST_THREE = 747;
constexpr int32_t TEXT_THREE_TIMES = 753;
constexpr float TEXT_SECONDS = 3.0f;

NetRole* role() { return global ? global->netRole : nullptr; }

// The grid slot of column c and row j: columns from -250 to 250, rows from
// 220 down to 20.
float slotX(int32_t c) { return F500_7 * float(c) - 250.0f; }
float slotY(int32_t j) { return 220.0f - F200_3 * float(j); }

// The border just outside the field that the hunters start on (minimum x,
// maximum y, maximum x, minimum y).
const float BORDER[4] = {-1.1f * W, 1.1f * H, 1.1f * W, -1.1f * H};

// The frame of a formation: a group that sways between two ends at 25 units
// a second for ever.
EnemyGroup* formationFrame(WaveKit& kit, float firstEnd, float secondEnd) {
  EnemyGroup* frame = kit.group();
  MovementDriver* driver = WaveKit::driverOf(frame);
  driver->setLoop(true);
  kit.toTarget(frame, 25.0f, false, Vector3(firstEnd, 0.0f, 0.0f));
  kit.toTarget(frame, 25.0f, false, Vector3(secondEnd, 0.0f, 0.0f));
  return frame;
}
}  // namespace

void GameController::createFormationWave(WaveEnemyA* container) {
  const std::string waveNumber = Kez::format(netText(TEXT_WAVE_NUMBER).c_str(), int(stage));
  EnemyGroup* formation = nullptr;
  if (wave == 0) {
    if (planet == 1) {
      setMessage(2, TEXT_FIRST_ADVENTURE, {}, TEXT_SECONDS);
    } else {
      setMessage(1, 0, waveNumber, TEXT_SECONDS);
      setMessage(2, TEXT_CLASSIC, {}, TEXT_SECONDS);
    }
    formation = createClassicFormation(planet % 2 == 0);
  } else if (wave == 3 || wave == 6) {
    const bool rows = wave == 3;
    setMessage(2, (rows ? TEXT_FIRST_TWO : TEXT_FIRST_THREE) + planet % 6, {}, TEXT_SECONDS);
    if (planet == 1) setMessage(3, rows ? TEXT_MORE_THAN_MEETS : TEXT_THREE_TIMES, {}, TEXT_SECONDS);
    else setMessage(1, 0, waveNumber, TEXT_SECONDS);
    formation = rows ? createRowFormation(2) : createColumnFormation(3);
  }
  if (formation && container) container->attachObject(formation);
}

EnemyGroup* GameController::createClassicFormation(bool flip) {
  WaveKit kit(role());
  const float sign = flip ? -1.0f : 1.0f;
  EnemyGroup* frame = formationFrame(kit, -100.0f * sign, 100.0f * sign);
  WaveEnemyA* queue = kit.timedQueue(0.0, 0.1, 0.1);
  WaveKit::rideInFrame(queue);
  frame->addMember(queue);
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

EnemyGroup* GameController::createColumnFormation(int32_t n) {
  WaveKit kit(role());
  EnemyGroup* frame = formationFrame(kit, 100.0f, -100.0f);
  for (int32_t r = 0; r < COLUMNS; ++r) {
    // Distance from the nearer edge; the left half comes from the left.
    const int32_t m = r < 4 ? r : 7 - r;
    const float side = r < 4 ? -1.0f : 1.0f;
    const float fm = float(m);
    WaveEnemyB* column = kit.countedQueue(1);
    WaveKit::rideInFrame(column);
    frame->addMember(column);
    int32_t skin = WaveKit::heldSkin(Zorblet::getSkinForLevel());
    for (int32_t filling = 0; filling < n; ++filling) {
      WaveEnemyA* queue = kit.timedQueue(double(3 - m) * 0.5, 0.25, 0.25);
      WaveKit::rideInFrame(queue);
      column->attachObject(queue);
      for (int32_t j = 0; j < ROWS; ++j) {
        Zorblet* z = kit.zorblet(false, skin);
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

EnemyGroup* GameController::createRowFormation(int32_t n) {
  WaveKit kit(role());
  EnemyGroup* frame = formationFrame(kit, 100.0f, -100.0f);
  for (int32_t i = 0; i < ROWS; ++i) {
    const float side = i % 2 == 1 ? 1.0f : -1.0f;
    const float fi = float(i);
    WaveEnemyB* row = kit.countedQueue(1);
    WaveKit::rideInFrame(row);
    frame->addMember(row);
    int32_t skin = WaveKit::heldSkin(Zorblet::getSkinForLevel());
    for (int32_t filling = 0; filling < n; ++filling) {
      WaveEnemyA* queue = kit.timedQueue(double(i) * 0.5, 0.25, 0.25);
      WaveKit::rideInFrame(queue);
      row->attachObject(queue);
      for (int32_t j = 0; j < COLUMNS; ++j) {
        Zorblet* z = kit.zorblet(false, skin);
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

WaveEnemyB* GameController::buildFormation(int32_t count, int32_t maxActive) {
  NetRole* r = role();
  WaveKit kit(r);
  WaveEnemyB* hunters = kit.countedQueue(maxActive);
  for (int32_t i = 0; i < count; ++i) {
    auto* z = new ZorbletVariant();
    kit.adopt(z);
    z->construct();
    z->netActivate();
    z->setStyleFlag(true);
    const float a = r->netRandom.getF(F2PI);
    if (MovementDriver* d = WaveKit::driverOf(z)) d->setPlacement(vectorToAreaEdge(0.0f, 0.0f, 0.0f, a, BORDER), 0.0f, 0.0f);
    hunters->attachObject(z);
  }
  return hunters;
}

void GameController::startAsteroidWave(WaveEnemyA* container) {
  // TODO(waves): the asteroid field once the asteroid class is built.
  (void)container;
}

void GameController::startBonusWave(WaveEnemyA* container) {
  // TODO(waves): the present shower once the present class is built.
  (void)container;
}

void GameController::startCometWave(WaveEnemyA* container) {
  // TODO(waves): the comet shower once the comet class is built.
  (void)container;
}

void GameController::startMeteorWave(WaveEnemyA* container) {
  // TODO(waves): the meteor field once the asteroid class is built.
  (void)container;
}
