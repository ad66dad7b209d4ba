/*
 * A zorblet subclass that makes its own paths: after the inherited tick, the server checks whether
 * the movement driver has run out of children. If it has, it queues a Bezier flight from the
 * driver to a random player's ship, or to a random point of the field. The new flight is
 * registered and activated, so it replicates like any other movement. Clients only follow it.
 */
#include "game/enemies/ZorbletVariant.h"

#include <cmath>

#include "engine/KezRand.h"
#include "game/core/GameField.h"
#include "game/core/MovementBezier.h"
#include "game/core/MovementDriver.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"

KEZ_IMPLEMENT_CLASS(ZorbletVariant, "_1549cdc2", Zorblet);

void ZorbletVariant::tick(double time, double dt) {
  Zorblet::tick(time, dt);
  NetRole* r = role();
  MovementDriver* driver = getMovementDriver();
  // Nothing happens while the driver still has a child, or once the object is marked for deletion.
  if (!r || !r->isServer || !driver || driver->firstChild || deleteMe) return;
  RoleFlagScope serverSide(r->bExecutesOnClient, 0);
  RootObject* root = RootObject::of(r);
  PlayerInfo* player = root ? root->findRandomPlayerInfo_local() : nullptr;
  PlayerObject* ship = player && !player->bOut ? player->getShip() : nullptr;
  Vector3 target;
  if (ship) {
    target = ship->position;
  } else {
    const float rx = float(kezRand()) / 32768.0f;
    const float ry = float(kezRand()) / 32768.0f;
    // Each axis is held to 90% of the half-extent: rx = 0 gives -0.9 * HALF_WIDTH.
    target = Vector3((1.8f * rx - 0.9f) * GameField::HALF_WIDTH, (1.8f * ry - 0.9f) * GameField::HALF_HEIGHT, 0.0f);
  }
  // The flight starts where the driver stands (the body's bob left out).
  const Vector3 from = driver->localPosition;
  auto* flight = new MovementBezier();
  r->registerObject(flight, 0);
  flight->setSpeed(100.0f, false);
  flight->netActivate();
  // The start tangent is 10 long along the driver's angle, so the curve leaves along the current
  // heading. The end tangent is zero.
  flight->addPoint(from.x, from.y, 10.0f * std::cos(driver->angle), 10.0f * std::sin(driver->angle));
  flight->addPoint(target.x, target.y, 0.0f, 0.0f);
  driver->netAddChild(flight);
}
