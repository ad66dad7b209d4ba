// The serializer as the engine's serialise operations reach it (engine/NetServices.h).
#include "engine/NetServices.h"

#include "game/net/Packet.h"

// Each function passes one operation straight to the matching Packet method. Writing is judged by
// mode alone, so any mode other than WRITE counts as reading.
bool packetIsWriting(const Packet& packet) { return packet.mode == Packet::WRITE; }
void packetFail(Packet& packet) { packet.fail(); }
void packetDoBool(Packet& packet, bool* value) { packet.doBool(value); }
void packetDoInt(Packet& packet, int32_t* value) { packet.doInt(value); }
void packetDoDouble16(Packet& packet, double* value) { packet.doDouble16(value); }
bool packetDoPointer2(Packet& packet, KezBase** object) { return packet.doPointer2(object); }
