/*
 * Runs one game session as a timed state machine. start() builds the connections, servers and
 * clients for the game type, and onStateChange sets each state's message, timeout and buttons.
 * tickContents ticks the clients, counts the timeout down into onTimeout and polls the current
 * state's condition, and STOPPED tears everything down through reset(). Internet games register
 * with the master server by heartbeat and wait for a match that says which side hosts.
 * Local-network games search for a host by broadcast and become the host when none answers, while
 * solo, wingman and playback games begin at once. The screen owns its clients, its connection and
 * the server stored in Global.
 */
#include "game/frontend/ContextNetManager.h"

#include <arpa/inet.h>

#include <cmath>
#include <cstdlib>

#include "engine/ContextManager.h"
#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezNetwork.h"
#include "engine/ResourceManager.h"
#include "engine/SoundStream.h"
#include "engine/SpiralEffect.h"
#include "engine/Texture.h"
#include "game/core/Global.h"
#include "game/core/ProgressBar.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/frontend/MenuScreens.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/MessageViewer.h"
#include "game/widgets/WorldMap.h"
#include "game/net/Client.h"
#include "game/net/MasterServerDatagram.h"
#include "game/net/NetClock.h"
#include "game/net/NetConnection.h"
#include "game/net/NetGameInfo.h"
#include "game/net/Packet.h"
#include "game/net/Server.h"

namespace {
constexpr int32_t TEXT_STOP = 24;
constexpr int32_t TEXT_TRY_AGAIN = 169;
constexpr int32_t TEXT_START_ANYWAY = 170;
constexpr int32_t TEXT_REGISTERING = 173;
constexpr int32_t TEXT_WAITING_FOR_MATCH = 177;
constexpr int32_t TEXT_WAITING_FOR_REMOTE_CLIENT = 178;
constexpr int32_t TEXT_CREATING_LOCAL_CLIENT = 179;
constexpr int32_t TEXT_WAITING_FOR_LOCAL_CLIENT = 180;
constexpr int32_t TEXT_PLAY = 181;
constexpr int32_t TEXT_RECEIVED_ERROR = 171;
constexpr int32_t TEXT_MATCHED_WITH = 172;
constexpr int32_t TEXT_REGISTERED = 174;
constexpr int32_t TEXT_HOSTED_HERE = 175;
constexpr int32_t TEXT_HOSTED_REMOTELY = 176;
constexpr int32_t TEXT_NO_RESPONSE = 182;
constexpr int32_t TEXT_RUN_WIZARD_AGAIN = 183;
constexpr int32_t TEXT_NO_GAMES_FOUND = 184;  // and the two lines of advice after it
constexpr int32_t TEXT_NO_REPLIES = 187;
constexpr int32_t REGISTRATION_ATTEMPTS = 3;
// Players a local-network host takes, whatever the setting says.
constexpr int32_t LAN_HOST_PLAYERS = 4;
// At most one probe a second answers the master server's in-game matches.
constexpr double PROBE_GAP = 1.0;
// A client that ended the game with this quit reason lost it (game over).
constexpr int32_t QUIT_GAME_OVER = 3;

// A role's constructor makes it the current role until its first tick; the
// screen creates roles outside any tick, so the current role is put back.
class KeepCurrentRole {
 public:
  KeepCurrentRole() : previous(global->netRole) {}
  ~KeepCurrentRole() { global->netRole = previous; }
  KeepCurrentRole(const KeepCurrentRole&) = delete;
  KeepCurrentRole& operator=(const KeepCurrentRole&) = delete;

 private:
  NetRole* previous;
};

// A client of the game on its own connection, owned, started towards `server`.
Client* newClient(int32_t gameType, const NetAddress& local, const NetAddress& server) {
  auto* c = new Client(gameType);
  c->setConnection(new NetConnection(local), true);
  c->start(server);
  return c;
}

const NetAddress ANY_ADDRESS(0u, 0);

// A line of the current language with one value.
std::string textWith(int32_t id, const std::string& value) { return Kez::format(menuText(id), value.c_str()); }
std::string textWith(int32_t id, int value) { return Kez::format(menuText(id), value); }
}  // namespace

NetAddress ContextNetManager::lanPeerAddress() {
  // The default is the broadcast address on LAN_PORT. The variable replaces only the IP; a value
  // that does not parse as IPv4 is logged and the broadcast address is kept.
  NetAddress peer(0xFFFFFFFFu, LAN_PORT);
  const char* text = std::getenv("QMXDEMO_LAN_ADDRESS");
  if (!text || !*text) return peer;
  in_addr parsed{};
  if (::inet_pton(AF_INET, text, &parsed) == 1) peer.setIP(parsed.s_addr);
  else KEZ_LOG("QMXDEMO_LAN_ADDRESS=%s is not an IPv4 address; using %s.", text, peer.toString().c_str());
  return peer;
}

ContextNetManager::ContextNetManager(int32_t type, bool friends, bool doNotMatch)
    : gameType(type), bFriendsGame(friends), bDoNotMatch(doNotMatch) {
  bDeleteWhenFinished = 1;
  bEscapable = 0;
  background = global->menuBackground;

  statusViewer = new MessageViewer();
  // The status lines start 50 units below the top edge: with a view height of 480, y is 190.
  statusViewer->position = Vector3(0.0f, float(viewHeight() / 2 - 50), 0.0f);
  append(statusViewer);
  cancelButton = new MenuButton(bottomRowX(-1), bottomRowY(), 0.0f, menuText(TEXT_CANCEL), "");
  cancelButton->setValue(128);
  append(cancelButton);
  // Try again and Start anyway share the centre of the bottom row. Each state change hides both,
  // and at most one is offered again on any path, so they never show together.
  tryAgainButton = new MenuButton(0.0f, bottomRowY(), 0.0f, menuText(TEXT_TRY_AGAIN), "");
  append(tryAgainButton);
  startAnywayButton = new MenuButton(0.0f, bottomRowY(), 0.0f, menuText(TEXT_START_ANYWAY), "");
  append(startAnywayButton);
  auto* bar = dynamic_cast<Texture*>(kez->resourceManager->find("percentageBar", true));
  KEZ_ASSERT(bar);
  // The bar's range of 0 to 1 shows the fraction of the current timeout still left.
  progressBar = new ProgressBar(bar, 0, 1);
  progressBar->setPosition(0.0f, bottomRowY(), 0.0f);
  progressBar->bHidden = 1;
  append(progressBar);
  offer(tryAgainButton, false);
  offer(startAnywayButton, false);
  assignMenuHotkeys(this);

  KEZ_LOG("Starting net manager for gametype %d, bFriendsGame=%d, bDoNotMatch=%d", gameType, bFriendsGame ? 1 : 0,
          bDoNotMatch ? 1 : 0);
  global->profiles.lastHallOfFameRank = -1;
  // The network layer reaches the screen through Global's pointer, so only
  // the manager that is set there hears of it.
  NetGameInfo& info = netGameInfo();
  // Each callback looks the manager up at call time. The destructor clears the pointer, so a
  // callback arriving after this screen is gone finds null and does nothing, and requestHeartbeat
  // then reports false.
  info.onMasterServerPacket = [](Packet* p) {
    if (auto* m = global ? dynamic_cast<ContextNetManager*>(global->netManager) : nullptr)
      m->onInGameMasterServerPacket(p);
  };
  info.requestHeartbeat = [] {
    auto* m = global ? dynamic_cast<ContextNetManager*>(global->netManager) : nullptr;
    if (m) m->requestHeartbeat();
    return m != nullptr;
  };
  info.showFailure = [](const std::string& line) {
    if (auto* m = global ? dynamic_cast<ContextNetManager*>(global->netManager) : nullptr) m->showFailure(line);
  };
  // start() comes last because it and onStateChange write to the status viewer and the buttons,
  // which must exist by then.
  start();
}

ContextNetManager::~ContextNetManager() {
  // Frees the world map, the clients, the server and the connection, and for an internet game
  // sends the master server a goodbye first.
  reset();
  // Another manager may have taken the place meanwhile; it keeps it.
  if (global && global->netManager == this) global->netManager = nullptr;
}

std::string ContextNetManager::getPlaybackFileName() {
  // The PLAYBACK game type replays this file.
  return getUserDataPath(false) + "crash." + getAppName() + ".net";
}

void ContextNetManager::offer(MenuButton* button, bool shown) {
  button->bHidden = shown ? 0 : 1;
  button->disabled = shown ? 0 : 1;
}

// Both values are set together: the total is the denominator of the progress fraction, and 0 means
// no timeout runs.
void ContextNetManager::setTimeout(double seconds) { timeoutLeft = timeoutTotal = seconds; }

// ---------------------------------------------------------------- starting and stopping

void ContextNetManager::start() {
  // Everything is torn down first, so Try again rebuilds the session from nothing with an empty
  // status list.
  reset();
  statusViewer->lines.clear();
  // One guard covers every role constructed in this function, including those built inside
  // startLocalGame.
  KeepCurrentRole keep;
  switch (gameType) {
    // Solo and wingman games run a server and clients on this machine and wait 5 seconds for the
    // first client to connect.
    case SOLO:
      startLocalGame(1);
      setState(WAITING_FOR_LOCAL_CLIENT, 0.0, true);
      return;
    case WINGMAN:
      startLocalGame(2);
      setState(WAITING_FOR_LOCAL_CLIENT, 0.0, true);
      return;
    case PLAYBACK:
      // A playback client reads the recorded file instead of a server, so it starts in PLAYING
      // straight away.
      client = new Client(PLAYBACK);
      client->setConnection(new NetConnection(ANY_ADDRESS), true);
      client->startPlayback(getPlaybackFileName());
      setState(PLAYING, 0.0, true);
      return;
  }
  // Local-network and internet games share one connection on any local port; clients and hosted
  // servers borrow it without owning it.
  connection = new NetConnection(ANY_ADDRESS);
  if (gameType == LAN) {
    // A local-network game begins as a guest that searches by broadcast, because bHosting is still
    // false here.
    peerAddress = lanPeerAddress();
    setState(CREATING_LOCAL_CLIENT, 0.0, true);
    return;
  }
  netGameInfo().masterServer = global->configuration.masterServer;
  // A zero time lets the first in-game match send a probe at once.
  nextProbe = 0.0;
  setState(REGISTERING, 0.0, true);
}

void ContextNetManager::startLocalGame(int32_t maxPlayers) {
  auto* server = new Server(gameType, maxPlayers);
  // Port 0 lets the server take any free port, and the clients are then pointed at the port it
  // actually got.
  server->setConnection(new NetConnection(NetAddress("localhost", 0)), true);
  global->server = server;
  server->start();
  const NetAddress serverAddress("localhost", server->connection->address.getPort());
  client = newClient(gameType, NetAddress("localhost", 0), serverAddress);
  // Wingman adds a second local player on its own connection to the same server, which was built
  // for 2 players.
  if (gameType == WINGMAN) {
    secondClient = new Client(gameType);
    secondClient->bSecondLocalPlayer = 1;
    secondClient->setConnection(new NetConnection(NetAddress("localhost", 0)), true);
    secondClient->start(serverAddress);
  }
}

void ContextNetManager::reset() {
  KEZ_LOG("Resetting...");
  // The map is removed from the children before it is deleted, so no freed widget is left in the
  // screen.
  if (worldMap) {
    remove(worldMap);
    delete worldMap;
    worldMap = nullptr;
  }
  delete client;
  client = nullptr;
  delete secondClient;
  secondClient = nullptr;
  if (global->server) {
    delete global->server;
    global->server = nullptr;
  }
  // The goodbye must go out before the connection is deleted, because it is sent through that
  // connection. A second call to reset finds every pointer null and only logs.
  if (gameType == INTERNET && connection) sendGoodbye();
  bHosting = false;
  delete connection;
  connection = nullptr;
  KEZ_LOG("Reset OK.");
}

void ContextNetManager::hostOnConnection(int32_t maxPlayers) {
  // The server borrows the screen's connection (ownership false), so reset deletes the connection
  // itself. The server slot must be empty before this call.
  KEZ_ASSERT(global->server==NULL);
  KeepCurrentRole keep;
  auto* server = new Server(gameType, maxPlayers);
  server->setConnection(connection, false);
  global->server = server;
  server->start();
}

void ContextNetManager::startServer() {
  // After reset there is no connection and Start anyway does nothing. Otherwise this machine hosts
  // on the configured maximum players and then connects a local client to its own server.
  if (!connection) return;
  bHosting = true;
  hostOnConnection(global->configuration.maxPlayers);
  setState(CREATING_LOCAL_CLIENT, 0.0, true);
}

// ---------------------------------------------------------------- matchmaking (online)

MasterServerDatagram::Heartbeat ContextNetManager::heartbeatOf(bool bReplyRequested, bool hosting) const {
  // Players are counted only when hosting. The version text is read as a number, so "1.2" sends
  // 1.2, and the keyword's capacity is the size of the configuration's buffer.
  const Configuration& c = global->configuration;
  MasterServerDatagram::Heartbeat h;
  h.bHosting = hosting;
  h.bReplyRequested = bReplyRequested;
  h.bDoNotMatch = bDoNotMatch;
  h.bFriendsGame = bFriendsGame;
  h.language = kez ? kez->defaultLanguage : 0;
  h.gameName = getAppName();
  h.version = std::strtod(c.version, nullptr);
  h.location = c.mapPosition;
  h.searchRange = c.searchRange;
  h.players = hosting && global->server ? static_cast<Server*>(global->server)->getNodeCount() : 0;
  h.maxPlayers = c.maxPlayers;
  h.keyword = c.gameKeyword;
  h.keywordCapacity = sizeof c.gameKeyword;
  return h;
}

void ContextNetManager::sendHeartbeat(bool bReplyRequested, bool hosting) {
  // A beat may ask for a reply or announce a hosted game, never both at once. The next beat is
  // scheduled even without a connection, and a request for a reply arms a 3-second timeout.
  KEZ_ASSERT(!(bReplyRequested && hosting));
  if (connection) {
    Packet p(256);
    MasterServerDatagram::writeHeartbeat(&p, heartbeatOf(bReplyRequested, hosting));
    connection->sendRaw(&p, global->configuration.masterServer);
  }
  nextHeartbeat = NetClock::now() + heartbeatInterval;
  if (bReplyRequested) setTimeout(3.0);
}

void ContextNetManager::sendProbe(const NetAddress& destination) {
  if (!connection) return;
  Packet p(16);
  MasterServerDatagram::writeProbe(&p);
  connection->sendRaw(&p, destination);
}

void ContextNetManager::sendGoodbye() {
  if (!connection) return;
  Packet p(16);
  MasterServerDatagram::writeGoodbye(&p);
  connection->sendRaw(&p, global->configuration.masterServer);
}

// Sets the next beat to one second from now, whether that is earlier or later than the beat
// already scheduled.
void ContextNetManager::requestHeartbeat() { nextHeartbeat = NetClock::now() + 1.0; }

void ContextNetManager::showFailure(const std::string& line) {
  // A refused client asks again every second and hears the same answer: the
  // player reads it once.
  if (statusViewer->lines.empty() || statusViewer->lines.back() != line) statusViewer->addMessage(line);
}

void ContextNetManager::onInGameMasterServerPacket(Packet* packet) {
  const double now = NetClock::now();
  KEZ_LOG("Got in-game packet (t=%.3lf).", now);
  MasterServerDatagram::Reply reply;
  // Only MATCH replies that name this machine as host lead to a probe; every other packet is
  // dropped here.
  if (!MasterServerDatagram::readReply(packet, &reply) || reply.type != MasterServerDatagram::MATCH) return;
  if (!reply.bHost) {
    KEZ_LOG("Duplicate packet?");
    return;
  }
  // A flood of matches must not turn this machine into a flood of probes.
  if (!MasterServerDatagram::isUsablePeer(reply.peer) || now < nextProbe) return;
  nextProbe = now + PROBE_GAP;
  sendProbe(reply.peer);
  KEZ_LOG("Sent probe.");
  // After a probe the next heartbeat waits 5 seconds.
  nextHeartbeat = now + 5.0;
}

bool ContextNetManager::takeMasterServerReply(MasterServerDatagram::Reply* reply) {
  if (!connection) return false;
  // One packet is read per call, so each tick handles at most one. A packet from any address other
  // than the master server's is released and yields false.
  Packet* p = connection->receive();
  if (!p) return false;
  bool taken = p->address == global->configuration.masterServer && MasterServerDatagram::readReply(p, reply);
  connection->releasePacket(p);
  return taken;
}

void ContextNetManager::onRegistrationReply() {
  MasterServerDatagram::Reply reply;
  if (!takeMasterServerReply(&reply)) return;
  if (reply.type == MasterServerDatagram::ERROR_REPLY) {
    statusViewer->addMessage(textWith(TEXT_RECEIVED_ERROR, reply.message));
    setState(STOPPED, 0.0, true);
    return;
  }
  // Any other reply type is ignored, and the state waits on until its timeout.
  if (reply.type != MasterServerDatagram::REGISTERED) return;
  statusViewer->addMessage(menuText(TEXT_REGISTERED));
  // The heartbeat interval comes from the server's reply, limited by clampInterval. With
  // bDoNotMatch set this machine hosts at once instead of waiting for a match.
  heartbeatInterval = MasterServerDatagram::clampInterval(reply.interval);
  nextHeartbeat = NetClock::now() + heartbeatInterval;
  if (bDoNotMatch) startServer();
  else setState(WAITING_FOR_MATCH, 0.0, true);
}

void ContextNetManager::onMatchReply() {
  MasterServerDatagram::Reply reply;
  if (takeMasterServerReply(&reply) && reply.type == MasterServerDatagram::MATCH &&
      MasterServerDatagram::isUsablePeer(reply.peer)) {
    // The reply decides the side this machine plays. A probe goes to the peer in both cases.
    bHosting = reply.bHost;
    peerAddress = reply.peer;
    statusViewer->addMessage(textWith(TEXT_MATCHED_WITH, peerAddress.toString()));
    worldMap = new WorldMap(0.0f, -140.0f, 0.0f, 0.5f, 0);
    const Vector3& at = reply.location;
    // The pin is placed only when all three coordinates are finite numbers.
    if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) worldMap->placePin(at);
    append(worldMap);
    sendProbe(peerAddress);
    if (bHosting) {
      statusViewer->addMessage(menuText(TEXT_HOSTED_HERE));
      hostOnConnection(global->configuration.maxPlayers);
      setState(WAITING_FOR_REMOTE_CLIENT, 0.0, true);
    } else {
      statusViewer->addMessage(menuText(TEXT_HOSTED_REMOTELY));
      // A guest waits 3 seconds for the host to start, then onTimeout moves on to connecting its
      // client.
      setState(WAITING_FOR_HOST, 0.0, true);
    }
  }
  // The registration stays alive while waiting, a match included: this beat
  // never claims a hosted game; the host says so once its game is playing and
  // has room (the playing state's beat).
  if (NetClock::now() > nextHeartbeat) sendHeartbeat(false, false);
}

// ---------------------------------------------------------------- states

void ContextNetManager::onStateChange() {
  // Each new state starts with no timeout, no counted attempts and both centre buttons hidden.
  KEZ_LOG("State=%d", state);
  setTimeout(0.0);
  attempts = 0;
  offer(tryAgainButton, false);
  offer(startAnywayButton, false);
  // While the game is played it fills the screen: no pointer, no backdrop,
  // and a black screen under the game rather than the last menu picture. In
  // debug mode the frame starts cleared already, and what the hosted server
  // drew before this screen (its world, its debug overlay) must stay.
  bShowMousePointer = state == PLAYING ? 0 : 1;
  background = state == PLAYING ? nullptr : global->menuBackground;
  clearColour = state == PLAYING && (!kez || kez->debugOff) ? 0xFF000000 : 0;
  switch (state) {
    case REGISTERING:
      statusViewer->addMessage(menuText(TEXT_REGISTERING));
      // This heartbeat asks for a reply, so it also arms the 3-second timeout.
      sendHeartbeat(true, false);
      break;
    case WAITING_FOR_MATCH:
      statusViewer->addMessage(menuText(TEXT_WAITING_FOR_MATCH));
      setTimeout(10.0);
      break;
    case WAITING_FOR_REMOTE_CLIENT:
      statusViewer->addMessage(menuText(TEXT_WAITING_FOR_REMOTE_CLIENT));
      // On the local network a host waits without a time limit and offers Try again; an internet
      // host gives up after 5 seconds.
      if (gameType == LAN) offer(tryAgainButton, true);
      else setTimeout(5.0);
      break;
    case WAITING_FOR_HOST:
      setTimeout(3.0);
      break;
    case CREATING_LOCAL_CLIENT: {
      statusViewer->addMessage(menuText(TEXT_CREATING_LOCAL_CLIENT));
      KeepCurrentRole keep;
      // A host's client gets its own connection and reaches the local server through localhost at
      // the server's port. A guest's client borrows the screen's connection and starts towards the
      // peer.
      if (bHosting && global->server) {
        auto* server = static_cast<Server*>(global->server);
        client = newClient(gameType, ANY_ADDRESS, NetAddress("localhost", server->connection->address.getPort()));
      } else {
        client = new Client(gameType);
        client->setConnection(connection, false);
        // On the local network whichever host answers a broadcast search
        // serves (Client::start narrows a search of one machine to it).
        client->bServerByBroadcast = gameType == LAN;
        client->start(peerAddress);
      }
      // The client is waited for at once, and onStateChange sets a 5-second timeout for it.
      setState(WAITING_FOR_LOCAL_CLIENT, 0.0, true);
      break;
    }
    case WAITING_FOR_LOCAL_CLIENT:
      statusViewer->addMessage(menuText(TEXT_WAITING_FOR_LOCAL_CLIENT));
      setTimeout(5.0);
      break;
    case PLAYING:
      statusViewer->addMessage(menuText(TEXT_PLAY));
      break;
    case STOPPED:
      statusViewer->addMessage(menuText(TEXT_STOP));
      offer(tryAgainButton, true);
      // The game may have ended under a closed transition (its game-over or
      // jump transition, a story scene's last moment) that only the game
      // itself would open again: it is gone now, so the screen opens for
      // good and shows the lines and buttons.
      if (SpiralEffect* cover = transition()) cover->level = cover->target = 0.0f;
      // The quit reason is read before reset deletes the client. Only a solo game that ended in
      // game over opens the high scores.
      if (gameType == SOLO && client && client->quitReason == QUIT_GAME_OVER)
        global->contextManager->push(newContextHighScores());
      // Solo and wingman games close the screen when they stop; network games stay open with Try
      // again.
      if (gameType == SOLO || gameType == WINGMAN) bFinished = 1;
      reset();
      break;
  }
}

void ContextNetManager::onTimeout() {
  switch (state) {
    case REGISTERING:
      // Attempts are numbered from 1. The first and second timeouts send another heartbeat, and
      // the third shows attempt 3 and stops, so there are three heartbeats in all.
      statusViewer->addMessage(textWith(TEXT_NO_RESPONSE, attempts + 1));
      attempts += 1;
      if (attempts < REGISTRATION_ATTEMPTS) {
        sendHeartbeat(true, false);
      } else {
        statusViewer->addMessage(menuText(TEXT_RUN_WIZARD_AGAIN));
        setState(STOPPED, 0.0, true);
      }
      break;
    case WAITING_FOR_MATCH:
      // The state is kept and no new timeout is armed, so the player chooses between Start anyway
      // and Cancel.
      for (int32_t i = 0; i < 3; ++i) statusViewer->addMessage(menuText(TEXT_NO_GAMES_FOUND + i));
      offer(startAnywayButton, true);
      break;
    case WAITING_FOR_REMOTE_CLIENT:
    case CREATING_LOCAL_CLIENT:
      setState(STOPPED, 0.0, true);
      break;
    case WAITING_FOR_HOST:
      setState(CREATING_LOCAL_CLIENT, 0.0, true);
      break;
    case WAITING_FOR_LOCAL_CLIENT:
      // A local-network guest that no host answered becomes the host. In every other case the game
      // stops.
      if (gameType == LAN && !bHosting) becomeLanHost();
      else setState(STOPPED, 0.0, true);
      break;
    case PLAYING:
    case STOPPED:
      setState(STOPPED, 0.0, true);
      break;
  }
}

void ContextNetManager::becomeLanHost() {
  statusViewer->addMessage(menuText(TEXT_NO_REPLIES));
  delete client;
  client = nullptr;
  bHosting = true;
  delete connection;
  connection = nullptr;
  int error = 0;
  // The fixed LAN_PORT is opened so that guests broadcasting to that port find this host.
  connection = NetConnection::tryOpen(NetAddress(0u, LAN_PORT), &error);
  if (!connection) {
    // Another program holds the port: this machine cannot host here.
    statusViewer->addMessage(Kez::format("Port %d is in use (%s).", LAN_PORT,
                                         KezNetwork::getWSAErrorString(error).c_str()));
    setState(STOPPED, 0.0, true);
    return;
  }
  // The host always takes LAN_HOST_PLAYERS players here, whatever the configured maximum players
  // is.
  hostOnConnection(LAN_HOST_PLAYERS);
  setState(WAITING_FOR_REMOTE_CLIENT, 0.0, true);
}

// A client counts as connected only while it has at least one node.
bool ContextNetManager::isClientConnected() const { return client && client->getNodeCount() > 0; }

// ---------------------------------------------------------------- the frame

void ContextNetManager::onEnter(bool firstEnter) {
  // Music fades only on the first entry, and the menu music returns only when the screen is
  // popped.
  if (firstEnter && kez->audio) kez->audio->fadeOutMusic(1.0);
}

void ContextNetManager::onExit(bool popped) {
  if (!popped || !kez->audio) return;
  auto* music = dynamic_cast<SoundStream*>(kez->resourceManager->find("musicMenu", true));
  KEZ_ASSERT(music);
  kez->audio->setMusic(music);
}

void ContextNetManager::tickContents(double time, double dt) {
  // While the game is played the screen's own widgets rest.
  if (state == PLAYING) TimedState::tick(time, dt);
  else Context::tickContents(time, dt);
  if (client) client->tick(time, dt);
  if (secondClient) secondClient->tick(time, dt);

  // The countdown runs only while time is left. With a 5-second timeout, after 2 seconds the bar
  // shows 0.6. onTimeout fires once, on the tick that crosses zero, because later ticks see a
  // value at or below zero.
  if (timeoutLeft <= 0.0) {
    progressBar->bHidden = 1;
  } else {
    timeoutLeft -= dt;
    progressBar->bHidden = 0;
    progressBar->setValue(float(timeoutLeft / timeoutTotal));
    if (timeoutLeft <= 0.0) onTimeout();
  }

  switch (state) {
    case REGISTERING:
      onRegistrationReply();
      break;
    case WAITING_FOR_MATCH:
      onMatchReply();
      break;
    case WAITING_FOR_REMOTE_CLIENT:
      // The host creates its own client only after a remote player has joined its server.
      if (global->server && static_cast<Server*>(global->server)->getNodeCount() > 0)
        setState(CREATING_LOCAL_CLIENT, 0.0, true);
      break;
    case WAITING_FOR_LOCAL_CLIENT:
      KEZ_ASSERT(client!=NULL);
      if (isClientConnected()) setState(PLAYING, 0.0, true);
      break;
    case PLAYING:
      // A hosted internet game announces itself on the heartbeat schedule only while it has room,
      // and each beat schedules the next one.
      if (gameType == INTERNET && global->server && NetClock::now() > nextHeartbeat &&
          !static_cast<Server*>(global->server)->isFull())
        sendHeartbeat(false, true);
      // Any nonzero quit reason ends the game, and its text stays on the status list.
      if (client && client->quitReason != 0) {
        statusViewer->addMessage(client->getQuitReasonText());
        setState(STOPPED, 0.0, true);
      }
      break;
  }

  // Leaving or restarting is refused while the game runs.
  if (!isClientConnected()) {
    if (cancelButton->wasClicked()) bFinished = 1;
    if (tryAgainButton->wasClicked()) start();
    if (startAnywayButton->wasClicked()) startServer();
  }
}

void ContextNetManager::renderContents() {
  // Once finished, the screen draws nothing. While connected, the game's clients draw in place of
  // the menu widgets.
  if (bFinished) return;
  if (isClientConnected()) {
    client->render();
    if (secondClient) secondClient->render();
    return;
  }
  Context::renderContents();
}
