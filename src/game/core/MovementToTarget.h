#pragma once
#include "game/core/MovementTimed.h"

// Moves in a straight line from where the driver stands when it starts to
// `end`, keeping the driver's angle as its heading. A distance speed is world
// units per second over the distance from the driver's world position to the
// goal (the end in the parent's frame when the movement is attached to one);
// a goal where the driver already is ends the movement at once.
//
// Replication, after the timed movement's: start and end (two 16-bit floats each).
class MovementToTarget : public MovementTimed {
  KEZ_DECLARE_CLASS(MovementToTarget)
 public:
  void serialize(Packet& packet) override;
  // A line from the start (grey) to the end (white).
  void renderDebug(const MovementDriver& driver) const override;

  // Remote call (server and every client): the speed, then end := (x, y, z)
  // (x and y travel; z is 0 on every machine).
  void start(float newSpeedParam, bool isRate, float x, float y, float z);
  void local_start(float newSpeedParam, bool isRate, const Vector3& newEnd);

  Vector3 startPosition;
  Vector3 end;

 protected:
  void advance(MovementDriver& driver, float dt) override;
};

class MovementToTargetStartRPC : public TargetedRPC<MovementToTarget> {
  KEZ_DECLARE_CLASS(MovementToTargetStartRPC)
 public:
  MovementToTargetStartRPC(MovementToTarget* m = nullptr, float s = 0.0f, bool rate = false,
                           const Vector3& e = Vector3())
      : TargetedRPC(3, m), speedParam(s), speedIsRate(rate), end(e) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_start(speedParam, speedIsRate, end); }
  float speedParam;
  bool speedIsRate;
  Vector3 end;
};
