#pragma once
#include <cstdint>

#include "game/core/MovementTimed.h"

// Turns about `center` through `sweep` radians (clockwise or not) at the
// radius the driver has from the centre when it starts, heading along the
// circle. A distance speed is world units per second over the arc's length
// (radius x sweep); an arc of zero or non-finite length ends the movement at
// once.
//
// Replication, after the timed movement's: center (two 16-bit floats), sweep
// (16-bit float), clockwise (bool), radius, startAngle, endAngle (16-bit floats).
class MovementOrbit : public MovementTimed {
  KEZ_DECLARE_CLASS(MovementOrbit)
 public:
  void serialize(Packet& packet) override;
  // A line from the centre (grey) to the current position (white).
  void renderDebug(const MovementDriver& driver) const override;

  // Remote call (server and every client): the speed, then centre (x and y
  // travel), sweep (as 4 raw bytes: a 32-bit float) and direction.
  void start(float newSpeedParam, bool isRate, float cx, float cy, float newSweep, bool isClockwise);
  void local_start(float newSpeedParam, bool isRate, const Vector3& newCenter, float newSweep, bool isClockwise);

  Vector3 center;
  float sweep = 0.0f;
  uint8_t clockwise = 0;
  float startAngle = 0.0f;
  float endAngle = 0.0f;
  float radius = 0.0f;

 protected:
  void advance(MovementDriver& driver, float dt) override;
};

// A sweep that is not a finite number fails the packet.
class MovementOrbitStartRPC : public TargetedRPC<MovementOrbit> {
  KEZ_DECLARE_CLASS(MovementOrbitStartRPC)
 public:
  MovementOrbitStartRPC(MovementOrbit* m = nullptr, float s = 0.0f, bool rate = false, const Vector3& c = Vector3(),
                        float sw = 0.0f, bool cw = false)
      : TargetedRPC(3, m), speedParam(s), speedIsRate(rate), center(c), sweep(sw), clockwise(cw) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_start(speedParam, speedIsRate, center, sweep, clockwise); }
  float speedParam;
  bool speedIsRate;
  Vector3 center;
  float sweep;
  bool clockwise;
};
