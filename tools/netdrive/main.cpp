// netdrive: one end of a game-protocol session that exchanges numbered
// messages, for end-to-end tests across processes.
//   netdrive host --bind 127.0.0.2:0 [--port-file FILE] [options]
//   netdrive join --bind 127.0.0.2:0 --server HOST:PORT --name NAME [options]
// Options: --count N (messages each way, default 100), --max-size B (random
//   sizes 0..B, default 1500), --seed S, --tick-ms MS (default 2),
//   --per-tick K (messages sent per tick, default 8), --window D (datagrams
//   sent but not yet acknowledged before new messages wait, default 256),
//   --log FILE, --timeout S (default 120), --peer-timeout S (silence after
//   which the peer is dropped, default the protocol's 5 s).
// A host whose peer leaves or times out before the exchange is complete waits
// for a new peer, and starts again from the first message, until --timeout.
// The window keeps a fast sender from running far ahead of a slow receiver:
// the receiver asks for one missing datagram per message it sends, so the
// gaps it has to cycle through must stay few or the oldest one waits longer
// than the peer time-out.
// Each message is its 4-byte number followed by seeded random bytes; the
// receiver requires every number exactly once and in order. At the end it
// prints "sent N hash H", "received N hash H" and the traffic statistics;
// the exit code is 0 only when all N arrived in order.
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "game/net/NetClock.h"
#include "game/net/NetConnection.h"
#include "game/net/NetGameInfo.h"
#include "game/net/NetHost.h"
#include "game/net/NetLog.h"
#include "game/net/Node.h"
#include "game/net/Packet.h"

namespace {
struct Options {
  bool host = true;
  std::string bind = "127.0.0.2:0";
  std::string server;
  std::string name = "Player";
  std::string portFile;
  std::string logFile;
  int count = 100;
  int maxSize = 1500;
  uint64_t seed = 1;
  double tickMs = 2;
  int perTick = 8;
  int window = 256;
  double timeout = 120;
  double peerTimeout = 0;
};

uint64_t fnv(uint64_t h, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ULL;
  return h;
}

class Rng {
 public:
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  uint32_t next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return uint32_t((s * 0x2545F4914F6CDD1DULL) >> 32);
  }

 private:
  uint64_t s;
};

class Driver : public NetHost {
 public:
  Driver(const Options& o) : NetHost(2, o.host), opt(o), rng(o.seed) {
    maxNodes = o.host ? 1 : 1;
    if (o.host) {
      hostUID = rng.next();
      if (hostUID == CONTROL_HEAD) hostUID ^= 1;
    }
  }
  void onConnected(Node* n) override { std::printf("netdrive: connected to %s (%s)\n", n->address.toString().c_str(), n->name.c_str()); }
  void onDisconnected(Node* n) override {
    std::printf("netdrive: disconnected from %s\n", n->address.toString().c_str());
    if (opt.host && !(received == opt.count && sent == opt.count)) {
      // A peer that left before the exchange was complete (it timed out, for
      // example after its ACCEPT was lost): the next peer starts afresh.
      std::printf("netdrive: waiting for a new peer\n");
      startSession();
      return;
    }
    peerGone = true;
  }
  void processPacket(Packet* p) override {
    if (p->size() == 0) return;  // an empty message of a tick
    uint32_t number = 0;
    uint8_t b[4];
    p->doBytes(b, 4);
    number = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    if (p->failed() || number != uint32_t(received)) {
      std::printf("netdrive: message %u arrived where %d was due\n", number, received);
      outOfSequence = true;
      return;
    }
    receivedHash = fnv(receivedHash, p->buffer, size_t(p->size()));
    ++received;
  }
  void reportFailure(const std::string& text) override {
    std::printf("netdrive: failure: %s\n", text.c_str());
    failed = true;
  }

  // Sends this tick's messages (or an empty one) to the peer.
  void tick() {
    if (nodes.empty()) return;
    Node* peer = nodeAt(0);
    // A host sends nothing to a peer it has not heard from yet: while the
    // peer's ACCEPT may still be lost, every datagram would only become a gap
    // the peer has to ask for once it joins.
    if (opt.host && peer->sequenceIn == 0 && peer->inQarrived.empty()) return;
    int sentNow = 0;
    while (sent < opt.count && sentNow < opt.perTick && peer->sequenceOut - peer->ackedByPeer < opt.window) {
      int size = 4 + int(rng.next() % uint32_t(opt.maxSize + 1));
      Packet m(size);
      uint8_t b[4] = {uint8_t(sent), uint8_t(sent >> 8), uint8_t(sent >> 16), uint8_t(sent >> 24)};
      m.doBytes(b, 4);
      for (int i = 4; i < size; ++i) {
        uint8_t r = uint8_t(rng.next());
        m.doBytes(&r, 1);
      }
      sentHash = fnv(sentHash, m.buffer, size_t(m.size()));
      send(&m, peer);
      lastDataSequence = peer->sequenceOut;
      ++sent;
      ++sentNow;
    }
    if (sentNow == 0) {
      Packet empty(0);
      send(&empty, peer);
    }
  }
  // Back to the first message, for a new peer.
  void startSession() {
    sent = received = 0;
    lastDataSequence = 0;
    sentHash = receivedHash = kHashStart;
  }
  // Every message sent so far is acknowledged (the empty messages of the
  // ticks do not count: the newest of them is always on its way).
  bool allAcked() const { return !nodes.empty() && nodeAt(0)->ackedByPeer >= lastDataSequence; }

  const Options& opt;
  Rng rng;
  int sent = 0;
  int received = 0;
  int32_t lastDataSequence = 0;
  static constexpr uint64_t kHashStart = 0xCBF29CE484222325ULL;
  uint64_t sentHash = kHashStart;
  uint64_t receivedHash = kHashStart;
  bool outOfSequence = false;
  bool failed = false;
  bool peerGone = false;
};

FILE* g_log = nullptr;
double g_start = 0;
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (argc < 2 || (std::strcmp(argv[1], "host") && std::strcmp(argv[1], "join"))) {
    std::fprintf(stderr, "usage: netdrive host|join [--option value]...\n");
    return 2;
  }
  // Progress lines are read by tests while the program runs.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  o.host = std::strcmp(argv[1], "host") == 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string k = argv[i], v = argv[i + 1];
    if (k == "--bind") o.bind = v;
    else if (k == "--server") o.server = v;
    else if (k == "--name") o.name = v;
    else if (k == "--port-file") o.portFile = v;
    else if (k == "--log") o.logFile = v;
    else if (k == "--count") o.count = std::atoi(v.c_str());
    else if (k == "--max-size") o.maxSize = std::atoi(v.c_str());
    else if (k == "--seed") o.seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (k == "--tick-ms") o.tickMs = std::atof(v.c_str());
    else if (k == "--per-tick") o.perTick = std::atoi(v.c_str());
    else if (k == "--window") o.window = std::atoi(v.c_str());
    else if (k == "--timeout") o.timeout = std::atof(v.c_str());
    else if (k == "--peer-timeout") o.peerTimeout = std::atof(v.c_str());
    else {
      std::fprintf(stderr, "netdrive: unknown option %s\n", k.c_str());
      return 2;
    }
  }
  if (!o.logFile.empty()) g_log = std::fopen(o.logFile.c_str(), "w");
  g_start = NetClock::now();
  NetLog::setSink([](const std::string& line) {
    if (g_log) {
      std::fprintf(g_log, "+%lu\t%s\n", (unsigned long)((NetClock::now() - g_start) * 1000), line.c_str());
      std::fflush(g_log);
    }
  });
  netGameInfo().playerName = o.name;

  NetAddress local;
  if (!local.setFromText(o.bind)) return 1;
  Driver d(o);
  if (o.peerTimeout > 0) d.timeout = o.peerTimeout;
  d.setConnection(new NetConnection(local, nullptr, false), true);
  if (!o.portFile.empty()) {
    std::string tmp = o.portFile + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
      std::fprintf(f, "%d\n", d.connection->address.getPort());
      std::fclose(f);
      std::rename(tmp.c_str(), o.portFile.c_str());
    }
  }
  NetAddress server;
  if (!o.host && !server.setFromText(o.server)) return 1;

  double lastRequest = -10;
  double doneAt = -1;
  double start = NetClock::now();
  while (NetClock::now() - start < o.timeout && !d.failed && !d.outOfSequence) {
    double now = NetClock::now();
    if (!o.host && d.nodes.empty() && now - lastRequest >= 1.0) {
      d.sendConnectRequest(server);
      lastRequest = now;
    }
    d.poll();
    d.tick();
    bool done = d.received == o.count && d.sent == o.count && (d.allAcked() || d.peerGone);
    if (done && doneAt < 0) doneAt = now;
    // Keep answering for a while so the peer gets its last acknowledgements.
    if (doneAt >= 0 && (now - doneAt > 1.0 || d.peerGone)) break;
    if (d.peerGone && d.received < o.count) break;
    ::usleep(useconds_t(o.tickMs * 1000));
  }
  NetStats total = d.connection->getTotals();
  total.add(*d.connection->currentStats());
  std::printf("sent %d hash %016llx\n", d.sent, (unsigned long long)d.sentHash);
  std::printf("received %d hash %016llx\n", d.received, (unsigned long long)d.receivedHash);
  std::printf("stats packetsOut=%d packetsIn=%d bytesOut=%d bytesIn=%d resendRequests=%d resends=%d outOfOrder=%d dropped=%d\n",
              total.packetsOut, total.packetsIn, total.bytesOut, total.bytesIn, total.resendRequests, total.resends,
              total.outOfOrder, total.dropped);
  bool ok = d.received == o.count && !d.outOfSequence;
  if (g_log) std::fclose(g_log);
  g_log = nullptr;
  NetLog::setSink(nullptr);
  return ok ? 0 : 1;
}
