#pragma once
#include <cstdint>
#include <string>

#include "engine/KezBase.h"
#include "engine/ObjectRef.h"
#include "game/net/RPC.h"

class Node;

// The root of everything one game replicates: registered under network id 1 by
// the server, received as id 1 by every client, whose role then makes it its
// root. Holds the players' node and the sequencer, carries system messages to
// the clients, reseeds every machine's shared generator when a player joins,
// and destroys registered objects on every machine.
//
// Replication: the child list, then gameController, players and sharedOverlay
// as object references, then the role's next network id (uint), which a
// joining client takes over so that objects created in step get equal ids.
class RootObject : public KezBase {
  KEZ_DECLARE_CLASS(RootObject)
 public:
  RootObject() = default;
  ~RootObject() override = default;

  void serialize(Packet& packet) override;

  // Server: builds the game's fixed parts (the players' node).
  void start();
  // Server: a peer's connection was accepted or lost.
  void server_playerConnected(Node* node);
  void server_playerDisconnected(Node* node);

  // Remote calls (target: the root).
  void setRandomSeed(uint32_t seed);             // server and clients
  void addSystemMessage(const std::string& text, bool beep);  // clients only
  void destroyObject(KezBase* object);           // server and clients

  void local_setRandomSeed(uint32_t seed);
  void local_addSystemMessage(const std::string& text, bool beep);
  // Unregisters and deletes the object (and so its subtree) on this machine.
  void local_destroyObject(KezBase* object);

  KezBase* getPlayers() const { return players.get(); }

  // Weak references: an object a peer destroys leaves them null, not dangling.
  ObjectRef players;
  ObjectRef gameController;
  ObjectRef sharedOverlay;
};

class RootSetRandomSeedRPC : public TargetedRPC<RootObject> {
  KEZ_DECLARE_CLASS(RootSetRandomSeedRPC)
 public:
  explicit RootSetRandomSeedRPC(RootObject* t = nullptr, uint32_t s = 0) : TargetedRPC(3, t), seed(s) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setRandomSeed(seed); }
  uint32_t seed = 0;
};

class RootAddSystemMessageRPC : public TargetedRPC<RootObject> {
  KEZ_DECLARE_CLASS(RootAddSystemMessageRPC)
 public:
  static constexpr int MAX_TEXT = 256;
  RootAddSystemMessageRPC(RootObject* t = nullptr, std::string s = {}, bool b = false)
      : TargetedRPC(2, t), text(std::move(s)), beep(b) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_addSystemMessage(text, beep); }
  std::string text;
  bool beep = false;
};

// From a peer, the object must not be the root of the world.
class RootDestroyObjectRPC : public TargetedRPC<RootObject> {
  KEZ_DECLARE_CLASS(RootDestroyObjectRPC)
 public:
  RootDestroyObjectRPC(RootObject* t = nullptr, KezBase* o = nullptr) : TargetedRPC(3, t), object(o) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_destroyObject(object); }
  KezBase* object = nullptr;
};
