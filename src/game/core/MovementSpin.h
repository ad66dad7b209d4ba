#pragma once
#include "game/core/Movement.h"

// Holds the driver where it stands and turns its heading by `spinSpeed`
// radians per second, wrapped into [0, 2 pi). It never finishes: movements
// queued behind it never start.
//
// Replication, after the movement's: spinSpeed (16-bit float).
class MovementSpin : public Movement {
  KEZ_DECLARE_CLASS(MovementSpin)
 public:
  void serialize(Packet& packet) override;

  // Remote call (server and every client): stores both.
  void start(float newHeading, float newSpinSpeed);
  void local_start(float newHeading, float newSpinSpeed);

  float spinSpeed = 0.0f;

 protected:
  void advance(MovementDriver& driver, float dt) override;
};

class MovementSpinStartRPC : public TargetedRPC<MovementSpin> {
  KEZ_DECLARE_CLASS(MovementSpinStartRPC)
 public:
  MovementSpinStartRPC(MovementSpin* m = nullptr, float h = 0.0f, float s = 0.0f)
      : TargetedRPC(3, m), heading(h), spinSpeed(s) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_start(heading, spinSpeed); }
  float heading;
  float spinSpeed;
};
