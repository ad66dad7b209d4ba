#pragma once
// A user-space UDP relay for network tests and benchmarks: datagrams from one
// client to a target and back, with seeded loss, duplication, reordering,
// delay, corruption and blackout periods. Header-only so the relay program and
// the benchmarks share it.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/UdpSocket.h"

struct RelaySettings {
  uint64_t seed = 1;
  double loss = 0;       // chance a datagram is dropped
  double duplicate = 0;  // chance it is sent twice
  double reorder = 0;    // chance it is held back behind later ones
  double reorderMs = 15; // how long a reordered datagram is held back
  double delayMs = 0;    // delay of every datagram
  double jitterMs = 0;   // plus a uniform 0..jitter
  double corrupt = 0;    // chance one bit is flipped
  // 0: the flipped bit lies anywhere; n: within the last n bytes (the part a
  // payload checksum covers).
  int corruptTail = 0;
  // Periods (start, length in seconds since the relay started) in which
  // everything is dropped.
  std::vector<std::pair<double, double>> blackouts;
};

struct RelayCounters {
  long received = 0, forwarded = 0, lost = 0, duplicated = 0, reordered = 0, corrupted = 0, blackedOut = 0;
  long bytesForwarded = 0;
};

class UdpRelay {
 public:
  // Listens on `listen` (port 0: any) for the client; forwards to `target`.
  UdpRelay(const Ipv4Endpoint& listen, const Ipv4Endpoint& target, const RelaySettings& s)
      : settings(s), target(target), rng(s.seed ? s.seed : 1) {
    ok = front.open() && front.setNonBlocking() && front.setReceiveBufferSize(1 << 21) && front.bind(listen) &&
         front.getLocalEndpoint(&frontEndpoint) && back.open() && back.setNonBlocking() &&
         back.setReceiveBufferSize(1 << 21) && back.bind(Ipv4Endpoint{listen.ip, 0});
  }
  bool isOk() const { return ok; }
  const Ipv4Endpoint& endpoint() const { return frontEndpoint; }

  // Moves every waiting datagram into the schedule and sends what is due.
  // `now` is seconds since the relay started.
  void pump(double now) {
    static uint8_t buffer[65536];
    Ipv4Endpoint from;
    int n;
    while ((n = front.receiveFrom(buffer, sizeof buffer, &from)) >= 0) {
      client = from;
      haveClient = true;
      schedule(now, true, buffer, n);
    }
    while ((n = back.receiveFrom(buffer, sizeof buffer, &from)) >= 0)
      if (from == target) schedule(now, false, buffer, n);
    while (!pending.empty() && pending.begin()->first <= now) {
      Pending& p = pending.begin()->second;
      if (p.toTarget) back.sendTo(p.bytes.data(), p.bytes.size(), target);
      else if (haveClient) front.sendTo(p.bytes.data(), p.bytes.size(), client);
      counters.forwarded += 1;
      counters.bytesForwarded += long(p.bytes.size());
      pending.erase(pending.begin());
    }
  }
  // Seconds until the next scheduled send, or -1 when nothing waits.
  double nextDue(double now) const { return pending.empty() ? -1 : pending.begin()->first - now; }

  RelayCounters counters;

 private:
  struct Pending {
    bool toTarget;
    std::vector<uint8_t> bytes;
  };

  double uniform() {
    // xorshift64*: small, seeded and the same everywhere.
    rng ^= rng >> 12;
    rng ^= rng << 25;
    rng ^= rng >> 27;
    return double((rng * 0x2545F4914F6CDD1DULL) >> 11) / 9007199254740992.0;
  }

  void schedule(double now, bool toTarget, const uint8_t* data, int n) {
    counters.received += 1;
    for (const auto& b : settings.blackouts)
      if (now >= b.first && now < b.first + b.second) {
        counters.blackedOut += 1;
        return;
      }
    if (uniform() < settings.loss) {
      counters.lost += 1;
      return;
    }
    Pending p{toTarget, std::vector<uint8_t>(data, data + n)};
    if (n > 0 && uniform() < settings.corrupt) {
      int span = settings.corruptTail > 0 && settings.corruptTail < n ? settings.corruptTail : n;
      int at = n - span + int(uniform() * span);
      p.bytes[size_t(at)] ^= uint8_t(1u << int(uniform() * 8));
      counters.corrupted += 1;
    }
    double delay = (settings.delayMs + uniform() * settings.jitterMs) / 1000.0;
    if (uniform() < settings.reorder) {
      delay += settings.reorderMs / 1000.0;
      counters.reordered += 1;
    }
    if (uniform() < settings.duplicate) {
      counters.duplicated += 1;
      pending.emplace(now + delay + 0.001, p);
    }
    pending.emplace(now + delay, std::move(p));
  }

  RelaySettings settings;
  Ipv4Endpoint target;
  Ipv4Endpoint frontEndpoint;
  Ipv4Endpoint client;
  bool haveClient = false;
  bool ok = false;
  UdpSocket front, back;
  uint64_t rng;
  std::multimap<double, Pending> pending;
};
