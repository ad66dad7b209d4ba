#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/KezBase.h"
#include "engine/ObjectRef.h"
#include "game/net/Packet.h"
#include "game/net/RPC.h"
#include "game/net/WorldRoot.h"

class Context;
class ContextChatInput;
class GameController;
class NetRole;
class Node;
class PlayerInfo;
class ProfileData;

// The root of everything one game replicates: registered under network id 1 by
// the server, received as id 1 by every client, whose role then makes it its
// root. Holds the players' node (the PlayerInfo of each joined player, in
// joining order), the sequencer, the shared pause overlay and, on a client, its
// own chat line; adds and removes players as connections come and go, reseeds
// every machine's shared generator when a player joins, carries system
// messages to the clients and destroys registered objects on every machine.
//
// Replication: the child list, then gameController, players and sharedOverlay
// as object references, then the role's next network id (uint), which a
// joining client takes over so that objects created in step get equal ids.
class RootObject : public WorldRoot {
  KEZ_DECLARE_CLASS(RootObject)
 public:
  RootObject() = default;
  // The chat line, then the saved games, then the object base's part.
  ~RootObject() override;

  // The root of a role's world, or null without a role or before its root
  // arrives.
  static RootObject* of(const NetRole* role);

  void serialize(Packet& packet) override;
  // On a client in a network game, first the keys typed for a chat line go
  // to it (routeTypedKeys); while the pause overlay is open only the players
  // tick (and, on a client, the overlay); on the server, the first player
  // whose last key was Escape or Pause opens the overlay.
  void tick(double time, double dt) override;
  // The world, or only the pause overlay while it is open (nothing of it on
  // the second local player's client); then the chat line once it shows.
  void render() override;

  // Server: the players' node; in a solo game the current profile's saved
  // wave, or else its saved planet ("Found savegame type %d."); then the
  // sequencer, registered, constructed, activated and added on every machine.
  void start() override;
  // The saved game a solo game of `profile` goes on from: its wave's, else
  // its planet's. Each one refused on the way (unreadable, damaged, or
  // holding no game that can be played on) is left or kept aside as the
  // profile does it, and the player's message about it is added to `told`
  // ("||" between two). Returns the type found, or -1 with `packet` null.
  static int loadSavedGame(ProfileData& profile, std::unique_ptr<Packet>& packet, std::string* told = nullptr);
  // Server: a peer's connection was accepted: its PlayerInfo on every
  // machine, the system message and a new seed for the shared generator.
  void server_playerConnected(Node* node) override;
  // Server: a peer's connection was lost: its PlayerInfo goes on every
  // machine. A peer whose player was never built is logged.
  void server_playerDisconnected(Node* node) override;

  // The sequencer is in the game's end states.
  bool hasGameEnded() const override;

  // Client only: the player of this machine (its host id), or null.
  PlayerInfo* findLocalPlayerInfo() const;
  // Solo game with exactly one player only: that player.
  PlayerInfo* findSoloPlayerInfo() const;
  // A player picked with the C generator (so the pick differs between
  // machines); never inside code that runs on every machine. Null without players.
  PlayerInfo* findRandomPlayerInfo_local() const;
  PlayerInfo* findPlayerInfoByHost(uint32_t hostId) const;
  // The smallest player id 0..3 no player uses; fatal when all are used (the
  // server takes no more players than that).
  int32_t getAvailablePlayerID() const;
  int32_t countPlayers() const;
  PlayerInfo* firstPlayer() const;
  static PlayerInfo* nextPlayer(const PlayerInfo* player);

  // Remote calls (target: the root).
  void setRandomSeed(uint32_t seed);                                   // server and clients
  void setSharedOverlay(Context* overlay);                             // server and clients
  void netCloseSharedOverlay();                                        // server and clients
  // Server; a client may call it (the overlay asks to close).
  void closeSharedOverlay(int32_t overlayId);
  void addSystemMessage(const std::string& text, bool beep) override;  // clients only
  void destroyObject(KezBase* object) override;                        // server and clients

  // What the network debug overlay shows: the sequencer's shape layers
  // (dormant: the shape's object is exempt from collisions), the players'
  // host ids, and the sequencer's in-game display.
  Targets countTargets() const override;
  std::vector<uint32_t> playerHosts() const override;
  Context* getDisplay() const override;

  void local_setRandomSeed(uint32_t seed);
  void local_setSharedOverlay(Context* overlay);
  void local_closeSharedOverlay();
  void local_requestCloseSharedOverlay(int32_t overlayId);
  void local_addSystemMessage(const std::string& text, bool beep);
  // Unregisters and deletes the object (and so its subtree) on this machine.
  void local_destroyObject(KezBase* object);

  // Ends an object that another one holds by reference (a ship, its
  // attachments, its weapon): on every machine through destroyObject while it
  // is registered and a role runs. Otherwise it is left to whoever owns it:
  // the role deletes what it registered with its world, a tree its children.
  static void endHeldObject(KezBase* object);

  KezBase* getPlayers() const { return players.get(); }
  GameController* getGameController() const;
  Context* getSharedOverlay() const;

  // Weak references: an object a peer destroys leaves them null, not dangling.
  ObjectRef players;
  ObjectRef gameController;
  // The saved wave (0) and planet (1) found at start; at most one is set.
  std::unique_ptr<Packet> savegames[2];
  ObjectRef sharedOverlay;
  // This client's chat line, from the press of the chat key that began it
  // until Return or Escape ends it; never replicated. While it exists the
  // player's keys are the line's: no fire, missile or key from them.
  ContextChatInput* chatInput = nullptr;
  // The line shows once the chat key that began it has been let go.
  bool chatInputShown = false;

 private:
  // Hands the frame's keys that the console did not take, in the order they
  // went down, to the chat line: every key while a line is being typed, up
  // to and with the Return or Escape that ends it, a key kept past the
  // bound of a frame's presses included. A press of the chat key within
  // that bound while no line is being typed begins one and is the line's
  // too; the line shows when that key is let go. So a chat key typed into a
  // line or the console is a letter there and nothing more, and one that
  // goes down after the key that ended a line, in the same frame or the
  // next, begins a new one. The keys of a line are claimed as the line's:
  // no press of them fires, launches a missile, pauses or is the player's
  // key. Steering reads the keys held, whoever pressed them, so the arrows
  // steer on while a line is typed. A chat key of another device (a
  // joystick button) types nothing: it begins a line after the frame's keys.
  void routeTypedKeys();
};

class RootSetRandomSeedRPC : public TargetedRPC<RootObject> {
  KEZ_DECLARE_CLASS(RootSetRandomSeedRPC)
 public:
  explicit RootSetRandomSeedRPC(RootObject* t = nullptr, uint32_t s = 0) : TargetedRPC(3, t), seed(s) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setRandomSeed(seed); }
  uint32_t seed = 0;
};

class RootSetSharedOverlayRPC : public TargetedRPC<RootObject> {
  KEZ_DECLARE_CLASS(RootSetSharedOverlayRPC)
 public:
  RootSetSharedOverlayRPC(RootObject* t = nullptr, Context* o = nullptr) : TargetedRPC(3, t), overlay(o) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setSharedOverlay(overlay); }
  Context* overlay = nullptr;
};

class RootCloseSharedOverlayRPC : public TargetedRPC<RootObject> {
  KEZ_DECLARE_CLASS(RootCloseSharedOverlayRPC)
 public:
  explicit RootCloseSharedOverlayRPC(RootObject* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->local_closeSharedOverlay(); }
};

class RootRequestCloseSharedOverlayRPC : public TargetedRPC<RootObject> {
  KEZ_DECLARE_CLASS(RootRequestCloseSharedOverlayRPC)
 public:
  RootRequestCloseSharedOverlayRPC(RootObject* t = nullptr, int32_t id = 0) : TargetedRPC(5, t), overlayId(id) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_requestCloseSharedOverlay(overlayId); }
  int32_t overlayId = 0;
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
