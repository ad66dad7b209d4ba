/*
 * Drives a timed movement along its Bezier path. On the first tick it sets the timing from the
 * path's length, or ends at once when the path is empty. After that it places the movement on the
 * path by its progress.
 */
#include "game/core/MovementBezier.h"

#include "engine/DebugLines.h"
#include "game/core/MovementDriver.h"

KEZ_IMPLEMENT_CLASS(MovementBezier, "_e47bb6ff", MovementTimed);
KEZ_IMPLEMENT_CLASS(MovementBezierAddPointRPC, "_bc4fe3d5", RPC);

void MovementBezier::advance(MovementDriver& driver, float dt) {
  const bool empty = !path.hasSegments();
  if (t == 0.0f) {
    if (empty) finishAtOnce();
    else fixSpeed(path.length);
  }
  MovementTimed::advance(driver, dt);
  // An empty path copies the driver's own placement, so the driver does not jump when the movement
  // ends.
  if (empty) {
    position = driver.localPosition;
    heading = driver.angle;
    return;
  }
  position = path.evaluateScaled(t, &heading);
}

void MovementBezier::renderDebug(const MovementDriver& driver) const {
  if (!path.hasSegments()) return;
  // With endWeight below 0, the driver's current weight is drawn along the whole strip instead of
  // the movement's start and end weights.
  const float from = endWeight < 0.0f ? driver.weight : startWeight;
  const float to = endWeight < 0.0f ? driver.weight : endWeight;
  DebugLines strip;
  const float step = 0.032258063554763794f;  // 1/31
  for (int i = 0; i < 32; ++i) {
    float at = float(i) * step;
    uint32_t colour = 0;
    interpolateColor(colour, 0xFFFFFFFF, 0xFF808080, at);
    strip.add(driver.toParentFrame(path.evaluateScaled(at, nullptr), from + (to - from) * at), colour);
  }
  strip.drawStrip();
}

void MovementBezier::serialize(Packet& packet) {
  MovementTimed::serialize(packet);
  path.serialize(packet);
}

void MovementBezier::addPoint(float x, float y, float tx, float ty) {
  MovementBezierAddPointRPC m(this, Vector3(x, y, 0.0f), Vector3(tx, ty, 0.0f));
  m.run();
}

void MovementBezier::local_addPoint(const Vector3& point, const Vector3& tangent) {
  path.addPoint(point.x, point.y, point.z, tangent.x, tangent.y, tangent.z);
}

void MovementBezierAddPointRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&point);
  p->doVector2(&tangent);
}
