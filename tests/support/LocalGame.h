#pragma once
// A game inside the running program, as the network screen starts one: the
// hosted server over the emulated connection, ticked by the screen stack,
// and local clients that a screen ticks and draws.
#include <arpa/inet.h>

#include <vector>

#include "engine/Context.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/net/Client.h"
#include "game/net/NetConnection.h"
#include "game/net/Server.h"

// A game of `players` local players: the hosted server, ticked by the screen
// stack, and a screen that ticks and draws the clients, the first one's world
// in front.
class LocalGame : public Context {
 public:
  // With `running` the game goes through its states; otherwise it stands
  // still for what the test builds in it.
  LocalGame(int gameType, int players, bool running = false) {
    const NetAddress local(htonl(0x7F000001), 0);
    server = new Server(gameType, players);
    server->setConnection(new NetConnection(local), true);
    GameController::holdGames = !running;
    server->start();
    GameController::holdGames = false;
    global->server = server;
    for (int i = 0; i < players; ++i) {
      auto* c = new Client(gameType);
      c->bSecondLocalPlayer = i == 1 && gameType == NetRole::GAME_TWO_PLAYERS;
      c->setConnection(new NetConnection(local), true);
      c->start(server->connection->address);
      clients.push_back(c);
    }
    global->netRole = nullptr;
    bEscapable = 0;
    bShowMousePointer = 0;
    clearColour = 0xFF000000;  // the backdrop's place
  }
  ~LocalGame() override {
    for (Client* c : clients) delete c;
    global->server = nullptr;
    delete server;
  }
  void tickContents(double time, double dt) override {
    Context::tickContents(time, dt);
    for (Client* c : clients) c->tick(time, dt);
  }
  void renderContents() override {
    for (Client* c : clients) c->render();
  }

  PlayerInfo* player(NetRole* role, int i) {
    RootObject* root = RootObject::of(role);
    return root ? root->findPlayerInfoByHost(clients[size_t(i)]->hostUID) : nullptr;
  }
  PlayerObject* ship(NetRole* role, int i) {
    PlayerInfo* p = player(role, i);
    return p ? p->getShip() : nullptr;
  }

  Server* server = nullptr;
  std::vector<Client*> clients;
};
