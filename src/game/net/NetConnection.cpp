/*
 * Opens one UDP endpoint, either a real non-blocking socket that allows broadcast or, for
 * localhost when the engine emulates it, a queue inside KezNetwork. It sends and receives raw
 * packets through that endpoint and keeps traffic statistics. Socket setup failures are fatal,
 * except a bind failure under the soft-bind constructor that tryOpen uses, which is reported back
 * instead. Received datagrams arrive in batches held in packets the connection owns, so callers
 * hand each packet back through releasePacket. Every send and receive adds to time-bucketed
 * NetStats records, which drawStats plots as a graph.
 */
#include "game/net/NetConnection.h"

#include <arpa/inet.h>

#include <algorithm>

#include "engine/DebugLines.h"
#include "engine/ErrorManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezNetwork.h"
#include "game/net/NetClock.h"
#include "game/net/NetLog.h"

namespace {
// Socket set-up failures are fatal: the report names the Winsock error.
[[noreturn]] void socketFailure(int code, const char* statement, int line) {
  ErrorManager::callFailed(KezNetwork::getWSAErrorString(code), statement, "NetConnection::NetConnection", KEZ_FILE,
                           line);
}

bool isLocalhost(const NetAddress& a) { return a.getIP() == htonl(0x7F000001); }

// Set-up lines carry the constructor's name, whichever constructor ran.
void logOpen(const std::string& text) { NetLog::log("NetConnection::NetConnection", text); }
}  // namespace

NetConnection::NetConnection(const NetAddress& local) {
  open(local, kez ? kez->network : nullptr, kez && kez->bEmulateLocalhost);
}

NetConnection::NetConnection(const NetAddress& local, KezNetwork* net, bool emulateLocalhost) {
  open(local, net, emulateLocalhost);
}

NetConnection::NetConnection(const NetAddress& local, int* bindError, SoftBind) {
  open(local, kez ? kez->network : nullptr, kez && kez->bEmulateLocalhost, bindError);
}

// Returns a usable connection, or returns null after storing the bind error code; any other setup
// failure still ends the program.
NetConnection* NetConnection::tryOpen(const NetAddress& local, int* bindError) {
  int code = 0;
  auto* c = new NetConnection(local, &code, SoftBind{});
  if (code == 0) return c;
  delete c;
  if (bindError) *bindError = code;
  return nullptr;
}

void NetConnection::open(const NetAddress& local, KezNetwork* net, bool emulateLocalhost, int* softBindError) {
  address = local;
  network = net;
  // Emulation needs all three conditions; the emulated port comes from the network's sequence, not
  // from the requested address.
  if (isLocalhost(local) && emulateLocalhost && network) {
    emulated = 1;
    address.setPort(network->nextSequence());
    logOpen(Kez::format("Creating emulated localhost connection: %s.", address.toString().c_str()));
  } else {
    if (!socket.open()) socketFailure(socket.lastError(), "SOCKET_ERROR", __LINE__);
    if (!socket.setNonBlocking())
      socketFailure(socket.lastError(), "ioctlsocket(wsaSocket, FIONBIO, &nonBlocking)", __LINE__);
    if (!socket.setReceiveBufferSize(262144))
      socketFailure(socket.lastError(),
                    "setsockopt(wsaSocket, SOL_SOCKET, SO_RCVBUF, (char*) &receiveBufferSize, sizeof(int))", __LINE__);
    if (!socket.setBroadcast(true))
      socketFailure(socket.lastError(),
                    "setsockopt(wsaSocket, SOL_SOCKET, SO_BROADCAST, (char*) &allowBroadcasting, sizeof(int))",
                    __LINE__);
    logOpen(Kez::format("Binding to address: %s.", address.toString().c_str()));
    if (!socket.bind(address.endpoint())) {
      if (softBindError) {
        *softBindError = socket.lastError() != 0 ? socket.lastError() : -1;
        logOpen(Kez::format("Could not bind to address: %s.", address.toString().c_str()));
        return;
      }
      socketFailure(socket.lastError(), "bind(wsaSocket,address.getSockAddr(),sizeofSockAddr)", __LINE__);
    }
    Ipv4Endpoint bound;
    // Takes the address actually bound, which matters when port 0 asked the system to choose one.
    if (socket.getLocalEndpoint(&bound)) address = NetAddress::fromEndpoint(bound);
    logOpen(Kez::format("Bound to address: %s.", address.toString().c_str()));
  }
  logOpen(Kez::format("Done."));
}

NetConnection::~NetConnection() {
  // Clears the emulated queue of datagrams addressed to this endpoint.
  if (emulated && network) network->flushEmulatedPackets(address.endpoint());
  socket.close();
}

bool NetConnection::sendRaw(Packet* packet, const NetAddress& to) { return sendRawMany(&packet, 1, to) == 1; }

int NetConnection::sendRawMany(Packet* const* packets, int count, const NetAddress& to) {
  if (count <= 0) return 0;
  double now = NetClock::now();
  // Every datagram handed over counts as sent, also one the system refuses:
  // the counters tell what the game tried to send.
  NetStats* s = statsAt(now);
  // Counts every packet and stamps it with one shared time before any is handed over; the byte
  // counts include the UDP_OVERHEAD per datagram.
  for (int i = 0; i < count; ++i) {
    packets[i]->time = now;
    int size = packets[i]->size();
    s->packetsOut += 1;
    s->bytesOut += size + UDP_OVERHEAD;
    s->payloadBytesOut += size;
  }
  auto refused = [](int code) {
    NET_LOG("WARNING: sendto() failed with error %s.", KezNetwork::getWSAErrorString(code).c_str());
  };
  int sent = 0;
  if (emulated) {
    for (int i = 0; i < count; ++i) {
      int size = packets[i]->size();
      // The same limit as a real datagram, so emulated games cannot rely on more.
      if (size > RECEIVE_SIZE) {
        refused(UdpSocket::WSAEMSGSIZE);
        continue;
      }
      network->enqueue(address.endpoint(), to.endpoint(), packets[i]->buffer, uint32_t(size));
      ++sent;
    }
    return sent;
  }
  sendData.clear();
  sendLengths.clear();
  for (int i = 0; i < count; ++i) {
    sendData.push_back(packets[i]->buffer);
    sendLengths.push_back(packets[i]->size());
  }
  // sendManyTo stops at the first datagram it cannot send. That datagram is skipped and sending
  // resumes after it, so each pass advances by at least one and the loop always ends.
  for (int from = 0; from < count;) {
    int n = socket.sendManyTo(sendData.data() + from, sendLengths.data() + from, count - from, to.endpoint());
    sent += n;
    from += n;
    if (from < count) {
      // That one was refused: logged; the rest still go.
      refused(socket.lastError());
      ++from;
    }
  }
  return sent;
}

namespace {
// A packet about to receive a datagram: read mode, no header of an earlier one.
void resetForReading(Packet* p) {
  p->rewind();
  p->mode = Packet::READ;
  p->node = nullptr;
  p->sequence = -1;
  p->moreFollows = 0;
}
}  // namespace

Packet* NetConnection::receiveRaw() {
  Packet* p = &receivePacket;
  int size;
  if (emulated) {
    resetForReading(p);
    Ipv4Endpoint from;
    uint32_t length = 0;
    if (!network->dequeueFor(&from, address.endpoint(), p->buffer, uint32_t(p->capacity), &length)) return nullptr;
    p->address = NetAddress::fromEndpoint(from);
    size = int(length);
  } else {
    p = receiveFromSocket();
    if (!p) return nullptr;
    size = p->length;
  }
  p->length = size;
  double now = NetClock::now();
  p->time = now;
  NetStats* s = statsAt(now);
  s->packetsIn += 1;
  s->bytesIn += size + UDP_OVERHEAD;
  s->payloadBytesIn += size;
  return p;
}

Packet* NetConnection::receiveFromSocket() {
  // A new batch is read only after the previous one is used up. If the last batch came back short,
  // the socket was already emptied, so one call returns null without reading again; this ends the
  // caller's receive loop without an extra system call.
  if (batchNext >= batchCount) {
    batchNext = batchCount = 0;
    if (batchDrained) {
      batchDrained = false;
      return nullptr;
    }
    // The RECEIVE_BATCH packets are created once and reused by every later batch.
    if (batch.empty())
      for (int i = 0; i < RECEIVE_BATCH; ++i) batch.push_back(std::make_unique<Packet>(RECEIVE_SIZE));
    uint8_t* buffers[RECEIVE_BATCH];
    for (int i = 0; i < RECEIVE_BATCH; ++i) buffers[i] = batch[size_t(i)]->buffer;
    int n = socket.receiveMany(buffers, size_t(RECEIVE_SIZE), RECEIVE_BATCH, batchSizes, batchFrom);
    if (n < 0) {
      int code = socket.lastError();
      // Nothing waiting, or an earlier datagram bounced: no datagram, no error.
      if (code != UdpSocket::WSAEWOULDBLOCK && code != UdpSocket::WSAECONNRESET &&
          code != UdpSocket::WSAECONNREFUSED)
        NET_LOG("WARNING: recvfrom() failed with error %s.", KezNetwork::getWSAErrorString(code).c_str());
      return nullptr;
    }
    batchCount = n;
    batchDrained = n < RECEIVE_BATCH;
  }
  int i = batchNext++;
  // A negative size marks a datagram too large for the buffer; it is logged as a size error and
  // that call returns null.
  if (batchSizes[i] < 0) {
    NET_LOG("WARNING: recvfrom() failed with error %s.",
            KezNetwork::getWSAErrorString(UdpSocket::WSAEMSGSIZE).c_str());
    return nullptr;
  }
  Packet* p = batch[size_t(i)].get();
  resetForReading(p);
  p->address = NetAddress::fromEndpoint(batchFrom[i]);
  p->length = batchSizes[i];
  return p;
}

// Packets the connection owns, both the emulated receive packet and the batch packets, are kept;
// any other packet is deleted.
void NetConnection::releasePacket(Packet* packet) {
  if (packet == &receivePacket) return;
  for (const auto& own : batch)
    if (packet == own.get()) return;
  delete packet;
}

NetStats* NetConnection::currentStats() { return statsAt(NetClock::now()); }

// While `now` falls inside the newest record, that record is returned. Otherwise the newest record
// is added into `totals`, and a new record begins where it ended, not at `now`. When the span
// exceeds historyLength the oldest record is dropped, at most one per call.
NetStats* NetConnection::statsAt(double now) {
  if (!history.empty() && now <= history.back()->end) return history.back().get();
  double start = now;
  if (!history.empty()) {
    totals.add(*history.back());
    start = history.back()->end;
  }
  history.push_back(std::make_unique<NetStats>(start));
  if (history.back()->end - historyLength > history.front()->start) history.pop_front();
  return history.back().get();
}

void NetConnection::drawStats(int32_t NetStats::*counter, const char* label, const Rect& rect, FontQuad* font) const {
  constexpr uint32_t FRAME_COLOUR = 0xFF808080, LINE_COLOUR = 0xFF00FF00, TEXT_COLOUR = 0xFFFFFFFF;
  DebugLines frame;
  for (const Vector3& corner : {Vector3(rect.left, rect.top, 0.0f), Vector3(rect.right, rect.top, 0.0f),
                                Vector3(rect.right, rect.bottom, 0.0f), Vector3(rect.left, rect.bottom, 0.0f),
                                Vector3(rect.left, rect.top, 0.0f)})
    frame.add(corner, FRAME_COLOUR);
  frame.drawStrip();

  // Scales the graph so its peak sits at 80% of the height. For example, a largest value of 80
  // gives a top of 100, and a value of 40 is drawn 40% of the way up. The 0.001 floor avoids
  // dividing by zero when every value is 0.
  double largest = 0.001;
  for (const auto& record : history) largest = std::max(largest, double((*record).*counter));
  const double top = 1.25 * largest;
  DebugLines graph;
  const size_t n = history.size();
  for (size_t i = 0; i < n; ++i) {
    // One record alone spans the whole width.
    const float at = n > 1 ? float(i) / float(n - 1) : 0.0f;
    const float x = rect.left + (rect.right - rect.left) * at;
    const float y = rect.bottom + (rect.top - rect.bottom) * float(double((*history[i]).*counter) / top);
    graph.add(Vector3(x, y, 0.0f), LINE_COLOUR);
    // With a single record, a second point at the right edge turns it into a flat line across the
    // whole width.
    if (n == 1) graph.add(Vector3(rect.right, y, 0.0f), LINE_COLOUR);
  }
  graph.drawStrip();

  if (!font) return;
  font->drawTextAt(rect.left + 2.0f, rect.top - 2.0f, 0.0f, TEXT_COLOUR, FontQuad::NO_CACHE, label);
  // Labels the top-right corner with the scale's top value, truncated to an int.
  font->drawTextAt(rect.right - 2.0f, rect.top - 2.0f, 0.0f, TEXT_COLOUR, FontQuad::NO_CACHE | FontQuad::RIGHT,
                   Kez::format("%d", int(top)).c_str());
}
