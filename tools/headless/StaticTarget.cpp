/*
 * Implements the test target. The damage handler records each hit, reports it to onHit and returns
 * the damage. A target can be placed in two ways: every role builds an identical copy in lockstep,
 * so the copies share ids, or the server builds one and sends a copy to the clients. copyOn finds
 * a role's copy through the id of the server's copy.
 */
#include "StaticTarget.h"

#include "HeadlessGame.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/core/HitSphere.h"
#include "game/play/RootObject.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/net/Server.h"

int32_t StaticTarget::takeDamage(KezBase* attacker, int32_t damage, int32_t kindMask, float x, float y, float z,
                                 HitSphere*) {
  // The hit is tagged with the role that is current when the damage arrives, or null without a
  // global. An immune target still records and reports the hit, with its damage set to 0.
  Hit h{global ? global->netRole : nullptr, attacker, immune ? 0 : damage, kindMask, Vector3(x, y, z)};
  hits.push_back(h);
  if (onHit) onHit(this, h);
  return h.damage;
}

HitSphere* StaticTarget::sphere() const { return firstShape(); }

StaticTarget* StaticTarget::placeEverywhere(HeadlessGame& game, float x, float y, float radius) {
  std::vector<NetRole*> roles = game.roles();
  for (NetRole* r : roles) {
    GameController* gc = RootObject::of(r) ? RootObject::of(r)->getGameController() : nullptr;
    // The front role is compared with every other role. All roles must hand out the same next id,
    // or the ids registered below would differ between copies. Any role without a game controller
    // or a wave layer ends the call before anything is created, so no role is left with a partial
    // target.
    if (!gc || !gc->getLayer(GameController::WAVE_LAYER) || r->nextUID != roles.front()->nextUID) return nullptr;
  }
  StaticTarget* serverCopy = nullptr;
  for (NetRole* r : roles) {
    game.withRole(r, [&] {
      // As inside a call that every machine runs: nothing is announced.
      RoleFlagScope onServer(r->bExecutesOnServer, 1);
      RoleFlagScope onClient(r->bExecutesOnClient, 1);
      GameController* gc = RootObject::of(r)->getGameController();
      auto* target = new StaticTarget();
      // The target is registered before its sphere on every role, so with equal next ids each role
      // gives out the same two ids in the same order.
      r->registerObject(target, 0);
      target->setPosition(x, y, 0.0f);
      auto* s = new HitSphere();
      r->registerObject(s, 0);
      s->local_configure(target, Vector3(), radius);
      target->shapes.addChild(s);
      gc->getLayer(GameController::WAVE_LAYER)->addChild(target);
      target->createShapeProxies(&gc->enemyTargets);
      // Only the front role's copy is returned. The other roles' copies are reached through
      // copyOn.
      if (r == roles.front()) serverCopy = target;
    });
  }
  return serverCopy;
}

StaticTarget* StaticTarget::placeByServer(HeadlessGame& game, float x, float y, float radius) {
  Server& server = game.server();
  GameController* gc = RootObject::of(&server) ? RootObject::of(&server)->getGameController() : nullptr;
  if (!gc || !gc->getLayer(GameController::WAVE_LAYER)) return nullptr;
  StaticTarget* target = new StaticTarget();
  game.withRole(&server, [&] {
    server.registerObject(target, 0);
    target->setPosition(x, y, 0.0f);
    auto* s = new HitSphere();
    server.registerObject(s, 0);
    s->configure(target, Vector3(), radius);
    target->shapes.addChild(s);
    server.sendCopy(target, nullptr);
    gc->getLayer(GameController::WAVE_LAYER)->netAddChild(target);
    target->createShapeProxies(&gc->enemyTargets);
  });
  return target;
}

StaticTarget* StaticTarget::copyOn(NetRole* role, const StaticTarget* serverCopy) {
  // A null serverCopy gives null. The dynamic_cast also gives null when the object under that id
  // on the role is not a StaticTarget, for example a plain world object received from
  // placeByServer.
  return serverCopy ? dynamic_cast<StaticTarget*>(role->lookupObject(serverCopy->objectUID)) : nullptr;
}
