#include "game/net/NetConnection.h"

#include <arpa/inet.h>

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezNetwork.h"
#include "game/net/NetClock.h"
#include "game/net/NetLog.h"

namespace {
// Socket set-up failures are fatal: the report names the Winsock error.
[[noreturn]] void socketFailure(int code, const char* statement, int line) {
  ErrorManager::error("Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d",
                      KezNetwork::getWSAErrorString(code).c_str(), statement, "NetConnection::NetConnection",
                      KEZ_FILE, line);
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

void NetConnection::open(const NetAddress& local, KezNetwork* net, bool emulateLocalhost) {
  address = local;
  network = net;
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
    if (!socket.bind(address.endpoint()))
      socketFailure(socket.lastError(), "bind(wsaSocket,address.getSockAddr(),sizeofSockAddr)", __LINE__);
    Ipv4Endpoint bound;
    if (socket.getLocalEndpoint(&bound)) address = NetAddress::fromEndpoint(bound);
    logOpen(Kez::format("Bound to address: %s.", address.toString().c_str()));
  }
  logOpen(Kez::format("Done."));
}

NetConnection::~NetConnection() {
  if (emulated && network) network->flushEmulatedPackets(address.endpoint());
  socket.close();
}

bool NetConnection::sendRaw(Packet* packet, const NetAddress& to) {
  packet->time = NetClock::now();
  int size = packet->size();
  bool sent;
  if (emulated) {
    // The same limit as a real datagram, so emulated games cannot rely on more.
    sent = size <= RECEIVE_SIZE;
    if (sent) network->enqueue(address.endpoint(), to.endpoint(), packet->buffer, uint32_t(size));
    else NET_LOG("WARNING: sendto() failed with error %s.", KezNetwork::getWSAErrorString(UdpSocket::WSAEMSGSIZE).c_str());
  } else {
    sent = socket.sendTo(packet->buffer, size_t(size), to.endpoint());
    if (!sent) NET_LOG("WARNING: sendto() failed with error %s.", KezNetwork::getWSAErrorString(socket.lastError()).c_str());
  }
  if (!sent) return false;
  NetStats* s = currentStats();
  s->packetsOut += 1;
  s->bytesOut += size + UDP_OVERHEAD;
  s->payloadBytesOut += size;
  return true;
}

Packet* NetConnection::receiveRaw() {
  Packet* p = &receivePacket;
  p->rewind();
  p->mode = Packet::READ;
  p->node = nullptr;
  p->sequence = -1;
  p->moreFollows = 0;
  int size;
  if (emulated) {
    Ipv4Endpoint from;
    uint32_t length = 0;
    if (!network->dequeueFor(&from, address.endpoint(), p->buffer, uint32_t(p->capacity), &length)) return nullptr;
    p->address = NetAddress::fromEndpoint(from);
    size = int(length);
  } else {
    Ipv4Endpoint from;
    size = socket.receiveFrom(p->buffer, size_t(p->capacity), &from);
    if (size < 0) {
      int code = socket.lastError();
      // Nothing waiting, or an earlier datagram bounced: no datagram, no error.
      if (code != UdpSocket::WSAEWOULDBLOCK && code != UdpSocket::WSAECONNRESET &&
          code != UdpSocket::WSAECONNREFUSED)
        NET_LOG("WARNING: recvfrom() failed with error %s.", KezNetwork::getWSAErrorString(code).c_str());
      return nullptr;
    }
    p->address = NetAddress::fromEndpoint(from);
  }
  p->length = size;
  p->time = NetClock::now();
  NetStats* s = currentStats();
  s->packetsIn += 1;
  s->bytesIn += size + UDP_OVERHEAD;
  s->payloadBytesIn += size;
  return p;
}

void NetConnection::releasePacket(Packet* packet) {
  if (packet != &receivePacket) delete packet;
}

NetStats* NetConnection::currentStats() {
  double now = NetClock::now();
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
