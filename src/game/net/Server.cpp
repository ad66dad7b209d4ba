#include "game/net/Server.h"

#include <algorithm>

#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "game/net/NetGameInfo.h"
#include "game/net/NetLog.h"
#include "game/net/NetText.h"
#include "game/net/WorldRoot.h"

namespace {
constexpr int KEY_F3 = 0x3D;
constexpr int TEXT_INVITING = 225;  // "Inviting more players..."
}

Server::Server(int type, int maxPlayers) : NetRole(type, true) {
  // A game has four players at most (ids 0-3, one colour each): more are
  // refused as "Server is full.".
  maxNodes = std::clamp(maxPlayers, 1, WorldRoot::MAX_PLAYERS);
  debugTextPos[0] = -390;
  debugTextPos[1] = 280;
  do {
    hostUID = 0;
    for (int i = 0; i < 32; ++i) hostUID = (hostUID << 1) | uint32_t(kezRand() % 2);
  } while (hostUID == CONTROL_HEAD);
}

Server::~Server() { NetLog::log("Server::~Server", "SERVER stop"); }

void Server::start() {
  if (!WorldRoot::make) return;
  NetRole* previous = active;
  active = this;
  WorldRoot* world = WorldRoot::make();
  root = world;
  append(world);
  registerObject(world, 1);
  world->start();
  active = previous;
}

void Server::tick(double time, double dt) {
  NetRole::tick(time, dt);
  bool debugKeys = kez && !kez->debugOff;
  bDrawWorld = debugKeys && keyHeld(KEY_F3);
}

void Server::render() {
  NetRole::render();
  WorldRoot* world = getWorldRoot();
  if (!world) return;
  // The server is drawn before the screens: its overlay belongs to the
  // game's display while it is drawn.
  Context* previous = kez ? kez->currentContext : nullptr;
  Context* display = world->getDisplay();
  if (kez && display) kez->currentContext = display;
  dumpDebug();
  if (kez) kez->currentContext = previous;
}

void Server::onConnect(Node* peer) {
  Packet snapshot(OUTGOING_SIZE);
  snapshot.mode = Packet::WRITE;
  sendAllObjects(&snapshot);
  send(&snapshot, peer);
  NetLog::log("Server::onConnect", Kez::format("Sending initial client state: %d bytes", snapshot.size()));
  if (WorldRoot* world = getWorldRoot()) world->server_playerConnected(peer);
  // The master server learns the new player count within a second.
  if (netGameInfo().requestHeartbeat) netGameInfo().requestHeartbeat();
}

void Server::onDisconnect(Node* peer) {
  WorldRoot* world = getWorldRoot();
  if (world) world->server_playerDisconnected(peer);
  if (gameType != GAME_INTERNET) return;
  // The master server learns of the free place within a second, and the
  // players that the game looks for more.
  const auto& requestHeartbeat = netGameInfo().requestHeartbeat;
  if (requestHeartbeat && requestHeartbeat() && world) world->addSystemMessage(netText(TEXT_INVITING), false);
}
