#include "game/net/RPC.h"

#include "engine/Kez.h"
#include "game/net/NetLog.h"
#include "game/net/NetRole.h"

KEZ_IMPLEMENT_CLASS(RPC, "RPC", RPC);

RPC::RPC(uint32_t flagWord)
    : runsOnServer((flagWord & RUNS_ON_SERVER) ? 1 : 0),
      runsOnClients((flagWord & RUNS_ON_CLIENTS) ? 1 : 0),
      clientMayCall((flagWord & CLIENT_MAY_CALL) ? 1 : 0) {}

RuntimeObject* RPC::create() { return new RPC(0); }

bool RPC::senderMayCall(const Node*) const { return true; }

namespace {
// Calling or replicating an RPC without a running role is a programming fault.
NetRole* requiredRole() {
  KEZ_ASSERT(NetRole::current());
  return NetRole::current();
}
}  // namespace

bool RPC::executeRemotely() {
  NetRole* role = requiredRole();
  bool server = role->isServer != 0;
  if (!clientMayCall && !server && runsOnServer && !role->bExecutesOnServer)
    ErrorManager::fail(KEZ_METHOD, "game\\RPC", __LINE__,
                       Kez::format("Can't call '%s' client-side.", getClassInfo()->name.c_str()));
  if (server && runsOnClients && !role->bExecutesOnClient) return true;
  if (clientMayCall && !server && runsOnServer && !role->bExecutesOnServer) return true;
  return false;
}

void RPC::call() {
  if (!executeRemotely()) return;
  NetRole* role = requiredRole();
  role->sendRPC(this, nullptr);
  if (role->isServer ? runsOnServer : runsOnClients) takeWireValues();
}

// The peers run the call with its arguments as the wire carries them (16-bit
// floats, floats for doubles and the like). Unless this side runs it with the
// same values, a sender that asks for 200.3 settles on 200.3 while every
// receiver settles on 200.25. So the message is written once more and read back
// into itself. What a peer would refuse (a reading that fails, or a call its
// reading side rejects) this side refuses too.
void RPC::takeWireValues() {
  static Packet wire(256);
  wire.mode = Packet::WRITE;
  wire.rewind();
  serialize(&wire);
  int n = wire.size();
  wire.mode = Packet::READ;
  wire.rewind();
  wire.length = n;
  serialize(&wire);
  if (!wire.failed() && isValid()) return;
  bRefused = 1;
  NET_LOG("Not running '%s': its receivers would refuse it.", getClassInfo()->name.c_str());
}

void RPC::executeLocally() {
  NetRole* role = requiredRole();
  bool runsHere = role->isServer ? runsOnServer : runsOnClients;
  if (!runsHere || bRefused) return;
  beginExecute();
  execute();
  endExecute();
}

void RPC::beginExecute() {
  NetRole* role = requiredRole();
  savedExecutesOnServer = role->bExecutesOnServer;
  savedExecutesOnClient = role->bExecutesOnClient;
  role->bExecutesOnServer = runsOnServer;
  role->bExecutesOnClient = runsOnClients;
}

void RPC::endExecute() {
  NetRole* role = requiredRole();
  role->bExecutesOnServer = savedExecutesOnServer;
  role->bExecutesOnClient = savedExecutesOnClient;
}
