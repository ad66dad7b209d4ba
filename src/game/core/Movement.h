#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "engine/KezMath.h"
#include "game/net/RPC.h"

class MovementDriver;

// One movement controller in a movement driver's queue (the driver's
// children; the first is the active one). It wants a position (in the
// driver's local frame), a heading and an attachment weight to the driver's
// parent, and has a progress t: 0 not started, 1 or more finished. Only the
// active movement ticks, from its driver's tick; the server decides when it
// has finished and every machine runs the same per-tick rules in between.
//
// On its first tick (t = 0) a movement takes the driver's weight as its start
// weight, and as its end weight while that is still -1 (keep the driver's
// weight). This base class and the spin never change t: they run until they
// are replaced or cleared, and hold the weight they end with.
//
// Replication, after the object base's child list: position (two 16-bit
// floats), heading, startWeight, endWeight, weight and t (16-bit floats).
class Movement : public KezBase {
  KEZ_DECLARE_CLASS(Movement)
 public:
  // From its driver's tick; a movement outside a driver does nothing.
  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  // The driver's debug drawing of its active movement (nothing here).
  virtual void renderDebug(const MovementDriver& driver) const;

  // Remote call (server and every client): t := value.
  void setProgress(float value);
  void local_setProgress(float value);

  // The driver whose queue holds this movement, or null.
  MovementDriver* getDriver() const;

  Vector3 position;
  float heading = 0.0f;
  float t = 0.0f;
  float weight = 0.0f;
  float startWeight = 0.0f;
  float endWeight = -1.0f;

 protected:
  // One tick as `driver`'s active movement.
  virtual void advance(MovementDriver& driver, float dt);
};

class MovementSetProgressRPC : public TargetedRPC<Movement> {
  KEZ_DECLARE_CLASS(MovementSetProgressRPC)
 public:
  explicit MovementSetProgressRPC(Movement* m = nullptr, float v = 0.0f) : TargetedRPC(3, m), t(v) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setProgress(t); }
  float t;
};
