/*
 * Turns the object base's tree and state changes into remote calls once a network role is active,
 * and applies them directly while none is. installObjectNetwork puts a single RoleObjectNetwork
 * into KezBase::network; each of its send methods builds one of the six RPC classes and both sends
 * it and runs it here. Adoption checks share three tests: the child is neither the role nor its
 * root, the world may hold it under the parent, and drawing would not loop. The drawing test walks
 * children plus the references named by rules that other layers register, and the screen test asks
 * a single rule that another layer sets.
 */
#include "game/net/KezBaseRPC.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/Context.h"
#include "engine/ObjectNetwork.h"
#include "game/net/AdoptionJournal.h"
#include "game/net/NetRole.h"
#include "game/net/WorldRoot.h"

KEZ_IMPLEMENT_CLASS(KezBaseDeleteChildrenRPC, "_ae3f6255", RPC);
KEZ_IMPLEMENT_CLASS(KezBaseAddChildRPC, "_02468b57", RPC);
KEZ_IMPLEMENT_CLASS(KezBaseRemoveChildRPC, "_98af025c", RPC);
KEZ_IMPLEMENT_CLASS(KezBaseSetupRPC, "_67719ab0", RPC);
KEZ_IMPLEMENT_CLASS(KezBaseForceStateRPC, "_21ae2a05", RPC);
KEZ_IMPLEMENT_CLASS(KezBaseTimedSetRPC, "_7b13321b", RPC);

namespace {
// Kept inside a function so the list exists before any registration made during static
// initialisation can reach it.
std::vector<DrawnReferences>& drawnReferenceRules() {
  static std::vector<DrawnReferences> rules;
  return rules;
}

// While unset, worldMayHold refuses every screen.
bool (*worldMayHoldScreen)(const KezBase*, const KezBase*) = nullptr;

// False while no role is current.
bool isRoleOrRoot(const KezBase* o) {
  NetRole* role = NetRole::current();
  return role && (o == role || o == role->root);
}

// Sends the message to the peers and also runs it on this machine, so the sender's tree changes
// the same way as theirs.
template <class Message>
void callEverywhere(Message& m) {
  m.call();
  m.executeLocally();
}

class RoleObjectNetwork : public ObjectNetwork {
 public:
  bool isRoleActive() const override { return NetRole::current() != nullptr; }

  // Objects other than the world root go through the root's own destruction; the root itself, or
  // any object while there is no world root, is unregistered from the role and deleted here.
  void destroyObject(KezBase* object) override {
    NetRole* role = NetRole::current();
    if (WorldRoot* root = role->getWorldRoot(); root && object != root) {
      root->destroyObject(object);
      return;
    }
    role->unregisterObject(object);
    delete object;
  }

  // Each send method follows one pattern: with no current role the change is made directly on the
  // target, otherwise it goes out as the matching RPC and also runs locally.
  void sendDeleteChildren(KezBase* target) override {
    if (!NetRole::current()) return target->deleteChildren();
    KezBaseDeleteChildrenRPC m(target);
    callEverywhere(m);
  }
  void sendAddChild(KezBase* target, KezBase* child) override {
    if (!NetRole::current()) return target->addChild(child);
    KezBaseAddChildRPC m(target, child);
    callEverywhere(m);
  }
  void sendRemoveChild(KezBase* target, KezBase* child) override {
    if (!NetRole::current()) return target->removeChild(child);
    KezBaseRemoveChildRPC m(target, child);
    callEverywhere(m);
  }
  void sendActivate(KezBase* target) override {
    if (!NetRole::current()) return target->netPostReplicate();
    KezBaseSetupRPC m(target);
    callEverywhere(m);
  }
  void sendForceState(KezBase* target, int32_t state) override {
    if (!NetRole::current()) {
      target->state = state;
      return;
    }
    KezBaseForceStateRPC m(target, state);
    callEverywhere(m);
  }
  void sendSetState(KezBase* target, int32_t state, double delay) override {
    if (!NetRole::current()) return target->local_setState(state, delay);
    KezBaseTimedSetRPC m(target, state, delay);
    callEverywhere(m);
  }

  // Saves the role's flag for the other side, clears it around a single setState call, then
  // restores it, so the flag is back as it was afterwards. On the server the client flag is
  // cleared; on a client the server flag is cleared and the delay passed is 999999.0 instead of
  // the caller's.
  void setStateForRole(KezBase* target, int32_t state, double delay) override {
    NetRole* role = NetRole::current();
    if (role->isServer) {
      uint8_t saved = role->bExecutesOnClient;
      role->bExecutesOnClient = 0;
      target->setState(state, delay, false);
      role->bExecutesOnClient = saved;
    } else {
      uint8_t saved = role->bExecutesOnServer;
      role->bExecutesOnServer = 0;
      target->setState(state, 999999.0, false);
      role->bExecutesOnServer = saved;
    }
  }

  // The same three tests as KezBaseAddChildRPC::isValid, minus its null checks.
  bool mayAdopt(const KezBase* parent, const KezBase* child) const override {
    return !isRoleOrRoot(child) && worldMayHold(parent, child) && !drawingWouldLoop(parent, child);
  }

  void noteAdoption(KezBase* child) override {
    if (AdoptionJournal* journal = AdoptionJournal::current()) journal->note(child);
  }
};
}  // namespace

void addDrawnReferences(DrawnReferences rule) { drawnReferenceRules().push_back(rule); }

void setWorldMayHoldScreen(bool (*rule)(const KezBase*, const KezBase*)) { worldMayHoldScreen = rule; }

// A null holder or null drawn object never counts as a loop.
bool drawingWouldLoop(const KezBase* holder, const KezBase* drawn) {
  if (!holder || !drawn) return false;
  // The walk runs for every adoption, each of a joining client's included:
  // its lists are kept from one walk to the next instead of being allocated
  // again (a walk started from inside a rule gets its own).
  struct Lists {
    std::vector<const KezBase*> todo;
    std::vector<const KezBase*> seen;  // sorted
    bool busy = false;
  };
  // Reused on every call from this thread; if a walk is already running, for example one started
  // inside a rule, this call takes fresh local lists instead, so the running walk's lists stay
  // intact.
  static thread_local Lists kept;
  Lists own;
  Lists& lists = kept.busy ? own : kept;
  // Marks the chosen lists busy for the whole walk and clears the mark on every return path,
  // including the early true.
  struct Busy {
    explicit Busy(Lists& l) : l(l) { l.busy = true; }
    ~Busy() { l.busy = false; }
    Lists& l;
  } busy(lists);
  std::vector<const KezBase*>& todo = lists.todo;
  std::vector<const KezBase*>& seen = lists.seen;
  // The walk is depth first from `drawn`. For example, with holder A and drawn B where B's child C
  // holds a drawn reference to A, the walk pops B, pushes C, pops C, the rule pushes A, and A
  // matches the holder, so the result is true.
  todo.assign(1, drawn);
  seen.clear();
  const std::function<void(const KezBase*)> push = [&](const KezBase* o) {
    if (o) todo.push_back(o);
  };
  const std::vector<DrawnReferences>& rules = drawnReferenceRules();
  while (!todo.empty()) {
    const KezBase* o = todo.back();
    todo.pop_back();
    // Checked before the seen test, so holder == drawn is a loop at once.
    if (o == holder) return true;
    // `seen` stays sorted so the membership test is a binary search; an object reached twice, as
    // in a diamond or a cycle that avoids the holder, is expanded only once.
    const auto at = std::lower_bound(seen.begin(), seen.end(), o, std::less<const KezBase*>());
    if (at != seen.end() && *at == o) continue;
    seen.insert(at, o);
    for (const KezBase* c = o->firstKezChild(); c; c = c->nextKezSibling()) push(c);
    for (DrawnReferences rule : rules) rule(o, push);
  }
  return false;
}

// Anything that is not a Context passes; a Context passes only if a screen rule is set and it
// agrees.
bool worldMayHold(const KezBase* parent, const KezBase* child) {
  if (!dynamic_cast<const Context*>(child)) return true;
  return worldMayHoldScreen && worldMayHoldScreen(parent, child);
}

void installObjectNetwork() {
  // A single instance for the program's lifetime; calling this again only stores the same pointer
  // again.
  static RoleObjectNetwork network;
  KezBase::network = &network;
}

// Target first, then the child reference, mirroring the order in which a peer reads them.
void KezBaseAddChildRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &child);
}

// Runs on messages from a peer: a null target or child, which can arise when a reference fails to
// resolve, is rejected before any test touches it.
bool KezBaseAddChildRPC::isValid() const {
  return target && child && !isRoleOrRoot(child) && worldMayHold(target, child) && !drawingWouldLoop(target, child);
}

// The child is unlinked from any previous parent first, so it ends up under exactly one parent.
void KezBaseAddChildRPC::execute() {
  if (child->parent) child->parent->remove(child);
  target->addChild(child);
}

void KezBaseRemoveChildRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &child);
}

void KezBaseForceStateRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&state);
}

void KezBaseTimedSetRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doInt(&state);
  // The delay travels as a 16-bit value, so the receiver may get a less precise delay than the one
  // sent.
  p->doDouble16(&delay);
}
