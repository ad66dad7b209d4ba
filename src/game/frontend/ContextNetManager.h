#pragma once
#include <cstdint>
#include <string>

#include "engine/Context.h"
#include "game/net/MasterServerDatagram.h"
#include "game/net/NetAddress.h"

class Client;
class MenuButton;
class MessageViewer;
class NetConnection;
class Packet;
class ProgressBar;
class WorldMap;

// The screen that starts every game and shows it while it runs: it creates
// the hosted server and the local clients for the game type, shows its
// progress as status lines and a countdown bar, draws the game once the local
// client is connected, and tells why the game ended. Its timed state is the
// matchmaking state (States). There is at most one; Global's netManager
// points at it while it exists.
//
// Game types: 0 solo, 1 two players at one computer (wingman), 2 local
// network, 3 internet, 4 playback of the recording in the user data folder.
// Escape does not close it: Cancel does, and only while no local client is
// connected.
class ContextNetManager : public Context {
 public:
  enum State {
    REGISTERING = 1,
    WAITING_FOR_MATCH = 2,
    WAITING_FOR_REMOTE_CLIENT = 3,
    WAITING_FOR_HOST = 4,
    CREATING_LOCAL_CLIENT = 5,
    WAITING_FOR_LOCAL_CLIENT = 6,
    PLAYING = 7,
    STOPPED = 8,
  };
  enum GameType { SOLO = 0, WINGMAN = 1, LAN = 2, INTERNET = 3, PLAYBACK = 4 };
  // The port of local-network games.
  static constexpr int LAN_PORT = 23006;

  // Logs the start line, clears the highlighted hall-of-fame row and starts.
  ContextNetManager(int32_t gameType, bool bFriendsGame, bool bDoNotMatch);
  // Resets; clears Global's pointer when it points at this screen.
  ~ContextNetManager() override;

  // Resets, clears the status lines and starts the game type from its
  // first state.
  void start();
  // Deletes the world map, the clients, the hosted server and the
  // matchmaking endpoint.
  void reset();
  // Hosts the game on the matchmaking endpoint ("Start anyway").
  void startServer();
  void setTimeout(double seconds);

  // Matchmaking with the master server: the online part of the screen.
  void sendHeartbeat(bool bReplyRequested, bool bHosting);
  void sendProbe(const NetAddress& destination);
  void sendGoodbye();
  // The next heartbeat goes out a second from now (the hosted server asks
  // after a player joined or left).
  void requestHeartbeat();
  // A connection failure of a role ("CLIENT failure: Server is full."): one
  // status line, not repeated while it is the newest.
  void showFailure(const std::string& line);
  // A datagram of the master server that arrived while a network role
  // polled the shared endpoint.
  void onInGameMasterServerPacket(Packet* packet);

  void onStateChange() override;
  void onTimeout();
  // Fades the menu music out when first entered; starts it again when left.
  void onEnter(bool firstEnter) override;
  void onExit(bool popped) override;
  void tickContents(double time, double dt) override;
  void renderContents() override;

  // The local client is connected to its server (a playback always is).
  bool isClientConnected() const;

  // The recording that a playback plays: "crash.Qmxdemo.net" in the user
  // data folder (the current folder for portable installations).
  static std::string getPlaybackFileName();
  // Where a local-network search goes: 255.255.255.255 port 23006, or the
  // IPv4 address that QMXDEMO_LAN_ADDRESS names at that port.
  static NetAddress lanPeerAddress();
  // The heartbeat this screen sends now.
  MasterServerDatagram::Heartbeat heartbeatOf(bool bReplyRequested, bool hosting) const;

  MessageViewer* statusViewer = nullptr;
  int32_t gameType = SOLO;
  bool bFriendsGame = false;
  bool bDoNotMatch = false;
  double timeoutLeft = 0.0;
  double timeoutTotal = 0.0;
  int32_t attempts = 0;
  double heartbeatInterval = 600.0;
  double nextHeartbeat = 0.0;
  NetConnection* connection = nullptr;
  Client* client = nullptr;
  Client* secondClient = nullptr;
  NetAddress peerAddress;
  bool bHosting = false;
  WorldMap* worldMap = nullptr;
  ProgressBar* progressBar = nullptr;
  MenuButton* cancelButton = nullptr;
  MenuButton* tryAgainButton = nullptr;
  MenuButton* startAnywayButton = nullptr;
  // Game time before which no probe answers an in-game match.
  double nextProbe = 0.0;

 private:
  // Shows and enables a button, or hides and disables it.
  static void offer(MenuButton* button, bool shown);
  // A local game's hosted server and first client over the loopback.
  void startLocalGame(int32_t maxPlayers);
  // The hosted server on the shared endpoint.
  void hostOnConnection(int32_t maxPlayers);
  // One datagram off the endpoint (released): true when it is a whole reply
  // of the master server.
  bool takeMasterServerReply(MasterServerDatagram::Reply* reply);
  // The work of states 1 and 2 in a frame.
  void onRegistrationReply();
  void onMatchReply();
  // A local-network search that nobody answered: this machine hosts.
  void becomeLanHost();
};
