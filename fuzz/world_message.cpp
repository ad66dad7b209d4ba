// Whole messages to a network game in progress (players' ships flying): the
// first byte picks the receiver (even: the first client, as if from its host;
// odd: the host, as if from the first client), the rest is the message. The
// receiver runs it, then the game goes on. Every input meets the world as it
// was made: a client made from the host's world (two players) for a message
// to the first client, a whole game (one player) for a message to the host;
// either is made afresh after an input that acted on it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tools/headless/HeadlessClock.cpp"
#include "../tools/headless/HeadlessGame.cpp"
#include "FuzzGame.h"
#include "game/play/GameController.h"
#include "game/core/HitSphere.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/net/Node.h"

namespace {
struct SameDraws {
  SameDraws() { fuzzgame::sameDraws(7); }
};

struct WorldUnderTest : SameDraws {
  static HeadlessGame::Options options(double framePeriod, int clients) {
    HeadlessGame::Options o;
    o.trace = nullptr;
    o.engine = true;
    o.clients = clients;
    o.gameType = 2;
    o.framePeriod = framePeriod;
    return o;
  }
  // The world the clients' messages meet: both ships have flown for 2.5 s.
  WorldUnderTest() : game(options(0.015, 2)) {
    game.start();
    game.runSeconds(2.5);
  }
  // The world of a message to the host, made for every such message: one
  // player (the sender; a second one only doubled the cost of every frame),
  // on frames of `framePeriod` until its ship flies (a few frames on long
  // ones).
  explicit WorldUnderTest(double framePeriod) : game(options(framePeriod, 1)) {
    game.start();
    for (int i = 0; i < 200 && !allFly(); ++i) game.frame();
    if (!allFly()) std::abort();
  }
  bool allFly() {
    for (int i = 0; i < game.clientCount(); ++i) {
      PlayerInfo* p = player(game.server(), i);
      if (!p || !p->getShip() || p->getShip()->state != PlayerObject::STATE_FLYING) return false;
    }
    return true;
  }
  Client& first() { return game.client(0); }
  Node* firstOnServer() { return game.server().findNodeByUID(first().hostUID); }
  PlayerInfo* player(NetRole& role, int i) {
    return RootObject::of(&role) ? RootObject::of(&role)->findPlayerInfoByHost(game.client(i).hostUID) : nullptr;
  }

  HeadlessGame game;
};


// With QMX_WRITE_SEEDS set to a folder: copies of the world's objects as the
// host writes them, and one message of each world call in both directions.
void writeSeeds(const char* folder) {
  WorldUnderTest w;
  Server& s = w.game.server();
  Client& c = w.first();
  int n = 0;
  auto save = [&](uint8_t to, const Packet& p) {
    std::string path = std::string(folder) + "/seed" + std::to_string(n++);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fputc(to, f);
      std::fwrite(p.buffer, 1, size_t(p.size()), f);
      std::fclose(f);
    }
  };
  w.game.withRole(&s, [&] {
    PlayerInfo* p = w.player(s, 0);
    PlayerObject* ship = p->getShip();
    GameController* gc = RootObject::of(&s)->getGameController();
    for (KezBase* o : std::initializer_list<KezBase*>{RootObject::of(&s), gc, p, ship, ship->firstShape()}) {
      Packet copy(1024);
      s.sendCopy(o, &copy);
      save(0, copy);
    }
    PlayerInfoConstructRPC construct(p, 5, 1, "Fuzz");
    PlayerInfoSetLivesRPC lives(p, 3);
    PlayerInfoAddScoreRPC score(p, 2000000);
    PlayerInfoSetExtraLifeRPC extra(p, 10, 1);
    PlayerInfoGiveBonusRPC bonus(p, 4, 2);
    PlayerInfoSetFoodRPC food(p, 50);
    PlayerObjectSetWeaponRPC weapon(ship, 3, 12);
    PlayerObjectSetServerPositionRPC place(ship, Vector3(100, 50, 0), true);
    PlayerObjectSetThrustRPC thrust(ship, -256, 1);
    PlayerObjectSetHeatRPC heat(ship, 0);
    PlayerObjectSayRPC say(ship, 0, "hello", 0);
    GameObjectCollideRPC collide(ship, ship->firstShape(), ship->firstShape());
    HitSphereConfigureRPC configure(ship->firstShape(), ship, Vector3(1, 2, 0), 30);
    RootDestroyObjectRPC destroy(RootObject::of(&s), ship);
    for (RPC* call : std::initializer_list<RPC*>{&construct, &lives, &score, &extra, &bonus, &food, &weapon, &place,
                                                  &thrust, &heat, &say, &collide, &configure, &destroy}) {
      Packet p(256);
      s.sendRPC(call, &p);
      save(0, p);
    }
  });
  w.game.withRole(&c, [&] {
    PlayerInfo* mine = w.player(c, 0);
    PlayerInfoSendInputRPC input(mine, Vector3(10, 20, 0), Vector3(30, -40, 0), true, true, 57, ' ', true);
    PlayerInfoSendChatMessageRPC chat(mine, "hi all");
    RootRequestCloseSharedOverlayRPC close(RootObject::of(&c), 3);
    for (RPC* call : std::initializer_list<RPC*>{&input, &chat, &close}) {
      Packet p(256);
      c.sendRPC(call, &p);
      save(1, p);
    }
  });
}

// The host's and the first client's worlds written out, for the checks of
// QMX_FUZZ_CHECK_JOINS.
std::vector<uint8_t> worldsOf(WorldUnderTest& w) {
  std::vector<uint8_t> out = fuzzgame::HostSnapshot::writtenBy(w.game, w.game.server());
  const std::vector<uint8_t> client = fuzzgame::HostSnapshot::writtenBy(w.game, w.first());
  out.insert(out.end(), client.begin(), client.end());
  return out;
}

// A message to the host of a game of its own, made on long frames (0.3 s: its
// making was two thirds of the target's time on 0.1 s ones) until the ship
// flies, so that it costs a few frames rather than the few hundred of the
// clients' world. A message refused before any of its commands acted leaves
// that game as it was made (but for the host's count of dropped messages,
// put back here), so the game is kept for the next such input and its
// closing frame is left out, as on the clients.
void runOnHost(const uint8_t* data, size_t size) {
  // The engine's clock and the generator as this target left them for the
  // clients' inputs, and as making a game for the host leaves them. Every
  // such game is made from the first and its message runs on the second, and
  // the first is put back as soon as the game stands still: the game, and the
  // clients' inputs after it, meet the same clock and draws whatever came
  // before.
  static const fuzzgame::SharedState outside = fuzzgame::SharedState::now();
  static fuzzgame::SharedState made;
  static std::unique_ptr<WorldUnderTest> kept;
  // With QMX_FUZZ_CHECK_JOINS set, every game made holds the same worlds as
  // the first one, and a kept game still holds them.
  static std::vector<uint8_t> firstWorlds;
  const bool checks = fuzzgame::HostSnapshot::checksJoins();
  static bool started = false;
  if (!started) {
    // The frame that follows a refused message, once: the same for all of them.
    started = true;
    {
      WorldUnderTest w(0.3);
      w.game.frame();
    }
    outside.restore();
  }
  if (!kept) {
    kept = std::make_unique<WorldUnderTest>(0.3);
    made = fuzzgame::SharedState::now();
    outside.restore();
    if (checks) {
      if (firstWorlds.empty()) firstWorlds = worldsOf(*kept);
      fuzzsupport::check(worldsOf(*kept) == firstWorlds);
    }
  }
  WorldUnderTest& w = *kept;
  Server& s = w.game.server();
  std::unique_ptr<Packet> p(Packet::fromBytes(data, int(size)));
  p->node = w.firstOnServer();
  const uint32_t taken = s.commandsTaken;
  const NetStats stats = *s.connection->currentStats();
  made.restore();
  w.game.withRole(&s, [&] { s.processPacket(p.get()); });
  if (s.commandsTaken == taken) {
    outside.restore();
    *s.connection->currentStats() = stats;
    if (checks) fuzzsupport::check(worldsOf(w) == firstWorlds);
    return;
  }
  // The game goes on, the client's world drawn too.
  w.game.frame();
  for (int i = 0; i < w.game.clientCount(); ++i) {
    Client* c = &w.game.client(i);
    w.game.withRole(c, [&] {
      if (c->root) c->root->render();
    });
  }
  kept.reset();
  outside.restore();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzgame::prepare(argc, argv, writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzzgame::ForgetsDrawnCalls forgets;
  // Made first, it holds the engine and the data that every game shares.
  WorldUnderTest& made = fuzzgame::madeOnce<WorldUnderTest>();
  if (data[0] & 1) {
    runOnHost(data + 1, size - 1);
    return 0;
  }
  // To the first client: a client made from the host's world, which then
  // goes on for a frame, drawn.
  return fuzzgame::runOnKeptClient(made, made.first(), data + 1, size - 1, 1, true);
}
