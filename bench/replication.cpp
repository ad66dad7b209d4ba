// Replication: encoding and decoding the snapshot of a world of 2,000 objects,
// and the traffic and time per network tick of a game with four clients. No
// established peer replicates a game world the same way; a plain copy of the
// snapshot's bytes is timed beside the decoding as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "../tests/support/ReplTestWorld.cpp"
#include "engine/RuntimeClassManager.h"

namespace {
struct BigWorld {
  BigWorld() {
    RuntimeClassManager::getInstance()->finalize();
    h = std::make_unique<ReplHarness>();
    TestWorld::scriptEnabled = false;
    withRole(h->server.get(), [&] {
      for (int i = 0; i < 2000; ++i) {
        auto* t = new TestThing();
        h->server->registerObject(t, 0);
        t->value = i * 37;
        t->x = float(i) * 0.25f;
        t->state = i % 9;
        h->server->world->addChild(t);
      }
      h->server->resetOutgoing();
    });
  }
  std::unique_ptr<ReplHarness> h;
};

BigWorld& bigWorld() {
  static BigWorld w;
  return w;
}

void BM_SnapshotEncode(benchmark::State& state) {
  BigWorld& w = bigWorld();
  Packet p(65536);
  for (auto _ : state) {
    p.rewind();
    withRole(w.h->server.get(), [&] { w.h->server->sendAllObjects(&p); });
    benchmark::DoNotOptimize(p.buffer);
  }
  state.counters["objects"] = double(w.h->server->objectCount());
  state.counters["bytes"] = double(p.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * p.size());
}
BENCHMARK(BM_SnapshotEncode);

std::vector<uint8_t> snapshotBytes() {
  BigWorld& w = bigWorld();
  Packet p(65536);
  withRole(w.h->server.get(), [&] { w.h->server->sendAllObjects(&p); });
  return std::vector<uint8_t>(p.buffer, p.buffer + p.size());
}

void BM_SnapshotDecode(benchmark::State& state) {
  std::vector<uint8_t> bytes = snapshotBytes();
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<Client>(NetRole::GAME_LAN);
    std::unique_ptr<Packet> p(Packet::fromBytes(bytes.data(), int(bytes.size())));
    state.ResumeTiming();
    withRole(c.get(), [&] { c->processPacket(p.get()); });
    state.PauseTiming();
    if (p->failed() || c->objectCount() < 2000) state.SkipWithError("snapshot did not decode");
    c.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_SnapshotDecode);

void BM_SnapshotCopyFloor(benchmark::State& state) {
  std::vector<uint8_t> bytes = snapshotBytes();
  std::vector<uint8_t> out(bytes.size());
  for (auto _ : state) {
    std::memcpy(out.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_SnapshotCopyFloor);

// One frame (= one network tick) of a server and four clients in one process,
// the script making one step per tick.
void BM_TickFourClients(benchmark::State& state) {
  RuntimeClassManager::getInstance()->finalize();
  ReplHarness h;
  for (int i = 0; i < 4; ++i) h.addClient();
  h.frames(20);
  int64_t bytesBefore = h.server->connection->getTotals().payloadBytesOut +
                        h.server->connection->currentStats()->payloadBytesOut;
  int64_t frames = 0;
  for (auto _ : state) {
    h.frame();
    ++frames;
  }
  int64_t bytesAfter = h.server->connection->getTotals().payloadBytesOut +
                       h.server->connection->currentStats()->payloadBytesOut;
  if (!h.allEqual()) state.SkipWithError("worlds differ");
  state.counters["serverBytesPerTick"] = double(bytesAfter - bytesBefore) / double(frames);
  state.counters["objects"] = double(h.server->objectCount());
}
BENCHMARK(BM_TickFourClients)->Iterations(2000);
}  // namespace

BENCHMARK_MAIN();
