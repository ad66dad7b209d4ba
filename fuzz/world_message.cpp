// Whole messages to a network game in progress (players' ships flying): the
// first byte picks the receiver (even: the first client, as if from its host;
// odd: the host, as if from the first client), the rest is the message. The
// receiver runs it, then the game goes on. Every input meets the world as it
// was made: a client is made afresh from the host's world (two players) for
// each message to the first client, a whole game (one player) for each
// message to the host.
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
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzgame::prepare(argc, argv, writeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzzgame::ForgetsDrawnCalls forgets;
  static fuzzgame::HostSnapshot snapshot;
  // Made first, it holds the engine and the data that every game shares.
  WorldUnderTest& made = fuzzgame::madeOnce<WorldUnderTest>();
  std::unique_ptr<Packet> p(Packet::fromBytes(data + 1, int(size - 1)));
  if (data[0] & 1) {
    // To the host: a game of its own for this input, made on long frames
    // (0.3 s: its making was two thirds of the target's time on 0.1 s ones)
    // until the ship flies, so that it costs a few frames rather than the
    // few hundred of the clients' world.
    WorldUnderTest w(0.3);
    Server& s = w.game.server();
    p->node = w.firstOnServer();
    w.game.withRole(&s, [&] { s.processPacket(p.get()); });
    // The game goes on, the client's world drawn too.
    w.game.frame();
    for (int i = 0; i < w.game.clientCount(); ++i) {
      Client* c = &w.game.client(i);
      w.game.withRole(c, [&] {
        if (c->root) c->root->render();
      });
    }
    return 0;
  }
  // To the first client: a client made afresh from the host's world, which
  // then goes on for a frame, drawn.
  if (!snapshot.taken()) snapshot.take(made.game, made.game.server(), made.first());
  std::unique_ptr<Client> c = snapshot.join(made.game);
  made.game.withRole(c.get(), [&] { c->processPacket(p.get()); });
  fuzzgame::runAlone(c.get(), 1, 0.015, true);
  return 0;
}
