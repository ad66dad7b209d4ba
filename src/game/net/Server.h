#pragma once
#include "game/net/NetRole.h"

// The hosting end of a game: creates the replicated world and welcomes each
// joining client with a snapshot of it.
class Server : public NetRole {
 public:
  // At most four players, at least one.
  Server(int gameType, int maxPlayers);
  ~Server() override;

  // Creates the root of the world (WorldRoot::make) under id 1 and starts the
  // game; without a maker the server holds no world.
  void start();
  void tick(double time, double dt) override;
  // The world while bDrawWorld is set, then the debug overlay as part of
  // the world's display (the current screen while it is drawn).
  void render() override;
  void onConnected(Node* peer) override { onConnect(peer); }
  void onDisconnected(Node* peer) override { onDisconnect(peer); }

  // Sends the world snapshot to the new peer alone, at once, then lets the
  // root add the player (which reseeds every machine's generator).
  void onConnect(Node* peer);
  // The root takes the player away; an internet game asks the network
  // screen for an early heartbeat and tells the players it invites more.
  void onDisconnect(Node* peer);
};
