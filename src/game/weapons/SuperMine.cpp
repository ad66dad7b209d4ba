/*
 * A mine exists on every machine through the construct call, which sets its owner and place and
 * counts it as a used missile; on clients it also adds the glow and plays the sound. Only the
 * server burns the fuse and sends the explode call. The local form of that call runs the shared
 * blast, which SuperMissile calls as well.
 */
#include "game/weapons/SuperMine.h"

#include <cmath>

#include "engine/GameServices.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/play/PlayerInfo.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/FlareBig.h"
#include "game/weapons/ShockRing.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(SuperMine, "_5fbd79f8", GameObject);
KEZ_IMPLEMENT_CLASS(SuperMineConstructRPC, "_083e15e0", RPC);
KEZ_IMPLEMENT_CLASS(SuperMineExplodeRPC, "_07b4f4cc", RPC);

namespace {
constexpr uint32_t MINE_RING = 0xFF00C0FF;
constexpr double GLOW_RATE = 6.0;
}  // namespace

void (*SuperMine::exploded)(GameObject*) = nullptr;

// Wraps the arguments in the construct RPC and runs it; its execute passes them on to
// local_construct.
void SuperMine::construct(PlayerInfo* player, float x, float y, float z) {
  SuperMineConstructRPC m(this, player, Vector3(x, y, z));
  m.run();
}

void SuperMine::local_construct(PlayerInfo* player, float x, float y, float z) {
  setOwner(player);
  setPosition(x, y, z);
  if (GameController* gc = GameController::current()) gc->waveStats.missilesUsed += 1;
  NetRole* role = currentRole();
  // Only the glow and the sound follow, so the server, and a machine with no role, stop here.
  if (!role || role->isServer) return;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  if (getDetailLevelOption() >= 1) append(new FlareBig(x, y, z, GLOW_RATE));
  playSound(findSound("superMine"), position, 0.0f, 0.0f);
}

void SuperMine::tick(double time, double dt) {
  NetRole* role = currentRole();
  // Testing deleteMe keeps a mine that has already exploded from exploding again on a later tick.
  if (role && role->isServer && !deleteMe) {
    RoleFlagScope serverSide(role->bExecutesOnClient, 0);
    fuse -= dt;
    // For example, at 60 ticks a second the 1.0 second fuse runs out on about the 60th tick.
    if (fuse <= 0.0) {
      explode();
      deleteMe = 1;
    }
  }
  // Children, including the client's glow, tick after the fuse check on every machine.
  KezBase::tick(time, dt);
}

void SuperMine::explode() {
  SuperMineExplodeRPC m(this);
  m.run();
}

void SuperMine::local_explode() { blast(this, MINE_RING, 0); }

void SuperMine::blast(GameObject* source, uint32_t ringColour, int32_t particles) {
  // The hook runs before the controller check, so it hears of every blast, even one that has no
  // controller.
  if (exploded) exploded(source);
  GameController* gc = GameController::current();
  if (!gc) return;
  const Vector3 at = source->position;
  // The area damage goes out as a message from the source that carries BLAST_DAMAGE and the blast
  // point.
  gc->rpcSendMessage(source, BLAST_DAMAGE, 0, at);
  // Enemy shots are removed with the network deletion, and only when that layer exists.
  if (KezBase* shots = gc->getLayer(GameController::ENEMY_SHOT_LAYER)) shots->netDeleteChildren();
  NetRole* role = currentRole();
  // Everything after this point is effect only, so the server and a missing role skip it.
  if (!role || role->isServer) return;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  if (getDetailLevelOption() >= 1)
    EffectKit::addToEffectLayer([&] { return new ShockRing(at.x, at.y, at.z, ringColour, 800.0f, 0.25, 1.25); });
  // The mine passes 0 particles, so only the missile's blast adds the explosion emitter.
  if (particles > 0) {
    EffectKit::addToEffectLayer([&] {
      return new ExplosionEmitter(particles, at.x, at.y, at.z, 50.0f, 500.0f, 0.0f, EffectKit::TWO_PI, 1.0, 1.5,
                                  4.0f, 10.0f, 0xFFFFFFFF);
    });
  }
  gc->local_blendCameras(0.15f, 0.75f);  // the camera kick, on this machine
  playSound(findSound("explosionMissile"), at, 0.0f, 0.25f);
}

void SuperMineConstructRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
  p->doVector2(&point);
}

bool SuperMineConstructRPC::isValid() const {
  return target && owner && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
