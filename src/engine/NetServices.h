#pragma once
#include <cstdint>

// What the engine's serialise operations use of the network layer's serializer
// (`Packet`, one object that either writes or reads). The network layer defines
// these functions, so engine code never includes its headers.
class KezBase;
class Packet;

// True when the packet writes, false when it reads.
bool packetIsWriting(const Packet& packet);
// Marks the packet's content as malformed: the message it carries is dropped.
void packetFail(Packet& packet);
// One boolean as one bit.
void packetDoBool(Packet& packet, bool* value);
// One integer in the variable-length form.
void packetDoInt(Packet& packet, int32_t* value);
// One double as a 16-bit float (about three significant digits survive).
void packetDoDouble16(Packet& packet, double* value);
// An object reference as its network id, 0 for null; true for a non-null
// reference. Reading an id that names no object fails the packet and gives null.
bool packetDoPointer2(Packet& packet, KezBase** object);
