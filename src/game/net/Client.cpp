#include "game/net/Client.h"

#include "engine/Context.h"
#include "engine/Kez.h"
#include "game/net/MessageLines.h"
#include "game/net/NetLog.h"
#include "game/net/NetText.h"
#include "game/net/Node.h"
#include "game/net/WorldRoot.h"
#include "platform/UdpSocket.h"

namespace {
constexpr int KEY_F2 = 0x3C;
constexpr int KEY_X = 0x2D;
constexpr int KEY_LCONTROL = 0x1D, KEY_RCONTROL = 0x9D, KEY_LALT = 0x38, KEY_RALT = 0xB8;
constexpr int32_t QUIT_DISCONNECTED = 2, QUIT_GAME_OVER = 3;
}  // namespace

Client::Client(int type) : NetRole(type, false) {
  maxNodes = 1;
  debugTextPos[0] = 0;
  debugTextPos[1] = 280;
  messageLayer = new Context();
  if (MessageLines::make) {
    messageLines = MessageLines::make();
    messageLayer->append(messageLines->object());
  }
}

Client::~Client() {
  delete messageLayer;
  messageLayer = nullptr;
  messageLines = nullptr;
  NetLog::log("Client::~Client", "CLIENT stop");
}

void Client::start(const NetAddress& server) {
  serverAddress = server;
  // Only a broadcast reaches hosts other than the one asked: a search of one
  // machine hears that machine alone.
  if (bServerByBroadcast) bServerByBroadcast = UdpSocket::isBroadcastAddress(server.getIP());
  NET_CONSOLE(isServer, "Connecting to %s", server.toString().c_str());
}

void Client::tick(double time, double dt) {
  bool debugKeys = kez && !kez->debugOff;
  bDrawWorld = !debugKeys || !keyHeld(KEY_F2);
  NetRole::tick(time, dt);
  if (time > nextConnectTime && getNodeCount() == 0 && connection) {
    sendConnectRequest(serverAddress);
    nextConnectTime = time + 1.0;
  }
  bool ctrl = keyHeld(KEY_LCONTROL) || keyHeld(KEY_RCONTROL);
  bool alt = keyHeld(KEY_LALT) || keyHeld(KEY_RALT);
  bool x = keyHeldForGame(KEY_X);
  if (ctrl && alt && x && !exitKeysWereDown) quitReason = 5;
  exitKeysWereDown = x;
  messageLayer->tickContext(time, dt);
}

void Client::render() {
  NetRole::render();
  if (bSecondLocalPlayer) return;
  messageLayer->renderContext();
  if (root) dumpDebug();
}

void Client::onConnected(Node* peer) {
  addMessage(Kez::format(netText(221).c_str(), peer->address.toString().c_str()));
  nextConnectTime += 999999.0;
}

void Client::onDisconnected(Node* peer) {
  addMessage(Kez::format(netText(222).c_str(), peer->address.toString().c_str()));
  // A host ends its game, and with it the server, as soon as its own client
  // has reached the last state; a guest a tick behind may lose the server
  // (and that state with it) while already in the game's end states. The
  // game ended for it all the same.
  auto* world = dynamic_cast<WorldRoot*>(root);
  quitReason = world && world->hasGameEnded() ? QUIT_GAME_OVER : QUIT_DISCONNECTED;
}

void Client::reportFailure(const std::string& text) {
  NetHost::reportFailure(text);
  // Each request of a refused client is refused again: one line says it.
  if (messageLines && !messageLines->shownLines().empty() && messageLines->shownLines().back() == text) return;
  addMessage(text);
}

void Client::addMessage(const std::string& text) {
  if (messageLines) messageLines->addMessage(text);
}
