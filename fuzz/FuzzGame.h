#pragma once
// Helpers of the fuzz targets that run whole games (headless roles on a
// driven clock): the same draws at the start of every game, a world made
// once, and a client made afresh from it for every input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzSupport.h"
#include "../tools/headless/HeadlessGame.h"

#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "game/core/Global.h"
#include "game/net/Client.h"
#include "game/net/Packet.h"
#include "game/net/Server.h"

// The address checker keeps freed memory aside (256 MB by default) to catch
// late uses; a game input frees a few megabytes, and cycling through that
// much fresh memory, handed back to the system between uses, made the
// page faults and clearing of each new client's buffers a fifth of every
// input. 16 MB still covers many inputs' worth of freed objects. Settings in
// ASAN_OPTIONS win over this.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace fuzzgame {

// The start of such a target: its fuzzer flags (addDefaultFlags); the
// game's application object reads and writes the player's files, in a fresh
// folder of the target's own; the game runs with its engine and the build's
// stand-in data, as on a player's machine, since a message may make any kind
// of object, screens among them; with QMX_WRITE_SEEDS naming a folder,
// `writeSeeds` fills it and the program ends.
inline void prepare(int* argc, char*** argv, void (*writeSeeds)(const char* folder)) {
  fuzzsupport::addDefaultFlags(argc, argv);
  fuzzsupport::useFreshUserDataFolder();
  const char* seeds = std::getenv("QMX_WRITE_SEEDS");
  const std::string seedFolder = seeds ? std::filesystem::absolute(seeds).string() : std::string();
  if (::chdir(QMX_FUZZ_DATA_DIR) != 0) std::abort();
  if (seeds) {
    writeSeeds(seedFolder.c_str());
    std::exit(0);
  }
}

// Every game starts from the same draws of the C generator, so its objects
// get the same network ids and the seed inputs keep naming them. The
// application object (whose player's files draw numbers as they load) is
// made once, before the draws start again.
inline void sameDraws(uint32_t seed) {
  if (!global) global = new Global();
  kezSrand(seed);
}

// What an input drew is dropped when the input ends (forgetRecordedCalls),
// and so are the engine's frame counters it raised.
inline void forgetDrawnCalls() {
  fuzzsupport::forgetRecordedCalls();
  HeadlessGame::clearFrameCounters();
}

// Made first in an input's run, gone last: what the input drew is forgotten
// once its objects are gone.
struct ForgetsDrawnCalls {
  ForgetsDrawnCalls() = default;
  ForgetsDrawnCalls(const ForgetsDrawnCalls&) = delete;
  ForgetsDrawnCalls& operator=(const ForgetsDrawnCalls&) = delete;
  ~ForgetsDrawnCalls() { forgetDrawnCalls(); }
};

// The world that the inputs meet, made once: it is never ticked again, so
// every input finds it as it was made. The engine it starts draws without
// writing its calls down: no game target reads them.
template <class World>
World& madeOnce() {
  static std::unique_ptr<World> world = [] {
    auto w = std::make_unique<World>();
    fuzzsupport::stopRecordingCalls();
    return w;
  }();
  return *world;
}

// The host's world as a client that joins late receives it (every object
// under its id, then the state of each), taken once. Each input then runs in
// a client made afresh from it: what an input did never reaches the next
// one, and a finding shows with its own input alone.
class HostSnapshot {
 public:
  // Takes `server`'s world now; the fresh clients stand for the machine of
  // `like` (its player is theirs).
  void take(HeadlessGame& game, Server& server, const Client& like) {
    bytes = writtenBy(game, server);
    hostUID = like.hostUID;
    gameType = like.gameType;
    seed = uint32_t(bytes.size());
  }
  bool taken() const { return !bytes.empty(); }

  // A client holding the world, with no connection (nothing it sends goes
  // anywhere); the C generator starts from the same draws for every one.
  std::unique_ptr<Client> join(HeadlessGame& game) const {
    NetRole* previous = global->netRole;
    auto c = std::make_unique<Client>(gameType);
    global->netRole = previous;  // a role's constructor makes it current
    c->hostUID = hostUID;
    c->tickInterval = 0.0;
    kezSrand(seed);
    std::unique_ptr<Packet> p(Packet::fromBytes(bytes.data(), int(bytes.size())));
    game.withRole(c.get(), [&] { c->processPacket(p.get()); });
    if (p->failed() || !c->root) std::abort();  // the host's own world must load
    if (checksJoins()) {
      std::vector<uint8_t> written = writtenBy(game, *c);
      if (firstJoin.empty()) firstJoin = written;
      fuzzsupport::check(written == firstJoin);
    }
    return c;
  }

  // With QMX_FUZZ_CHECK_JOINS set: a client kept for the next input holds
  // the world it was made with, written out to the same bytes.
  void checkUnchanged(HeadlessGame& game, NetRole& client) const {
    fuzzsupport::check(!firstJoin.empty() && writtenBy(game, client) == firstJoin);
  }

  // With QMX_FUZZ_CHECK_JOINS set, every fresh client is checked to hold the
  // same world as the first one made: written out, it gives the same bytes.
  // What an earlier input left behind outside its own client (a shared
  // table, a class's static, the generator) would show here as a finding.
  static bool checksJoins() {
    static const bool checks = std::getenv("QMX_FUZZ_CHECK_JOINS") != nullptr;
    return checks;
  }

  // Every object of `role`'s world under its id, then the state of each.
  static std::vector<uint8_t> writtenBy(HeadlessGame& game, NetRole& role) {
    Packet p(NetRole::OUTGOING_SIZE);
    p.mode = Packet::WRITE;
    game.withRole(&role, [&] { role.sendAllObjects(&p); });
    return std::vector<uint8_t>(p.buffer, p.buffer + p.size());
  }

 private:
  std::vector<uint8_t> bytes;
  mutable std::vector<uint8_t> firstJoin;  // the first fresh client, written out
  uint32_t hostUID = 0;
  int32_t gameType = 0;
  uint32_t seed = 0;
};

// What every game of the process shares, read now and put back by
// `restore`: the engine's frame clock (its frame count and frame times) and
// the C generator. What runs after it starts from the same clock, to the last
// bit of the times objects measure against it, and draws the same numbers.
struct SharedState {
  static SharedState now() {
    SharedState c;
    if (kez) c = {kez->frameCount, kez->timer.frameTime, kez->timer.previousFrameTime};
    c.draws = kezRandState();
    return c;
  }
  void restore() const {
    kezSrand(draws);
    if (!kez) return;
    kez->frameCount = frameCount;
    kez->timer.frameTime = frameTime;
    kez->timer.previousFrameTime = previousFrameTime;
  }
  int32_t frameCount = 0;
  double frameTime = 0.0;
  double previousFrameTime = 0.0;
  unsigned int draws = 1;
};

// `frames` frames of `role` alone (the host and every other role stand still),
// drawn too when `draw` is set; the engine's frame clock and the generator
// are put back afterwards, so the next input starts from the same ones.
inline void runAlone(NetRole* role, int frames, double dt, bool draw) {
  const SharedState before = SharedState::now();
  double time = before.frameTime;
  for (int i = 0; i < frames; ++i) {
    time += dt;
    if (kez) {
      kez->frameCount += 1;
      kez->timer.previousFrameTime = kez->timer.frameTime;
      kez->timer.frameTime += dt;
    }
    HeadlessGame::clearFrameCounters();
    role->tick(time, dt);
    if (draw) {
      NetRole* previous = global->netRole;
      global->netRole = role;
      if (role->root) role->root->render();
      global->netRole = previous;
    }
  }
  before.restore();
}

// A message from the host of `w`'s game to a client made afresh from the
// host's world (made once, its snapshot taken then, the client standing for
// the machine of `like`), which then runs `frames` frames of its own, drawn
// when `draw` is set. A message refused before any of its commands acted
// leaves that client as it was made, so the client is kept for the next input
// and the frames are left out: they would be the same frames of the same world
// after every such input, and they ran once when the snapshot was taken. Most
// inputs a fuzzer makes are refused so, and making and dropping a client was
// most of their cost. Each `World` has its own snapshot and kept client.
template <class World>
int runOnKeptClient(World& w, const Client& like, const uint8_t* data, size_t size, int frames, bool draw) {
  static HostSnapshot snapshot;
  // Made after the world, so it goes first at exit.
  static std::unique_ptr<Client> kept;
  // The clock and the generator as a client's making leaves them, the same
  // for every client: put back before each input, since what ran between a
  // kept client's making and this input (another kind of input of the
  // target) may have moved them.
  static SharedState joined;
  if (!snapshot.taken()) {
    snapshot.take(w.game, w.game.server(), like);
    std::unique_ptr<Client> c = snapshot.join(w.game);
    joined = SharedState::now();
    runAlone(c.get(), frames, 0.015, draw);
  }
  auto run = [&] {
    if (!kept) kept = snapshot.join(w.game);
    joined.restore();
    const uint32_t taken = kept->commandsTaken;
    std::unique_ptr<Packet> p(Packet::fromBytes(data, int(size)));
    w.game.withRole(kept.get(), [&] { kept->processPacket(p.get()); });
    if (kept->commandsTaken == taken) {
      if (HostSnapshot::checksJoins()) snapshot.checkUnchanged(w.game, *kept);
      return HostSnapshot::checksJoins() ? HostSnapshot::writtenBy(w.game, *kept) : std::vector<uint8_t>();
    }
    runAlone(kept.get(), frames, 0.015, draw);
    std::vector<uint8_t> outcome =
        HostSnapshot::checksJoins() ? HostSnapshot::writtenBy(w.game, *kept) : std::vector<uint8_t>();
    kept.reset();
    return outcome;
  };
  const std::vector<uint8_t> outcome = run();
  // The input run again on a client made after it gives the same world: the
  // first run left nothing behind that the second one meets.
  if (HostSnapshot::checksJoins()) fuzzsupport::check(run() == outcome);
  return 0;
}

}  // namespace fuzzgame
