/*
 * Implements the small replicated test world. Each change goes through an RPC that run() both
 * calls and executes locally. On the server, TestWorld's tick makes one step per network tick, and
 * each step draws from the role's generator to add, change, destroy or force a thing. The step
 * then reports a hash of the role's tree. ReplHarness drives a server and clients on one emulation
 * queue with a driven clock, so tests can compare the roles through worldHash.
 */
#include "ReplTestWorld.h"

#include <map>

#include "engine/ClassInfo.h"
#include "engine/RuntimeClassManager.h"
#include "game/play/GameController.h"
#include "game/net/NetRandom.h"

KEZ_IMPLEMENT_CLASS(TestThing, "~TestThing", KezBase);
KEZ_IMPLEMENT_CLASS(TestPlayer, "~TestPlayer", KezBase);
KEZ_IMPLEMENT_CLASS(TestWorld, "~TestWorld", KezBase);

namespace {
// Every setter in this file makes its change through this pair: the call, then the local
// execution.
template <class M>
void run(M& m) {
  m.call();
  m.executeLocally();
}

class SetValueRPC : public TargetedRPC<TestThing> {
  KEZ_DECLARE_CLASS(SetValueRPC)
 public:
  SetValueRPC(TestThing* t = nullptr, int32_t v = 0) : TargetedRPC(3, t), value(v) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doInt(&value);
  }
  void execute() override { target->local_setValue(value); }
  int32_t value;
};
KEZ_IMPLEMENT_CLASS(SetValueRPC, "~TestSetValue", RPC);

class InputRPC : public TargetedRPC<TestPlayer> {
  KEZ_DECLARE_CLASS(InputRPC)
 public:
  InputRPC(TestPlayer* t = nullptr, int32_t v = 0) : TargetedRPC(5, t), value(v) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doInt(&value);
  }
  // Only the peer that owns the player may call this; a call with no sender, or from any other
  // node, is refused.
  bool senderMayCall(const Node* sender) const override { return sender && sender->nodeUID == target->ownerHost; }
  void execute() override { target->local_sendInput(value); }
  int32_t value;
};
KEZ_IMPLEMENT_CLASS(InputRPC, "~TestInput", RPC);

class StepRPC : public TargetedRPC<TestWorld> {
  KEZ_DECLARE_CLASS(StepRPC)
 public:
  StepRPC(TestWorld* t = nullptr, int32_t n = 0) : TargetedRPC(3, t), n(n) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    p->doInt(&n);
  }
  void execute() override { target->local_step(n); }
  int32_t n;
};
KEZ_IMPLEMENT_CLASS(StepRPC, "~TestStep", RPC);

class AddPlayerRPC : public TargetedRPC<TestWorld> {
  KEZ_DECLARE_CLASS(AddPlayerRPC)
 public:
  AddPlayerRPC(TestWorld* t = nullptr, uint32_t o = 0) : TargetedRPC(3, t), owner(o) {}
  void serialize(Packet* p) override {
    serializeTarget(p);
    // The same code writes and reads. The owner goes as four bytes, lowest first, whatever the
    // machine's byte order, and is rebuilt from them. E.g. 0x01020304 travels as 04 03 02 01.
    uint8_t b[4] = {uint8_t(owner), uint8_t(owner >> 8), uint8_t(owner >> 16), uint8_t(owner >> 24)};
    p->doBytes(b, 4);
    owner = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  void execute() override { target->local_addPlayer(owner); }
  uint32_t owner;
};
KEZ_IMPLEMENT_CLASS(AddPlayerRPC, "~TestAddPlayer", RPC);

template <uint32_t F>
class TestCallRPC : public TargetedRPC<TestThing> {
  KEZ_DECLARE_CLASS(TestCallRPC)
 public:
  explicit TestCallRPC(TestThing* t = nullptr) : TargetedRPC<TestThing>(F, t) {}
  void serialize(Packet* p) override { this->serializeTarget(p); }
  void execute() override { testCallLog().push_back({global->netRole, F}); }
};
// Each flag word used by makeTestCall has its own class, registered under its own name with its
// own factory.
template <>
ClassInfo TestCallRPC<0>::classInfo("~TestCall0", &RPC::classInfo, &kezCreateInstance<TestCallRPC<0>>);
template <>
ClassInfo TestCallRPC<2>::classInfo("~TestCall2", &RPC::classInfo, &kezCreateInstance<TestCallRPC<2>>);
template <>
ClassInfo TestCallRPC<3>::classInfo("~TestCall3", &RPC::classInfo, &kezCreateInstance<TestCallRPC<3>>);
template <>
ClassInfo TestCallRPC<5>::classInfo("~TestCall5", &RPC::classInfo, &kezCreateInstance<TestCallRPC<5>>);

// One FNV-1a step per byte: the byte is xored in, then the hash is multiplied by the 64-bit prime.
void hashBytes(uint64_t* h, const void* data, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) *h = (*h ^ b[i]) * 1099511628211ull;
}

// Every object adds its class id, id and state. Objects of the game's classes (names not starting
// with '~') add nothing more and pass on only their valid children. Test classes also add their
// serialised bytes and all of their children, in child order.
void hashTree(uint64_t* h, KezBase* o) {
  int32_t head[3] = {o->getClassInfo()->classId, o->objectUID, o->state};
  hashBytes(h, head, sizeof head);
  // The test's own classes are in step to the bit. The game's world (its
  // sequencer, players and ships) is in step in its objects, ids, states and
  // tree; its clocks and smoothed places are not, by design, nor what a
  // machine makes for itself alone (a client's backdrop layers, its display).
  if (o->getClassInfo()->name[0] != '~') {
    for (KezBase* c = o->firstKezChild(); c; c = c->nextKezSibling())
      if (c->isValidUID()) hashTree(h, c);
    return;
  }
  // Every field that serialize writes must agree across the roles, or the hashes differ.
  Packet p(256);
  o->serialize(p);
  hashBytes(h, p.buffer, size_t(p.size()));
  for (KezBase* c = o->firstKezChild(); c; c = c->nextKezSibling()) hashTree(h, c);
}
}  // namespace

// A function-local static, so the log exists on first use from any test.
std::vector<CallLog>& testCallLog() {
  static std::vector<CallLog> log;
  return log;
}

// Flag words other than 0, 2, 3 and 5 do nothing.
void makeTestCall(uint32_t flagWord, TestThing* target) {
  switch (flagWord) {
    case 0: { TestCallRPC<0> m(target); run(m); break; }
    case 2: { TestCallRPC<2> m(target); run(m); break; }
    case 3: { TestCallRPC<3> m(target); run(m); break; }
    case 5: { TestCallRPC<5> m(target); run(m); break; }
  }
}

void TestThing::serialize(Packet& p) {
  KezBase::serialize(p);
  p.doInt(&state);
  // The pending state decides whether a repeated state request is ignored, so
  // a joining client needs it to take the same decisions as everyone else.
  p.doInt(&pendingState);
  p.doInt(&value);
  // x travels as a 16-bit float, so copies and hashes see it only at that precision.
  p.doFloat16(&x);
}

void TestThing::setValue(int32_t v) {
  SetValueRPC m(this, v);
  run(m);
}

void TestPlayer::serialize(Packet& p) {
  KezBase::serialize(p);
  p.doInt(&state);
  // The same four bytes, lowest first, as in AddPlayerRPC.
  uint8_t b[4] = {uint8_t(ownerHost), uint8_t(ownerHost >> 8), uint8_t(ownerHost >> 16), uint8_t(ownerHost >> 24)};
  p.doBytes(b, 4);
  ownerHost = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void TestPlayer::sendInput(int32_t v) {
  InputRPC m(this, v);
  run(m);
}

void TestPlayer::local_sendInput(int32_t v) {
  // Runs on the server only: the forced state reaches every machine.
  netForceState(v);
}

void TestWorld::serialize(Packet& p) {
  KezBase::serialize(p);
  p.doInt(&steps);
}

void TestWorld::tick(double time, double dt) {
  KezBase::tick(time, dt);
  NetRole* role = global->netRole;
  // Clients never step here; they get each step through StepRPC.
  if (!role->isServer || !role->tickedThisFrame || !scriptEnabled) return;
  int32_t n = steps + 1;
  step(n);
  // The step runs before the spawn. E.g. steps 5 and 10 spawn things valued 1005 and 1010.
  if (n % 5 == 0) {
    // Announced by SPAWNOBJ; its value and place travel as calls.
    TestThing* t = new TestThing();
    role->registerObject(t, 0);
    t->setValue(1000 + n);
    t->netActivate();
    netAddChild(t);
  }
}

void TestWorld::step(int32_t n) {
  StepRPC m(this, n);
  run(m);
}

// On every machine that runs step n from the same tree and the same generator state, the same
// draws are made in the same order, so the same change results.
void TestWorld::local_step(int32_t n) {
  NetRole* role = global->netRole;
  NetRandom& r = role->netRandom;
  steps = n;
  uint32_t count = 0;
  // pick draws a child index below count and gives null for a child that is not a TestThing. It is
  // only called when count is above zero.
  for (KezBase* c = firstKezChild(); c; c = c->nextKezSibling()) ++count;
  auto pick = [&]() -> TestThing* {
    KezBase* c = static_cast<KezBase*>(childAt(int32_t(r.getI(count))));
    return dynamic_cast<TestThing*>(c);
  };
  // One draw chooses the change. 0 adds a thing with a random value and x. 1 adds n to a thing's
  // value and sets its state to n mod 7 (n = 9 gives 2). 2 destroys one, but only with more than
  // three children. The rest move x and force a random state.
  switch (r.getI(4)) {
    case 0: {
      TestThing* t = new TestThing();
      role->registerObject(t, 0);
      t->value = int32_t(r.getI(1000));
      t->x = r.getF(100.0f);
      t->netActivate();
      netAddChild(t);
      break;
    }
    case 1:
      if (TestThing* t = count ? pick() : nullptr) {
        t->setValue(t->value + n);
        t->netSetState(n % 7, 0.0);
      }
      break;
    case 2:
      if (count > 3) {
        if (TestThing* t = pick(); t && RootObject::of(role)) RootObject::of(role)->destroyObject(t);
      }
      break;
    default:
      if (TestThing* t = count ? pick() : nullptr) {
        t->x = r.getF(10.0f);
        t->netForceState(int32_t(r.getI(50)));
      }
      break;
  }
  // The hash is taken after the change, so each listener sees the world as it stands after step n.
  if (onStep) onStep(role, n, worldHash(role));
}

void TestWorld::addPlayer(uint32_t owner) {
  AddPlayerRPC m(this, owner);
  run(m);
}

void TestWorld::local_addPlayer(uint32_t owner) {
  NetRole* role = global->netRole;
  KezBase* players = RootObject::of(role) ? RootObject::of(role)->getPlayers() : nullptr;
  if (!players) return;  // a peer took the players' node away
  TestPlayer* p = new TestPlayer();
  role->registerObject(p, 0);
  p->ownerHost = owner;
  p->netActivate();
  players->netAddChild(p);
}

void TestServer::startWorld() {
  // The test world is all that moves: the game itself stands still.
  GameController::holdGames = true;
  start();
  GameController::holdGames = false;
  // Registration and tree changes go through the current role, so the world is built with the
  // server current.
  withRole(this, [&] {
    world = new TestWorld();
    registerObject(world, 0);
    world->netActivate();
    root->netAddChild(world);
  });
}

void TestServer::onConnected(Node* peer) {
  Server::onConnected(peer);
  // world is null until startWorld, so peers that connect before it get no player.
  if (world) world->addPlayer(peer->nodeUID);
}

uint64_t worldHash(NetRole* role) {
  // Starts at the 64-bit FNV offset basis. The next id and the object count come first, so an
  // extra registration changes the hash even if it is outside the tree.
  uint64_t h = 1469598103934665603ull;
  withRole(role, [&] {
    int32_t head[2] = {role->nextUID, int32_t(role->objectCount())};
    hashBytes(&h, head, sizeof head);
    if (role->root) hashTree(&h, role->root);
  });
  return h;
}

void withRole(NetRole* role, const std::function<void()>& fn) {
  NetRole* previous = global->netRole;
  global->netRole = role;
  fn();
  // Nested calls each restore the role that was current before them.
  global->netRole = previous;
}

TestWorld* findTestWorld(NetRole* role) {
  if (!role->root) return nullptr;
  for (KezBase* c = role->root->firstKezChild(); c; c = c->nextKezSibling())
    if (TestWorld* w = dynamic_cast<TestWorld*>(c)) return w;
  return nullptr;
}

double& replClock() {
  static double t = 100.0;
  return t;
}

// keepsGlobal is set only when it is asked for and an application object already exists; one made
// here is always deleted by the destructor.
ReplHarness::ReplHarness(bool keepGlobal) : keepsGlobal(keepGlobal && global) {
  if (!global) global = new Global();
  replClock() = 100.0;
  NetClock::setSource([] { return replClock(); });
  TestWorld::scriptEnabled = true;
  server = std::make_unique<TestServer>(NetRole::GAME_LAN, 4);
  // The server and every client share the harness's emu queue.
  server->setConnection(new NetConnection(NetAddress(htonl(0x7F000001), 0), &emu, true), true);
  server->startWorld();
}

ReplHarness::~ReplHarness() {
  // The roles are destroyed while the driven clock and the application object still exist.
  clients.clear();
  server.reset();
  NetClock::setSource(nullptr);
  TestWorld::onStep = nullptr;
  // The static settings go back to their defaults, so the next harness starts with the script on
  // and no step listener.
  TestWorld::scriptEnabled = true;
  if (keepsGlobal) return;
  delete global;
  global = nullptr;
}

Client* ReplHarness::addClient() {
  auto c = std::make_unique<Client>(NetRole::GAME_LAN);
  c->setConnection(new NetConnection(NetAddress(htonl(0x7F000001), 0), &emu, true), true);
  c->start(server->connection->address);
  clients.push_back(std::move(c));
  return clients.back().get();
}

// The harness time and the driven clock move by the same dt before any role ticks; the server
// ticks before the clients in each frame.
void ReplHarness::frame(double dt) {
  time += dt;
  replClock() += dt;
  server->tick(time, dt);
  for (auto& c : clients) c->tick(time, dt);
}

// Runs as the constructor of the first member, so the registry is finalised before h builds the
// server.
ReplJoined::FinalizedRegistry::FinalizedRegistry() { RuntimeClassManager::getInstance()->finalize(); }

// With the script off, the world changes only by what the test does. Three frames let the client
// join; the thing is then added on the server, and two more frames pass before its copy is looked
// up. onClient is null if the copy has not arrived.
ReplJoined::ReplJoined() {
  TestWorld::scriptEnabled = false;
  client = h.addClient();
  h.frames(3);
  withRole(h.server.get(), [&] {
    onServer = new TestThing();
    h.server->registerObject(onServer, 0);
    h.server->world->netAddChild(onServer);
  });
  h.frames(2);
  onClient = dynamic_cast<TestThing*>(client->lookupObject(onServer->objectUID));
}

// True when every client's hash equals the server's; with no clients, it is always true.
bool ReplHarness::allEqual() {
  uint64_t h = worldHash(server.get());
  for (auto& c : clients)
    if (worldHash(c.get()) != h) return false;
  return true;
}
