#pragma once
#include <cstddef>
#include <vector>

class Packet;

// Packets of the datagram layer kept for reuse: the datagrams sent and held
// until acknowledged, the payloads received and the messages joined from
// them. Once the pool has warmed up, sending and receiving a datagram
// allocates nothing. Main thread only, like the host that owns it.
class PacketPool {
 public:
  // Every packet handed out holds at least this many bytes, so a datagram or
  // a message of up to this size always fits a packet from the pool.
  static constexpr int MIN_CAPACITY = 1024;
  // At most MAX_KEPT packets of up to SMALL_CAPACITY bytes (datagrams) are
  // kept, and MAX_KEPT_LARGE of up to MAX_CAPACITY (long messages); others
  // are freed when given back.
  static constexpr int SMALL_CAPACITY = 2048;
  static constexpr size_t MAX_KEPT = 4096;
  static constexpr int MAX_CAPACITY = 65536;
  static constexpr size_t MAX_KEPT_LARGE = 8;

  PacketPool() = default;
  ~PacketPool();
  PacketPool(const PacketPool&) = delete;
  PacketPool& operator=(const PacketPool&) = delete;

  // An empty write-mode packet holding at least n bytes, header fields
  // cleared; the caller owns it until it gives it back (or deletes it).
  Packet* take(int n);
  // Takes back a packet the caller owns, from this pool or not (null is
  // ignored): kept for reuse, or deleted.
  void give(Packet* p);
  size_t kept() const { return small.size() + large.size(); }

 private:
  std::vector<Packet*> small;
  std::vector<Packet*> large;
};
