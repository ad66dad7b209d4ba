#pragma once
#include <deque>
#include <memory>
#include <vector>

#include "game/net/NetAddress.h"
#include "game/net/NetStats.h"
#include "game/net/Packet.h"
#include "platform/UdpSocket.h"

class FontQuad;
class KezNetwork;

// The endpoint through which a host sends and receives raw datagrams: a
// non-blocking UDP socket, or, for 127.0.0.1 while localhost emulation is on,
// an in-process endpoint on the engine's emulation queue. Counts the traffic
// of every second (ten seconds of history and running totals).
class NetConnection {
 public:
  static constexpr int RECEIVE_SIZE = 65536;
  static constexpr int UDP_OVERHEAD = 28;

  // Uses the engine's network part and its bEmulateLocalhost setting.
  explicit NetConnection(const NetAddress& local);
  // For programs without an engine: the emulation queue (may be null when
  // emulation is off) and the setting are given.
  NetConnection(const NetAddress& local, KezNetwork* network, bool emulateLocalhost);
  virtual ~NetConnection();
  // Opens like the first constructor, except that a port another program
  // holds is no fatal error: null then, with the error code in *bindError.
  static NetConnection* tryOpen(const NetAddress& local, int* bindError);
  NetConnection(const NetConnection&) = delete;
  NetConnection& operator=(const NetConnection&) = delete;

  // Sends the packet's content as one datagram, stamps its time and counts
  // it in the current second. False when the system refused it (logged;
  // counted all the same).
  bool sendRaw(Packet* packet, const NetAddress& to);
  // sendRaw for count packets in order, with as few system calls as the
  // system allows; returns how many were sent.
  int sendRawMany(Packet* const* packets, int count, const NetAddress& to);
  // The connection's own receive packet holding the next datagram, or null.
  Packet* receiveRaw();
  Packet* receive() { return receiveRaw(); }
  // Deletes a packet returned by receive unless it is the receive packet.
  void releasePacket(Packet* packet);
  // The record of the current second (see the class comment).
  NetStats* currentStats();
  const NetStats& getTotals() const { return totals; }
  // A screen rectangle in view units (y up).
  struct Rect {
    float left, top, right, bottom;
  };
  // The debug graph of one counter over the history, the oldest second at the
  // left: the rectangle's frame, the counter of every record as a line whose
  // top stands for 1.25 times the largest value (at least 0.001), and, in
  // `font`, the label and that top value as a whole number. Without a
  // graphics device nothing is drawn; without a font, no text.
  void drawStats(int32_t NetStats::*counter, const char* label, const Rect& rect, FontQuad* font) const;
  size_t historySize() const { return history.size(); }
  const NetStats* historyAt(size_t i) const { return history[i].get(); }

  NetAddress address;
  uint8_t emulated = 0;

 private:
  // A refused bind is fatal unless softBindError is given (it gets the code).
  void open(const NetAddress& local, KezNetwork* network, bool emulateLocalhost, int* softBindError = nullptr);
  struct SoftBind {};
  NetConnection(const NetAddress& local, int* bindError, SoftBind);
  // currentStats at a time the caller has just read.
  NetStats* statsAt(double now);

  std::deque<std::unique_ptr<NetStats>> history;
  NetStats totals{0.0};
  double historyLength = 10.0;
  KezNetwork* network = nullptr;
  UdpSocket socket;
  // Scratch lists of sendRawMany, kept so sending allocates nothing.
  std::vector<const uint8_t*> sendData;
  std::vector<int> sendLengths;
  Packet receivePacket{RECEIVE_SIZE};
  // Datagrams of a real socket arrive in batches, one system call for up to
  // RECEIVE_BATCH of them, each straight into its own packet, handed out in
  // order (a caller is done with one before it asks for the next). Made on
  // the first receive from a real socket.
  static constexpr int RECEIVE_BATCH = 8;
  std::vector<std::unique_ptr<Packet>> batch;
  int batchSizes[RECEIVE_BATCH] = {};
  Ipv4Endpoint batchFrom[RECEIVE_BATCH];
  int batchCount = 0;
  int batchNext = 0;
  // The last batch was short, so the socket was empty then: the next receive
  // says "nothing" without asking the system, and the one after asks again.
  bool batchDrained = false;
  // The next datagram of the batch (refilled as needed) as the receive
  // packet, or null.
  Packet* receiveFromSocket();
};
