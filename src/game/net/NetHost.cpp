/*
 * Implements NetHost's send and receive paths. send cuts a message into parts that buildPart
 * writes into the shared header packet and copies into pooled datagrams; they leave together
 * through the connection and stay on the node until acknowledged. Control packets start with
 * CONTROL_HEAD, are built fresh and are deleted right after sending. poll drives reception:
 * serviceInPacket routes master-server datagrams to the NetGameInfo callback, control packets to
 * serviceInPacketSpecial and the rest to serviceInPacketNormal; then messages queued in inQready
 * go to processPacket and back to the pool, and silent peers are removed.
 */
#include "game/net/NetHost.h"

#include <cstdlib>
#include <cstring>

#include "game/net/NetClock.h"
#include "game/net/NetConnection.h"
#include "game/net/NetGameInfo.h"
#include "game/net/NetLog.h"
#include "game/net/NetText.h"
#include "game/net/Node.h"

namespace {
// Little-endian whatever the host order: CONTROL_HEAD goes out as the bytes FB FC FD FE.
void writeU32(Packet* p, uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  p->doBytes(b, 4);
}

// Inverse of writeU32; callers check p->failed() after reading.
uint32_t readU32(Packet* p) {
  uint8_t b[4];
  p->doBytes(b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
}  // namespace

// The version is parsed from text: "3.51" gives 3.51, and text strtod cannot read gives 0.
NetHost::NetHost(int type, bool server) : gameType(type), isServer(server ? 1 : 0) {
  NET_LOG("Creating %s host...", server ? "SERVER" : "CLIENT");
  gameName = netGameInfo().gameName;
  version = std::strtod(netGameInfo().versionText.c_str(), nullptr);
}

// removeAllNodes sends a DISCONNECT to each peer, so it needs the connection to still exist;
// queued messages go back to the pool, which outlives them.
NetHost::~NetHost() {
  if (connection) removeAllNodes();
  nodes.clear();
  if (ownsConnection) delete connection;
  connection = nullptr;
  for (Packet* p : inQready) pool.give(p);
  inQready.clear();
}

void NetHost::setConnection(NetConnection* c, bool owns) {
  connection = c;
  ownsConnection = owns ? 1 : 0;
}

void NetHost::reportFailure(const std::string& message) {
  const char* side = isServer ? "SERVER" : "CLIENT";
  NET_LOG("%s failure: %s", side, message.c_str());
  if (netGameInfo().showFailure) netGameInfo().showFailure(Kez::format("%s failure: %s", side, message.c_str()));
}

void NetHost::countDropped() {
  // Without a connection nothing is counted.
  if (connection) connection->currentStats()->dropped += 1;
}

// ---------------------------------------------------------------- sending

void NetHost::send(Packet* payload, Node* node) {
  int size = payload->size();
  // Splits into near-equal parts of at most CHUNK bytes: 1200 bytes gives 1200/(2+1)+1 = 401, so
  // parts of 401, 401 and 398; 512 bytes gives 257 and 255; 0 bytes gives chunk 1.
  int chunk = size / (size / CHUNK + 1) + 1;
  int offset = 0;
  // The datagrams of one message leave together, in one system call where
  // the system allows it.
  parts.clear();
  // A do-while, so an empty message still sends one datagram with a zero-length payload.
  do {
    parts.push_back(buildPart(payload, node, offset, chunk));
    offset += chunk;
  } while (offset < size);
  connection->sendRawMany(parts.data(), int(parts.size()), node->address);
  // Every part is held by the node whether or not the system took it, so a later resend request
  // can still find it.
  for (Packet* datagram : parts) node->addUnacked(datagram);
  parts.clear();
}

void NetHost::sendToAll(Packet* payload) {
  for (size_t i = 0; i < nodes.size(); ++i) send(payload, nodes[i].get());
}

void NetHost::sendPart(Packet* payload, Node* node, int offset, int count) {
  Packet* datagram = buildPart(payload, node, offset, count);
  connection->sendRaw(datagram, node->address);
  node->addUnacked(datagram);
}

// header is scratch shared by every part and rewound each time. The sequence is pre-incremented
// per datagram, so a node's first datagram is numbered 1, which the receiver needs because it
// rejects anything at or below its sequenceIn.
Packet* NetHost::buildPart(Packet* payload, Node* node, int offset, int count) {
  int size = payload->size();
  header.moreFollows = 1;
  // The last part is clipped to what is left: offset 802 of 1200 with count 401 gives 398, and
  // moreFollows stays 0.
  if (offset + count >= size) {
    header.moreFollows = 0;
    count = size - offset;
  }
  header.rewind();
  header.mode = Packet::WRITE;
  header.node = node;
  header.address = node->address;
  writeU32(&header, hostUID);
  header.sequence = ++node->sequenceOut;
  header.doHeader();
  // node->sequenceIn goes out as the acknowledgement.
  header.doUInt(&node->sequenceIn);
  // A resend request rides only on the first part of a message, so each datagram carries at most
  // one.
  if (offset == 0) {
    int32_t request = node->getResendRequest();
    if (request > 0) {
      uint8_t tag = 0;
      header.doBit(&tag, 0);
      header.doUInt(&request);
    }
  }
  uint8_t tag = 1;
  header.doBit(&tag, 0);
  header.doUInt(&count);
  writeU32(&header, payload->checksum(offset, count));
  // Sized exactly for the header plus this slice; concatTo writes the header followed by the
  // payload bytes.
  Packet* datagram = pool.take(header.size() + count);
  header.concatTo(payload, offset, count, datagram);
  return datagram;
}

void NetHost::beginControl(Packet* p, uint32_t kind) {
  writeU32(p, CONTROL_HEAD);
  writeU32(p, kind);
}

// Control packets are sent once, with no acknowledgement or resend.
void NetHost::sendControl(Packet* p, const NetAddress& to) {
  connection->sendRaw(p, to);
  delete p;
}

void NetHost::sendConnectRequest(const NetAddress& server) {
  // Recorded so that isFromServerAsked takes ACCEPT and REFUSAL only from this address.
  serverAddress = server;
  serverAddressSet = true;
  Packet* p = new Packet(65536);
  beginControl(p, CONNECT_REQUEST);
  std::string name = gameName;
  p->doCString(&name, -1);
  double v = version;
  // Travels as a 32-bit float, so receivers allow 0.001 of slack.
  p->doFloat32(&v);
  std::string player = netGameInfo().playerName;
  p->doCString(&player, -1);
  sendControl(p, server);
}

void NetHost::sendAccept(Node* node) {
  Packet* p = new Packet(65536);
  beginControl(p, ACCEPT);
  std::string name = gameName;
  p->doCString(&name, -1);
  double v = version;
  p->doFloat32(&v);
  writeU32(p, hostUID);
  // The client adopts this id as its own hostUID and starts its data datagrams with it.
  writeU32(p, node->nodeUID);
  sendControl(p, node->address);
}

void NetHost::sendRefusal(const NetAddress& to, const std::string& message) {
  Packet* p = new Packet(65536);
  beginControl(p, REFUSAL);
  std::string t = message;
  p->doCString(&t, -1);
  sendControl(p, to);
}

void NetHost::sendDisconnect(Node* node) {
  Packet* p = new Packet(65536);
  beginControl(p, DISCONNECT);
  writeU32(p, hostUID);
  sendControl(p, node->address);
}

// ---------------------------------------------------------------- peers

Node* NetHost::addNode(Packet* request, const std::string& requestedName) {
  // flush runs before the new node joins the list.
  flush();
  nodes.push_back(std::make_unique<Node>(this));
  Node* node = nodes.back().get();
  node->address = request->address;
  std::string base = requestedName.empty() ? "Anonymous" : requestedName;
  std::string candidate = base;
  // A taken name gets a suffix: "Bob" becomes "Bob-1", then "Bob-2"; at most 15 suffixes are
  // tried, and the last one tried is kept.
  for (int i = 1; i <= 15 && isNameTaken(candidate); ++i) candidate = Kez::format("%s-%d", base.c_str(), i);
  node->name = candidate;
  return node;
}

// Order matters: onDisconnected still sees a live node, its queued messages are returned before
// their node pointer goes stale, and erasing the node destroys it last.
void NetHost::removeNode(Node* node, bool notify) {
  if (notify) sendDisconnect(node);
  onDisconnected(node);
  for (auto it = inQready.begin(); it != inQready.end();) {
    if ((*it)->node == node) {
      pool.give(*it);
      it = inQready.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    if (it->get() == node) {
      nodes.erase(it);
      break;
    }
  }
}

void NetHost::removeAllNodes() {
  while (!nodes.empty()) removeNode(nodes.front().get(), true);
}

Node* NetHost::findNode(uint32_t id, const NetAddress* address) const {
  for (const auto& n : nodes)
    if (n->nodeUID == id && (!address || n->address.sameIP(*address))) return n.get();
  return nullptr;
}

Node* NetHost::findNodeByAddress(const NetAddress& address) const {
  for (const auto& n : nodes)
    if (n->address == address) return n.get();
  return nullptr;
}

Node* NetHost::findNodeByUID(uint32_t id) const { return findNode(id, nullptr); }

// For gameType 4 the count is 1 whatever the list holds, which isFull also uses.
int NetHost::getNodeCount() const { return gameType == 4 ? 1 : int(nodes.size()); }

bool NetHost::isNameTaken(const std::string& name) const {
  for (const auto& n : nodes)
    if (n->name == name) return true;
  return false;
}

bool NetHost::readCompatibleGameName(Packet* p) {
  std::string name;
  p->doCString(&name, MAX_GAME_NAME);
  if (p->failed()) {
    countDropped();
    return false;
  }
  // Any name containing "Qmx" counts as compatible, such as "Qmxdemo".
  if (name.find("Qmx") == std::string::npos) {
    // Part of the control handler: its lines carry the handler's name.
    NetLog::console(isServer, "NetHost::serviceInPacketSpecial",
                    Kez::format("Incompatible games (%s vs %s).", gameName.c_str(), name.c_str()));
    sendRefusal(p->address, netText(212));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- receiving

bool NetHost::isFromServerAsked(const NetAddress& from) const {
  if (!serverAddressSet) return false;
  // While searching by broadcast, only the port must match the one asked.
  return from == serverAddress || (bServerByBroadcast && from.getPort() == serverAddress.getPort());
}

void NetHost::poll() {
  while (Packet* p = connection->receive()) {
    serviceInPacket(p);
    // Released before the next receive, since the connection may hand out its own receive packet
    // again.
    connection->releasePacket(p);
  }
  while (!inQready.empty()) {
    Packet* message = inQready.front();
    inQready.pop_front();
    processPacket(message);
    pool.give(message);
  }
  double now = NetClock::now();
  // The index advances only when nothing was erased, because erasing shifts the next node into
  // slot i.
  for (size_t i = 0; i < nodes.size();) {
    // With timeout 5.0, a peer last heard at t=100 is removed by the first poll after t=105,
    // without a DISCONNECT.
    if (nodes[i]->lastHeard + timeout < now) removeNode(nodes[i].get(), false);
    else ++i;
  }
}

void NetHost::serviceInPacket(Packet* p) {
  const NetGameInfo& info = netGameInfo();
  // An IP of 0 means no master server is set; its datagrams bypass every protocol check.
  if (info.masterServer.getIP() != 0 && p->address == info.masterServer) {
    if (info.onMasterServerPacket) info.onMasterServerPacket(p);
    return;
  }
  // Too short to hold a sender id or marker: ignored and not counted as dropped.
  if (p->size() < 4) return;
  uint32_t head = readU32(p);
  if (head == CONTROL_HEAD) serviceInPacketSpecial(p);
  else serviceInPacketNormal(p, head);
}

void NetHost::serviceInPacketSpecial(Packet* p) {
  if (p->remaining() < 4) return;
  uint32_t kind = readU32(p);
  std::string from = p->address.toString();
  // break means a malformed or misdirected packet and is counted as dropped below; return means
  // handled or deliberately ignored.
  switch (kind) {
    case CONNECT_REQUEST: {
      if (!isServer) return;
      NET_CONSOLE(isServer, "New Connect attempt from %s", from.c_str());
      if (Node* known = findNodeByAddress(p->address)) {
        // Neither a data datagram nor a queued incoming part has arrived from this peer yet.
        if (known->sequenceIn == 0 && known->inQarrived.empty()) {
          // Nothing has come from the peer since it was accepted, so its
          // ACCEPT may have been lost: it gets the same ACCEPT again.
          NET_LOG("Sending ACCEPT again to %s", from.c_str());
          sendAccept(known);
        } else {
          NET_LOG("%s already exists", from.c_str());
        }
        return;
      }
      // Fullness is checked before reading anything, so a full server refuses even a malformed
      // request.
      if (isFull()) {
        NET_LOG("Sending FULL to %s", from.c_str());
        sendRefusal(p->address, netText(211));
        return;
      }
      if (!readCompatibleGameName(p)) return;
      double v = 0;
      p->doFloat32(&v);
      if (p->failed()) break;
      // The slack absorbs float rounding: 3.41 may arrive as 3.4099998 and still pass.
      if (v + 0.001 < MIN_VERSION) {
        sendRefusal(p->address, Kez::format(netText(213).c_str(), MIN_VERSION_TEXT, v));
        return;
      }
      std::string player;
      p->doCString(&player, MAX_PLAYER_NAME);
      if (p->failed()) break;
      NET_CONSOLE(isServer, "Accepting connection...");
      Node* node = addNode(p, player);
      sendAccept(node);
      NET_CONSOLE(isServer, "Done.");
      onConnected(node);
      return;
    }
    case ACCEPT: {
      if (isServer) return;
      if (!isFromServerAsked(p->address)) break;
      NET_LOG("%s: Connection acccepted by %s", "CLIENT", from.c_str());
      if (isFull()) return;
      if (findNodeByAddress(p->address)) {
        NET_LOG("%s already exists", from.c_str());
        return;
      }
      if (!readCompatibleGameName(p)) return;
      double v = 0;
      p->doFloat32(&v);
      uint32_t serverId = readU32(p);
      uint32_t assignedId = readU32(p);
      if (p->failed()) break;
      if (v + 0.001 < MIN_VERSION) {
        reportFailure(Kez::format(netText(214).c_str(), MIN_VERSION_TEXT, v));
        return;
      }
      if (bServerByBroadcast) {
        // This host answered the search: it is the server from now on.
        serverAddress = p->address;
        bServerByBroadcast = false;
      }
      Node* node = addNode(p, "ServerPlayer");
      node->nodeUID = serverId;
      // From here on the server's findNode matches this client's data datagrams by this id.
      hostUID = assignedId;
      onConnected(node);
      return;
    }
    case REFUSAL: {
      // Only the server a client asked (or, while it searches, a host at the
      // port asked) may refuse it; a server is never refused. A refusal leaves
      // the search open: another host may still accept.
      if (isServer || !isFromServerAsked(p->address)) break;
      std::string message;
      p->doCString(&message, -1);
      if (p->failed()) break;
      reportFailure(message);
      return;
    }
    case DISCONNECT: {
      NET_LOG("%s: New DISCONNECT notify from %s", isServer ? "SERVER" : "CLIENT", from.c_str());
      if (p->remaining() < 4) return;
      uint32_t id = readU32(p);
      // Both the id and the sender's IP must match a node.
      if (Node* node = findNode(id, &p->address)) removeNode(node, false);
      return;
    }
    default:
      return;
  }
  countDropped();
}

void NetHost::serviceInPacketNormal(Packet* p, uint32_t senderId) {
  Node* node = findNode(senderId, &p->address);
  if (!node) {
    countDropped();
    return;
  }
  p->node = node;
  p->doHeader();
  if (p->failed()) {
    countDropped();
    return;
  }
  // Duplicates and old datagrams are ignored without counting.
  if (p->sequence <= node->sequenceIn) return;  // duplicate or old
  // With sequenceIn 100 only 101 to 4196 pass; the 64-bit sum cannot overflow.
  if (int64_t(p->sequence) > int64_t(node->sequenceIn) + RECEIVE_WINDOW) {
    countDropped();
    return;
  }
  int32_t ack = 0;
  p->doUInt(&ack);
  if (p->failed()) {
    countDropped();
    return;
  }
  // An ack beyond anything sent is counted as dropped, but the rest of the datagram is still read.
  if (ack <= node->sequenceOut) {
    node->ackedByPeer = ack;
    node->processAcks();
  } else {
    countDropped();
  }
  bool resendSeen = false;
  while (p->remaining() > 0) {
    uint8_t tag = 0;
    p->doBit(&tag, 0);
    if (p->failed()) break;
    if (tag == 0) {
      // The sender asks for at most one missing datagram per datagram.
      if (resendSeen) break;
      resendSeen = true;
      connection->currentStats()->resendRequests += 1;
      int32_t missing = 0;
      p->doUInt(&missing);
      if (p->failed()) break;
      Packet* unacked = node->findUnacked(missing);
      // Resent only once the datagram is older than 1.1 pings: with ping 0.2 and time 10.0, not
      // before 10.22.
      if (unacked && NetClock::now() > unacked->time + RESEND_GUARD * node->ping) {
        if (connection->sendRaw(unacked, node->address)) connection->currentStats()->resends += 1;
      }
      continue;
    }
    int32_t length = 0;
    p->doUInt(&length);
    uint32_t crc = readU32(p);
    if (p->failed() || length > p->remaining() || length > CHUNK) break;
    // A bad checksum ends the datagram before the peer's port is moved, and is logged rather than
    // counted.
    if (p->checksum(p->tell(), length) != crc) {
      NET_CONSOLE(isServer, "WARNING: received corrupt packet contents (from=%s, sequence=%d)",
                  p->address.toString().c_str(), p->sequence);
      return;
    }
    Packet* payload = pool.take(length);
    p->extractTo(length, payload);
    // Only a datagram that passed the sequence and checksum checks moves the peer's port.
    node->address.setPort(p->address.getPort());
    if (!node->newIncoming(payload)) {
      NET_LOG("Dropping %s: a message exceeds %d bytes.", node->address.toString().c_str(), Node::MAX_MESSAGE_SIZE);
      countDropped();
      // The peer is told and removed, and node must not be used afterwards.
      removeNode(node, true);
    }
    // One payload per datagram: anything after it is ignored.
    return;
  }
  // Reached when no payload was found: a failed read or leftover bytes count as dropped, while a
  // datagram carrying only an ack and a resend request does not.
  if (p->failed() || p->remaining() > 0) countDropped();
}
