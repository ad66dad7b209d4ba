#pragma once
#include <functional>
#include <string>

#include "game/net/NetAddress.h"

class Packet;

// What the datagram layer reads of the game: the game name and version that
// the handshake sends, the master server's address, the current player's
// name, and where master-server datagrams and connection failures go. The
// game core fills it from the configuration record, the profile manager and
// the network screen; until then it holds the built-in defaults.
struct NetGameInfo {
  std::string gameName = "Qmxdemo";
  std::string versionText = "3.51";
  NetAddress masterServer;
  std::string playerName;
  // Set while a network screen exists: gets every datagram from the master
  // server (the caller releases it afterwards).
  std::function<void(Packet*)> onMasterServerPacket;
  // The hosted server asks the network screen for a heartbeat soon after a
  // player joined or left; false when there is no network screen.
  std::function<bool()> requestHeartbeat;
  // Set while a network screen exists: shows one "%s failure: %s" line.
  std::function<void(const std::string&)> showFailure;
};

NetGameInfo& netGameInfo();
