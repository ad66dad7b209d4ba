/*
 * Keeps each reference linked into its target's referrers list, with set as the one place that
 * moves the link; reading a packet relinks through set as well.
 */
#include "engine/ObjectRef.h"

#include "engine/KezBase.h"
#include "engine/NetServices.h"

ObjectRef::~ObjectRef() { set(nullptr); }

void ObjectRef::set(KezBase* newTarget) {
  if (target) target->referrers.remove(this);
  target = newTarget;
  if (newTarget) newTarget->referrers.append(this);
}

void ObjectRef::serialize(Packet& packet) {
  if (packetIsWriting(packet)) {
    packetDoPointer2(packet, &target);
    return;
  }
  KezBase* read = nullptr;
  packetDoPointer2(packet, &read);
  set(read);
}
