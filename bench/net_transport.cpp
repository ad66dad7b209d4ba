// The datagram layer beside ENet on the same loopback work, both through the
// same seeded relay (loss 0%, 5%, 20%): 20 Hz messages of 200 bytes, a 30 KB
// burst, bulk 1 KB and 16 KB messages, and 64-byte ping-pong. Each library
// runs every loss case for at least 10 s, in slices of 2 s that alternate
// between the two, each slice on a fresh connection through a fresh relay,
// so a change in the machine's load falls on both alike. For each it prints
// messages per second, latency p50/p99 (one way; round trip for the
// ping-pong), wire bytes per delivered byte (UDP and IP headers included) and
// the CPU time spent inside the library, in all and per message; then the
// ratio of our CPU per message to ENet's. Both sides and the relay run in one
// thread, polled every 200 microseconds; our layer sends a message whenever
// it has data, an empty one at once when data arrived (the acknowledgement),
// every 10 ms while a gap waits (the resend request), and at least every 50 ms
// (the game's tick).
//   bench_net_transport [NAME-PART [LOSS-PERCENT]...]
// runs only the workloads whose name contains NAME-PART, at the given losses.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../tools/netrelay/UdpRelay.h"
#include "game/net/NetConnection.h"
#include "game/net/NetHost.h"
#include "game/net/NetLog.h"
#include "game/net/Node.h"
#include "game/net/Packet.h"

namespace {
double wallNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double cpuNow() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Workload {
  const char* name;
  int size;           // bytes per message
  double interval;    // seconds between messages; 0 = as fast as the window allows
  int window;         // messages in flight at most (bulk)
  int burstCount;     // messages sent at once per burst (1 for a 30 KB message)
  bool pingPong;
};

// Seconds of one slice, and slices per library and loss case.
constexpr double kSliceSeconds = 2.0;
constexpr int kSlices = 5;

const Workload kWorkloads[] = {
    {"20Hz x 200 B", 200, 0.05, 0, 0, false},
    {"30 KB burst", 30 * 1024, 0.5, 0, 0, false},
    {"bulk 1 KB", 1024, 0, 64, 0, false},
    {"bulk 16 KB", 16 * 1024, 0, 8, 0, false},
    {"ping-pong 64 B", 64, 0, 1, 0, true},
};

struct Result {
  long delivered = 0;
  long deliveredBytes = 0;
  std::vector<double> latencies;
  double cpu = 0;
  double elapsed = 0;
  long wireBytes = 0;
  int slices = 0;
  // Adds the figures of another slice.
  void add(const Result& o) {
    delivered += o.delivered;
    deliveredBytes += o.deliveredBytes;
    latencies.insert(latencies.end(), o.latencies.begin(), o.latencies.end());
    cpu += o.cpu;
    elapsed += o.elapsed;
    wireBytes += o.wireBytes;
    slices += 1;
  }
  double cpuPerMessage() const { return delivered ? cpu * 1e6 / double(delivered) : 0.0; }
};

// A message: its send time (8 bytes), then filler.
void stamp(std::vector<uint8_t>& m, double t) { std::memcpy(m.data(), &t, 8); }
double stampOf(const uint8_t* p) {
  double t;
  std::memcpy(&t, p, 8);
  return t;
}

// ---------------------------------------------------------------- our layer

class BenchHost : public NetHost {
 public:
  BenchHost(bool server) : NetHost(2, server) {
    setConnection(new NetConnection(NetAddress(htonl(0x7F000002), 0), nullptr, false), true);
    maxNodes = 1;
    if (server) hostUID = 0x0BE7C400;
  }
  void processPacket(Packet* p) override {
    if (p->size() >= 8) {
      inbox.emplace_back(p->buffer, p->buffer + p->size());
      owesAck = true;
    }
  }
  // Sends what is queued; an empty message when an ack or request is owed.
  void tick(double now) {
    if (nodes.empty()) return;
    Node* peer = nodeAt(0);
    bool sentAny = false;
    while (!outbox.empty() && peer->sequenceOut - peer->ackedByPeer < 2048) {
      // One message packet reused, as the game's roles do.
      message.rewind();
      message.mode = Packet::WRITE;
      message.doBytes(outbox.front().data(), int(outbox.front().size()));
      send(&message, peer);
      outbox.pop_front();
      sentAny = true;
    }
    // Data that arrived is acknowledged at once, gaps are asked for every
    // 10 ms (every message is itself sequenced, so asking faster under loss
    // only makes new gaps), and an empty message goes at least every 50 ms.
    bool owed = owesAck || (!peer->inQarrived.empty() && now - lastSend > 0.010) || now - lastSend > 0.05;
    if (!sentAny && owed) {
      Packet empty(0);
      send(&empty, peer);
      sentAny = true;
    }
    if (sentAny) {
      owesAck = false;
      lastSend = now;
    }
  }
  std::deque<std::vector<uint8_t>> outbox;
  std::deque<std::vector<uint8_t>> inbox;
  Packet message{0};
  bool owesAck = false;
  double lastSend = 0;
};

struct OurPair {
  BenchHost server{true};
  BenchHost client{false};
  bool connect(UdpRelay& relay) {
    double start = wallNow();
    double lastRequest = -1;
    while (wallNow() - start < 5) {
      if (client.nodes.empty() && wallNow() - lastRequest > 0.2) {
        client.sendConnectRequest(NetAddress::fromEndpoint(relay.endpoint()));
        lastRequest = wallNow();
      }
      relay.pump(wallNow());
      server.poll();
      client.poll();
      if (!server.nodes.empty() && !client.nodes.empty()) return true;
      usleep(200);
    }
    return false;
  }
  double step(UdpRelay& relay) {
    double now = wallNow();
    relay.pump(now);
    double c0 = cpuNow();
    server.poll();
    client.poll();
    server.tick(now);
    client.tick(now);
    return cpuNow() - c0;
  }
  void send(std::vector<uint8_t> m) { client.outbox.push_back(std::move(m)); }
  void echo(std::vector<uint8_t> m) { server.outbox.push_back(std::move(m)); }
  bool received(std::vector<uint8_t>* m) { return take(server.inbox, m); }
  bool echoed(std::vector<uint8_t>* m) { return take(client.inbox, m); }
  static bool take(std::deque<std::vector<uint8_t>>& q, std::vector<uint8_t>* m) {
    if (q.empty()) return false;
    *m = std::move(q.front());
    q.pop_front();
    return true;
  }
  uint16_t serverPort() const { return uint16_t(server.connection->address.getPort()); }
};

// ---------------------------------------------------------------- ENet

struct EnetPair {
  ENetHost* server = nullptr;
  ENetHost* client = nullptr;
  ENetPeer* toServer = nullptr;
  ENetPeer* toClient = nullptr;
  std::deque<std::vector<uint8_t>> serverInbox, clientInbox;
  std::deque<std::vector<uint8_t>> serverOutbox, clientOutbox;
  EnetPair() {
    ENetAddress a;
    a.host = htonl(0x7F000002);
    a.port = 0;
    server = enet_host_create(&a, 1, 1, 0, 0);
    client = enet_host_create(nullptr, 1, 1, 0, 0);
  }
  ~EnetPair() {
    if (client) enet_host_destroy(client);
    if (server) enet_host_destroy(server);
  }
  void service(ENetHost* h, std::deque<std::vector<uint8_t>>& inbox, ENetPeer** peer) {
    ENetEvent e;
    while (enet_host_service(h, &e, 0) > 0) {
      if (e.type == ENET_EVENT_TYPE_CONNECT) *peer = e.peer;
      if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        inbox.emplace_back(e.packet->data, e.packet->data + e.packet->dataLength);
        enet_packet_destroy(e.packet);
      }
    }
  }
  bool connect(UdpRelay& relay) {
    ENetAddress r;
    r.host = relay.endpoint().ip;
    r.port = relay.endpoint().port;
    toServer = enet_host_connect(client, &r, 1, 0);
    double start = wallNow();
    ENetPeer* ignored = nullptr;
    while (wallNow() - start < 5) {
      relay.pump(wallNow());
      service(server, serverInbox, &toClient);
      service(client, clientInbox, &ignored);
      if (toClient && toServer->state == ENET_PEER_STATE_CONNECTED) return true;
      usleep(200);
    }
    return false;
  }
  // Sends what is queued (as our layer does in its tick), then services
  // both hosts and flushes them.
  double step(UdpRelay& relay) {
    relay.pump(wallNow());
    double c0 = cpuNow();
    for (const auto& m : serverOutbox)
      enet_peer_send(toClient, 0, enet_packet_create(m.data(), m.size(), ENET_PACKET_FLAG_RELIABLE));
    for (const auto& m : clientOutbox)
      enet_peer_send(toServer, 0, enet_packet_create(m.data(), m.size(), ENET_PACKET_FLAG_RELIABLE));
    serverOutbox.clear();
    clientOutbox.clear();
    ENetPeer* ignored = nullptr;
    service(server, serverInbox, &ignored);
    service(client, clientInbox, &ignored);
    enet_host_flush(server);
    enet_host_flush(client);
    return cpuNow() - c0;
  }
  uint16_t serverPort() const { return server->address.port; }
};

// ---------------------------------------------------------------- runs

template <class Pair>
Result run(Pair& pair, UdpRelay& relay, const Workload& w) {
  Result r;
  std::vector<uint8_t> message(size_t(w.size), 0x5A);
  long sent = 0;
  double start = wallNow();
  double nextSend = start;
  bool waitingEcho = false;
  long wireStart = relay.counters.bytesForwarded + 28 * relay.counters.forwarded;
  while (wallNow() - start < kSliceSeconds) {
    double now = wallNow();
    if (w.pingPong) {
      if (!waitingEcho) {
        stamp(message, now);
        pair.sendToServer(message);
        waitingEcho = true;
      }
    } else if (w.interval > 0) {
      if (now >= nextSend) {
        stamp(message, now);
        pair.sendToServer(message);
        ++sent;
        nextSend += w.interval;
      }
    } else {
      while (sent - r.delivered < w.window) {
        stamp(message, now);
        pair.sendToServer(message);
        ++sent;
      }
    }
    r.cpu += pair.step(relay);
    std::vector<uint8_t> in;
    while (pair.received(&in)) {
      if (w.pingPong) {
        pair.echoToClient(in);
      } else {
        r.latencies.push_back(wallNow() - stampOf(in.data()));
        r.delivered += 1;
        r.deliveredBytes += long(in.size());
      }
    }
    while (pair.echoed(&in)) {
      r.latencies.push_back(wallNow() - stampOf(in.data()));
      r.delivered += 1;
      r.deliveredBytes += long(in.size());
      waitingEcho = false;
    }
    usleep(200);
  }
  r.elapsed = wallNow() - start;
  r.wireBytes = relay.counters.bytesForwarded + 28 * relay.counters.forwarded - wireStart;
  return r;
}

// Adapters so one run() drives both libraries.
struct OurRun {
  static constexpr const char* name = "ours";
  OurPair p;
  double step(UdpRelay& relay) { return p.step(relay); }
  void sendToServer(const std::vector<uint8_t>& m) { p.send(m); }
  void echoToClient(const std::vector<uint8_t>& m) { p.echo(m); }
  bool received(std::vector<uint8_t>* m) { return p.received(m); }
  bool echoed(std::vector<uint8_t>* m) { return p.echoed(m); }
};
struct EnetRun {
  static constexpr const char* name = "enet";
  EnetPair p;
  double step(UdpRelay& relay) { return p.step(relay); }
  void sendToServer(const std::vector<uint8_t>& m) { p.clientOutbox.push_back(m); }
  void echoToClient(const std::vector<uint8_t>& m) { p.serverOutbox.push_back(m); }
  bool received(std::vector<uint8_t>* m) { return OurPair::take(p.serverInbox, m); }
  bool echoed(std::vector<uint8_t>* m) { return OurPair::take(p.clientInbox, m); }
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void report(const char* lib, const Workload& w, double loss, const Result& r) {
  std::printf("%-6s %-15s loss %4.0f%%  %5.1f s  %9.1f msg/s  %8.2f us cpu/msg  p50 %8.2f ms  p99 %8.2f ms  "
              "wire/byte %6.3f  cpu %8.1f ms\n",
              lib, w.name, loss * 100, r.elapsed, r.elapsed > 0 ? double(r.delivered) / r.elapsed : 0.0,
              r.cpuPerMessage(), percentile(r.latencies, 0.5) * 1000, percentile(r.latencies, 0.99) * 1000,
              r.deliveredBytes ? double(r.wireBytes) / double(r.deliveredBytes) : 0.0, r.cpu * 1000);
  std::fflush(stdout);
}

RelaySettings relaySettings(double loss, uint64_t seed) {
  RelaySettings s;
  s.seed = seed;
  s.loss = loss;
  return s;
}

// One slice of one library through a fresh relay, added to `total`. A
// handshake that a lossy relay keeps from completing is tried again on a
// fresh connection; false when three tries did not connect.
template <class Runner>
bool runSlice(const Workload& w, double loss, uint64_t seed, Result* total) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    Runner runner;
    UdpRelay relay(Ipv4Endpoint{htonl(0x7F000002), 0}, Ipv4Endpoint{htonl(0x7F000002), runner.p.serverPort()},
                   relaySettings(loss, seed + uint64_t(attempt) * 100));
    if (!runner.p.connect(relay)) continue;
    total->add(run(runner, relay, w));
    return true;
  }
  std::printf("%-6s %-15s loss %4.0f%%  did not connect\n", Runner::name, w.name, loss * 100);
  return false;
}

// Both libraries on one workload and loss, in alternating slices with the
// same relay seeds.
void compare(const Workload& w, double loss, uint64_t seed) {
  Result ours, enet;
  for (int i = 0; i < kSlices; ++i) {
    uint64_t sliceSeed = seed * 1000 + uint64_t(i);
    if (!runSlice<OurRun>(w, loss, sliceSeed, &ours) || !runSlice<EnetRun>(w, loss, sliceSeed, &enet)) return;
  }
  report(OurRun::name, w, loss, ours);
  report(EnetRun::name, w, loss, enet);
  if (enet.cpuPerMessage() > 0)
    std::printf("       %-15s loss %4.0f%%  cpu per message ours/enet %.2fx\n", w.name, loss * 100,
                ours.cpuPerMessage() / enet.cpuPerMessage());
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  if (enet_initialize() != 0) {
    std::fprintf(stderr, "ENet did not initialise\n");
    return 1;
  }
  NetLog::setSink(nullptr);
  const char* only = argc > 1 ? argv[1] : "";
  std::vector<double> losses;
  for (int i = 2; i < argc; ++i) losses.push_back(std::atof(argv[i]) / 100.0);
  if (losses.empty()) losses = {0.0, 0.05, 0.20};
  std::printf("Datagram layer vs ENet %d.%d.%d, loopback through the relay (one thread), %d x %.0f s per library\n",
              ENET_VERSION_MAJOR, ENET_VERSION_MINOR, ENET_VERSION_PATCH, kSlices, kSliceSeconds);
  uint64_t seed = 1;
  for (const Workload& w : kWorkloads) {
    for (double loss : losses) {
      ++seed;
      if (std::strstr(w.name, only)) compare(w, loss, seed);
    }
  }
  enet_deinitialize();
  return 0;
}
