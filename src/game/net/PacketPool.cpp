/*
 * Reuses packets from two bounded lists split by capacity, and allocates a new one when the
 * matching list is empty.
 */
#include "game/net/PacketPool.h"

#include "game/net/Packet.h"

PacketPool::~PacketPool() {
  for (Packet* p : small) delete p;
  for (Packet* p : large) delete p;
}

Packet* PacketPool::take(int n) {
  std::vector<Packet*>& list = n <= SMALL_CAPACITY ? small : large;
  // For example, take(100) with an empty list allocates 1024 bytes.
  if (list.empty() || n > MAX_CAPACITY) return new Packet(n < MIN_CAPACITY ? MIN_CAPACITY : n);
  Packet* p = list.back();
  list.pop_back();
  p->reset(n);
  return p;
}

void PacketPool::give(Packet* p) {
  if (!p) return;
  if (p->capacity >= MIN_CAPACITY && p->capacity <= SMALL_CAPACITY && small.size() < MAX_KEPT) {
    small.push_back(p);
  } else if (p->capacity > SMALL_CAPACITY && p->capacity <= MAX_CAPACITY && large.size() < MAX_KEPT_LARGE) {
    large.push_back(p);
  } else {
    delete p;
  }
}
