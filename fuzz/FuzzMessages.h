#pragma once
// Helpers of the fuzz targets whose input is one whole message that a client
// receives from its host in a game in progress: the seeds are the host's own
// copies and calls, and each input is run by a client made afresh from the
// host's world, after which that client goes on for a few frames.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "FuzzGame.h"
#include "engine/KezBase.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/net/Client.h"
#include "game/net/Packet.h"
#include "game/net/RPC.h"
#include "game/net/Server.h"

namespace fuzzgame {

constexpr float HALF_PI = 1.5707964f;

// The game of such a target before it adds its own objects: a host and one
// client on the emulated connection, with the engine and the stand-in data as
// on a player's machine (a host's message may make the client build a screen,
// the pause), the C generator starting from `Seed` so that the objects keep
// the ids the seeds name; the client's ship has flown for 2.5 s.
template <uint32_t Seed>
struct ShipInFlight {
  static HeadlessGame::Options options() {
    HeadlessGame::Options o;
    o.trace = nullptr;
    o.engine = true;
    o.clients = 1;
    o.gameType = 2;
    return o;
  }
  ShipInFlight() : draws(Seed), game(options()) {
    game.start();
    game.runSeconds(2.5);
  }
  Server& server() { return game.server(); }
  // An object of the host's, made, set up by `setUp` and put on the wire.
  template <class T>
  T* made(const std::function<void(T*)>& setUp) {
    T* e = new T();
    server().registerObject(e, 0);
    setUp(e);
    e->netActivate();
    return e;
  }
  // The client's ship as the host holds it.
  PlayerObject* ship() {
    RootObject* root = RootObject::of(&game.server());
    PlayerInfo* p = root ? root->findPlayerInfoByHost(game.client().hostUID) : nullptr;
    return p ? p->getShip() : nullptr;
  }

  struct Draws {
    explicit Draws(uint32_t seed) { sameDraws(seed); }
  } draws;  // before the game, which draws numbers as it starts
  HeadlessGame game;
};

// Writes packets as the files "seed0", "seed1", ... of a folder.
class SeedFolder {
 public:
  explicit SeedFolder(const char* folder) : folder_(folder) {}

  void save(const Packet& p) {
    const std::string path = folder_ + "/seed" + std::to_string(count_++);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(p.buffer, 1, size_t(p.size()), f);
      std::fclose(f);
    }
  }

  // In the server's role: a copy of each object as the host writes it, then
  // one message of each call.
  template <size_t N>
  void copiesAndCalls(Server& s, std::initializer_list<KezBase*> objects, std::unique_ptr<RPC> (&calls)[N]) {
    for (KezBase* o : objects) {
      Packet copy(1024);
      s.sendCopy(o, &copy);
      save(copy);
    }
    for (auto& m : calls) {
      Packet p(1024);
      s.sendRPC(m.get(), &p);
      save(p);
    }
  }

 private:
  std::string folder_;
  int count_ = 0;
};

// The body of such a target: the input, one message, runs on a client of the
// `World` made once (runOnKeptClient), then three frames of its own.
template <class World>
int runOnFirstClient(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  ForgetsDrawnCalls forgets;
  World& w = madeOnce<World>();
  return runOnKeptClient(w, w.game.client(), data, size, 3, false);
}

// The seeds of such a target, with QMX_WRITE_SEEDS naming a folder: a
// `World` is made and `write` runs in its host's role.
template <class World>
void writeSeedsOf(const char* folder, void (*write)(World&, Server&, SeedFolder&)) {
  World w;
  Server& s = w.server();
  SeedFolder seeds(folder);
  w.game.withRole(&s, [&] { write(w, s, seeds); });
}

}  // namespace fuzzgame

// The entry points of a target whose input is one message from the host to
// the client of a `World` (a ShipInFlight with the target's objects), its
// seeds written by `writeSeeds(World&, Server&, fuzzgame::SeedFolder&)`.
#define QMX_FUZZ_MESSAGES_TO_CLIENT(World, writeSeeds)                                                   \
  extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                                      \
    fuzzgame::prepare(argc, argv,                                                                      \
                      [](const char* folder) { fuzzgame::writeSeedsOf<World>(folder, writeSeeds); });  \
    return 0;                                                                                          \
  }                                                                                                    \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                            \
    return fuzzgame::runOnFirstClient<World>(data, size);                                              \
  }
