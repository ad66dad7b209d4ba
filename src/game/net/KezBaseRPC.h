#pragma once
#include <cstdint>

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

// Whether `holder`, drawing `drawn` (as a child or through a reference it
// holds), would come back to drawing itself: `holder` is `drawn` or is drawn,
// directly or not, by `drawn`'s children or the objects it draws through its
// references. Such a tree would never finish a frame.
bool drawingWouldLoop(const KezBase* holder, const KezBase* drawn);

// Whether the replicated world may hold `child` under `parent`: screens and
// overlays are not parts of the world, except the game's own sequencer under
// the root and the sequencer's own three screens under it (the shared overlay
// hangs from the root's reference, never from the tree).
bool worldMayHold(const KezBase* parent, const KezBase* child);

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
