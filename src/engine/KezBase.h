#pragma once
#include <cstdint>

#include "engine/BasicLink.h"
#include "engine/ObjectRefList.h"
#include "engine/TimedState.h"

class ObjectNetwork;

// Base of every engine and game object: a tree node that ticks and draws its
// children and deletes a child that raises `deleteMe`, with a timed state, the
// list of weak references to it, a network id and a place in the engine's list
// of live objects. Children of a KezBase are KezBase objects.
//
// The deletion rule: a child with a positive network id is handed to the
// network's destroy call while a role is current; any other child is deleted at
// once. Either way it has left the child list when the rule returns.
class KezBase : public BasicLink, public TimedState {
  KEZ_DECLARE_CLASS(KezBase)
 public:
  KezBase();
  ~KezBase() override;

  // Own timed state, then every child in order; a child that raised deleteMe
  // during its tick is deleted right after it.
  void tick(double time, double dt) override;
  // Every child in order, deleting a child that raised deleteMe during its render.
  virtual void render();
  virtual void onApplicationFocusLost() {}
  virtual void onApplicationFocusGained() {}
  // Asks the children, last to first; true as soon as one answers true.
  virtual bool childQuery(int32_t query);
  // Runs once an object's fields are in place: after replication on a client,
  // or through netActivate on every machine.
  virtual void netPostReplicate() {}
  // Deletes the children, last first, by the deletion rule.
  virtual void deleteChildren();
  virtual void addChild(KezBase* child);
  virtual void removeChild(KezBase* child);
  // The child list: a flag, then the network id of every registered child in
  // order and 0. The own timed state is not part of it; classes that replicate
  // it call TimedState::serialize after this.
  void serialize(Packet& packet) override;

  // The tree and state changes as remote calls on every machine (only the
  // server may send them). Without a network they run here.
  void netDeleteChildren();
  void netAddChild(KezBase* child);
  void netRemoveChild(KezBase* child);
  void netActivate();
  // Sets `state` directly: no hook, time in state and pending state untouched.
  void netForceState(int32_t newState);
  void netSetState(int32_t newState, double newDelay);
  // netSetState's side on each machine.
  void local_setState(int32_t newState, double newDelay);

  bool isValidUID() const { return objectUID > 0; }
  KezBase* firstKezChild() const { return static_cast<KezBase*>(firstChild); }
  KezBase* nextKezSibling() const { return static_cast<KezBase*>(next); }
  KezBase* kezParent() const { return static_cast<KezBase*>(parent); }

  uint8_t bVisible = 1;
  uint8_t bSkipVisibility = 0;
  // Positive only while the object is registered with the network role.
  int32_t objectUID = -1;
  ObjectRefList referrers;
  KezBase* prevObject = nullptr;
  KezBase* nextObject = nullptr;

  // The network layer's side of the object tree; null until it is installed.
  static ObjectNetwork* network;

 protected:
  // Deletes one child by the deletion rule.
  void deleteChild(KezBase* child);
};
