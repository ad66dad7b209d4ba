// Whole messages from a peer, to a client in a running game and to its server.
// The first byte picks the receiver (even: the client, odd: the server, as if
// from the client); the rest is the message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "../tests/support/ReplTestWorld.cpp"
#include "../tools/headless/HeadlessClock.cpp"
#include "../tools/headless/HeadlessGame.cpp"
#include "FuzzGame.h"
#include "engine/RuntimeClassManager.h"

namespace {
int32_t classIdOf5() {
  for (ClassInfo* c : RuntimeClassManager::getInstance()->classArray)
    if (c->name == "~TestCall5") return c->classId;
  return 0;
}

// The engine with the stand-in data beside the game, as on a player's
// machine: a message may make a client build a screen, which draws with them.
// Started once, drawing without writing its calls down; the games come and go
// beside it.
std::unique_ptr<HeadlessGame> startEngine() {
  HeadlessGame::Options o;
  o.trace = nullptr;
  o.engine = true;
  auto e = std::make_unique<HeadlessGame>(o);
  if (!e->startEngine()) std::abort();
  fuzzsupport::stopRecordingCalls();
  return e;
}
}  // namespace

// With QMX_WRITE_SEEDS set to a folder: writes the snapshot a joining client
// gets and a few ticks of commands there as seed inputs.
void writeSeeds(const char* folder) {
  ReplHarness h;
  int n = 0;
  auto save = [&](uint8_t to, const Packet& p) {
    std::string path = std::string(folder) + "/seed" + std::to_string(n++);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fputc(to, f);
      std::fwrite(p.buffer, 1, size_t(p.size()), f);
      std::fclose(f);
    }
  };
  for (int i = 0; i < 12; ++i) {
    h.frame();
    Packet snapshot(1024);
    withRole(h.server.get(), [&] { h.server->sendAllObjects(&snapshot); });
    if (i % 4 == 3) save(0, snapshot);
  }
  Client* c = h.addClient();
  h.frames(4);
  Packet call(64);
  withRole(c, [&] {
    uint8_t code = NetRole::RPCCALL;
    call.doBits(&code, 2);
    int32_t id = classIdOf5();
    call.doUInt(&id);
    KezBase* world = findTestWorld(c);
    int32_t target = world && world->firstKezChild() ? world->firstKezChild()->objectUID : 1;
    call.doUInt(&target);
  });
  save(1, call);
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  RuntimeClassManager::getInstance()->finalize();
  fuzzgame::prepare(argc, argv, writeSeeds);
  return 0;
}

// A game of its own for every input, from the same draws and the same clock,
// so each input stands alone; the engine outlives it. A message refused before
// any of its commands acted leaves the game as it was made (but for the
// receiver's count of dropped messages, put back here), so that game is kept
// for the next input and its closing frame is left out; making and ending a
// game was most of an input's cost.
struct GameForInputs {
  GameForInputs() : h(true) {
    h.addClient();
    h.frames(8);
  }
  // Both worlds at once, for the checks of QMX_FUZZ_CHECK_JOINS.
  std::pair<uint64_t, uint64_t> hashes() { return {worldHash(h.server.get()), worldHash(h.clients[0].get())}; }

  struct Draws {
    Draws() {
      kezSrand(1);
      testCallLog().clear();
    }
  } draws;  // before the game, which draws numbers as it starts
  ReplHarness h;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static std::unique_ptr<HeadlessGame> engine = startEngine();
  fuzzgame::ForgetsDrawnCalls forgets;
  // Made after the engine, so it goes first at exit.
  static std::unique_ptr<GameForInputs> kept;
  // With QMX_FUZZ_CHECK_JOINS set, every game made holds the same worlds as
  // the first one, and a kept game still holds them.
  static std::pair<uint64_t, uint64_t> firstWorlds;
  const bool checks = fuzzgame::HostSnapshot::checksJoins();
  static bool started = false;
  if (!started) {
    // The frame that follows a refused message, once: the same for all of them.
    started = true;
    GameForInputs g;
    g.h.frame();
  }
  if (!kept) {
    kept = std::make_unique<GameForInputs>();
    if (checks) {
      if (firstWorlds == std::pair<uint64_t, uint64_t>()) firstWorlds = kept->hashes();
      fuzzsupport::check(kept->hashes() == firstWorlds);
    }
  }
  ReplHarness& h = kept->h;
  NetRole* to = (data[0] & 1) ? static_cast<NetRole*>(h.server.get()) : h.clients[0].get();
  std::unique_ptr<Packet> p(Packet::fromBytes(data + 1, int(size - 1)));
  if (to == h.server.get() && h.server->getNodeCount() > 0) p->node = h.server->nodeAt(0);
  const uint32_t taken = to->commandsTaken;
  const NetStats stats = *to->connection->currentStats();
  withRole(to, [&] { to->processPacket(p.get()); });
  if (to->commandsTaken == taken) {
    *to->connection->currentStats() = stats;
    if (checks) fuzzsupport::check(kept->hashes() == firstWorlds);
    testCallLog().clear();
    return 0;
  }
  // The game goes on after every input that reached it.
  h.frame();
  kept.reset();
  testCallLog().clear();
  return 0;
}
