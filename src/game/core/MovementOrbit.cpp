/*
 * Moves along a circle about a centre. On its first tick it measures the start angle, end angle
 * and radius from the driver's local position and fixes the speed from the arc's length. Each tick
 * it turns the angle by the timed progress t and sets the position and a heading along the circle.
 * start() sends the parameters as a remote call that every machine runs through local_start, and
 * serialize replicates the measured values.
 */
#include "game/core/MovementOrbit.h"

#include <cmath>

#include "engine/DebugLines.h"
#include "game/core/GameMath.h"
#include "game/core/MovementDriver.h"

KEZ_IMPLEMENT_CLASS(MovementOrbit, "_3ff65dc5", MovementTimed);
KEZ_IMPLEMENT_CLASS(MovementOrbitStartRPC, "_bd03316d", RPC);

void MovementOrbit::advance(MovementDriver& driver, float dt) {
  // t is 0 only before the first advance, so the circle is measured once from where the driver
  // stands; for example, a driver at (3,4) about (0,0) gives a start angle of about 0.93 and a
  // radius of 5.
  if (t == 0.0f) {
    Vector3 d = driver.localPosition - center;
    startAngle = std::atan2(d.y, d.x);
    endAngle = clockwise ? startAngle - sweep : startAngle + sweep;
    // When the sweep overflows the end angle, end and start stay equal and the angle holds still.
    if (!std::isfinite(endAngle)) endAngle = startAngle;
    radius = vec3Length(d);
    // The arc length is radius x sweep: a radius of 5 and a sweep of 1.5 give 7.5, so a distance
    // speed of 2 adds about 0.27 to t per second.
    fixSpeed(radius * sweep);
  }
  MovementTimed::advance(driver, dt);
  float a = startAngle + (endAngle - startAngle) * t;
  position = Vector3(center.x + radius * std::cos(a), center.y + radius * std::sin(a), center.z);
  // The heading follows the circle's tangent, a quarter turn behind the angle when clockwise and
  // ahead of it otherwise.
  heading = clockwise ? float(a - GAME_HALF_PI) : float(a + GAME_HALF_PI);
}

void MovementOrbit::renderDebug(const MovementDriver& driver) const {
  DebugLines line;
  line.line(driver.toParentFrame(center, 1.0f), 0xFF808080, driver.toParentFrame(position, 1.0f), 0xFFFFFFFF);
  line.drawList();
}

void MovementOrbit::serialize(Packet& packet) {
  MovementTimed::serialize(packet);
  packet.doVector2(&center);
  packet.doFloat16(&sweep);
  // The byte flag passes through a bool and back, so any non-zero byte is written as true and read
  // back as 1.
  bool cw = clockwise != 0;
  packet.doBool(&cw);
  clockwise = cw ? 1 : 0;
  packet.doFloat16(&radius);
  packet.doFloat16(&startAngle);
  packet.doFloat16(&endAngle);
}

void MovementOrbit::start(float newSpeedParam, bool isRate, float cx, float cy, float newSweep, bool isClockwise) {
  MovementOrbitStartRPC m(this, newSpeedParam, isRate, Vector3(cx, cy, 0.0f), newSweep, isClockwise);
  m.run();
}

void MovementOrbit::local_start(float newSpeedParam, bool isRate, const Vector3& newCenter, float newSweep,
                                bool isClockwise) {
  local_setSpeed(newSpeedParam, isRate);
  center = newCenter;
  sweep = newSweep;
  clockwise = isClockwise ? 1 : 0;
}

void MovementOrbitStartRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&speedParam);
  p->doBool(&speedIsRate);
  p->doVector2(&center);
  // The sweep passes through a double and is sent as a 32-bit float, while the speed and centre
  // are sent as 16-bit floats.
  double raw = sweep;
  p->doFloat32(&raw);
  sweep = float(raw);
  if (p->mode == Packet::READ && !std::isfinite(sweep)) p->fail();
  p->doBool(&clockwise);
}
