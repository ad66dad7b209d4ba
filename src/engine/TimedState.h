#pragma once
#include <cstdint>

class Packet;

// A state number with a timer: the time spent in the current state, and a state
// that follows after a delay. Each change resets the time in state and runs
// onStateChange once, after `state` holds the new value. State numbers mean
// whatever the owning class makes of them; 0 is the state of a new object.
class TimedState {
 public:
  TimedState() = default;
  virtual ~TimedState() = default;

  // Advances the timer by dt seconds; the time argument is not used here.
  virtual void tick(double time, double dt);
  // Reads or writes the current state and the time in it (not the pending
  // state or the delay).
  virtual void serialize(Packet& packet);
  // Runs each time a state becomes current.
  virtual void onStateChange() {}

  // Requests `newState` after `newDelay` seconds (0 or less: at once). A request
  // for the state already pending is ignored unless `force` is set, so repeating
  // a request keeps the first delay.
  void setState(int32_t newState, double newDelay, bool force = false);

  int32_t state = 0;
  double timeInState = 0.0;
  // Time left until pendingState becomes current; 0 or below: nothing pending.
  double delay = 0.0;
  int32_t pendingState = 0;
};
