#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/UdpSocket.h"

// The engine's network part: names Winsock-style error codes, and runs the
// localhost emulation, an in-process queue of datagrams through which the
// endpoints of one process (the server and clients of a local game) talk
// without touching a socket. Main thread only.
class KezNetwork {
 public:
  // One queued datagram: sender, receiver and a copy of the bytes.
  struct EmulatedPacket {
    Ipv4Endpoint from;
    Ipv4Endpoint to;
    std::vector<uint8_t> buffer;
  };

  KezNetwork();
  virtual ~KezNetwork();
  KezNetwork(const KezNetwork&) = delete;
  KezNetwork& operator=(const KezNetwork&) = delete;

  // The port of the next emulated endpoint: 1, 2, 3, ... (16-bit wrap).
  uint16_t nextSequence();
  // Queues a copy of the datagram; the caller may reuse its buffer at once.
  void enqueue(const Ipv4Endpoint& from, const Ipv4Endpoint& to, const void* data, uint32_t length);
  // Takes the oldest datagram addressed to `to` into the buffer. False, with
  // nothing written, when none waits. A datagram larger than the buffer is
  // dropped with a log line instead of being copied past its end.
  bool dequeueFor(Ipv4Endpoint* from, const Ipv4Endpoint& to, void* buffer, uint32_t capacity, uint32_t* length);
  // Drops every queued datagram sent by `from` (its endpoint is going away).
  void flushEmulatedPackets(const Ipv4Endpoint& from);
  size_t queueLength() const { return emulatedPackets.size(); }

  // The Winsock name of an error code ("WSAEWOULDBLOCK" for 10035); a code the
  // table does not know is a fatal error.
  static std::string getWSAErrorString(int code);

 private:
  uint16_t sequence = 1;
  std::deque<EmulatedPacket> emulatedPackets;
};
