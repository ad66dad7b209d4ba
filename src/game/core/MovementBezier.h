#pragma once
#include "game/core/BezierPath.h"
#include "game/core/MovementTimed.h"

// Moves along an embedded Bezier path, from its start at t = 0 to its end at
// t = 1, heading along the path. A distance speed is world units per second
// over the path's length. A path without a segment ends the movement at once,
// where the driver stands.
//
// Replication, after the timed movement's: the path.
class MovementBezier : public MovementTimed {
  KEZ_DECLARE_CLASS(MovementBezier)
 public:
  void serialize(Packet& packet) override;
  // The whole path: 32 points from white at the start to grey at the
  // end, each blended into the parent's frame by the weight the movement has
  // at that point.
  void renderDebug(const MovementDriver& driver) const override;

  // Remote call (server and every client): one control point and its tangent
  // (x and y travel; z is 0 on every machine).
  void addPoint(float x, float y, float tx, float ty);
  void local_addPoint(const Vector3& point, const Vector3& tangent);

  BezierPath path;

 protected:
  void advance(MovementDriver& driver, float dt) override;
};

class MovementBezierAddPointRPC : public TargetedRPC<MovementBezier> {
  KEZ_DECLARE_CLASS(MovementBezierAddPointRPC)
 public:
  MovementBezierAddPointRPC(MovementBezier* m = nullptr, const Vector3& p = Vector3(), const Vector3& t = Vector3())
      : TargetedRPC(3, m), point(p), tangent(t) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_addPoint(point, tangent); }
  Vector3 point;
  Vector3 tangent;
};
