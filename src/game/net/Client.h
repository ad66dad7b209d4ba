#pragma once
#include <string>

#include "game/net/NetRole.h"

class Context;
class MessageLines;

// A player's end of a game (the host's too), or the player of a recording:
// keeps asking the server to connect until a peer exists, shows connection
// messages and watches the emergency-exit keys.
class Client : public NetRole {
 public:
  explicit Client(int gameType);
  ~Client() override;

  // Remembers the server's address; the requests go out from the tick. A
  // search (bServerByBroadcast set) stays open to any host at the port only
  // when the address is a broadcast address.
  void start(const NetAddress& server);
  void tick(double time, double dt) override;
  // The world while bDrawWorld is set; then, unless the client serves the
  // second player at this computer, the message lines and the debug overlay.
  void render() override;
  void onConnected(Node* peer) override;
  void onDisconnected(Node* peer) override;
  void reportFailure(const std::string& text) override;

  // One line for the on-screen message lines (and the log); dropped when the
  // client keeps no lines.
  void addMessage(const std::string& text);

  // The connection and game messages (MessageLines::make), or null: owned
  // through `messageLayer`.
  MessageLines* messageLines = nullptr;
  // A plain screen holding the lines, ticked and drawn by the client.
  Context* messageLayer = nullptr;
  double nextConnectTime = 0;

 private:
  bool exitKeysWereDown = false;
};
