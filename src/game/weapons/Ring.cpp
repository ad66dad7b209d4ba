/*
 * construct's RPC sets the owner and life on every machine, and each machine counts life down in
 * tick. Only the server deletes the ring, at zero. Clients resize and fade the owned RingStripMesh
 * and keep it on the ship. serialize carries life to peers.
 */
#include "game/weapons/Ring.h"

#include <algorithm>
#include <cmath>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/RingStripMesh.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(Ring, "_d42693c2", SpecialObjectBase);
KEZ_IMPLEMENT_CLASS(RingConstructRPC, "_e9857d2a", RPC);

namespace {
constexpr float RING_REPEAT = 6.0f;
// 255 over the burst's length: the alpha falls from 255 to 0 as life runs out.
constexpr double BURST_FADE = 649.3521728515625;
}  // namespace

Ring::Ring() : mesh(new RingStripMesh(getDetailLevelOption() != 0 ? 64 : 32)) {
  shieldsOwner = 1;
  // The ring:0 frame stays until netPostReplicate swaps in the owner's frame.
  mesh->setColours(EffectKit::frame("ring:0"), RING_REPEAT);
  setImage(mesh);
  bOwnsImage = 1;
  // The mesh changes size every tick without a change of transform.
  bSkipVisibility = 1;
}

void Ring::construct(PlayerInfo* player, double newLife) {
  RingConstructRPC m(this, player, newLife);
  m.run();
}

void Ring::local_construct(PlayerInfo* player, double newLife) {
  setOwner(player);
  life = newLife;
  NetRole* role = currentRole();
  if (role && role->isServer) {
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    bHidden = 1;
  }
}

void Ring::netPostReplicate() {
  mesh->setColours(EffectKit::frame(Kez::format("ring:%d", int(ownerFrame()))), RING_REPEAT);
}

void Ring::tick(double, double dt) {
  life = std::max(life - dt, 0.0);
  NetRole* role = currentRole();
  if (!role) return;
  if (role->isServer) {
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    if (life == 0.0) deleteMe = 1;
    return;
  }
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  // c runs between 0 and 1 with a period of pi/4 s. Before the burst, the radii swing between 50
  // and 100 and between 0 and 25.
  const float c = float((std::cos(8.0 * life) + 1.0) * 0.5);
  if (life > BURST) {
    mesh->build(50.0f * (c + 1.0f), 25.0f * c);
  } else {
    mesh->build(800.0f * c + 50.0f, 400.0f * c);
    // At life BURST the alpha is 255, and at half of BURST it is about 127.
    const uint32_t alpha = uint32_t(std::clamp(life * BURST_FADE, 0.0, 255.0));
    colour = (colour & 0x00FFFFFFu) | (alpha << 24);
  }
  if (PlayerObject* ship = getShip()) setPosition(ship->position.x, ship->position.y, ship->position.z);
}

void Ring::serialize(Packet& packet) {
  GameObject::serialize(packet);
  double l = life;
  packet.doDouble16(&l);
  // The value is read into a local first, so a non-finite life fails the packet and never reaches
  // the field.
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (!std::isfinite(l)) {
    packet.fail();
    return;
  }
  life = l;
}

void RingConstructRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
  p->doDouble16(&life);
}

bool RingConstructRPC::isValid() const { return target && owner && std::isfinite(life); }
