#include "engine/KezBase.h"

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/NetServices.h"
#include "engine/ObjectNetwork.h"

KEZ_IMPLEMENT_CLASS(KezBase, "KezBase", BasicLink);

ObjectNetwork* KezBase::network = nullptr;

namespace {
bool roleActive() { return KezBase::network && KezBase::network->isRoleActive(); }
}  // namespace

KezBase::KezBase() {
  // Objects made before the engine object exists (tools, tests) are not listed.
  if (kez) kez->objects.append(this);
}

KezBase::~KezBase() {
  if (objectUID > 0 && roleActive())
    ErrorManager::fail(KEZ_METHOD, "engine\\KezBase", __LINE__,
                       Kez::format("Deletion of registered object %d is not allowed (use NETDELETE instead).",
                                   objectUID));
  KezBase::deleteChildren();
  if (kez) kez->objects.remove(this);
  // Then `referrers` empties every reference to this object, and the BasicLink
  // part unlinks it from its parent.
}

void KezBase::deleteChild(KezBase* child) {
  if (child->objectUID > 0 && roleActive()) network->destroyObject(child);
  else delete child;
}

void KezBase::tick(double time, double dt) {
  TimedState::tick(time, dt);
  for (BasicLink* link = firstChild; link;) {
    KezBase* child = static_cast<KezBase*>(link);
    link = child->next;
    child->tick(time, dt);
    if (child->deleteMe) deleteChild(child);
  }
}

void KezBase::render() {
  for (BasicLink* link = firstChild; link;) {
    KezBase* child = static_cast<KezBase*>(link);
    link = child->next;
    child->render();
    if (child->deleteMe) deleteChild(child);
  }
}

bool KezBase::childQuery(int32_t query) {
  for (BasicLink* link = lastChild; link; link = link->prev)
    if (static_cast<KezBase*>(link)->childQuery(query)) return true;
  return false;
}

void KezBase::deleteChildren() {
  while (lastChild) deleteChild(static_cast<KezBase*>(lastChild));
}

void KezBase::addChild(KezBase* child) { append(child); }

void KezBase::removeChild(KezBase* child) { remove(child); }

void KezBase::serialize(Packet& packet) {
  bool hasChildren = firstChild != nullptr;
  packetDoBool(packet, &hasChildren);
  if (!hasChildren) return;
  if (packetIsWriting(packet)) {
    for (BasicLink* link = firstChild; link; link = link->next) {
      KezBase* child = static_cast<KezBase*>(link);
      if (child->objectUID > 0) packetDoPointer2(packet, &child);
    }
    KezBase* end = nullptr;
    packetDoPointer2(packet, &end);
    return;
  }
  for (;;) {
    KezBase* child = nullptr;
    if (!packetDoPointer2(packet, &child)) return;  // the end mark, or an unknown id
    // A peer may name this node or one of its ancestors: that would make a
    // cycle, so the message is refused.
    for (BasicLink* up = this; up; up = up->parent) {
      if (up == child) {
        packetFail(packet);
        return;
      }
    }
    if (network && !network->mayAdopt(this, child)) {
      packetFail(packet);
      return;
    }
    if (network) network->noteAdoption(child);
    // A child that is already linked moves here, so no list is ever corrupted.
    if (child->parent) child->parent->remove(child);
    append(child);
  }
}

void KezBase::netDeleteChildren() {
  if (network) network->sendDeleteChildren(this);
  else deleteChildren();
}

void KezBase::netAddChild(KezBase* child) {
  if (network) network->sendAddChild(this, child);
  else addChild(child);
}

void KezBase::netRemoveChild(KezBase* child) {
  if (network) network->sendRemoveChild(this, child);
  else removeChild(child);
}

void KezBase::netActivate() {
  if (network) network->sendActivate(this);
  else netPostReplicate();
}

void KezBase::netForceState(int32_t newState) {
  if (network) network->sendForceState(this, newState);
  else state = newState;
}

void KezBase::netSetState(int32_t newState, double newDelay) {
  if (network) network->sendSetState(this, newState, newDelay);
  else local_setState(newState, newDelay);
}

void KezBase::local_setState(int32_t newState, double newDelay) {
  if (newDelay == 0.0) setState(newState, 0.0, false);
  else if (roleActive()) network->setStateForRole(this, newState, newDelay);
  else setState(newState, newDelay, false);  // no role: this machine runs the delay itself
}
