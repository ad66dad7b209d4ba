#pragma once
#include <cstdint>

#include "game/core/Movement.h"

// A movement that runs on a clock: its progress grows by `speed` per second
// up to 1 and its weight blends from the start to the end weight with it. The
// speed is fixed on the first tick by the subclass: the configured parameter
// itself when it is a rate (progress per second), else the parameter (world
// units per second) over the length of the way. A way of zero or non-finite
// length ends the movement at once (t = 1) instead of dividing by it.
//
// Replication, after the movement's: speedIsRate (bool), speedParam and speed
// (16-bit floats).
class MovementTimed : public Movement {
  KEZ_DECLARE_CLASS(MovementTimed)
 public:
  void serialize(Packet& packet) override;

  // Remote call (server and every client): stores both.
  void setSpeed(float newSpeedParam, bool isRate);
  void local_setSpeed(float newSpeedParam, bool isRate);

  uint8_t speedIsRate = 0;
  float speedParam = 0.0f;
  float speed = 0.0f;

 protected:
  // The movement's tick, then t += speed dt (at most 1; 1 at once when the
  // subclass found no usable speed) and the weight for t.
  void advance(MovementDriver& driver, float dt) override;
  // On the first tick: speed := speedParam when it is a rate, else speedParam
  // over `distance`; a distance that gives no finite speed ends the movement
  // in this tick.
  void fixSpeed(float distance);
  // Ends the movement in this tick.
  void finishAtOnce() { endNow = 1; }

 private:
  uint8_t endNow = 0;
};

class MovementTimedSetSpeedRPC : public TargetedRPC<MovementTimed> {
  KEZ_DECLARE_CLASS(MovementTimedSetSpeedRPC)
 public:
  MovementTimedSetSpeedRPC(MovementTimed* m = nullptr, float s = 0.0f, bool rate = false)
      : TargetedRPC(3, m), speedParam(s), speedIsRate(rate) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setSpeed(speedParam, speedIsRate); }
  float speedParam;
  bool speedIsRate;
};
