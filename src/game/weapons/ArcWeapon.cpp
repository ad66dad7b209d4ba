/*
 * Runs the arc weapon by acting on each BulletArc among its children. The start and stop firing
 * calls send a targeted RPC whose execute switches every such arc on or off. A shot makes every
 * such arc strike, then kicks the ship back. addArc registers a new arc with the current network
 * role before launching it and attaching it as a child.
 */
#include "game/weapons/ArcWeapon.h"

#include "game/core/Global.h"
#include "game/net/NetRole.h"
#include "game/weapons/BulletArc.h"

KEZ_IMPLEMENT_CLASS(ArcWeapon, "_38dfc6c1", Weapon);
KEZ_IMPLEMENT_CLASS(ArcWeaponStartFiringRPC, "_be0d5dd5", RPC);
KEZ_IMPLEMENT_CLASS(ArcWeaponStopFiringRPC, "_9a8ad3cd", RPC);

ArcWeapon::ArcWeapon() = default;

void ArcWeapon::fire() {
  // The next sibling is read before acting on c, so the walk never reads c's links after strike.
  for (KezBase* c = firstKezChild(); c;) {
    KezBase* next = c->nextKezSibling();
    if (auto* arc = dynamic_cast<BulletArc*>(c)) arc->strike();
    c = next;
  }
  kickShip(RECOIL, RECOIL_DECAY);
}

void ArcWeapon::startFiring() {
  // run() dispatches the RPC; its execute calls local_startFiring on the target.
  ArcWeaponStartFiringRPC m(this);
  m.run();
}

void ArcWeapon::stopFiring() {
  ArcWeaponStopFiringRPC m(this);
  m.run();
}

void ArcWeapon::local_startFiring() { switchArcs(true); }

void ArcWeapon::local_stopFiring() { switchArcs(false); }

void ArcWeapon::switchArcs(bool on) {
  for (KezBase* c = firstKezChild(); c;) {
    KezBase* next = c->nextKezSibling();
    if (auto* arc = dynamic_cast<BulletArc*>(c)) arc->setActive(on);
    c = next;
  }
}

void ArcWeapon::addArc(BulletArc* arc, const Arc& a) {
  NetRole* role = currentRole();
  // With no current role the arc can't be registered, so it is deleted here; addArc owns the
  // pointer it is given.
  if (!role) {
    delete arc;
    return;
  }
  role->registerObject(arc, 0);
  arc->launch(owner.get(), a.dx, a.dy, 0.0f, a.heading, a.spread, a.damage, a.intensity);
  arc->netActivate();
  netAddChild(arc);
}
