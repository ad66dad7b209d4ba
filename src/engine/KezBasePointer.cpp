/*
 * Writes or reads the child list first, then the pointee reference.
 */
#include "engine/KezBasePointer.h"

KEZ_IMPLEMENT_CLASS(KezBasePointer, "KezBasePointer", KezBase);

void KezBasePointer::serialize(Packet& packet) {
  KezBase::serialize(packet);
  pointee.serialize(packet);
}
