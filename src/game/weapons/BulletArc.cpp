/*
 * Runs a standing beam weapon: remote calls launch it and switch it, the server strikes with it
 * each shot, and clients draw it and play its sound. launch, setActive and setTarget each build a
 * message whose execute calls the matching local_ method. strike searches the enemy shapes inside
 * the cone, sends the hit through the arc's own hitAt message and sends setTarget only when the
 * chosen shape changes. tick reads the shared target and active flag to place the beam and flares
 * and to choose the loop sound; onClient decides which machines make and touch these visuals.
 * serialize writes the arc's fields after the world object's and restores them if a read fails.
 */
#include "game/weapons/BulletArc.h"

#include <algorithm>
#include <cmath>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/VertexBuffer.h"
#include "game/play/GameController.h"
#include "game/core/GameField.h"
#include "game/core/HitSphere.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BeamEffect.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/GlintSpawner.h"
#include "game/weapons/MessageKeys.h"

KEZ_IMPLEMENT_CLASS(BulletArc, "_f1eb74ff", BulletEnergy);
KEZ_IMPLEMENT_CLASS(BulletArcLaunchRPC, MessageKeys::BULLET_ARC_LAUNCH, RPC);
KEZ_IMPLEMENT_CLASS(BulletArcSetActiveRPC, MessageKeys::BULLET_ARC_SET_ACTIVE, RPC);
KEZ_IMPLEMENT_CLASS(BulletArcSetTargetRPC, MessageKeys::BULLET_ARC_SET_TARGET, RPC);
KEZ_IMPLEMENT_CLASS(BulletArcHitAtRPC, MessageKeys::BULLET_ARC_HIT_AT, RPC);

// The hooks stay null until set; each call site tests them first.
void (*BulletArc::struck)(BulletArc*, HitSphere*) = nullptr;
void (*BulletArc::activeSet)(BulletArc*, bool) = nullptr;
void (*BulletArc::targetSet)(BulletArc*, HitSphere*) = nullptr;

namespace {
bool onClient() {
  NetRole* r = Bullet::role();
  // With no role at all the machine counts as a client, so it still gets the beam, the flares and
  // the sound.
  return !r || !r->isServer;
}
}  // namespace

BulletArc::BulletArc() = default;

// The emitter's own destructor fades the loop out; the target reference and
// the wobble go with the members.
BulletArc::~BulletArc() { sound.stop(0.25); }

void BulletArc::dress(const char* missName, const char* hitName, BeamEffect* (*makeBeam)(), const char* flareName,
                      uint32_t flareColour) {
  // Sounds are looked up on every machine; the visual children are made only on clients.
  missSound = findSound(missName);
  hitSound = findSound(hitName);
  if (!onClient()) return;
  BeamEffect* beam = makeBeam();
  addChild(beam);
  beamLink.set(beam);
  Skin* flare = EffectKit::frame(flareName);
  // The two flares share one frame and one colour; each is held through its own link.
  for (ObjectRef* link : {&originFlareLink, &hitFlareLink}) {
    auto* f = new Renderable();
    f->setImage(flare);
    f->colour = flareColour;
    addChild(f);
    link->set(f);
  }
}

BeamEffect* BulletArc::beam() const { return static_cast<BeamEffect*>(beamLink.get()); }
Renderable* BulletArc::originFlare() const { return static_cast<Renderable*>(originFlareLink.get()); }
Renderable* BulletArc::hitFlare() const { return static_cast<Renderable*>(hitFlareLink.get()); }

PlayerObject* BulletArc::ownerShip() const {
  auto* player = dynamic_cast<PlayerInfo*>(owner.get());
  return player ? player->getShip() : nullptr;
}

Vector3 BulletArc::origin(const PlayerObject& ship) const {
  // The arc's own position serves as an offset added to the ship's place, with no rotation
  // applied.
  return ship.position + position;
}

Vector3 BulletArc::shipPlace() const {
  PlayerObject* ship = ownerShip();
  return ship ? ship->position : Vector3();
}

HitSphere* BulletArc::targetShape() const { return dynamic_cast<HitSphere*>(target.get()); }

// For example intensity 1 gives 0.15 and intensity 4 gives 1.05; a negative intensity is held to 0
// and gives -0.15.
float BulletArc::pitch() const { return std::clamp(intensity, 0.0f, 4.0f) * 0.3f - 0.15f; }

void BulletArc::launch(KezBase* newOwner, float x, float y, float z, float newDirection, float newSpread,
                       int32_t newDamage, float newIntensity) {
  BulletArcLaunchRPC m(this, newOwner, Vector3(x, y, z), newDirection, newSpread, newDamage, newIntensity);
  m.run();
}

void BulletArc::local_launch(KezBase* newOwner, float x, float y, float z, float newDirection, float newSpread,
                             int32_t newDamage, float newIntensity) {
  setOwner(newOwner);
  setPosition(x, y, z);
  direction = newDirection;
  spread = newSpread;
  damage = newDamage;
  intensity = newIntensity;
  // The firing direction is copied into the heading as well.
  heading = newDirection;
  headingDir = Vector3(std::cos(newDirection), std::sin(newDirection), 0.0f);
  if (shotLaunched) shotLaunched(this);
}

void BulletArc::setActive(bool on) {
  BulletArcSetActiveRPC m(this, on);
  m.run();
}

void BulletArc::local_setActive(bool on) {
  active = on ? 1 : 0;
  // Switching off clears the target, so the next switch-on starts with no target.
  if (!on) target.set(nullptr);
  if (activeSet) activeSet(this, on);
  // The hooks and state change on every machine; only the looping sound waits for a client.
  if (!onClient()) return;
  if (on)
    playLoop(missSound);
  else
    sound.stop(0.25);
}

void BulletArc::setTarget(HitSphere* shape) {
  BulletArcSetTargetRPC m(this, shape);
  m.run();
}

void BulletArc::local_setTarget(HitSphere* shape) {
  target.set(shape);
  // Setting a target, even a null one, also switches the arc on.
  active = 1;
  if (targetSet) targetSet(this, shape);
  if (!onClient()) return;
  playLoop(shape ? hitSound : missSound);
}

void BulletArc::netPostReplicate() {
  BulletEnergy::netPostReplicate();
  // An arc switched on here started its loop then; one that arrived on in a
  // join's welcome starts the miss sound now (its target comes with the
  // next change, and the hit sound with it).
  if (active && onClient() && !sound.getSound()) playLoop(missSound);
}

void BulletArc::playLoop(Sound* s) {
  if (s) sound.play(s, shipPlace(), pitch(), 0.0);
}

void BulletArc::strike() {
  PlayerObject* ship = ownerShip();
  GameController* gc = controller();
  if (!ship || !gc) return;
  const Vector3 p = origin(*ship);
  HitSphere* found = nullptr;
  // best holds a squared distance, so the start value excludes shapes 10000 or more units away.
  float best = 1.0e8f;
  // Every shape is looked at; a later one replaces the nearest only when
  // strictly nearer, so a tie keeps the layer's order.
  findInLayer(&gc->enemyTargets, [&](HitSphere* shape) {
    if (!shape->intersectsCone(p, direction, spread, false)) return false;
    const Vector3 d = shape->position - p;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (d2 < best) {
      best = d2;
      found = shape;
    }
    // Returning false keeps findInLayer scanning, so every shape in the cone is compared.
    return false;
  });
  if (found) {
    // This is the distance to the shape's surface: a centre 300 away with radius 20 gives 280.
    const float d = std::sqrt(best) - found->radius;
    // The reach shrinks as the origin rises: an origin at y 100 reaches HEIGHT / 2 - 100.
    const float reach = float(GameField::HEIGHT / 2) - p.y;
    if (d < reach) {
      const float a = std::atan2(found->position.y - p.y, found->position.x - p.x);
      if (struck) struck(this, found);
      // The hit point lies d along the line from the origin toward the centre, on the surface that
      // faces the arc.
      hitAt(found, p.x + d * std::cos(a), p.y + d * std::sin(a), p.z);
    } else {
      // A shape beyond the reach counts as a miss, and the target is cleared below.
      found = nullptr;
    }
  }
  if (!found && struck) struck(this, nullptr);
  // setTarget is sent only on a change, and a miss sends null to clear the target.
  if (found != target.get()) setTarget(found);
  // Every strike counts one fired shot, hit or miss; the arc's launch counts none.
  gc->waveStats.shotsFired += 1;
}

void BulletArc::onImpact(HitSphere* struckShape, float x, float y, float z) {
  Bullet::onImpact(struckShape, x, y, z);
  // Below detail level 1 only the hit itself is applied.
  if (getDetailLevelOption() < 1) return;
  EffectKit::addToEffectLayer(
      [&] { return new GlintSpawner(2, x, y, z, 50.0f, 75.0f, 0.0f, EffectKit::TWO_PI, 2.0); });
}

void BulletArc::runHitAt(HitSphere* struckShape, float x, float y, float z) {
  // The arc sends its own message class, whose validity check also requires that the target be an
  // arc.
  BulletArcHitAtRPC m(this, struckShape, Vector3(x, y, z));
  m.run();
}

void BulletArc::tick(double time, double dt) {
  // The wobble advances on every machine; only clients read it below.
  wobble.tick(time, dt);
  if (onClient()) {
    const float r = EffectKit::random();
    // The flare scale varies each tick: with intensity 1, a random value of 0 gives 0.75 and a
    // value of 1 gives 3.
    const float w = (0.25f + 0.75f * r) * intensity * 3.0f;
    BeamEffect* beam = this->beam();
    Renderable* originFlare = this->originFlare();
    Renderable* hitFlare = this->hitFlare();
    if (beam) beam->bHidden = active ? 0 : 1;
    if (originFlare) originFlare->bHidden = active ? 0 : 1;
    // The hit flare stays hidden unless the target branch below shows it.
    if (hitFlare) hitFlare->bHidden = 1;
    if (PlayerObject* ship = ownerShip()) {
      const Vector3 p = origin(*ship);
      if (originFlare) {
        originFlare->setPosition(p.x, p.y, p.z);
        originFlare->setScale(w, w, 1.0f);
      }
      if (HitSphere* shape = targetShape()) {
        const Vector3 c = shape->position;
        const Vector3 to = c - p;
        // This is the distance to the shape's surface, computed as in strike, so the beam ends
        // where the hit was placed.
        const float d = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z) - shape->radius;
        const float a = std::atan2(c.y - p.y, c.x - p.x);
        // A new sideways target is chosen only once the previous one has been reached.
        if (wobble.t >= 1.0f) {
          // Towards the side of the arc's own offset.
          float next = 0.0f;
          // For random values in 0..1, an offset to the left bends the beam between -1 and 0, one
          // to the right between 0 and 1, and a centred arc anywhere between -1 and 1.
          if (position.x < 0.0f)
            next = EffectKit::random() - 1.0f;
          else if (position.x > 0.0f)
            next = EffectKit::random();
          else
            next = 2.0f * EffectKit::random() - 1.0f;
          wobble.setTarget(next, 0.0f);
        }
        if (beam) {
          beam->setGeometry(d, wobble.value, 1);
          beam->setPosition(p.x, p.y, p.z);
          beam->setAngle(a);
          // Only the beam's thickness follows the intensity; its length comes from setGeometry.
          beam->setScale(1.0f, intensity, 1.0f);
        }
        if (hitFlare) {
          hitFlare->bHidden = 0;
          // The hit flare sits at the same surface point that strike uses for the hit.
          hitFlare->setPosition(p.x + d * std::cos(a), p.y + d * std::sin(a), p.z);
          hitFlare->setScale(w, w, 1.0f);
        }
        sound.setPosition(c);
      } else {
        if (beam) {
          // With no target the beam runs straight along the firing direction for the field's full
          // height, unbent and unlocked.
          beam->setGeometry(float(GameField::HEIGHT), 0.0f, 0);
          beam->setPosition(p.x, p.y, p.z);
          beam->setAngle(direction);
          beam->setScale(1.0f, intensity, 1.0f);
        }
        sound.setPosition(ship->position);
        // The target was lost: back to the miss sound.
        if (hitSound && sound.getSound() == hitSound) playLoop(missSound);
      }
    }
  }
  // Children tick after they have been placed, on every machine.
  KezBase::tick(time, dt);
}

void BulletArc::render() {
  GameObject::render();
  // The cone is drawn only on clients, and only while bit 0x100 of the debug level is set.
  if (!onClient() || !kez || !(kez->debugLevel & 0x100)) return;
  KezGraphics* g = kez->pKezGraphics;
  PlayerObject* ship = ownerShip();
  if (!g || !g->dxDevice || !ship) return;
  // The cone: its apex at the ship, two corners 400 away at its edges.
  const Vector3 at = ship->position;
  VertexBuffer fan(3);
  // The two edges lie half the spread to either side of the axis: direction pi/2 with spread 0.5
  // gives about 1.32 and 1.82 radians.
  const float edges[2] = {direction - spread / 2.0f, direction + spread / 2.0f};
  fan.vertexData[0] = Vertex{at.x, at.y, at.z, 0x2000ffffu, 0.0f, 0.0f};
  for (int i = 0; i < 2; ++i)
    fan.vertexData[1 + i] =
        Vertex{at.x + 400.0f * std::cos(edges[i]), at.y + 400.0f * std::sin(edges[i]), at.z, 0x40ffffffu, 0.0f, 0.0f};
  fan.upload();
  // The vertices are already in world coordinates, so the world transform is reset to identity
  // before drawing.
  g->dxDevice->setTransform(D3DTRANSFORMSTATE_WORLD, matrixIdentity());
  fan.render(nullptr, D3DPT_TRIANGLELIST, 0, 3);
}

void BulletArc::serialize(Packet& packet) {
  // The values are saved in every mode but restored only when a read fails.
  const float oldDirection = direction, oldSpread = spread, oldIntensity = intensity;
  const uint8_t oldActive = active;
  const int32_t oldDamage = damage;
  Bullet::serialize(packet);
  packet.doFloat16(&direction);
  packet.doFloat16(&spread);
  packet.doBit(&active, 0);
  packet.doInt(&damage);
  packet.doFloat16(&intensity);
  if (packet.mode != Packet::READ) return;
  // The packet may already have failed in Bullet::serialize; then the arc's own fields are
  // restored as well.
  if (!packet.failed() && std::isfinite(direction) && std::isfinite(spread) && std::isfinite(intensity)) return;
  direction = oldDirection;
  spread = oldSpread;
  intensity = oldIntensity;
  active = oldActive;
  damage = oldDamage;
  packet.fail();
}

// The field order must match the launch arguments on both ends.
void BulletArcLaunchRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
  p->doVector2(&point);
  p->doFloat16(&direction);
  p->doFloat16(&spread);
  p->doInt(&damage);
  p->doFloat16(&intensity);
}

bool BulletArcLaunchRPC::isValid() const {
  return target && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) &&
         std::isfinite(direction) && std::isfinite(spread) && std::isfinite(intensity);
}

void BulletArcSetActiveRPC::serialize(Packet* p) {
  serializeTarget(p);
  // The flag travels as one bit.
  p->doBit(&on, 0);
}

void BulletArcSetTargetRPC::serialize(Packet* p) {
  serializeTarget(p);
  // The reference may be null, which clears the target.
  rpcDoReference(p, &shape);
}
