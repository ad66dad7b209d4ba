#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/KezBase.h"

class ClassInfo;
class Context;
class Node;

// What the network roles ask of the root of a replicated world (network id 1):
// the server makes it when it starts, tells it of players coming and going,
// and has it end registered objects on every machine. The game's root class
// derives from it and installs `make` and `rootClass`. It is no registered
// class: the root's class record and parent stay as they are.
class WorldRoot : public KezBase {
 public:
  // The most players a game takes (player ids 0-3, one colour each).
  static constexpr int MAX_PLAYERS = 4;

  // Server: builds the world under the root once it is registered.
  virtual void start() = 0;
  // Server: a peer's connection was accepted, or lost.
  virtual void server_playerConnected(Node* node) = 0;
  virtual void server_playerDisconnected(Node* node) = 0;
  // Ends a registered object of the world on every machine.
  virtual void destroyObject(KezBase* object) = 0;
  // Server: a line for every client's message lines, with a beep or not.
  virtual void addSystemMessage(const std::string& text, bool beep) = 0;
  // The game was lost or won and runs towards its end.
  virtual bool hasGameEnded() const = 0;

  // What the network debug overlay shows of the world: the shapes players hit
  // (and how many of them belong to objects that sleep through collisions)
  // and the shapes of the players' side.
  struct Targets {
    int32_t enemies = 0;
    int32_t dormant = 0;
    int32_t players = 0;
  };
  virtual Targets countTargets() const { return {}; }
  // The host id of every player, in the players' list order.
  virtual std::vector<uint32_t> playerHosts() const { return {}; }
  // The screen of the world's own display, or null; the server's debug
  // overlay is drawn as part of it.
  virtual Context* getDisplay() const { return nullptr; }

  // Makes the root a server registers as id 1; while it is unset a server
  // starts without a world.
  static inline WorldRoot* (*make)() = nullptr;
  // The class an object of id 1 must be of (and no other object); while it is
  // unset no peer may name id 1.
  static inline const ClassInfo* rootClass = nullptr;
};
