#pragma once
// Bytes a peer might send: whatever `write` puts into a packet on the server
// is handed straight to a client, which reads it as it would from the wire.
#include <functional>
#include <memory>

#include "game/net/Client.h"
#include "game/net/Packet.h"
#include "support/WorldGame.h"

// True when the client read the packet without refusing it.
inline bool deliverToClient(WorldGame& w, Client* client, const std::function<void(Packet*)>& write) {
  Packet out(8192);
  w.as(w.server(), [&] { write(&out); });
  std::unique_ptr<Packet> in(Packet::fromBytes(out.buffer, out.size()));
  w.as(client, [&] { client->processPacket(in.get()); });
  return !in->failed();
}

// A copy of `object` as the server would send it, changed by `spoil` while it
// is written and put back after.
template <class T>
bool deliverCopy(WorldGame& w, Client* client, T* object, const std::function<void(T*)>& spoil,
                 const std::function<void(T*)>& restore) {
  return deliverToClient(w, client, [&](Packet* p) {
    uint8_t code = NetRole::COPYOBJ;
    p->doBits(&code, 2);
    int32_t id = object->objectUID;
    p->doUInt(&id);
    spoil(object);
    object->serialize(*p);
    restore(object);
  });
}
