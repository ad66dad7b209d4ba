#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "game/net/NetAddress.h"

class NetHost;
class Packet;

// What one endpoint knows about one remote peer: id, address, name, smoothed
// round-trip time, the sequence counters both ways and three packet queues.
// Puts incoming datagrams back in order, finds the gaps to ask for again,
// joins the datagrams of a message, and keeps sent datagrams until the peer
// acknowledges them. Owned and driven by NetHost.
class Node {
 public:
  // A message may not grow beyond this while it is being reassembled; a peer
  // that goes beyond it is dropped.
  static constexpr int MAX_MESSAGE_SIZE = 65536;
  static constexpr int MAX_MESSAGE_DATAGRAMS = 1024;

  // `host` receives the assembled messages and counts the statistics.
  explicit Node(NetHost* host);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Files a verified payload whose sequence is above sequenceIn (takes it)
  // and delivers what has become complete. False when the peer broke the
  // reassembly limits (the caller drops the peer).
  bool newIncoming(Packet* p);
  void insertBySequence(std::deque<Packet*>& queue, Packet* p);
  bool updateIncoming();
  void collectContiguous();
  bool assembleMessages();
  // The next missing sequence to ask for, 0 when none; cycles through the gaps.
  int getResendRequest();
  void addUnacked(Packet* p) { outQunacked.push_back(p); }
  Packet* findUnacked(int sequence) const;
  // Drops datagrams up to ackedByPeer; the smallest round-trip sample of the
  // dropped ones moves the ping 10% towards it.
  void processAcks();

  uint32_t nodeUID = 0;
  NetAddress address;
  int32_t ackedByPeer = 0;
  int32_t sequenceIn = 0;
  double ping = 0.25;
  double lastHeard = 0.0;
  std::string name;
  std::deque<Packet*> inQarrived;
  std::deque<Packet*> inQcontiguous;
  std::deque<Packet*> outQunacked;
  int32_t sequenceOut = 0;
  int32_t lastResendRequested = 0;

 private:
  // Gives a packet back to the host's pool (deletes it without a host).
  void release(Packet* p);
  void releaseAll(std::deque<Packet*>& q);

  NetHost* host;
};
