/*
 * Holds the driver where it stood on its first tick and adds spinSpeed x dt to the heading on
 * every tick. start() sends heading and speed as a remote call whose local_start stores both.
 */
#include "game/core/MovementSpin.h"

#include "game/core/GameMath.h"
#include "game/core/MovementDriver.h"

KEZ_IMPLEMENT_CLASS(MovementSpin, "_459503f4", Movement);
KEZ_IMPLEMENT_CLASS(MovementSpinStartRPC, "_4b174adc", RPC);

void MovementSpin::advance(MovementDriver& driver, float dt) {
  if (t == 0.0f) position = driver.localPosition;
  Movement::advance(driver, dt);
  // For example, a heading of 6.0 with spinSpeed 1 and dt 0.5 reaches 6.5 and wraps to about 0.22.
  heading = wrapAngle(heading + spinSpeed * dt);
}

void MovementSpin::serialize(Packet& packet) {
  Movement::serialize(packet);
  packet.doFloat16(&spinSpeed);
}

void MovementSpin::start(float newHeading, float newSpinSpeed) {
  MovementSpinStartRPC m(this, newHeading, newSpinSpeed);
  m.run();
}

void MovementSpin::local_start(float newHeading, float newSpinSpeed) {
  heading = newHeading;
  spinSpeed = newSpinSpeed;
}

void MovementSpinStartRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&heading);
  p->doFloat16(&spinSpeed);
}
