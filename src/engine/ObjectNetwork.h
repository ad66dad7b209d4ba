#pragma once
#include <cstdint>

class KezBase;

// What the object base needs of the network layer: whether a network role is
// current, the root object's destroy call, and the six tree and state changes
// sent as remote calls. The network layer installs its implementation in
// KezBase::network; while none is installed every change runs on this machine
// only, and no role is ever current.
class ObjectNetwork {
 public:
  virtual ~ObjectNetwork() = default;

  // True while a network role is being ticked or drawn.
  virtual bool isRoleActive() const = 0;
  // Unregisters a registered object and deletes it on every machine; the object
  // is gone from its parent's child list when the call returns.
  virtual void destroyObject(KezBase* object) = 0;

  // Each builds its message, sends it where the role's rules say and runs it
  // here when the role allows.
  virtual void sendDeleteChildren(KezBase* target) = 0;
  virtual void sendAddChild(KezBase* target, KezBase* child) = 0;
  virtual void sendRemoveChild(KezBase* target, KezBase* child) = 0;
  virtual void sendActivate(KezBase* target) = 0;
  virtual void sendForceState(KezBase* target, int32_t state) = 0;
  virtual void sendSetState(KezBase* target, int32_t state, double delay) = 0;

  // The role's side of a delayed state change on one machine (only called while
  // a role is current): the server runs target->setState(state, delay) with its
  // "executes on client" flag cleared; a client runs setState(state, 999999.0)
  // with its "executes on server" flag cleared and waits for the forced state.
  virtual void setStateForRole(KezBase* target, int32_t state, double delay) = 0;

  // Whether a child list read from a peer may make `child` a child of
  // `parent`; the role and the root of the replicated world never move.
  virtual bool mayAdopt(const KezBase* parent, const KezBase* child) const {
    (void)parent;
    (void)child;
    return true;
  }

  // Told just before a child list read from a peer moves `child` (from
  // wherever it is linked) to a new parent, so that a copy refused half-way
  // can put it back.
  virtual void noteAdoption(KezBase* child) { (void)child; }
};
