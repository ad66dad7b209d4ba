/*
 * Builds the network objects of a wave in one fixed sequence so that every machine assigns the
 * same ids. Objects are registered with the role under preset id 0, given their construct call and
 * activated. Movements are registered, configured and activated, then added as children of their
 * enemy's movement driver. Every registration goes through the one `role` the kit was made with.
 */
#include "game/waves/WaveKit.h"

#include <algorithm>

#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/core/MovementSpin.h"
#include "game/core/MovementToTarget.h"
#include "game/enemies/EnemyGroup.h"
#include "game/enemies/WaveEnemyA.h"
#include "game/enemies/WaveEnemyB.h"
#include "game/enemies/Zorblet.h"
#include "game/core/Global.h"
#include "game/net/NetRole.h"

// Id 0 leaves the choice of id to the role, which hands ids out in registration order.
void WaveKit::adopt(Enemy* object) { role->registerObject(object, 0); }

EnemyGroup* WaveKit::group() { return made<EnemyGroup>(); }

// The three delays reach WaveEnemyA::construct in this order.
WaveEnemyA* WaveKit::timedQueue(double firstDelay, double minDelay, double maxDelay) {
  auto* q = new WaveEnemyA();
  adopt(q);
  q->construct(firstDelay, minDelay, maxDelay);
  q->netActivate();
  return q;
}

WaveEnemyB* WaveKit::countedQueue(int32_t maxActive) {
  auto* q = new WaveEnemyB();
  adopt(q);
  q->construct(maxActive);
  q->netActivate();
  return q;
}

// The style flag and skin are set after activation, on top of the defaults `made` gives.
Zorblet* WaveKit::zorblet(bool styleFlag, int32_t skin) {
  Zorblet* z = made<Zorblet>();
  if (styleFlag) z->setStyleFlag(true);
  // A skin of -1 (the default) leaves the skin alone; 30 is held to SKIN_COUNT - 1.
  if (skin >= 0) z->setSkin(heldSkin(skin));
  return z;
}

// Null when there is no enemy; callers then build the movement but queue it nowhere.
MovementDriver* WaveKit::driverOf(Enemy* e) { return e ? e->getMovementDriver() : nullptr; }

// The movement is registered, configured and activated even when `e` or its driver is null, and it
// is returned either way.
MovementBezier* WaveKit::bezier(Enemy* e, float speed, bool isRate, std::initializer_list<PathPoint> points,
                                float endWeight) {
  auto* m = new MovementBezier();
  role->registerObject(m, 0);
  m->setSpeed(speed, isRate);
  // Points go in list order, so the initializer list gives the path's order.
  for (const PathPoint& p : points) m->addPoint(p.x, p.y, p.tx, p.ty);
  // Set on the building side of every machine alike.
  m->endWeight = endWeight;
  m->netActivate();
  if (MovementDriver* d = driverOf(e)) d->netAddChild(m);
  return m;
}

MovementToTarget* WaveKit::toTarget(Enemy* e, float speed, bool isRate, const Vector3& end) {
  auto* m = new MovementToTarget();
  role->registerObject(m, 0);
  // Speed, rate flag and the three coordinates of `end` go to `start` in that order.
  m->start(speed, isRate, end.x, end.y, end.z);
  m->netActivate();
  if (MovementDriver* d = driverOf(e)) d->netAddChild(m);
  return m;
}

MovementSpin* WaveKit::spin(Enemy* e, float heading, float spinSpeed) {
  auto* m = new MovementSpin();
  role->registerObject(m, 0);
  m->start(heading, spinSpeed);
  m->netActivate();
  if (MovementDriver* d = driverOf(e)) d->netAddChild(m);
  return m;
}

void WaveKit::rideInFrame(Enemy* e) {
  // Zero offset and weight 1 put the container in its group's frame.
  if (MovementDriver* d = driverOf(e)) d->setPlacement(Vector3(0.0f, 0.0f, 0.0f), 0.0f, 1.0f);
}

// Negative skins become 0 and skins past the last become SKIN_COUNT - 1.
int32_t WaveKit::heldSkin(int32_t skin) { return std::clamp(skin, 0, Zorblet::SKIN_COUNT - 1); }
