#include "game/frontend/ContextNetManager.h"

#include "engine/ContextManager.h"
#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/ResourceManager.h"
#include "engine/SoundStream.h"
#include "engine/SpiralEffect.h"
#include "engine/Texture.h"
#include "game/core/Global.h"
#include "game/core/ProgressBar.h"
#include "game/frontend/ContextMenuBackground.h"
#include "game/frontend/FrontendServices.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuHotkeys.h"
#include "game/frontend/MenuScreens.h"
#include "game/frontend/MessageViewer.h"
#include "game/frontend/WorldMap.h"
#include "game/net/Client.h"
#include "game/net/NetConnection.h"
#include "game/net/Server.h"

namespace {
constexpr int32_t TEXT_CANCEL = 13;
constexpr int32_t TEXT_STOP = 24;
constexpr int32_t TEXT_TRY_AGAIN = 169;
constexpr int32_t TEXT_START_ANYWAY = 170;
constexpr int32_t TEXT_REGISTERING = 173;
constexpr int32_t TEXT_WAITING_FOR_MATCH = 177;
constexpr int32_t TEXT_WAITING_FOR_REMOTE_CLIENT = 178;
constexpr int32_t TEXT_CREATING_LOCAL_CLIENT = 179;
constexpr int32_t TEXT_WAITING_FOR_LOCAL_CLIENT = 180;
constexpr int32_t TEXT_PLAY = 181;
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
}  // namespace

ContextNetManager::ContextNetManager(int32_t type, bool friends, bool doNotMatch)
    : gameType(type), bFriendsGame(friends), bDoNotMatch(doNotMatch) {
  bDeleteWhenFinished = 1;
  bEscapable = 0;
  background = global->menuBackground;

  statusViewer = new MessageViewer();
  statusViewer->position = Vector3(0.0f, float(viewHeight() / 2 - 50), 0.0f);
  append(statusViewer);
  cancelButton = new MenuButton(bottomRowX(-1), bottomRowY(), 0.0f, menuText(TEXT_CANCEL), "");
  cancelButton->setValue(128);
  append(cancelButton);
  tryAgainButton = new MenuButton(0.0f, bottomRowY(), 0.0f, menuText(TEXT_TRY_AGAIN), "");
  append(tryAgainButton);
  startAnywayButton = new MenuButton(0.0f, bottomRowY(), 0.0f, menuText(TEXT_START_ANYWAY), "");
  append(startAnywayButton);
  auto* bar = dynamic_cast<Texture*>(kez->resourceManager->find("percentageBar", true));
  KEZ_ASSERT(bar);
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
  start();
}

ContextNetManager::~ContextNetManager() {
  reset();
  // Another manager may have taken the place meanwhile; it keeps it.
  if (global && global->netManager == this) global->netManager = nullptr;
}

std::string ContextNetManager::getPlaybackFileName() {
  return getUserDataPath(false) + "crash." + getAppName() + ".net";
}

void ContextNetManager::offer(MenuButton* button, bool shown) {
  button->bHidden = shown ? 0 : 1;
  button->disabled = shown ? 0 : 1;
}

void ContextNetManager::setTimeout(double seconds) { timeoutLeft = timeoutTotal = seconds; }

// ---------------------------------------------------------------- starting and stopping

void ContextNetManager::start() {
  reset();
  statusViewer->lines.clear();
  KeepCurrentRole keep;
  switch (gameType) {
    case SOLO:
      startLocalGame(1);
      setState(WAITING_FOR_LOCAL_CLIENT, 0.0, true);
      return;
    case WINGMAN:
      startLocalGame(2);
      setState(WAITING_FOR_LOCAL_CLIENT, 0.0, true);
      return;
    case PLAYBACK:
      client = new Client(PLAYBACK);
      client->setConnection(new NetConnection(ANY_ADDRESS), true);
      client->startPlayback(getPlaybackFileName());
      setState(PLAYING, 0.0, true);
      return;
  }
  // TODO(online): the local-network start (the endpoint bound to any
  // address, the broadcast address as the peer, state 5) and the internet
  // start (state 1, registering with the master server).
  setState(STOPPED, 0.0, true);
}

void ContextNetManager::startLocalGame(int32_t maxPlayers) {
  auto* server = new Server(gameType, maxPlayers);
  server->setConnection(new NetConnection(NetAddress("localhost", 0)), true);
  global->server = server;
  server->start();
  const NetAddress serverAddress("localhost", server->connection->address.getPort());
  client = newClient(gameType, NetAddress("localhost", 0), serverAddress);
  if (gameType == WINGMAN) {
    secondClient = new Client(gameType);
    secondClient->bSecondLocalPlayer = 1;
    secondClient->setConnection(new NetConnection(NetAddress("localhost", 0)), true);
    secondClient->start(serverAddress);
  }
}

void ContextNetManager::reset() {
  KEZ_LOG("Resetting...");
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
  if (gameType == INTERNET && connection) sendGoodbye();
  bHosting = false;
  delete connection;
  connection = nullptr;
  KEZ_LOG("Reset OK.");
}

void ContextNetManager::startServer() {
  // TODO(online): host on the shared endpoint for matched and "Start anyway"
  // games (bHosting, the server on `connection`, Server::start, state 5).
}

// ---------------------------------------------------------------- matchmaking (online)

void ContextNetManager::sendHeartbeat(bool bReplyRequested, bool hosting) {
  (void)bReplyRequested;
  (void)hosting;
  // TODO(online): the heartbeat datagram to the master server.
}

void ContextNetManager::sendProbe(const NetAddress& destination) {
  (void)destination;
  // TODO(online): the probe datagram to the matched peer.
}

void ContextNetManager::sendGoodbye() {
  // TODO(online): the goodbye datagram to the master server.
}

void ContextNetManager::requestHeartbeat() {
  // TODO(online): nextHeartbeat = now + 1.0 s.
}

void ContextNetManager::onInGameMasterServerPacket(Packet* packet) {
  (void)packet;
  // TODO(online): the master server's late match (a probe to the new peer).
}

// ---------------------------------------------------------------- states

void ContextNetManager::onStateChange() {
  KEZ_LOG("State=%d", state);
  setTimeout(0.0);
  attempts = 0;
  offer(tryAgainButton, false);
  offer(startAnywayButton, false);
  // While the game is played it fills the screen: no pointer, no backdrop,
  // and a black screen under the game rather than the last menu picture.
  bShowMousePointer = state == PLAYING ? 0 : 1;
  background = state == PLAYING ? nullptr : global->menuBackground;
  clearColour = state == PLAYING ? 0xFF000000 : 0;
  switch (state) {
    case REGISTERING:
      statusViewer->addMessage(menuText(TEXT_REGISTERING));
      sendHeartbeat(true, false);
      break;
    case WAITING_FOR_MATCH:
      statusViewer->addMessage(menuText(TEXT_WAITING_FOR_MATCH));
      setTimeout(10.0);
      break;
    case WAITING_FOR_REMOTE_CLIENT:
      statusViewer->addMessage(menuText(TEXT_WAITING_FOR_REMOTE_CLIENT));
      if (gameType == LAN) offer(tryAgainButton, true);
      else setTimeout(5.0);
      break;
    case WAITING_FOR_HOST:
      setTimeout(3.0);
      break;
    case CREATING_LOCAL_CLIENT: {
      statusViewer->addMessage(menuText(TEXT_CREATING_LOCAL_CLIENT));
      KeepCurrentRole keep;
      if (bHosting && global->server) {
        auto* server = static_cast<Server*>(global->server);
        client = newClient(gameType, ANY_ADDRESS, NetAddress("localhost", server->connection->address.getPort()));
      } else {
        client = new Client(gameType);
        client->setConnection(connection, false);
        client->start(peerAddress);
      }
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
      if (global->contextManager && global->contextManager->fadeEffect) global->contextManager->fadeEffect->level = 0.0f;
      if (gameType == SOLO && client && client->quitReason == QUIT_GAME_OVER)
        global->contextManager->push(newContextHighScores());
      if (gameType == SOLO || gameType == WINGMAN) bFinished = 1;
      reset();
      break;
  }
}

void ContextNetManager::onTimeout() {
  switch (state) {
    case REGISTERING:
    case WAITING_FOR_MATCH:
      // TODO(online): registration attempts and the advice to start anyway.
      break;
    case WAITING_FOR_REMOTE_CLIENT:
    case CREATING_LOCAL_CLIENT:
      setState(STOPPED, 0.0, true);
      break;
    case WAITING_FOR_HOST:
      setState(CREATING_LOCAL_CLIENT, 0.0, true);
      break;
    case WAITING_FOR_LOCAL_CLIENT:
      // TODO(online): a local-network guest that found no server hosts the
      // game itself ("No replies. Creating server...", state 3).
      setState(STOPPED, 0.0, true);
      break;
    case PLAYING:
    case STOPPED:
      setState(STOPPED, 0.0, true);
      break;
  }
}

bool ContextNetManager::isClientConnected() const { return client && client->getNodeCount() > 0; }

// ---------------------------------------------------------------- the frame

void ContextNetManager::onEnter(bool firstEnter) {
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

  if (timeoutLeft <= 0.0) {
    progressBar->bHidden = 1;
  } else {
    timeoutLeft -= dt;
    progressBar->bHidden = 0;
    progressBar->setValue(float(timeoutLeft / timeoutTotal));
    if (timeoutLeft <= 0.0) onTimeout();
  }

  switch (state) {
    case WAITING_FOR_REMOTE_CLIENT:
      if (global->server && static_cast<Server*>(global->server)->getNodeCount() > 0)
        setState(CREATING_LOCAL_CLIENT, 0.0, true);
      break;
    case WAITING_FOR_LOCAL_CLIENT:
      KEZ_ASSERT(client!=NULL);
      if (isClientConnected()) setState(PLAYING, 0.0, true);
      break;
    case PLAYING:
      // TODO(online): the heartbeats of an internet host that is not full.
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
  if (bFinished) return;
  if (isClientConnected()) {
    client->render();
    if (secondClient) secondClient->render();
    return;
  }
  Context::renderContents();
}
