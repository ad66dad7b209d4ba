/*
 * Runs a queue of movement controllers held as its children. Each tick it advances the first one,
 * copies that movement's position, heading (shaped by the mode) and weight into its local
 * placement, then blends that placement into the frame of an optional parent that has a driver of
 * its own. On the server a finished movement is moved into the anchor, a plain object that keeps
 * finished movements so a looping queue can be refilled; without an anchor the movement is
 * destroyed. Changes every machine must see go out as remote calls that reach the local_ methods.
 */
#include "game/core/MovementDriver.h"

#include <cmath>
#include <vector>

#include "engine/ObjectNetwork.h"
#include "game/core/Global.h"
#include "game/core/InterpolatedValue.h"
#include "game/core/Movement.h"
#include "game/core/MovementParent.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(MovementDriver, "_7aa0cb6b", KezBase);
KEZ_IMPLEMENT_CLASS(MovementDriverCreateAnchorRPC, "_98e01313", RPC);
KEZ_IMPLEMENT_CLASS(MovementDriverClearRPC, "_ee385d80", RPC);
KEZ_IMPLEMENT_CLASS(MovementDriverSetPlacementRPC, "_42073fad", RPC);
KEZ_IMPLEMENT_CLASS(MovementDriverSetLoopRPC, "_2c381ff2", RPC);
KEZ_IMPLEMENT_CLASS(MovementDriverSetModeRPC, "_1ab1d99f", RPC);
KEZ_IMPLEMENT_CLASS(MovementDriverSetRemoveWhenDoneRPC, "_7d37d53e", RPC);

namespace {
bool roleActive() { return KezBase::network && KezBase::network->isRoleActive(); }
}  // namespace

MovementDriver::MovementDriver() = default;

MovementDriver::~MovementDriver() {
  // An anchor with a network id is destroyed through the network, and only while a role is active.
  // One without an id is deleted only when this driver made it.
  KezBase* a = anchor.get();
  anchor.set(nullptr);
  if (!a) return;
  if (a->isValidUID() && roleActive()) network->destroyObject(a);
  else if (ownsAnchor && !a->isValidUID()) delete a;
}

bool MovementDriver::offersFrame(const KezBase* object) {
  const MovementParent* p = dynamic_cast<const MovementParent*>(object);
  return p && p->getMovementDriver();
}

void MovementDriver::setParent(KezBase* object) { parent.set(offersFrame(object) ? object : nullptr); }

MovementParent* MovementDriver::getParentFrame() const {
  MovementParent* p = dynamic_cast<MovementParent*>(parent.get());
  return p && p->getMovementDriver() ? p : nullptr;
}

Movement* MovementDriver::getActiveMovement() const { return dynamic_cast<Movement*>(firstKezChild()); }

int32_t MovementDriver::getQueuedCount() const {
  int32_t n = 0;
  for (KezBase* c = firstKezChild(); c; c = c->nextKezSibling())
    if (dynamic_cast<Movement*>(c)) ++n;
  return n;
}

// ---------------------------------------------------------------- the tick

void MovementDriver::tick(double time, double dt) {
  TimedState::tick(time, dt);
  NetRole* role = currentRole();
  if (role && role->isServer) {
    // The settling calls must reach the clients even when this tick runs
    // inside a call that every machine executes.
    RoleFlagScope sendToClients(role->bExecutesOnClient, 0);
    settleFinished();
  }
  Movement* m = getActiveMovement();
  bool snap = false;
  if (m) {
    // Read before the movement ticks, while a movement that has not advanced still has t at 0.
    // This snaps the angle blend instead of unwrapping it towards the last angle.
    snap = m->t == 0.0f;
    m->tick(time, dt);
    localPosition = m->position;
    switch (mode) {
      case MODE_ZERO: angle = 0.0f; break;
      // Heading 0 gives -0.5 and heading pi gives +0.5. An unknown mode leaves the angle as it
      // was.
      case MODE_TILT_HALF: angle = std::cos(m->heading) * -0.5f; break;
      case MODE_TILT_QUARTER: angle = std::cos(m->heading) * -0.25f; break;
      case MODE_HEADING:
      case MODE_GROUP: angle = m->heading; break;
      default: break;
    }
    weight = m->weight;
  }
  // Without an active movement, the world placement is still recomputed from the stored local one,
  // so it follows a moving parent.
  updateWorld(snap);
}

void MovementDriver::settleFinished() {
  Movement* m = getActiveMovement();
  // A progress that is not a number fails this test, and the movement keeps running.
  if (!m || !(m->t >= 1.0f)) return;
  KezBase* keep = anchor.get();
  netRemoveChild(m);
  if (keep) keep->netAddChild(m);
  else network->destroyObject(m);  // a driver without an anchor keeps nothing
  // The finished movement's last placement goes out as a remote call, so every machine holds it
  // once the movement is gone.
  setPlacement(localPosition, angle, weight);
  // Nothing more happens while movements remain queued, or when there is no anchor to refill from.
  if (firstChild || !keep) return;
  if (!loop) {
    keep->netDeleteChildren();
    return;
  }
  // The children are collected first because moving each one out of the anchor would break the
  // sibling walk. They are queued again in their old order with progress reset to 0.
  std::vector<KezBase*> finished;
  for (KezBase* c = keep->firstKezChild(); c; c = c->nextKezSibling()) finished.push_back(c);
  for (KezBase* c : finished) {
    keep->netRemoveChild(c);
    if (Movement* again = dynamic_cast<Movement*>(c)) again->setProgress(0.0f);
    netAddChild(c);
  }
}

// ---------------------------------------------------------------- the world update

Vector3 MovementDriver::toParentFrame(const Vector3& p, float w) const {
  MovementParent* frame = getParentFrame();
  // Example with w 0.25: a local x of 0 that the parent's frame maps to 8 comes out at 2 (the
  // linear curve).
  if (!frame || w == 0.0f) return p;
  Vector3 there;
  transformCoord(there, p, frame->getMovementFrame());
  if (w == 1.0f) return there;
  return Vector3(InterpolatedValue::interpolate(0, p.x, there.x, w), InterpolatedValue::interpolate(0, p.y, there.y, w),
                 InterpolatedValue::interpolate(0, p.z, there.z, w));
}

void MovementDriver::updateWorld(bool snap) {
  MovementParent* frame = getParentFrame();
  if (!frame || weight == 0.0f) {
    worldPosition = localPosition;
    worldAngle = angle;
    return;
  }
  // This is the angle the parent's driver last computed, so a parent updated later in the same
  // frame is followed one tick behind.
  const float parentAngle = frame->getMovementDriver()->worldAngle;
  worldPosition = toParentFrame(localPosition, weight);
  if (weight == 1.0f) {
    worldAngle = parentAngle + angle;
    return;
  }
  // A snap wraps both ends afresh. Otherwise each end is moved by whole turns next to its last
  // value, so the blended angle stays continuous from tick to tick.
  angleBlend.setAngles(angle, parentAngle + angle, snap);
  worldAngle = angleBlend.value(weight);
}

void MovementDriver::render() {
  if (Movement* m = getActiveMovement()) m->renderDebug(*this);
}

// ---------------------------------------------------------------- replication

void MovementDriver::serialize(Packet& packet) {
  KezBase::serialize(packet);
  // References travel as network ids: an object that has none travels as none.
  KezBase* frame = parent.get();
  if (frame && !frame->isValidUID()) frame = nullptr;
  packet.doPointer2(&frame);
  if (packet.mode == Packet::READ) parent.set(offersFrame(frame) ? frame : nullptr);
  angleBlend.serialize(packet);
  KezBase* keep = anchor.get();
  if (keep && !keep->isValidUID()) keep = nullptr;
  packet.doPointer2(&keep);
  if (packet.mode == Packet::READ) {
    // An anchor is a plain object: anything else (the root, a driver, a
    // world object) would have finished movements moved into it or deleted.
    if (keep && keep->getClassInfo() != &KezBase::classInfo) packet.fail();
    else if (keep != anchor.get()) {
      anchor.set(keep);
      // This side did not create a replicated anchor, so the destructor must not delete it.
      ownsAnchor = 0;
    }
  }
  packet.doVector2(&worldPosition);
  packet.doFloat16(&worldAngle);
  packet.doVector2(&localPosition);
  packet.doFloat16(&angle);
  packet.doFloat16(&weight);
  bool flag = loop != 0;
  packet.doBool(&flag);
  loop = flag ? 1 : 0;
  flag = removeWhenDone != 0;
  packet.doBool(&flag);
  removeWhenDone = flag ? 1 : 0;
  packet.doInt(&mode);
}

// ---------------------------------------------------------------- remote calls

void MovementDriver::createAnchor() {
  MovementDriverCreateAnchorRPC m(this);
  m.run();
}

void MovementDriver::local_createAnchor() {
  if (anchor.get()) return;
  KezBase* a = new KezBase();
  // Registered with a role, the anchor gets a network id and is later destroyed through the
  // network. Without a role, this driver owns it and deletes it.
  if (NetRole* role = currentRole()) role->registerObject(a, 0);
  else ownsAnchor = 1;
  anchor.set(a);
}

void MovementDriver::clear() {
  MovementDriverClearRPC m(this);
  m.run();
}

void MovementDriver::local_clear() {
  netDeleteChildren();
  KezBase* a = anchor.get();
  // An anchor a peer named among this driver's own ancestors would take the
  // driver with it: it is left alone.
  for (BasicLink* up = this; up && a; up = up->parent)
    if (up == a) return;
  if (a) a->netDeleteChildren();
}

void MovementDriver::setPlacement(const Vector3& position, float newAngle, float newWeight) {
  MovementDriverSetPlacementRPC m(this, position, newAngle, newWeight);
  m.run();
}

void MovementDriver::local_setPlacement(const Vector3& position, float newAngle, float newWeight) {
  localPosition = position;
  angle = newAngle;
  weight = newWeight;
  updateWorld(true);
}

void MovementDriver::setLoop(bool flag) {
  MovementDriverSetLoopRPC m(this, flag);
  m.run();
}

void MovementDriver::setMode(int32_t newMode) {
  MovementDriverSetModeRPC m(this, newMode);
  m.run();
}

void MovementDriver::setRemoveWhenDone(bool flag) {
  MovementDriverSetRemoveWhenDoneRPC m(this, flag);
  m.run();
}

void MovementDriverSetPlacementRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doVector2(&position);
  p->doFloat16(&angle);
  p->doFloat16(&weight);
}

void MovementDriverSetLoopRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doBool(&flag);
}

void MovementDriverSetModeRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&mode);
}

void MovementDriverSetRemoveWhenDoneRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doBool(&flag);
}
