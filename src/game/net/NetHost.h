#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/net/NetAddress.h"
#include "game/net/Packet.h"
#include "game/net/PacketPool.h"

class NetConnection;
class Node;

// One end of the game protocol, server or client. Owns the peers, runs the
// connection handshake with control packets, cuts outgoing messages into
// sequenced, checksummed datagrams that carry acknowledgements and resend
// requests, files incoming datagrams with their peer, hands each complete
// message to processPacket and drops peers that fall silent. The network
// roles derive from it.
//
// Data datagram:  sender id (u32) | sequence (uint) | flag byte: bit 0 more
//   follows, then tag bits | ack (uint) | [tag 0: resend request (uint)] |
//   tag 1: length n (uint) | CRC-32 of the payload (u32) | n payload bytes
// Control packet: 0xFEFDFCFB (u32) | kind (u32) | fields of the kind
//   0 CONNECT_REQUEST: game name, version (f32), player name
//   1 ACCEPT: game name, version (f32), server id (u32), client id (u32)
//   2 REFUSAL: text         3 DISCONNECT: sender id (u32)
//
// Hostile input is dropped, never trusted: one payload and one resend
// request per datagram, at most CHUNK payload bytes, sequences only within
// RECEIVE_WINDOW ahead, acks only up to what was sent, the peer's port only
// from a datagram that passed the sequence and checksum checks, ACCEPT and
// REFUSAL only from the server the client asked (or, after a broadcast
// request, from any host at its port: the first ACCEPT's sender becomes the
// server).
// A repeated CONNECT_REQUEST from a peer that has sent no data datagram yet
// is answered with the same ACCEPT again, so a lost ACCEPT costs the client
// one retry.
class NetHost {
 public:
  static constexpr uint32_t CONTROL_HEAD = 0xFEFDFCFBu;
  static constexpr int CHUNK = 512;
  static constexpr int RECEIVE_WINDOW = 4096;
  static constexpr double RESEND_GUARD = 1.1;
  static constexpr double MIN_VERSION = 3.41;
  static constexpr const char* MIN_VERSION_TEXT = "3.41";
  static constexpr int MAX_GAME_NAME = 32;
  static constexpr int MAX_PLAYER_NAME = 16;
  enum ControlKind { CONNECT_REQUEST = 0, ACCEPT = 1, REFUSAL = 2, DISCONNECT = 3 };

  NetHost(int gameType, bool isServer);
  virtual ~NetHost();
  NetHost(const NetHost&) = delete;
  NetHost& operator=(const NetHost&) = delete;

  virtual void onConnected(Node*) {}
  virtual void onDisconnected(Node*) {}
  // One complete incoming message (deleted by the caller afterwards).
  virtual void processPacket(Packet*) {}
  virtual void reportFailure(const std::string& text);
  virtual void flush() {}

  // Takes the connection; with `owns` it is deleted with the host.
  void setConnection(NetConnection* c, bool owns);

  // Receives every waiting datagram, delivers complete messages, times out
  // silent peers.
  void poll();
  void send(Packet* payload, Node* node);
  void sendToAll(Packet* payload);
  // One datagram: built, sent and held until acknowledged.
  void sendPart(Packet* payload, Node* node, int offset, int count);
  void sendConnectRequest(const NetAddress& server);
  void sendAccept(Node* node);
  void sendRefusal(const NetAddress& to, const std::string& text);
  void sendDisconnect(Node* node);

  Node* addNode(Packet* request, const std::string& name);
  void removeNode(Node* node, bool notify);
  void removeAllNodes();
  // By id and, when given, the IPv4 address (ports not compared).
  Node* findNode(uint32_t id, const NetAddress* address) const;
  Node* findNodeByAddress(const NetAddress& address) const;
  Node* findNodeByUID(uint32_t id) const;
  int getNodeCount() const;
  bool isFull() const { return getNodeCount() >= maxNodes; }
  bool isNameTaken(const std::string& name) const;
  Node* nodeAt(int i) const { return nodes[size_t(i)].get(); }

  void serviceInPacket(Packet* p);
  void serviceInPacketSpecial(Packet* p);
  void serviceInPacketNormal(Packet* p, uint32_t senderId);

  NetConnection* connection = nullptr;
  uint8_t ownsConnection = 0;
  uint32_t hostUID = 0;
  int32_t gameType = 0;
  // Datagrams and messages for reuse; outlives the nodes, which give theirs back.
  PacketPool pool;
  std::vector<std::unique_ptr<Node>> nodes;
  int32_t maxNodes = 0;
  double timeout = 5.0;
  std::deque<Packet*> inQready;
  uint8_t isServer = 0;
  Packet header{65536};
  std::string gameName;
  double version = 0.0;
  // The server a client asked to join; only it may accept or refuse.
  NetAddress serverAddress;
  bool serverAddressSet = false;
  // The client asked a broadcast address (a local-network search): ACCEPT
  // and REFUSAL are taken from any host at that port, and the host of the
  // first ACCEPT becomes the server. Client::start clears it when the
  // address asked is no broadcast address.
  bool bServerByBroadcast = false;

 private:
  // The datagram of count payload bytes from offset (fewer for the last
  // part), numbered for the node; from the pool, owned by the caller.
  Packet* buildPart(Packet* payload, Node* node, int offset, int count);
  void countDropped();
  // A client's answer may come from `from`: the server it asked, or, while
  // it searches by broadcast, any host at the port asked.
  bool isFromServerAsked(const NetAddress& from) const;
  // Reads the game name of a CONNECT_REQUEST or ACCEPT. A name of another
  // game is answered with a refusal; a malformed one is counted as dropped.
  // True when the handshake may go on.
  bool readCompatibleGameName(Packet* p);
  void sendControl(Packet* p, const NetAddress& to);
  void beginControl(Packet* p, uint32_t kind);

  // The datagrams of the message being sent (kept so sending allocates nothing).
  std::vector<Packet*> parts;
};
