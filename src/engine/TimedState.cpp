#include "engine/TimedState.h"

#include "engine/NetServices.h"

void TimedState::setState(int32_t newState, double newDelay, bool force) {
  if (pendingState == newState && !force) return;
  pendingState = newState;
  delay = newDelay;
  // A delay that is not a number is neither applied here nor ever by tick.
  if (newDelay <= 0.0) {
    state = newState;
    timeInState = 0.0;
    onStateChange();
  }
}

void TimedState::tick(double, double dt) {
  timeInState += dt;
  if (delay > 0.0) {
    delay -= dt;
    if (delay <= 0.0) {
      state = pendingState;
      timeInState = 0.0;
      onStateChange();
    }
  }
}

void TimedState::serialize(Packet& packet) {
  packetDoInt(packet, &state);
  packetDoDouble16(packet, &timeInState);
}
