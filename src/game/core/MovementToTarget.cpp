/*
 * Moves in a straight line. On its first tick it records the driver's local position and angle and
 * fixes the speed from the world distance to the goal. After that the position is start + (end -
 * start) x t.
 */
#include "game/core/MovementToTarget.h"

#include "engine/DebugLines.h"
#include "game/core/MovementDriver.h"

KEZ_IMPLEMENT_CLASS(MovementToTarget, "_fc110939", MovementTimed);
KEZ_IMPLEMENT_CLASS(MovementToTargetStartRPC, "_e8c8bc61", RPC);

void MovementToTarget::advance(MovementDriver& driver, float dt) {
  if (t == 0.0f) {
    startPosition = driver.localPosition;
    heading = driver.angle;
    // The movement's own end weight, when it is positive, decides whether the goal is measured in
    // the parent's frame; otherwise the driver's current weight decides.
    float w = endWeight > 0.0f ? endWeight : driver.weight;
    Vector3 goal = w > 0.0f ? driver.toParentFrame(end, 1.0f) : end;
    // The distance is measured in world space, while the line below runs in local space. For
    // example, world (0,0) to a goal at (3,4) is 5, so a distance speed of 10 finishes in 0.5 s.
    fixSpeed(vec3Length(goal - driver.worldPosition));
  }
  MovementTimed::advance(driver, dt);
  position = startPosition + (end - startPosition) * t;
}

void MovementToTarget::renderDebug(const MovementDriver& driver) const {
  DebugLines line;
  line.line(driver.toParentFrame(startPosition, 1.0f), 0xFF808080, driver.toParentFrame(end, 1.0f), 0xFFFFFFFF);
  line.drawList();
}

void MovementToTarget::serialize(Packet& packet) {
  MovementTimed::serialize(packet);
  packet.doVector2(&startPosition);
  packet.doVector2(&end);
}

void MovementToTarget::start(float newSpeedParam, bool isRate, float x, float y, float z) {
  MovementToTargetStartRPC m(this, newSpeedParam, isRate, Vector3(x, y, z));
  m.run();
}

void MovementToTarget::local_start(float newSpeedParam, bool isRate, const Vector3& newEnd) {
  local_setSpeed(newSpeedParam, isRate);
  end = newEnd;
}

void MovementToTargetStartRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&speedParam);
  p->doBool(&speedIsRate);
  p->doVector2(&end);
}
