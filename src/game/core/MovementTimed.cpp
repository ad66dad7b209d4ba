/*
 * Steps a movement that runs on a clock: each tick adds speed x dt to t, capped at 1, and blends
 * the weight by t. Subclasses call fixSpeed on their first tick to turn speedParam into speed.
 */
#include "game/core/MovementTimed.h"

#include <cmath>

KEZ_IMPLEMENT_CLASS(MovementTimed, "_bc40355d", Movement);
KEZ_IMPLEMENT_CLASS(MovementTimedSetSpeedRPC, "_f430e205", RPC);

void MovementTimed::advance(MovementDriver& driver, float dt) {
  Movement::advance(driver, dt);
  // A finish requested by fixSpeed jumps t to 1 in this same tick and clears the request.
  if (endNow) {
    endNow = 0;
    t = 1.0f;
  } else {
    t = t + speed * dt;
    // This also catches an infinite or NaN speed; for example, t 0.9 plus 0.5 x 0.4 gives 1.1,
    // which becomes 1.
    if (t > 1.0f || !std::isfinite(t)) t = 1.0f;
  }
  weight = startWeight + (endWeight - startWeight) * t;
}

void MovementTimed::fixSpeed(float distance) {
  if (speedIsRate) {
    speed = speedParam;
    return;
  }
  // The division comes before the checks; a zero distance gives an infinite or NaN quotient, which
  // the next line rejects.
  float s = speedParam / distance;
  if (distance == 0.0f || !std::isfinite(distance) || !std::isfinite(s)) finishAtOnce();
  else speed = s;
}

void MovementTimed::serialize(Packet& packet) {
  Movement::serialize(packet);
  bool rate = speedIsRate != 0;
  packet.doBool(&rate);
  speedIsRate = rate ? 1 : 0;
  packet.doFloat16(&speedParam);
  packet.doFloat16(&speed);
}

void MovementTimed::setSpeed(float newSpeedParam, bool isRate) {
  MovementTimedSetSpeedRPC m(this, newSpeedParam, isRate);
  m.run();
}

void MovementTimed::local_setSpeed(float newSpeedParam, bool isRate) {
  speedParam = newSpeedParam;
  speedIsRate = isRate ? 1 : 0;
}

void MovementTimedSetSpeedRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&speedParam);
  p->doBool(&speedIsRate);
}
