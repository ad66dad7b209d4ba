#pragma once
#include <cstdint>
#include <functional>

#include "game/net/RPC.h"

// The six tree and state changes of the object base as remote calls (flag word
// 3: they run on the server and on every client, and only the server starts
// them). The object base reaches them through its ObjectNetwork, which
// installObjectNetwork puts in place.

// netDeleteChildren: the target's deleteChildren.
class KezBaseDeleteChildrenRPC : public TargetedRPC<KezBase> {
  KEZ_DECLARE_CLASS(KezBaseDeleteChildrenRPC)
 public:
  explicit KezBaseDeleteChildrenRPC(KezBase* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->deleteChildren(); }
};

// A rule naming what an object draws (and ticks) besides its children: the
// objects it holds a reference to and draws in its own turn. It calls `visit`
// for each of them (null ones may be passed) and ignores objects of classes
// it does not know. The layer that owns the classes registers the rule.
using DrawnReferences = void (*)(const KezBase* object, const std::function<void(const KezBase*)>& visit);
void addDrawnReferences(DrawnReferences rule);

// Whether `holder`, drawing `drawn` (as a child or through a reference it
// holds), would come back to drawing itself: `holder` is `drawn` or is drawn,
// directly or not, by `drawn`'s children or the objects it draws through the
// references the registered rules name (only children while there is none).
// Such a tree would never finish a frame.
bool drawingWouldLoop(const KezBase* holder, const KezBase* drawn);

// Whether the replicated world may hold `child` under `parent`: any object
// but a screen; a screen only where the registered screen rule allows it
// (nowhere while there is none).
bool worldMayHold(const KezBase* parent, const KezBase* child);
// Sets the rule for screens (objects of kind Context) in the world.
void setWorldMayHoldScreen(bool (*rule)(const KezBase* parent, const KezBase* screen));

// netAddChild: the target's addChild. From a peer, the child must be an
// object that is neither the role nor the root, that the world may hold
// under the target (worldMayHold) and that does not draw the target
// (drawingWouldLoop); a child that is linked elsewhere moves.
class KezBaseAddChildRPC : public TargetedRPC<KezBase> {
  KEZ_DECLARE_CLASS(KezBaseAddChildRPC)
 public:
  KezBaseAddChildRPC(KezBase* t = nullptr, KezBase* c = nullptr) : TargetedRPC(3, t), child(c) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override;
  KezBase* child = nullptr;
};

// netRemoveChild: the target's removeChild. From a peer, the child must be a
// child of the target.
class KezBaseRemoveChildRPC : public TargetedRPC<KezBase> {
  KEZ_DECLARE_CLASS(KezBaseRemoveChildRPC)
 public:
  KezBaseRemoveChildRPC(KezBase* t = nullptr, KezBase* c = nullptr) : TargetedRPC(3, t), child(c) {}
  void serialize(Packet* p) override;
  bool isValid() const override { return target && child && child->parent == target; }
  void execute() override { target->removeChild(child); }
  KezBase* child = nullptr;
};

// netActivate: the target's netPostReplicate.
class KezBaseSetupRPC : public TargetedRPC<KezBase> {
  KEZ_DECLARE_CLASS(KezBaseSetupRPC)
 public:
  explicit KezBaseSetupRPC(KezBase* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->netPostReplicate(); }
};

// netForceState: writes the target's state; no hook, nothing else changes.
class KezBaseForceStateRPC : public TargetedRPC<KezBase> {
  KEZ_DECLARE_CLASS(KezBaseForceStateRPC)
 public:
  KezBaseForceStateRPC(KezBase* t = nullptr, int32_t s = 0) : TargetedRPC(3, t), state(s) {}
  void serialize(Packet* p) override;
  void execute() override { target->state = state; }
  int32_t state = 0;
};

// netSetState: the target's local_setState.
class KezBaseTimedSetRPC : public TargetedRPC<KezBase> {
  KEZ_DECLARE_CLASS(KezBaseTimedSetRPC)
 public:
  KezBaseTimedSetRPC(KezBase* t = nullptr, int32_t s = 0, double d = 0) : TargetedRPC(3, t), state(s), delay(d) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setState(state, delay); }
  int32_t state = 0;
  double delay = 0;
};

// Puts the network layer's ObjectNetwork into KezBase::network (once).
void installObjectNetwork();
