#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "engine/KezMath.h"
#include "engine/ObjectRef.h"
#include "game/core/InterpolatedArc.h"
#include "game/net/RPC.h"

class Movement;
class MovementParent;

// The motion of one enemy: a queue of movement controllers (its children; the
// first is the active one), an optional parent whose frame it follows, and
// the resulting world position and angle that the owner reads each tick.
//
// Each tick the server first settles a finished active movement on every
// machine: it moves it to the anchor (a plain object that keeps finished
// movements), sends the driver's placement so that every machine ends on the
// same values, and once the queue is empty either replays the anchor's
// movements in the order they first ran (`loop`) or deletes them. Then every
// machine ticks the active movement, takes its position, its heading (by
// `mode`) and its weight, and runs the world update: with no parent or a
// weight of 0 the world placement is the local one; with a weight of exactly
// 1 it is the local one in the parent's frame; in between the position is
// blended and the angle turns the short way (through `angleBlend`).
//
// From a peer: a parent that offers no driver reads as no parent; an anchor
// that is not a plain object fails the packet.
//
// Replication, after the object base's child list (the queue): parent and,
// after angleBlend's fields, anchor (object references), worldPosition (two
// 16-bit floats), worldAngle, localPosition (two), angle, weight (16-bit
// floats), loop, removeWhenDone (bools), mode (signed varint).
class MovementDriver : public KezBase {
  KEZ_DECLARE_CLASS(MovementDriver)
 public:
  // Angle modes: how the angle follows the active movement's heading.
  enum Mode : int32_t { MODE_ZERO = 0, MODE_TILT_HALF = 1, MODE_TILT_QUARTER = 2, MODE_HEADING = 3, MODE_GROUP = 4 };

  MovementDriver();
  // The anchor goes with the driver: through the world's destroy call while a
  // role runs and the anchor is registered; deleted here when the driver made
  // it without a role. A registered anchor outside a role's tick stays with
  // the role, which deletes it with its world.
  ~MovementDriver() override;

  void tick(double time, double dt) override;
  // Debug drawing of the active movement.
  void render() override;
  void serialize(Packet& packet) override;

  // Remote calls (server and every client).
  // A plain object, registered with the role, that keeps finished movements;
  // a driver that has one keeps it.
  void createAnchor();
  // Deletes the queue and the finished movements.
  void clear();
  // Stores the three (x and y of the position travel), then the world update
  // with the angle snapped.
  void setPlacement(const Vector3& position, float newAngle, float newWeight);
  void setLoop(bool flag);
  void setMode(int32_t newMode);
  void setRemoveWhenDone(bool flag);

  void local_createAnchor();
  void local_clear();
  void local_setPlacement(const Vector3& position, float newAngle, float newWeight);
  void local_setLoop(bool flag) { loop = flag ? 1 : 0; }
  void local_setMode(int32_t newMode) { mode = newMode; }
  void local_setRemoveWhenDone(bool flag) { removeWhenDone = flag ? 1 : 0; }

  // The frame to follow: an object that offers a driver, else none.
  void setParent(KezBase* object);
  // The parent as a frame, or null.
  MovementParent* getParentFrame() const;
  KezBase* getAnchor() const { return anchor.get(); }
  // The first child when it is a movement.
  Movement* getActiveMovement() const;
  // Movements in the queue, the active one included.
  int32_t getQueuedCount() const;

  // World placement from the local one (see the class comment); `snap` sets
  // the blended angle afresh instead of continuing the previous turn.
  void updateWorld(bool snap);
  // `p` blended towards its place in the parent's frame by `w` (0: `p` itself).
  Vector3 toParentFrame(const Vector3& p, float w) const;

  // True when `object` can be a driver's parent.
  static bool offersFrame(const KezBase* object);

  ObjectRef parent;
  Vector3 worldPosition;
  float worldAngle = 0.0f;
  Vector3 localPosition;
  float angle = 0.0f;
  float weight = 0.0f;
  uint8_t removeWhenDone = 0;
  int32_t mode = MODE_HEADING;
  uint8_t loop = 0;
  InterpolatedArc angleBlend{0, true};
  ObjectRef anchor;

 private:
  // Server side of the tick: settles a finished active movement on every machine.
  void settleFinished();
  // The anchor was made here without a role: the driver deletes it itself.
  uint8_t ownsAnchor = 0;
};

class MovementDriverCreateAnchorRPC : public TargetedRPC<MovementDriver> {
  KEZ_DECLARE_CLASS(MovementDriverCreateAnchorRPC)
 public:
  explicit MovementDriverCreateAnchorRPC(MovementDriver* d = nullptr) : TargetedRPC(3, d) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->local_createAnchor(); }
};

class MovementDriverClearRPC : public TargetedRPC<MovementDriver> {
  KEZ_DECLARE_CLASS(MovementDriverClearRPC)
 public:
  explicit MovementDriverClearRPC(MovementDriver* d = nullptr) : TargetedRPC(3, d) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->local_clear(); }
};

class MovementDriverSetPlacementRPC : public TargetedRPC<MovementDriver> {
  KEZ_DECLARE_CLASS(MovementDriverSetPlacementRPC)
 public:
  MovementDriverSetPlacementRPC(MovementDriver* d = nullptr, const Vector3& p = Vector3(), float a = 0.0f,
                                float w = 0.0f)
      : TargetedRPC(3, d), position(p), angle(a), weight(w) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setPlacement(position, angle, weight); }
  Vector3 position;
  float angle;
  float weight;
};

class MovementDriverSetLoopRPC : public TargetedRPC<MovementDriver> {
  KEZ_DECLARE_CLASS(MovementDriverSetLoopRPC)
 public:
  MovementDriverSetLoopRPC(MovementDriver* d = nullptr, bool f = false) : TargetedRPC(3, d), flag(f) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setLoop(flag); }
  bool flag;
};

class MovementDriverSetModeRPC : public TargetedRPC<MovementDriver> {
  KEZ_DECLARE_CLASS(MovementDriverSetModeRPC)
 public:
  MovementDriverSetModeRPC(MovementDriver* d = nullptr, int32_t m = 0) : TargetedRPC(3, d), mode(m) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setMode(mode); }
  int32_t mode;
};

class MovementDriverSetRemoveWhenDoneRPC : public TargetedRPC<MovementDriver> {
  KEZ_DECLARE_CLASS(MovementDriverSetRemoveWhenDoneRPC)
 public:
  MovementDriverSetRemoveWhenDoneRPC(MovementDriver* d = nullptr, bool f = false) : TargetedRPC(3, d), flag(f) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setRemoveWhenDone(flag); }
  bool flag;
};
