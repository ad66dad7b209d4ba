#include "game/net/KezBaseRPC.h"

#include <unordered_set>
#include <vector>

#include "engine/ContextBlender.h"
#include "engine/ObjectNetwork.h"
#include "game/play/GameController.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/enemies/Enemy.h"
#include "game/play/ContextGame.h"
#include "game/play/ContextOverlay.h"
#include "game/play/OverlayPause.h"
#include "game/net/AdoptionJournal.h"
#include "game/net/NetRole.h"

KEZ_IMPLEMENT_CLASS(KezBaseDeleteChildrenRPC, "_ae3f6255", RPC);
KEZ_IMPLEMENT_CLASS(KezBaseAddChildRPC, "_02468b57", RPC);
KEZ_IMPLEMENT_CLASS(KezBaseRemoveChildRPC, "_98af025c", RPC);
KEZ_IMPLEMENT_CLASS(KezBaseSetupRPC, "_67719ab0", RPC);
KEZ_IMPLEMENT_CLASS(KezBaseForceStateRPC, "_21ae2a05", RPC);
KEZ_IMPLEMENT_CLASS(KezBaseTimedSetRPC, "_7b13321b", RPC);

namespace {
NetRole* currentRole() { return NetRole::current(); }

// What an object draws (and ticks) besides its children: the objects it holds
// a reference to and draws in its own turn.
template <class Visit>
void forEachDrawnReference(const KezBase* o, Visit&& visit) {
  if (auto* root = dynamic_cast<const RootObject*>(o)) {
    visit(root->sharedOverlay.get());
    visit(root->chatInput);
  } else if (dynamic_cast<const OverlayPause*>(o)) {
    // The paused game behind the menu.
    NetRole* role = currentRole();
    RootObject* root = role ? role->getRoot() : nullptr;
    visit(root ? root->getGameController() : nullptr);
  } else if (auto* ship = dynamic_cast<const PlayerObject*>(o)) {
    visit(ship->weapon.get());
    visit(ship->launcher.get());
    visit(ship->attachments.get());
  } else if (auto* enemy = dynamic_cast<const Enemy*>(o)) {
    visit(enemy->motion.get());
  } else if (auto* game = dynamic_cast<const GameController*>(o)) {
    // The second player's view at one computer draws the display alone.
    visit(game->getHud());
  }
}

bool isRoleOrRoot(const KezBase* o) {
  NetRole* role = currentRole();
  return role && (o == role || o == role->root);
}

template <class Message>
void callEverywhere(Message& m) {
  m.call();
  m.executeLocally();
}

class RoleObjectNetwork : public ObjectNetwork {
 public:
  bool isRoleActive() const override { return currentRole() != nullptr; }

  void destroyObject(KezBase* object) override {
    NetRole* role = currentRole();
    if (RootObject* root = role->getRoot(); root && object != root) {
      root->destroyObject(object);
      return;
    }
    role->unregisterObject(object);
    delete object;
  }

  void sendDeleteChildren(KezBase* target) override {
    if (!currentRole()) return target->deleteChildren();
    KezBaseDeleteChildrenRPC m(target);
    callEverywhere(m);
  }
  void sendAddChild(KezBase* target, KezBase* child) override {
    if (!currentRole()) return target->addChild(child);
    KezBaseAddChildRPC m(target, child);
    callEverywhere(m);
  }
  void sendRemoveChild(KezBase* target, KezBase* child) override {
    if (!currentRole()) return target->removeChild(child);
    KezBaseRemoveChildRPC m(target, child);
    callEverywhere(m);
  }
  void sendActivate(KezBase* target) override {
    if (!currentRole()) return target->netPostReplicate();
    KezBaseSetupRPC m(target);
    callEverywhere(m);
  }
  void sendForceState(KezBase* target, int32_t state) override {
    if (!currentRole()) {
      target->state = state;
      return;
    }
    KezBaseForceStateRPC m(target, state);
    callEverywhere(m);
  }
  void sendSetState(KezBase* target, int32_t state, double delay) override {
    if (!currentRole()) return target->local_setState(state, delay);
    KezBaseTimedSetRPC m(target, state, delay);
    callEverywhere(m);
  }

  void setStateForRole(KezBase* target, int32_t state, double delay) override {
    NetRole* role = currentRole();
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

  bool mayAdopt(const KezBase* parent, const KezBase* child) const override {
    return !isRoleOrRoot(child) && worldMayHold(parent, child) && !drawingWouldLoop(parent, child);
  }

  void noteAdoption(KezBase* child) override {
    if (AdoptionJournal* journal = AdoptionJournal::current()) journal->note(child);
  }
};
}  // namespace

bool drawingWouldLoop(const KezBase* holder, const KezBase* drawn) {
  if (!holder || !drawn) return false;
  std::vector<const KezBase*> todo{drawn};
  std::unordered_set<const KezBase*> seen;
  auto push = [&](const KezBase* o) {
    if (o) todo.push_back(o);
  };
  while (!todo.empty()) {
    const KezBase* o = todo.back();
    todo.pop_back();
    if (o == holder) return true;
    if (!seen.insert(o).second) continue;
    for (const KezBase* c = o->firstKezChild(); c; c = c->nextKezSibling()) push(c);
    forEachDrawnReference(o, push);
  }
  return false;
}

bool worldMayHold(const KezBase* parent, const KezBase* child) {
  if (!dynamic_cast<const Context*>(child)) return true;
  if (dynamic_cast<const ContextOverlay*>(child)) return false;
  if (dynamic_cast<const GameController*>(child)) return dynamic_cast<const RootObject*>(parent) != nullptr;
  if (dynamic_cast<const ContextBlender*>(child) || dynamic_cast<const ContextGame*>(child))
    return dynamic_cast<const GameController*>(parent) != nullptr;
  return false;
}

void installObjectNetwork() {
  static RoleObjectNetwork network;
  KezBase::network = &network;
}

void KezBaseAddChildRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &child);
}

bool KezBaseAddChildRPC::isValid() const {
  return target && child && !isRoleOrRoot(child) && worldMayHold(target, child) && !drawingWouldLoop(target, child);
}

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
  p->doDouble16(&delay);
}
