// The datagram layer: the bytes of a data datagram, the handshake, message
// fragmenting and reassembly, resend requests, ping, time-out, statistics,
// the emulation queue and real loopback sockets, and hostile datagrams.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <numeric>
#include <unistd.h>

#include "game/core/Global.h"
#include "game/net/Client.h"
#include "language/Language.h"
#include "support/LiveEngine.h"
#include "support/NetTestKit.h"

namespace {
std::string packetBytes(const Packet& p) { return std::string(reinterpret_cast<const char*>(p.buffer), size_t(p.size())); }

// Takes the next queued datagram for an endpoint straight off the queue.
bool takeDatagram(KezNetwork& emu, const NetAddress& to, std::string* bytes, Ipv4Endpoint* from = nullptr) {
  // Static and reused, so each call's bytes must be copied out before the next call. 65536 bytes
  // hold any datagram the queue takes.
  static uint8_t buffer[65536];
  Ipv4Endpoint f;
  uint32_t n = 0;
  // Fails when nothing is queued for `to`. A datagram taken here is gone from the queue, so the
  // host under test never receives it unless it is injected again.
  if (!emu.dequeueFor(&f, to.endpoint(), buffer, sizeof buffer, &n)) return false;
  bytes->assign(reinterpret_cast<char*>(buffer), n);
  if (from) *from = f;
  return true;
}

// A server and a connected client on one emulation queue.
struct Pair {
  DrivenClock clock;
  // Members are built in declaration order, so the clock and the queue exist before the two hosts
  // that use them.
  KezNetwork emu;
  RecordingHost server{true, &emu};
  RecordingHost client{false, &emu};

  void connect(const std::string& player = "Bob") {
    // The connect request carries this global player name.
    netGameInfo().playerName = player;
    client.sendConnectRequest(server.address());
    // One poll each is enough on the emulation queue: the server answers the request, and the
    // client takes the ACCEPT.
    server.poll();
    client.poll();
  }
  // Both sides poll until the queue is quiet, each sending an empty message
  // per round (as the roles do every tick) so acks and resend requests flow.
  void exchange(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) {
      // 50 ms per round lets timers move without reaching the five-second time-out.
      clock.advance(0.05);
      server.poll();
      client.poll();
      auto empty = payloadOf("");
      server.sendToAll(empty.get());
      client.sendToAll(empty.get());
    }
    server.poll();
    client.poll();
  }
  // Drops the empty messages that exchange() itself sends.
  std::vector<std::string> nonEmpty(const std::vector<std::string>& m) {
    std::vector<std::string> out;
    for (const auto& s : m)
      if (!s.empty()) out.push_back(s);
    return out;
  }
};

// A control packet as a peer would write it.
std::string control(uint32_t kind, const std::string& game, double version, const std::string& player) {
  Packet p(0);
  // The 8-byte head is the magic, then the kind and three zero bytes. These tests use kind 0 for a
  // connect request, 1 for an ACCEPT and 2 for a REFUSAL.
  uint8_t head[8] = {0xFB, 0xFC, 0xFD, 0xFE, uint8_t(kind), 0, 0, 0};
  p.doBytes(head, 8);
  std::string g = game;
  p.doCString(&g, -1);
  // The version travels as a 4-byte float.
  p.doFloat32(&version);
  std::string n = player;
  p.doCString(&n, -1);
  return packetBytes(p);
}

// A REFUSAL as a peer would write it.
std::string refusal(const std::string& text) {
  Packet p(0);
  uint8_t head[8] = {0xFB, 0xFC, 0xFD, 0xFE, 2, 0, 0, 0};
  p.doBytes(head, 8);
  std::string t = text;
  p.doCString(&t, -1);
  return packetBytes(p);
}

void inject(KezNetwork& emu, const Ipv4Endpoint& from, const NetAddress& to, const std::string& bytes) {
  // Enqueued straight onto the emulation queue, skipping the hosts' send path, so the tests can
  // craft, replay or drop datagrams.
  emu.enqueue(from, to.endpoint(), bytes.data(), uint32_t(bytes.size()));
}

// A data datagram as a peer would write it: one payload and no resend request.
std::string dataDatagram(uint32_t senderId, int32_t sequence, int32_t ack, std::string payload, bool more = false) {
  Packet p(0);
  // The sender's id comes first, little-endian.
  uint8_t id[4] = {uint8_t(senderId), uint8_t(senderId >> 8), uint8_t(senderId >> 16), uint8_t(senderId >> 24)};
  p.doBytes(id, 4);
  // doHeader writes these two fields, so they must be set before it is called.
  p.sequence = sequence;
  p.moreFollows = more ? 1 : 0;
  p.doHeader();
  p.doUInt(&ack);
  uint8_t tag = 1;
  // The tag bit is 1 for the single payload entry.
  p.doBit(&tag, 0);
  int32_t n = int32_t(payload.size());
  p.doUInt(&n);
  // The CRC-32 covers only the payload and goes out little-endian before it. An empty payload has
  // CRC 0 and adds no bytes.
  uint32_t crc = Packet::crc32(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
  uint8_t c[4] = {uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)};
  p.doBytes(c, 4);
  if (n > 0) p.doBytes(payload.data(), n);
  return packetBytes(p);
}
}  // namespace

TEST(NetHostWire, DataDatagramOfAbc) {
  Pair t;
  t.connect();
  ASSERT_EQ(t.server.nodes.size(), 1u);
  // Changed after the handshake, so the expected datagram starts with this id, little-endian.
  t.server.hostUID = 0x11223344;
  auto abc = payloadOf("abc");
  t.server.send(abc.get(), t.server.nodeAt(0));
  std::string wire;
  ASSERT_TRUE(takeDatagram(t.emu, t.client.address(), &wire));
  // Id 44 33 22 11, then sequence 01, a flag byte 02, ack 00 and length 03. Then come the CRC-32
  // of "abc" (c2 41 24 35) and the payload.
  EXPECT_EQ(wire, std::string("\x44\x33\x22\x11\x01\x02\x00\x03\xC2\x41\x24\x35"
                              "abc",
                              15));
}

TEST(NetHostHandshake, AcceptedClientLearnsIds) {
  Pair t;
  NetLogCapture log;
  t.connect("Bob");
  ASSERT_EQ(t.server.nodes.size(), 1u);
  ASSERT_EQ(t.client.nodes.size(), 1u);
  EXPECT_EQ(t.server.connected, 1);
  EXPECT_EQ(t.client.connected, 1);
  EXPECT_EQ(t.server.nodeAt(0)->name, "Bob");
  // Each side names its peer: the server takes the client's player name, and the client sees
  // "ServerPlayer".
  EXPECT_EQ(t.client.nodeAt(0)->name, "ServerPlayer");
  // Each side learns the id the other uses for itself.
  EXPECT_EQ(t.client.nodeAt(0)->nodeUID, t.server.hostUID);
  EXPECT_EQ(t.client.hostUID, t.server.nodeAt(0)->nodeUID);
  EXPECT_TRUE(log.contains("S       NetHost::serviceInPacketSpecial |   New Connect attempt from 127.0.0.1:2"));
  EXPECT_TRUE(log.contains("Connection acccepted by 127.0.0.1:1"));

  // Messages both ways.
  auto hello = payloadOf("hello");
  t.client.sendToAll(hello.get());
  auto world = payloadOf("world");
  t.server.sendToAll(world.get());
  t.exchange(1);
  EXPECT_EQ(t.nonEmpty(t.server.messages), std::vector<std::string>{"hello"});
  EXPECT_EQ(t.nonEmpty(t.client.messages), std::vector<std::string>{"world"});

  // A repeated request from a known address is ignored.
  t.client.sendConnectRequest(t.server.address());
  t.server.poll();
  EXPECT_EQ(t.server.nodes.size(), 1u);
  EXPECT_TRUE(log.contains("127.0.0.1:2 already exists"));
}

TEST(NetHostHandshake, RefusalsAndNames) {
  struct Case {
    const char* what;
    std::string game;
    double version;
    int existing;  // players already in a 2-player server
    std::string refusal;
  } cases[] = {
      {"full", "Qmxdemo", 3.51, 2, "Server is full."},
      {"wrong game", "Othergame", 3.51, 0, "Incompatible game."},
      {"too old", "Qmxdemo", 3.40, 0, "You need at least version 3.41 of the game (you have 3.40)."},
      {"just new enough", "Qmxdemo", 3.4095, 0, ""},
      {"exactly the minimum", "QmxTest", 3.41, 0, ""},
  };
  for (const Case& c : cases) {
    DrivenClock clock;
    NetLogCapture log;
    KezNetwork emu;
    RecordingHost server(true, &emu);
    server.maxNodes = 2;
    for (int i = 0; i < c.existing; ++i) {
      // Each existing player comes from its own port, 500 + i, and takes one of the two slots.
      inject(emu, {htonl(0x7F000001), uint16_t(500 + i)}, server.address(), control(0, "Qmxdemo", 3.51, "P"));
      server.poll();
    }
    RecordingHost client(false, &emu);
    // The client must know its server's address, since it only takes an ACCEPT or REFUSAL from
    // that address.
    client.serverAddress = server.address();
    client.serverAddressSet = true;
    // The request appears to come from the client's own endpoint, with the case's game and
    // version.
    inject(emu, client.address().endpoint(), server.address(), control(0, c.game, c.version, "Ann"));
    server.poll();
    client.poll();
    if (c.refusal.empty()) {
      EXPECT_EQ(client.nodes.size(), 1u) << c.what;
      EXPECT_TRUE(client.failures.empty()) << c.what;
    } else {
      EXPECT_EQ(client.nodes.size(), 0u) << c.what;
      EXPECT_EQ(client.failures, std::vector<std::string>{c.refusal}) << c.what;
      EXPECT_EQ(int(server.nodes.size()), c.existing) << c.what;
    }
    if (c.game != "Qmxdemo" && c.game != "QmxTest") {
      EXPECT_TRUE(log.contains("S       NetHost::serviceInPacketSpecial |   Incompatible games (Qmxdemo vs " + c.game +
                               ").")) << c.what;
    }
  }
}

TEST(NetHostHandshake, DuplicateNamesAreNumbered) {
  DrivenClock clock;
  KezNetwork emu;
  RecordingHost server(true, &emu);
  server.maxNodes = 20;
  // An empty name becomes "Anonymous", and a repeated name gets "-1", "-2" and so on in arrival
  // order.
  const char* names[] = {"Bob", "Bob", "Bob", "", ""};
  for (int i = 0; i < 5; ++i) {
    inject(emu, {htonl(0x7F000001), uint16_t(900 + i)}, server.address(), control(0, "Qmxdemo", 3.51, names[i]));
    server.poll();
  }
  ASSERT_EQ(server.nodes.size(), 5u);
  const char* expected[] = {"Bob", "Bob-1", "Bob-2", "Anonymous", "Anonymous-1"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(server.nodeAt(i)->name, expected[i]);
  // A name over 16 bytes is malformed: no peer, no crash.
  inject(emu, {htonl(0x7F000001), 999}, server.address(), control(0, "Qmxdemo", 3.51, std::string(17, 'n')));
  server.poll();
  EXPECT_EQ(server.nodes.size(), 5u);
}

TEST(NetHostHandshake, OldServerIsReportedNotJoined) {
  DrivenClock clock;
  KezNetwork emu;
  RecordingHost client(false, &emu);
  Ipv4Endpoint fakeServer{htonl(0x7F000001), 4242};
  client.serverAddress = NetAddress::fromEndpoint(fakeServer);
  client.serverAddressSet = true;
  Packet p(0);
  std::string accept = control(1, "Qmxdemo", 3.30, "");
  // An empty name is a single length byte, so dropping the last byte removes the name, and the
  // eight bytes after it complete the ACCEPT.
  accept.resize(accept.size() - 1);  // no player name in an ACCEPT
  accept += std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8);
  inject(emu, fakeServer, client.address(), accept);
  client.poll();
  EXPECT_EQ(client.nodes.size(), 0u);
  // The client checks the server's version too and refuses one below 3.41.
  EXPECT_EQ(client.failures, std::vector<std::string>{"Server must be at least version 3.41 of the game (it's 3.30)."});
}

TEST(NetHostMessages, FragmentSizes) {
  struct Case {
    int size;
    std::vector<int> parts;
  } cases[] = {
      {0, {0}}, {511, {511}}, {512, {257, 255}}, {1000, {501, 499}}, {1023, {512, 511}}, {1024, {342, 342, 340}},
  };
  // The cases fit count = size/512 + 1 parts, each size/count + 1 bytes, with the last part taking
  // the rest. For example 512 gives 2 parts of 257 and 255, and 1024 gives 3 parts of 342, 342 and
  // 340.
  for (const Case& c : cases) {
    Pair t;
    t.connect();
    std::string message;
    for (int i = 0; i < c.size; ++i) message += char(i * 7 + 1);
    auto p = payloadOf(message);
    t.server.sendToAll(p.get());
    Node* toClient = t.server.nodeAt(0);
    // The fragments stay in outQunacked until the client acknowledges them.
    ASSERT_EQ(toClient->outQunacked.size(), c.parts.size()) << c.size;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      Packet* d = toClient->outQunacked[i];
      EXPECT_EQ(d->moreFollows, i + 1 < c.parts.size() ? 1 : 0);
      // The payload is the tail of the datagram.
      std::string wire = packetBytes(*d);
      // The part's expected slice starts at the sum of the earlier part sizes.
      EXPECT_EQ(wire.substr(wire.size() - size_t(c.parts[i])),
                message.substr(size_t(std::accumulate(c.parts.begin(), c.parts.begin() + long(i), 0)),
                               size_t(c.parts[i])))
          << c.size << " part " << i;
    }
    t.client.poll();
    ASSERT_EQ(t.client.messages.size(), 1u) << c.size;
    // The client joins the fragments back into one message.
    EXPECT_EQ(t.client.messages[0], message) << c.size;
  }
}

TEST(NodeOrder, ArrivalsGapsAndDuplicates) {
  DrivenClock clock;
  KezNetwork emu;
  RecordingHost host(true, &emu);
  Node node(&host);
  // A bare read-mode datagram with a chosen sequence, standing for a received part. newIncoming
  // takes the pointer.
  auto part = [](int seq, const std::string& bytes, bool more) {
    Packet* p = Packet::fromBytes(bytes.data(), int(bytes.size()));
    p->sequence = seq;
    p->moreFollows = more ? 1 : 0;
    return p;
  };
  // 1 (more), 3 (last) wait for 2; 3 arriving before 2 is not counted, 2 is.
  EXPECT_TRUE(node.newIncoming(part(1, "ab", true)));
  EXPECT_TRUE(node.newIncoming(part(3, "ef", false)));
  EXPECT_EQ(host.connection->currentStats()->outOfOrder, 0);
  EXPECT_TRUE(node.newIncoming(part(3, "ef", false)));  // duplicate: deleted
  EXPECT_EQ(host.inQready.size(), 0u);
  EXPECT_TRUE(node.newIncoming(part(2, "cd", true)));
  EXPECT_EQ(host.connection->currentStats()->outOfOrder, 1);
  ASSERT_EQ(host.inQready.size(), 1u);
  Packet* m = host.inQready.front();
  EXPECT_EQ(packetBytes(*m), "abcdef");
  EXPECT_EQ(m->sequence, 1) << "a joined message keeps its first datagram's header";
  EXPECT_EQ(m->mode, Packet::READ);
  // sequenceIn moves to the last sequence delivered in order.
  EXPECT_EQ(node.sequenceIn, 3);

  // Resend requests cycle through the gaps.
  Node gaps(&host);
  gaps.sequenceIn = 4;
  // With no gap there is nothing to request, so the call returns 0.
  EXPECT_EQ(gaps.getResendRequest(), 0);
  for (int s : {6, 9, 10}) gaps.insertBySequence(gaps.inQarrived, part(s, "x", false));
  std::vector<int> requests;
  for (int i = 0; i < 5; ++i) requests.push_back(gaps.getResendRequest());
  // With 4 delivered and 6, 9 and 10 waiting, the gaps are 5, 7 and 8. Each call names the next
  // gap and wraps around.
  EXPECT_EQ(requests, (std::vector<int>{5, 7, 8, 5, 7}));
}

TEST(NodeOrder, ReassemblyIsCapped) {
  DrivenClock clock;
  KezNetwork emu;
  RecordingHost host(true, &emu);
  Node node(&host);
  std::string chunk(512, 'z');
  bool ok = true;
  int seq = 0;
  // Each part is 512 bytes with moreFollows set, so the message never completes and keeps growing.
  while (ok && seq < 200) {
    Packet* p = Packet::fromBytes(chunk.data(), 512);
    p->sequence = ++seq;
    p->moreFollows = 1;
    ok = node.newIncoming(p);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(seq, 129) << "65536 bytes are allowed, one more datagram is not";
}

TEST(NodeAcks, PingSmoothing) {
  DrivenClock clock;
  KezNetwork emu;
  RecordingHost host(true, &emu);
  Node node(&host);
  double sent[] = {0.20, 0.15, 0.10, 0.05, 0.0};
  for (int s = 3; s <= 7; ++s) {
    Packet* p = new Packet(0);
    p->sequence = s;
    // The datagrams were sent 0.20, 0.15, 0.10, 0.05 and 0 s ago.
    p->time = clock.now() - sent[s - 3];
    node.addUnacked(p);
  }
  node.ackedByPeer = 5;
  // An ack of 5 frees sequences 3, 4 and 5, and their three round-trip samples give a smoothed
  // ping of 0.235 s. Sequences 6 and 7 remain.
  node.processAcks();
  EXPECT_NEAR(node.ping, 0.235, 1e-12);
  ASSERT_EQ(node.outQunacked.size(), 2u);
  EXPECT_EQ(node.outQunacked.front()->sequence, 6);
  node.processAcks();
  EXPECT_NEAR(node.ping, 0.235, 1e-12) << "an ack that drops nothing leaves the ping";
}

TEST(NetHostMessages, ResendCycleRecoversLostDatagrams) {
  Pair t;
  t.connect();
  // Three messages; the second datagram is lost on the way.
  for (const char* m : {"one", "two", "three"}) {
    auto p = payloadOf(m);
    t.server.sendToAll(p.get());
  }
  std::string d[3];
  // All three are taken off the queue so the test decides which ones arrive.
  for (std::string& datagram : d) ASSERT_TRUE(takeDatagram(t.emu, t.client.address(), &datagram));
  inject(t.emu, t.server.address().endpoint(), t.client.address(), d[0]);
  inject(t.emu, t.server.address().endpoint(), t.client.address(), d[2]);  // d[1] is lost
  t.client.poll();
  EXPECT_EQ(t.nonEmpty(t.client.messages), std::vector<std::string>{"one"});
  // Sequence 3 waits in inQarrived until 2 fills the gap.
  EXPECT_EQ(t.client.nodeAt(0)->inQarrived.size(), 1u) << "three waits for two";

  // Within the guard (1.1 x ping) a request is not honoured; after it, it is.
  auto empty = payloadOf("");
  // The client's empty message carries its resend request for sequence 2.
  t.client.sendToAll(empty.get());
  t.server.poll();
  EXPECT_EQ(t.server.connection->currentStats()->resendRequests, 1);
  EXPECT_EQ(t.server.connection->currentStats()->resends, 0);
  // After 0.3 s the guard has passed, so the next request is honoured.
  t.clock.advance(0.3);
  t.client.sendToAll(empty.get());
  t.server.poll();
  EXPECT_EQ(t.server.connection->currentStats()->resends, 1);
  t.client.poll();
  EXPECT_EQ(t.nonEmpty(t.client.messages), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(NetHostPeers, SilentPeerTimesOutAfterFiveSeconds) {
  Pair t;
  t.connect();
  // 4.9 s of silence keeps the peer, while 5.1 s removes it.
  t.clock.advance(4.9);
  t.server.poll();
  EXPECT_EQ(t.server.nodes.size(), 1u);
  t.clock.advance(0.2);
  t.server.poll();
  EXPECT_EQ(t.server.nodes.size(), 0u);
  EXPECT_EQ(t.server.disconnected, 1);
}

TEST(NetHostPeers, DisconnectRemovesThePeer) {
  Pair t;
  t.connect();
  // The client's disconnect reaches the server on its next poll, and both sides count one
  // disconnection.
  t.client.removeAllNodes();
  t.server.poll();
  EXPECT_EQ(t.server.nodes.size(), 0u);
  EXPECT_EQ(t.server.disconnected, 1);
  EXPECT_EQ(t.client.disconnected, 1);
}

TEST(NetHostHostile, DatagramsLeaveTheHostWorking) {
  // Each case crafts a datagram from the client's address (or a stranger's)
  // to the server, then checks that ordinary traffic still flows.
  struct Case {
    const char* what;
    std::string (*build)(uint32_t clientId, uint32_t serverId);
    bool fromStranger;
    // The crafted datagram must never cost the server its peer, make it send data or report a
    // failure.
    int32_t expectSequenceIn;  // server's sequenceIn for the client afterwards
  } cases[] = {
      {"two payloads with one sequence",
       [](uint32_t id, uint32_t) {
         // Two payload entries under one sequence. The sequence is taken once, so sequenceIn
         // becomes 1.
         Packet p(0);
         uint8_t idb[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
         p.doBytes(idb, 4);
         p.sequence = 1;
         p.doHeader();
         int32_t ack = 0, len = 1;
         p.doUInt(&ack);
         for (int i = 0; i < 2; ++i) {
           uint8_t tag = 1;
           p.doBit(&tag, 0);
           p.doUInt(&len);
           uint32_t crc = Packet::crc32(reinterpret_cast<const uint8_t*>("x"), 1);
           uint8_t c[4] = {uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)};
           p.doBytes(c, 4);
           p.doBytes(const_cast<char*>("x"), 1);
         }
         return packetBytes(p);
       },
       false, 1},
      {"sequence 2^31-1",
       [](uint32_t id, uint32_t) {
         std::string s(reinterpret_cast<const char*>(&id), 4);
         // Sequence 2^31-1, flag byte 02, ack 0, length 0 and a zero CRC. It is not delivered, so
         // sequenceIn stays 0.
         return s + std::string("\xFF\xFF\xFF\xFF\x07\x02\x00\x00\x00\x00\x00\x00", 12);
       },
       false, 0},
      {"short checksum",
       [](uint32_t id, uint32_t) {
         std::string s(reinterpret_cast<const char*>(&id), 4);
         // Length 5, but only two of the four CRC bytes.
         return s + std::string("\x01\x02\x00\x05\xAA\xBB", 6);
       },
       false, 0},
      {"payload shorter than its length",
       [](uint32_t id, uint32_t) {
         std::string s(reinterpret_cast<const char*>(&id), 4);
         // Length 9, a zero CRC and only two payload bytes.
         return s + std::string("\x01\x02\x00\x09\x00\x00\x00\x00xy", 10);
       },
       false, 0},
      {"over-long integer",
       [](uint32_t id, uint32_t) {
         std::string s(reinterpret_cast<const char*>(&id), 4);
         // A sequence written as a seven-byte unsigned integer.
         return s + std::string("\x81\x80\x80\x80\x80\x80\x01\x02\x00\x00\x00\x00\x00\x00", 14);
       },
       false, 0},
      {"ack beyond what was sent",
       [](uint32_t id, uint32_t) {
         std::string s(reinterpret_cast<const char*>(&id), 4);
         // Ack E8 07 = 1000, beyond anything the server sent. The datagram itself is still taken
         // as sequence 1.
         return s + std::string("\x01\x02\xE8\x07\x00\x00\x00\x00\x00", 9);
       },
       false, 1},
      {"string length 5000 in a request",
       [](uint32_t, uint32_t) {
         // A connect request whose game name declares 88 27 = 5000 bytes.
         return std::string("\xFB\xFC\xFD\xFE\x00\x00\x00\x00\x88\x27", 10) + std::string(64, 'q');
       },
       true, 0},
      {"accept from a stranger",
       [](uint32_t, uint32_t) { return control(1, "Qmxdemo", 3.51, "") + std::string(8, '\x01'); }, true, 0},
      {"refusal to a server",
       [](uint32_t, uint32_t) {
         std::string s("\xFB\xFC\xFD\xFE\x02\x00\x00\x00", 8);
         // A REFUSAL with a two-byte text, sent to a server.
         return s + std::string("\x02\xE9\xE9", 3);
       },
       true, 0},
      {"data from a stranger",
       [](uint32_t, uint32_t) { return std::string("\x01\x02\x03\x04\x01\x02\x00\x00\x00\x00\x00\x00", 12); }, true,
       0},
      {"bare control head", [](uint32_t, uint32_t) { return std::string("\xFB\xFC\xFD\xFE", 4); }, true, 0},
      {"three bytes", [](uint32_t, uint32_t) { return std::string("\x01\x02\x03", 3); }, true, 0},
  };
  for (const Case& c : cases) {
    Pair t;
    t.connect();
    ASSERT_EQ(t.server.nodes.size(), 1u);
    Node* peer = t.server.nodeAt(0);
    int32_t sentBefore = peer->sequenceOut;
    std::string bytes = c.build(t.client.hostUID, t.server.hostUID);
    // Port 7777 is a stranger. Otherwise the datagram comes from the client's own endpoint.
    Ipv4Endpoint from = c.fromStranger ? Ipv4Endpoint{htonl(0x7F000001), 7777} : t.client.address().endpoint();
    inject(t.emu, from, t.server.address(), bytes);
    t.server.poll();
    ASSERT_EQ(t.server.nodes.size(), 1u) << c.what;
    EXPECT_EQ(t.server.nodeAt(0)->sequenceIn, c.expectSequenceIn) << c.what;
    EXPECT_EQ(t.server.nodeAt(0)->sequenceOut, sentBefore) << c.what;
    EXPECT_EQ(t.server.failures.size(), 0u) << c.what;
    // Traffic still flows both ways afterwards (the client's sequence 1 may
    // already be taken by the crafted datagram).
    t.client.nodeAt(0)->sequenceOut = c.expectSequenceIn;
    auto ping = payloadOf("still here");
    t.client.sendToAll(ping.get());
    auto pong = payloadOf("me too");
    t.server.sendToAll(pong.get());
    t.exchange(2);
    EXPECT_EQ(t.nonEmpty(t.server.messages).back(), "still here") << c.what;
    EXPECT_EQ(t.nonEmpty(t.client.messages).back(), "me too") << c.what;
  }
}

TEST(NetHostHostile, PortMovesOnlyWithVerifiedDatagrams) {
  Pair t;
  t.connect();
  Node* peer = t.server.nodeAt(0);
  int port = peer->address.getPort();
  uint32_t id = t.client.hostUID;
  std::string head(reinterpret_cast<const char*>(&id), 4);
  // Bad checksum from another port of the same machine: port unchanged.
  inject(t.emu, {htonl(0x7F000001), 3333}, t.server.address(),
         head + std::string("\x01\x02\x00\x01\x00\x00\x00\x00x", 9));
  t.server.poll();
  EXPECT_EQ(peer->address.getPort(), port);
  // A good datagram from it moves the port.
  uint32_t crc = Packet::crc32(reinterpret_cast<const uint8_t*>("x"), 1);
  std::string c(reinterpret_cast<const char*>(&crc), 4);
  // The same datagram with the correct CRC moves the peer's port to 3333.
  inject(t.emu, {htonl(0x7F000001), 3333}, t.server.address(), head + std::string("\x01\x02\x00\x01", 4) + c + "x");
  t.server.poll();
  EXPECT_EQ(peer->address.getPort(), 3333);
}

TEST(NetHostHostile, CorruptPayloadIsWarnedAndAskedForAgain) {
  Pair t;
  NetLogCapture log;
  t.connect();
  auto p = payloadOf("payload");
  t.server.sendToAll(p.get());
  std::string wire;
  ASSERT_TRUE(takeDatagram(t.emu, t.client.address(), &wire));
  // Flipping one bit of the last payload byte breaks the CRC. The datagram is warned about and
  // nothing is delivered.
  wire.back() ^= 0x10;
  inject(t.emu, t.server.address().endpoint(), t.client.address(), wire);
  t.client.poll();
  EXPECT_TRUE(log.contains("     C  NetHost::serviceInPacketNormal |   WARNING: received corrupt packet contents "
                           "(from=127.0.0.1:1, sequence=1)"));
  EXPECT_TRUE(t.nonEmpty(t.client.messages).empty());
  // One second lets the client's resend request pass the ping-based guard, so the server sends the
  // payload again.
  t.clock.advance(1.0);
  t.exchange(3);
  EXPECT_EQ(t.nonEmpty(t.client.messages), std::vector<std::string>{"payload"});
}

TEST(NetHostHandshake, RefusalsComeInTheServersLanguage) {
  if (!global) global = new Global();
  global->language = new Language();
  // The global language is set to language 1 before the host is built.
  global->language->setCurrentLanguage(1);
  DrivenClock clock;
  KezNetwork emu;
  RecordingHost server(true, &emu);
  // Zero slots, so every request is refused as full.
  server.maxNodes = 0;
  RecordingHost client(false, &emu);
  client.sendConnectRequest(server.address());
  server.poll();
  client.poll();
  // Text 211 is the full-server refusal, and it differs between languages 0 and 1. The client gets
  // the server's language-1 text.
  std::string full = global->language->getTextAt(211, 1);
  EXPECT_NE(full, global->language->getTextAt(211, 0));
  EXPECT_EQ(client.failures, std::vector<std::string>{full});
  delete global;
}

TEST(NetHostHandshake, ClientTakesAcceptAndRefusalOnlyFromItsServer) {
  DrivenClock clock;
  KezNetwork emu;
  RecordingHost server(true, &emu);
  RecordingHost client(false, &emu);
  client.sendConnectRequest(server.address());
  Ipv4Endpoint stranger{htonl(0x7F000001), 4242};
  // The stranger's ACCEPT and REFUSAL are both ignored, because the client's requests went to
  // `server` alone.
  inject(emu, stranger, client.address(), control(1, "Qmxdemo", 3.51, "") + std::string(8, '\x01'));
  inject(emu, stranger, client.address(), std::string("\xFB\xFC\xFD\xFE\x02\x00\x00\x00\x02\xE9\xE9", 11));
  client.poll();
  EXPECT_EQ(client.nodes.size(), 0u);
  EXPECT_TRUE(client.failures.empty());
  EXPECT_EQ(client.hostUID, 0u) << "a stranger cannot hand out the client's id";
  server.poll();
  client.poll();
  ASSERT_EQ(client.nodes.size(), 1u);
  EXPECT_EQ(client.nodeAt(0)->nodeUID, server.hostUID);
}

TEST(NetHostHandshake, BroadcastSearchTakesTheFirstAcceptAtItsPortAndKeepsThatServer) {
  DrivenClock clock;
  KezNetwork emu;
  RecordingHost client(false, &emu);
  client.bServerByBroadcast = true;
  client.sendConnectRequest(NetAddress(htonl(0x7FFFFFFF), 23006));
  const std::string accept = control(1, "Qmxdemo", 3.51, "") + std::string(8, '\x01');
  // Another port is not the game's: not taken.
  inject(emu, Ipv4Endpoint{htonl(0x7F000001), 4242}, client.address(), accept);
  client.poll();
  EXPECT_EQ(client.nodes.size(), 0u);
  // The host that answers at the port becomes the server.
  inject(emu, Ipv4Endpoint{htonl(0x7F000001), 23006}, client.address(), accept);
  client.poll();
  ASSERT_EQ(client.nodes.size(), 1u);
  EXPECT_EQ(client.serverAddress.toString(), "127.0.0.1:23006");
  // Once a host at the port has accepted, the client keeps that address and stops searching.
  EXPECT_FALSE(client.bServerByBroadcast);
  // A second host answering later is a stranger.
  inject(emu, Ipv4Endpoint{htonl(0x7F000002), 23006}, client.address(), accept);
  inject(emu, Ipv4Endpoint{htonl(0x7F000002), 23006}, client.address(),
         std::string("\xFB\xFC\xFD\xFE\x02\x00\x00\x00\x02\xE9\xE9", 11));
  client.poll();
  EXPECT_EQ(client.nodes.size(), 1u);
  EXPECT_TRUE(client.failures.empty());
}

TEST(NetHostHandshake, BroadcastSearchHearsARefusalAtItsPortAndSearchesOn) {
  DrivenClock clock;
  KezNetwork emu;
  RecordingHost client(false, &emu);
  client.bServerByBroadcast = true;
  const NetAddress search(htonl(0x7FFFFFFF), 23006);
  client.sendConnectRequest(search);
  // A refusal from another port is not the game's: dropped unheard.
  inject(emu, Ipv4Endpoint{htonl(0x7F000001), 4242}, client.address(), refusal("Server is full."));
  client.poll();
  EXPECT_TRUE(client.failures.empty());
  // The refusal from the wrong port counts as dropped and reaches no failure list.
  EXPECT_EQ(client.connection->currentStats()->dropped, 1);
  // A full host at the port is heard; the search stays open for another host.
  inject(emu, Ipv4Endpoint{htonl(0x7F000001), 23006}, client.address(), refusal("Server is full."));
  client.poll();
  EXPECT_EQ(client.failures, std::vector<std::string>{"Server is full."});
  // A refusal does not end the search. The broadcast flag and the searched address both stay.
  EXPECT_TRUE(client.bServerByBroadcast);
  EXPECT_EQ(client.serverAddress, search);
  inject(emu, Ipv4Endpoint{htonl(0x7F000002), 23006}, client.address(),
         control(1, "Qmxdemo", 3.51, "") + std::string(8, '\x01'));
  client.poll();
  ASSERT_EQ(client.nodes.size(), 1u);
  EXPECT_EQ(client.serverAddress.toString(), "127.0.0.2:23006");
}

namespace {
// Another machine on the network: a host at the game's port on a loopback
// address of its own, sending what a host sends.
struct LanHostAt {
  explicit LanHostAt(uint32_t ipHostOrder) : at{htonl(ipHostOrder), 23006} {
    // `bound` stays false when the port is taken on that address, and the test then skips.
    bound = socket.open() && socket.bind(at);
  }
  void send(const std::string& bytes, const NetAddress& to) {
    EXPECT_TRUE(socket.sendTo(bytes.data(), bytes.size(), to.endpoint())) << at.toString();
  }
  UdpSocket socket;
  Ipv4Endpoint at;
  bool bound = false;
};

struct SearchingClient : Client {
  SearchingClient() : Client(NetRole::GAME_LAN) {
    setConnection(new NetConnection(NetAddress(htonl(0x7F000001), 0), nullptr, false), true);
  }
  // Refusals are recorded here so the test can read them.
  void reportFailure(const std::string& text) override { failures.push_back(text); }
  // Polls until `count` more datagrams have come in (each taken or dropped).
  void receive(int count) {
    // packetsIn counts every datagram received, whether taken or dropped. Polling waits up to
    // about a second for real sockets to deliver.
    const int32_t until = connection->currentStats()->packetsIn + count;
    for (int tries = 0; tries < 1000 && connection->currentStats()->packetsIn < until; ++tries) {
      poll();
      if (connection->currentStats()->packetsIn < until) usleep(1000);
    }
    ASSERT_EQ(connection->currentStats()->packetsIn, until);
  }
  std::vector<std::string> failures;
};
}  // namespace

// A local-network search as the game starts one (the search flag set before
// the client starts) hears a refusal and an accept from any host at the port
// only when it asked a broadcast address; a search of one machine hears that
// machine alone, whatever another host at the port sends it.
TEST(NetHostLanSearchOnLanPort, OnlyABroadcastSearchHearsAnotherHostAtThePort) {
  DrivenClock clock;
  const std::string accept = control(1, "Qmxdemo", 3.51, "") + std::string(8, '\x01');
  const struct {
    uint32_t searched;
    bool broadcast;
  } cases[] = {{0x7FFFFFFF, true}, {0x7F000002, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(NetAddress(htonl(c.searched), 23006).toString());
    LanHostAt searched(0x7F000002), other(0x7F000003);
    if (!searched.bound || !other.bound) GTEST_SKIP() << "port 23006 is in use outside the tests";
    SearchingClient client;
    client.bServerByBroadcast = true;
    client.start(NetAddress(htonl(c.searched), 23006));
    // start keeps the broadcast flag only when the searched address is a broadcast address.
    EXPECT_EQ(client.bServerByBroadcast, c.broadcast);
    // One request must go out first, since replies are only heard after the client has asked.
    client.sendConnectRequest(client.serverAddress);  // the first request of the tick

    other.send(refusal("Server is full."), client.connection->address);
    other.send(accept, client.connection->address);
    client.receive(2);
    if (c.broadcast) {
      EXPECT_EQ(client.failures, std::vector<std::string>{"Server is full."});
      ASSERT_EQ(client.nodes.size(), 1u);
      EXPECT_EQ(client.serverAddress.toString(), "127.0.0.3:23006");
      continue;
    }
    EXPECT_TRUE(client.failures.empty());
    EXPECT_TRUE(client.nodes.empty());
    EXPECT_EQ(client.connection->currentStats()->dropped, 2);
    // The machine searched is heard: its refusal, then its accept.
    searched.send(refusal("Server is full."), client.connection->address);
    searched.send(accept, client.connection->address);
    client.receive(2);
    EXPECT_EQ(client.failures, std::vector<std::string>{"Server is full."});
    ASSERT_EQ(client.nodes.size(), 1u);
    EXPECT_EQ(client.serverAddress.toString(), "127.0.0.2:23006");
  }
}

TEST(NetHostPeers, LostAcceptIsSentAgainOnTheNextRequest) {
  DrivenClock clock;
  NetLogCapture log;
  KezNetwork emu;
  RecordingHost server(true, &emu);
  RecordingHost client(false, &emu);
  client.sendConnectRequest(server.address());
  server.poll();
  std::string first;
  // The first ACCEPT is taken off the queue, so the client never sees it.
  ASSERT_TRUE(takeDatagram(emu, client.address(), &first));
  // The client repeats its request every second; while the peer has sent no
  // data the server answers each one with the same ACCEPT (same ids).
  for (int i = 0; i < 3; ++i) {
    clock.advance(1.0);
    client.sendConnectRequest(server.address());
    server.poll();
    std::string again;
    ASSERT_TRUE(takeDatagram(emu, client.address(), &again)) << i;
    // The repeat has the same bytes, so the ids in it do not change.
    EXPECT_EQ(again, first) << i;
    EXPECT_EQ(server.nodes.size(), 1u);
    EXPECT_EQ(server.connected, 1);
  }
  EXPECT_TRUE(log.contains("Sending ACCEPT again to 127.0.0.1:2"));
  // While no data has come from the peer, a repeat is answered rather than logged as a known
  // address.
  EXPECT_FALSE(log.contains("already exists"));
  clock.advance(1.0);
  client.sendConnectRequest(server.address());
  server.poll();
  client.poll();
  ASSERT_EQ(client.nodes.size(), 1u);
  EXPECT_EQ(client.nodeAt(0)->nodeUID, server.hostUID);
  EXPECT_EQ(client.hostUID, server.nodeAt(0)->nodeUID);
  // Once data has come from the peer, a repeated request is only logged.
  auto hello = payloadOf("hello");
  client.sendToAll(hello.get());
  server.poll();
  client.sendConnectRequest(server.address());
  server.poll();
  std::string none;
  // Once data has arrived, the server sends nothing back to a repeated request.
  EXPECT_FALSE(takeDatagram(emu, client.address(), &none));
  EXPECT_TRUE(log.contains("127.0.0.1:2 already exists"));
  EXPECT_EQ(server.connected, 1);
}

TEST(NetHostPeers, PeerWhoseAcceptsAreAllLostTimesOut) {
  DrivenClock clock;
  KezNetwork emu;
  RecordingHost server(true, &emu);
  RecordingHost client(false, &emu);
  for (int i = 0; i < 5; ++i) {
    client.sendConnectRequest(server.address());
    server.poll();
    std::string lost;
    ASSERT_TRUE(takeDatagram(emu, client.address(), &lost));
    clock.advance(1.0);
  }
  // The requests came at 0 to 4 s and none of them keeps the peer. 5.1 s after the first one it is
  // removed.
  clock.advance(0.1);
  server.poll();
  EXPECT_EQ(server.nodes.size(), 0u) << "the silent peer is timed out";
  client.sendConnectRequest(server.address());
  server.poll();
  client.poll();
  EXPECT_EQ(server.nodes.size(), 1u);
  // The next request connects anew and is counted as a second connection.
  EXPECT_EQ(server.connected, 2);
  ASSERT_EQ(client.nodes.size(), 1u);
}

TEST(NetHostPeers, PeerBeyondAPermanentGapTimesOut) {
  Pair t;
  t.connect();
  uint32_t id = t.client.hostUID;
  // Datagram 1 never comes; 2, 3, 4, 5 do, one a second.
  for (int seq = 2; seq <= 5; ++seq) {
    t.clock.advance(1.0);
    inject(t.emu, t.client.address().endpoint(), t.server.address(), dataDatagram(id, seq, 0, "late"));
    t.server.poll();
  }
  // At 4.9 s after connecting, four datagrams wait behind the gap at 1 and none is delivered.
  t.clock.advance(0.9);
  t.server.poll();
  ASSERT_EQ(t.server.nodes.size(), 1u);
  EXPECT_EQ(t.server.nodeAt(0)->inQarrived.size(), 4u);
  EXPECT_TRUE(t.server.messages.empty());
  t.clock.advance(0.2);
  t.server.poll();
  EXPECT_EQ(t.server.nodes.size(), 0u) << "only in-order datagrams keep a peer alive";
}

TEST(NetHostHostile, RepeatedSequenceIsDroppedBeforeItsAck) {
  Pair t;
  t.connect();
  auto a = payloadOf("a");
  t.server.sendToAll(a.get());
  Node* peer = t.server.nodeAt(0);
  ASSERT_EQ(peer->outQunacked.size(), 1u);
  uint32_t id = t.client.hostUID;
  const Ipv4Endpoint from = t.client.address().endpoint();
  inject(t.emu, from, t.server.address(), dataDatagram(id, 1, 0, "x"));
  // The same sequence 1 again, now carrying ack 1. It is dropped as a repeat before its ack is
  // read.
  inject(t.emu, from, t.server.address(), dataDatagram(id, 1, 1, "y"));
  t.server.poll();
  EXPECT_EQ(peer->ackedByPeer, 0) << "the repeated datagram's ack is never read";
  EXPECT_EQ(peer->outQunacked.size(), 1u);
  EXPECT_EQ(t.server.messages, std::vector<std::string>{"x"});
  // Sequence 2 is new, so its ack of 1 is taken and the server's datagram is released.
  inject(t.emu, from, t.server.address(), dataDatagram(id, 2, 1, "z"));
  t.server.poll();
  EXPECT_EQ(peer->ackedByPeer, 1);
  EXPECT_TRUE(peer->outQunacked.empty());
  EXPECT_EQ(t.server.messages, (std::vector<std::string>{"x", "z"}));
}

TEST(NetHostHostile, OversizedMessageDropsThePeer) {
  Pair t;
  NetLogCapture log;
  t.connect();
  uint32_t id = t.client.hostUID;
  std::string chunk(512, 'z');
  int seq = 0;
  while (!t.server.nodes.empty() && seq < 200) {
    ++seq;
    // Each 512-byte part sets moreFollows, so the message only grows until the server gives up on
    // the peer.
    inject(t.emu, t.client.address().endpoint(), t.server.address(), dataDatagram(id, seq, 0, chunk, true));
    t.server.poll();
  }
  EXPECT_EQ(seq, 129) << "128 datagrams of 512 bytes make 64 KiB, the largest message";
  EXPECT_EQ(t.server.disconnected, 1);
  EXPECT_TRUE(log.contains("a message exceeds 65536 bytes"));
  t.client.poll();
  // The client is told and removes the server as well.
  EXPECT_EQ(t.client.nodes.size(), 0u) << "the peer was told";
}

TEST(NetHostFrontEnd, MasterServerDatagramsAndFailureLines) {
  DrivenClock clock;
  KezNetwork emu;
  RecordingHost server(true, &emu);
  Ipv4Endpoint master{htonl(0x7F000001), 6000};
  NetGameInfo& info = netGameInfo();
  info.masterServer = NetAddress::fromEndpoint(master);
  std::vector<std::string> toMatchmaking;
  // Datagrams from the master server's address go to this callback, never to the handshake.
  info.onMasterServerPacket = [&](Packet* p) { toMatchmaking.push_back(packetBytes(*p)); };
  // Even a well-formed request from the master server's address goes to the
  // matchmaking, never to the handshake; without a network screen it is dropped.
  std::string request = control(0, "Qmxdemo", 3.51, "Master");
  inject(emu, master, server.address(), request);
  server.poll();
  EXPECT_EQ(toMatchmaking, std::vector<std::string>{request});
  // Without a callback the datagram is dropped, and no peer is made from it.
  info.onMasterServerPacket = nullptr;
  inject(emu, master, server.address(), request);
  server.poll();
  EXPECT_EQ(toMatchmaking.size(), 1u);
  EXPECT_TRUE(server.nodes.empty());
  // The global settings are reset so later tests start without a master server.
  info.masterServer = NetAddress();

  // A refusal reaches the network screen as one "%s failure: %s" line.
  std::vector<std::string> shown;
  info.showFailure = [&](const std::string& line) { shown.push_back(line); };
  // A client host built directly, whose failures are formatted for the screen with the role label
  // "CLIENT".
  NetHost client(2, false);
  client.setConnection(new NetConnection(NetAddress(htonl(0x7F000001), 0), &emu, true), true);
  client.maxNodes = 1;
  // Zero slots, so the client's request is refused as full.
  server.maxNodes = 0;
  client.sendConnectRequest(server.address());
  server.poll();
  client.poll();
  EXPECT_EQ(shown, std::vector<std::string>{"CLIENT failure: Server is full."});
  info.showFailure = nullptr;
}

TEST(NetConnectionStats, CountsAndSeconds) {
  DrivenClock clock;
  KezNetwork emu;
  NetConnection a(NetAddress(htonl(0x7F000001), 0), &emu, true);
  NetConnection b(NetAddress(htonl(0x7F000001), 0), &emu, true);
  // Emulated connections are given ports 1, 2 and so on in creation order.
  EXPECT_EQ(a.address.getPort(), 1);
  EXPECT_EQ(b.address.getPort(), 2);
  std::string hundred(100, 'h');
  auto p = payloadOf(hundred);
  EXPECT_TRUE(a.sendRaw(p.get(), b.address));
  EXPECT_EQ(p->time, clock.now());
  NetStats* s = a.currentStats();
  EXPECT_EQ(s->packetsOut, 1);
  // Each datagram counts 28 bytes on top of its payload, the IPv4 and UDP headers: 100 + 28 = 128.
  EXPECT_EQ(s->bytesOut, 128);
  EXPECT_EQ(s->payloadBytesOut, 100);
  Packet* in = b.receive();
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->size(), 100);
  EXPECT_EQ(in->address, a.address);
  EXPECT_EQ(b.currentStats()->bytesIn, 128);
  b.releasePacket(in);  // its own receive packet: kept
  EXPECT_EQ(b.receive(), nullptr);

  // Seconds tile time: 1.5 s after the record ended, the next record starts
  // where the old one ended, and the old one joins the totals.
  double firstStart = s->start;
  clock.advance(2.5);
  // Each record covers one second. At 2.5 s the next record starts 1 s after the first and the
  // first joins the totals. A further call moves on to 2 s.
  NetStats* next = a.currentStats();
  EXPECT_EQ(next->start, firstStart + 1.0);
  EXPECT_EQ(a.getTotals().packetsOut, 1);
  EXPECT_EQ(a.currentStats()->start, firstStart + 2.0);
  for (int i = 0; i < 20; ++i) a.currentStats();
  // However many calls are made, at most 11 records are kept in the history.
  EXPECT_LE(a.historySize(), 11u);
}

// A datagram the system refuses is logged and still counted as sent, on a
// real socket and on the emulation alike; the ones around it still go.
TEST(NetConnectionStats, ARefusedSendIsCountedAllTheSame) {
  DrivenClock clock;
  for (bool emulate : {false, true}) {
    NetLogCapture log;
    KezNetwork emu;
    NetConnection a(NetAddress(htonl(0x7F000001), 0), &emu, emulate);
    NetConnection b(NetAddress(htonl(0x7F000001), 0), &emu, emulate);
    ASSERT_EQ(a.emulated, emulate ? 1 : 0);
    if (!emulate) {
      EXPECT_NE(a.address.getPort(), 0) << "port 0 binds a port the system chose";
    }
    Packet huge(70000);
    // 70000 bytes is more than one UDP datagram can carry, so the send is refused with a
    // message-size error.
    huge.cursor = huge.buffer + 70000;
    EXPECT_FALSE(a.sendRaw(&huge, b.address)) << emulate;
    EXPECT_TRUE(log.contains("WARNING: sendto() failed with error WSAEMSGSIZE.")) << emulate;
    NetStats* s = a.currentStats();
    EXPECT_EQ(s->packetsOut, 1) << emulate;
    // The refused datagram still counts: 70000 + 28.
    EXPECT_EQ(s->bytesOut, 70028) << emulate;
    EXPECT_EQ(s->payloadBytesOut, 70000) << emulate;

    // In a batch: the refused one in the middle counts, its neighbours arrive.
    auto first = payloadOf("first");
    auto last = payloadOf("last");
    Packet* batch[] = {first.get(), &huge, last.get()};
    // Two of the three are sent, and all three are counted.
    EXPECT_EQ(a.sendRawMany(batch, 3, b.address), 2) << emulate;
    EXPECT_EQ(s->packetsOut, 4) << emulate;
    // Totals so far: the earlier 70000, then 5 + 70000 + 4 from the batch.
    EXPECT_EQ(s->payloadBytesOut, 70000 + 5 + 70000 + 4) << emulate;
    EXPECT_EQ(s->bytesOut, s->payloadBytesOut + 4 * 28) << emulate;
    for (const char* expected : {"first", "last"}) {
      Packet* in = nullptr;
      for (int tries = 0; tries < 1000 && !in; ++tries) {
        in = b.receive();
        if (!in) usleep(1000);
      }
      ASSERT_NE(in, nullptr) << emulate << expected;
      EXPECT_EQ(packetBytes(*in), expected) << emulate;
    }
  }
}

TEST(NetConnectionEngine, LocalhostFollowsTheEngineSetting) {
  for (bool emulate : {true, false}) {
    LiveEngine engine;
    // The settings file turns the emulation off before the engine starts.
    if (!emulate) std::ofstream(engine.settingsPath(), std::ios::binary) << "[Kez]\nbEmulateLocalhost=No\n";
    engine.start();
    ASSERT_EQ(kez->bEmulateLocalhost, emulate ? 1 : 0);
    {
      NetConnection a(NetAddress(htonl(0x7F000001), 0));
      NetConnection b(NetAddress(htonl(0x7F000001), 0));
      EXPECT_EQ(a.emulated, emulate ? 1 : 0);
      if (emulate) {
        EXPECT_EQ(a.address.getPort(), 1);
        EXPECT_EQ(b.address.getPort(), 2);
      }
      auto p = payloadOf("through the engine");
      ASSERT_TRUE(a.sendRaw(p.get(), b.address));
      // An emulated send waits in the engine's own queue. A real one leaves it empty.
      EXPECT_EQ(kez->network->queueLength(), emulate ? 1u : 0u);
      Packet* in = nullptr;
      for (int i = 0; i < 1000 && !in; ++i) {
        in = b.receive();
        if (!in) usleep(1000);
      }
      ASSERT_NE(in, nullptr) << emulate;
      EXPECT_EQ(packetBytes(*in), "through the engine");
      EXPECT_EQ(in->address, a.address);
    }
    if (emulate) EXPECT_TRUE(engine.logHas("NetConnection::NetConnection(): Creating emulated localhost connection: 127.0.0.1:1."));
    else EXPECT_TRUE(engine.logHas("NetConnection::NetConnection(): Binding to address: 127.0.0.1:0."));
  }
}

TEST(NetConnectionSockets, TwoRealSocketsTalk) {
  DrivenClock clock;
  KezNetwork emu;
  // With emulation on, 127.0.0.2 still gets real sockets.
  NetConnection a(NetAddress(htonl(0x7F000002), 0), &emu, true);
  NetConnection b(NetAddress(htonl(0x7F000002), 0), &emu, true);
  EXPECT_FALSE(a.emulated);
  auto p = payloadOf("over the wire");
  EXPECT_TRUE(a.sendRaw(p.get(), b.address));
  Packet* in = nullptr;
  for (int i = 0; i < 1000 && !in; ++i) {
    in = b.receive();
    if (!in) usleep(1000);
  }
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(packetBytes(*in), "over the wire");
  EXPECT_EQ(in->address, a.address);
  EXPECT_EQ(b.receive(), nullptr) << "EWOULDBLOCK is no datagram, not an error";
}

// One call takes every waiting datagram up to the count; one longer than the
// buffers is flagged alone, and its neighbours arrive whole and in order.
TEST(UdpSocketBatch, ReceiveManyTakesWhatWaitsAndFlagsTheLongOne) {
  UdpSocket a, b;
  Ipv4Endpoint local{htonl(0x7F000002), 0}, bAt, aAt;
  for (UdpSocket* s : {&a, &b}) {
    ASSERT_TRUE(s->open());
    ASSERT_TRUE(s->setNonBlocking());
    ASSERT_TRUE(s->bind(local));
  }
  ASSERT_TRUE(a.getLocalEndpoint(&aAt));
  ASSERT_TRUE(b.getLocalEndpoint(&bAt));
  // The 40-byte datagram exceeds the 16-byte buffers, and the empty one tests a zero size.
  const std::string sent[] = {"short", std::string(40, 'L'), "", "last one"};
  for (const std::string& d : sent) ASSERT_TRUE(a.sendTo(d.data(), d.size(), bAt));

  uint8_t storage[8][16];
  uint8_t* buffers[8];
  for (int i = 0; i < 8; ++i) buffers[i] = storage[i];
  int sizes[8];
  Ipv4Endpoint froms[8];
  int got = 0;
  for (int tries = 0; tries < 1000 && got < 4; ++tries) {
    // Each call fills the slots after those already filled.
    int n = b.receiveMany(buffers + got, sizeof storage[0], 8 - got, sizes + got, froms + got);
    if (n > 0) got += n;
    else usleep(1000);
  }
  ASSERT_EQ(got, 4);
  // -1 flags only the datagram longer than its buffer; the empty one reports 0.
  const int expected[] = {5, -1, 0, 8};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sizes[i], expected[i]) << i;
    EXPECT_EQ(froms[i], aAt) << i;
    if (sizes[i] > 0) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(storage[i]), size_t(sizes[i])), sent[i]);
    }
  }
  // With nothing waiting the call returns -1, and lastError reports would-block.
  EXPECT_EQ(b.receiveMany(buffers, sizeof storage[0], 8, sizes, froms), -1);
  EXPECT_EQ(b.lastError(), UdpSocket::WSAEWOULDBLOCK);
}

// Datagrams sent together leave one by one exactly as sent, whatever their
// sizes: runs of equal size, a shorter last one, empty ones and one alone.
TEST(NetConnectionSockets, DatagramsSentTogetherArriveAsSentAlone) {
  DrivenClock clock;
  NetConnection a(NetAddress(htonl(0x7F000002), 0), nullptr, false);
  NetConnection b(NetAddress(htonl(0x7F000002), 0), nullptr, false);
  // Runs of equal sizes, a shorter last one, empty datagrams and single ones, all sent in one
  // call.
  const int sizes[] = {300, 300, 300, 120, 0, 50, 400, 400, 399, 7, 0, 538, 538, 538, 538, 12, 1};
  std::vector<std::unique_ptr<Packet>> owned;
  std::vector<Packet*> batch;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    std::string bytes;
    for (int k = 0; k < sizes[i]; ++k) bytes += char('a' + (k + int(i)) % 26);
    owned.push_back(payloadOf(bytes));
    batch.push_back(owned.back().get());
  }
  // Then seventy of one size, more than one segmented send may carry.
  for (int i = 0; i < 70; ++i) {
    owned.push_back(payloadOf(std::string(100, char('A' + i % 26))));
    batch.push_back(owned.back().get());
  }
  EXPECT_EQ(a.sendRawMany(batch.data(), int(batch.size()), b.address), int(batch.size()));
  EXPECT_EQ(a.currentStats()->packetsOut, int(batch.size()));
  for (size_t i = 0; i < batch.size(); ++i) {
    Packet* in = nullptr;
    for (int tries = 0; tries < 1000 && !in; ++tries) {
      in = b.receive();
      if (!in) usleep(1000);
    }
    ASSERT_NE(in, nullptr) << i;
    EXPECT_EQ(packetBytes(*in), packetBytes(*batch[i])) << i;
    EXPECT_EQ(in->address, a.address);
  }
  EXPECT_EQ(b.receive(), nullptr);
}

TEST(KezNetworkQueue, OrderFlushAndNames) {
  KezNetwork emu;
  // The queue's sequence counter starts at 1.
  EXPECT_EQ(emu.nextSequence(), 1);
  EXPECT_EQ(emu.nextSequence(), 2);
  Ipv4Endpoint x{htonl(0x7F000001), 1}, y{htonl(0x7F000001), 2}, z{htonl(0x7F000001), 3};
  emu.enqueue(x, y, "A", 1);
  emu.enqueue(x, z, "C", 1);
  emu.enqueue(z, y, "B", 1);
  char buf[4];
  uint32_t n = 77;
  Ipv4Endpoint from{0, 0};
  ASSERT_TRUE(emu.dequeueFor(&from, y, buf, 4, &n));
  EXPECT_EQ(buf[0], 'A');
  EXPECT_EQ(from, x);
  // Flushing x drops only what x sent.
  emu.flushEmulatedPackets(x);
  // Flushing x removed its datagram to z. The one z sent to y remains.
  EXPECT_FALSE(emu.dequeueFor(&from, z, buf, 4, &n));
  ASSERT_TRUE(emu.dequeueFor(&from, y, buf, 4, &n));
  EXPECT_EQ(buf[0], 'B');
  n = 77;
  EXPECT_FALSE(emu.dequeueFor(&from, y, buf, 4, &n));
  // On failure n is left as it was.
  EXPECT_EQ(n, 77u);
  // Too big for the buffer: dropped, never copied past its end.
  emu.enqueue(x, y, "0123456789", 10);
  EXPECT_FALSE(emu.dequeueFor(&from, y, buf, 4, &n));
  // A datagram larger than the buffer is dropped from the queue, not returned.
  EXPECT_EQ(emu.queueLength(), 0u);

  // The codes are the Windows socket error numbers. errnoToWsa maps system errno values onto them.
  EXPECT_EQ(KezNetwork::getWSAErrorString(10035), "WSAEWOULDBLOCK");
  EXPECT_EQ(KezNetwork::getWSAErrorString(10054), "WSAECONNRESET");
  EXPECT_EQ(KezNetwork::getWSAErrorString(11001), "WSAHOST_NOT_FOUND");
  EXPECT_EQ(KezNetwork::getWSAErrorString(11024), "WSA_QOS_EUNKOWNPSOBJ");
  EXPECT_EQ(KezNetwork::getWSAErrorString(UdpSocket::errnoToWsa(EAGAIN)), "WSAEWOULDBLOCK");
  EXPECT_EQ(KezNetwork::getWSAErrorString(UdpSocket::errnoToWsa(ECONNREFUSED)), "WSAECONNREFUSED");
  // An unknown code ends the process with code 255 and the message shown.
  EXPECT_EXIT(KezNetwork::getWSAErrorString(0), ::testing::ExitedWithCode(255), "Unknown WSA error: 00000000");
}
