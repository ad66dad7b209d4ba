#include "engine/KezBasePointer.h"

#include "engine/NetServices.h"

KEZ_IMPLEMENT_CLASS(KezBasePointer, "KezBasePointer", KezBase);

void KezBasePointer::serialize(Packet& packet) {
  KezBase::serialize(packet);
  packetDoPointer2(packet, &pointee);
}
