#pragma once
#include <cstdint>
#include <type_traits>

#include "engine/ClassInfo.h"
#include "engine/KezBase.h"
#include "game/net/Packet.h"

class Node;

// Base of every remote-call message. A remote method m of a class X is a
// wrapper that builds m's message on the stack (flag word, target, arguments)
// and runs `message.call(); message.executeLocally();`; the body is X's method
// local_m, which only the message's execute calls. The flag word says where the
// call runs: bit 0 on the server, bit 1 on the clients, bit 2 a client may
// start it. While the body runs, the current role's bExecutesOnServer and
// bExecutesOnClient hold the message's own flags, so nested calls are not sent
// again and nested registrations are not announced.
//
// A received message is created by its class id, read with serialize and run
// with executeLocally. Its reading side must refuse what a peer may not ask
// for: serialize fails the packet for an unknown or wrongly typed reference,
// isValid answers false when the target is missing, and senderMayCall checks
// a call that acts for a player against the sending peer.
class RPC : public RuntimeObject {
  KEZ_DECLARE_CLASS(RPC)
 public:
  enum : uint32_t { RUNS_ON_SERVER = 1, RUNS_ON_CLIENTS = 2, CLIENT_MAY_CALL = 4 };

  explicit RPC(uint32_t flagWord = 0);
  // Messages may own strings and other members: the destructor is virtual
  // (through RuntimeObject), so a message released through RPC* frees them.
  ~RPC() override = default;
  RPC(const RPC&) = delete;
  RPC& operator=(const RPC&) = delete;

  // The registry's factory of the base class: a message with flag word 0.
  static RuntimeObject* create();

  // Reads or writes the target and the arguments by the packet's mode.
  virtual void serialize(Packet*) {}
  // Runs the local body on the stored target.
  virtual void execute() {}
  // After reading from a peer: false when the message must not run (its target
  // is missing, or its arguments would break the world).
  virtual bool isValid() const { return true; }
  // On the server, for a call received from `sender`: false when the call acts
  // for a player that the sender does not own.
  virtual bool senderMayCall(const Node* sender) const;

  // Sends the message through the current role when executeRemotely says so;
  // a sent message that also runs here then holds its arguments as they
  // travel, so every machine runs it with the same values.
  void call();
  // Whether to send; a client starting a server call it may not start is fatal.
  bool executeRemotely();
  // Runs execute here when this side runs the call.
  void executeLocally();
  // The wrapper's fixed sequence: call, then executeLocally.
  void run() {
    call();
    executeLocally();
  }
  void beginExecute();
  void endExecute();

  uint8_t runsOnServer = 0;
  uint8_t runsOnClients = 0;
  uint8_t clientMayCall = 0;
  uint8_t savedExecutesOnServer = 0;
  uint8_t savedExecutesOnClient = 0;
  // Set when the message's own wire form would be refused by its receivers;
  // executeLocally then does not run it here either.
  uint8_t bRefused = 0;

 private:
  void takeWireValues();
};

// Reads or writes an object reference that must name an object of class T (or
// none). Reading an id of an object of another class fails the packet, so a
// peer cannot make a message act on the wrong kind of object.
template <class T>
bool rpcDoReference(Packet* p, T** object) {
  static_assert(std::is_base_of_v<KezBase, T>);
  KezBase* o = *object;
  bool present = p->doPointer2(&o);
  if (p->mode == Packet::READ) {
    *object = o ? dynamic_cast<T*>(o) : nullptr;
    if (o && !*object) {
      p->fail();
      return false;
    }
  }
  return present;
}

// A message whose target is an object of class T; serializeTarget comes first
// in its serialize.
template <class T>
class TargetedRPC : public RPC {
 public:
  explicit TargetedRPC(uint32_t flagWord, T* t = nullptr) : RPC(flagWord), target(t) {}
  bool isValid() const override { return target != nullptr; }

  T* target = nullptr;

 protected:
  void serializeTarget(Packet* p) { rpcDoReference(p, &target); }
};
