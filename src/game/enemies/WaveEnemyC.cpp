/*
 * A wandering group: once its driver has no path left, the server draws a random point in the box
 * xMin..xMax by yMin..yMax. It hangs a new two-point Bezier leg to that point under the driver,
 * flown at legSpeed. The leg leaves along the driver's angle and arrives along the straight line
 * to the point.
 */
#include "game/enemies/WaveEnemyC.h"

#include <cmath>

#include "engine/KezRand.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(WaveEnemyC, "_2a0926e4", EnemyGroup);
KEZ_IMPLEMENT_CLASS(WaveEnemyCConstructRPC, "_cfbd7dcc", RPC);

void WaveEnemyC::construct(float speed, bool flag, float tangent, float x0, float x1, float y0, float y1) {
  WaveEnemyCConstructRPC m(this, speed, flag, tangent, x0, x1, y0, y1);
  m.run();
}

void WaveEnemyC::local_construct(float speed, bool flag, float tangent, float x0, float x1, float y0, float y1) {
  EnemyGroup::local_construct();
  legSpeed = speed;
  legFlag = flag ? 1 : 0;
  tangentLength = tangent;
  xMin = x0;
  xMax = x1;
  yMin = y0;
  yMax = y1;
}

void WaveEnemyC::tick(double time, double dt) {
  EnemyGroup::tick(time, dt);
  NetRole* r = role();
  MovementDriver* driver = getMovementDriver();
  // Runs only on the server, with a driver that has finished its leg, and not once the group is to
  // be deleted.
  if (!r || !r->isServer || !driver || driver->firstChild || deleteMe) return;
  RoleFlagScope serverSide(r->bExecutesOnClient, 0);
  const float r1 = float(kezRand()) / 32768.0f;
  const float r2 = float(kezRand()) / 32768.0f;
  const float tx = xMin + (xMax - xMin) * r2;
  const float ty = yMin + (yMax - yMin) * r1;
  const Vector3 from = driver->localPosition;
  const float dx = tx - from.x, dy = ty - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Written as a negated comparison so that a NaN length is refused too; a point too close is
  // skipped and a new one is drawn next tick.
  if (!(length >= MIN_LEG)) return;
  const float startX = std::cos(driver->angle), startY = std::sin(driver->angle);
  auto* leg = new MovementBezier();
  r->registerObject(leg, 0);
  leg->setSpeed(legSpeed, legFlag != 0);
  leg->netActivate();
  leg->addPoint(from.x, from.y, tangentLength * startX, tangentLength * startY);
  leg->addPoint(tx, ty, tangentLength * dx / length, tangentLength * dy / length);
  driver->netAddChild(leg);
}

void WaveEnemyCConstructRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&speed);
  p->doBool(&flag);
  p->doFloat16(&tangent);
  p->doFloat16(&xMin);
  p->doFloat16(&xMax);
  p->doFloat16(&yMin);
  p->doFloat16(&yMax);
}

bool WaveEnemyCConstructRPC::isValid() const {
  // A group with motion was already constructed; every leg value except the flag must then be
  // finite.
  if (!target || target->motion.get()) return false;
  for (float v : {speed, tangent, xMin, xMax, yMin, yMax})
    if (!std::isfinite(v)) {
      NET_LOG("A wandering group's leg values are no numbers; the call is dropped.");
      return false;
    }
  return true;
}
