#include "game/core/Movement.h"

#include "game/core/MovementDriver.h"

KEZ_IMPLEMENT_CLASS(Movement, "_75138ce4", KezBase);
KEZ_IMPLEMENT_CLASS(MovementSetProgressRPC, "_55b571bf", RPC);

MovementDriver* Movement::getDriver() const { return dynamic_cast<MovementDriver*>(kezParent()); }

void Movement::tick(double, double dt) {
  if (MovementDriver* d = getDriver()) advance(*d, float(dt));
}

void Movement::advance(MovementDriver& driver, float) {
  if (t == 0.0f) {
    startWeight = driver.weight;
    if (endWeight < 0.0f) endWeight = driver.weight;
  }
  // Without a clock of its own a movement is at its end weight from the start
  // (so a spin in a parent's frame stays in that frame); a timed movement
  // blends towards it instead.
  weight = endWeight;
}

void Movement::renderDebug(const MovementDriver&) const {}

void Movement::serialize(Packet& packet) {
  KezBase::serialize(packet);
  packet.doVector2(&position);
  packet.doFloat16(&heading);
  packet.doFloat16(&startWeight);
  packet.doFloat16(&endWeight);
  packet.doFloat16(&weight);
  packet.doFloat16(&t);
}

void Movement::setProgress(float value) {
  MovementSetProgressRPC m(this, value);
  m.run();
}

void Movement::local_setProgress(float value) { t = value; }

void MovementSetProgressRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&t);
}
