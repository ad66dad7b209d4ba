/*
 * Runs the taper beam's life. The launch RPC sets anchor, position, heading, full opening and rate
 * on each receiving machine and starts the looping sound on clients. Each tick advances progress
 * by dt times rate, and openingAt turns progress into the current opening. The server tests the
 * players with that cone while fullAt holds, hits the first match, and removes the beam once
 * progress reaches 1 or the anchor is gone. Clients instead scroll the strip's texture and rebuild
 * its shape.
 */
#include "game/weapons/BulletTaperBeam.h"

#include <algorithm>
#include <cmath>

#include "engine/Quad.h"
#include "engine/QuadStrip.h"
#include "game/play/GameController.h"
#include "game/core/HitSphere.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/MessageKeys.h"
#include "game/weapons/TaperQuad.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(BulletTaperBeam, "_7e781044", Bullet);
KEZ_IMPLEMENT_CLASS(BulletTaperBeamLaunchRPC, MessageKeys::BULLET_TAPER_BEAM_LAUNCH, RPC);

namespace {
// Both end widths of the first strip build, before any opening is known.
constexpr float BUILT_WIDTH = 8.0f;
}  // namespace

BulletTaperBeam::BulletTaperBeam() {
  // Hits never end the beam; only progress or a lost anchor removes it.
  diesOnImpact = 0;
  bSkipVisibility = 1;
  // The beam owns the strip it passes to setImage.
  bOwnsImage = 1;
}

BulletTaperBeam::~BulletTaperBeam() {
  anchor.set(nullptr);
  // The destructor releases the anchor reference and stops the looping sound with 0.25 as its
  // argument.
  emitter.stop(0.25);
}

void BulletTaperBeam::setLook(const char* sprite, const char* soundName, float newStartWidth, float newScrollSpeed) {
  strip = new QuadStrip();
  TaperQuad::copyAppearanceTo(strip, dynamic_cast<Quad*>(findSkin(sprite)));
  strip->bTiled = 1;
  // Without the game's data (a headless server) there is no texture to lay
  // out: the beam then has nothing to draw.
  if (strip->texture) strip->build(STRIP_LENGTH, BUILT_WIDTH, BUILT_WIDTH);
  strip->setAnchor(4);
  setImage(strip);
  sound = findSound(soundName);
  startWidth = newStartWidth;
  scrollSpeed = newScrollSpeed;
}

// Eases open and closed. For example, p = 0.125 gives k = 0.5 and 0.75 × maxAngle; p = 0.875 gives
// k = 0.5 and 0.25 × maxAngle.
float BulletTaperBeam::openingAt(float p, float maxAngle) {
  if (p < 0.25f) {
    const float k = std::clamp(4.0f * p, 0.0f, 1.0f);
    return (1.0f - (1.0f - k) * (1.0f - k)) * maxAngle;
  }
  if (p > 0.75f) {
    const float k = std::clamp(4.0f * (p - 0.75f), 0.0f, 1.0f);
    return (1.0f - k) * (1.0f - k) * maxAngle;
  }
  return maxAngle;
}

void BulletTaperBeam::shapeStrip(float opening) {
  if (!strip || !strip->texture) return;
  // The far-end width is the wedge's spread at the strip's length: an opening of 0.1 rad gives
  // about 1000 × 0.0998 ≈ 99.8 units.
  strip->build(STRIP_LENGTH, startWidth, STRIP_LENGTH * std::sin(opening));
}

void BulletTaperBeam::launch(GameObject* anchorObject, float x, float y, float z, float angle, float newMaxAngle,
                             double newRate) {
  BulletTaperBeamLaunchRPC m(this, anchorObject, Vector3(x, y, z), angle, newMaxAngle, newRate);
  m.run();
}

void BulletTaperBeam::local_launch(GameObject* anchorObject, float x, float y, float z, float angle,
                                   float newMaxAngle, double newRate) {
  anchor.set(anchorObject);
  setPosition(x, y, z);
  heading = angle;
  // The heading's unit direction is computed once here; the beam never turns afterward.
  headingDir = Vector3(std::cos(angle), std::sin(angle), 0.0f);
  setAngle(angle);
  maxAngle = newMaxAngle;
  rate = newRate;
  // Sounds are the clients' (the server has no listener).
  NetRole* r = role();
  if (sound && !(r && r->isServer)) emitter.play(sound, Vector3(x, y, z), 0.0f, 0.25);
  // The optional launch hook fires on every machine that runs the launch.
  if (shotLaunched) shotLaunched(this);
}

void BulletTaperBeam::netPostReplicate() {
  Bullet::netPostReplicate();
  // A beam made here started its sound in its launch; one that arrived open
  // in a join's welcome (a rate of its own, no launch run here) starts it
  // now, so every machine hears the beam while it lasts.
  NetRole* r = role();
  // A beam whose launch ran here already has a sound in its emitter, so the sound never starts
  // twice.
  if (sound && rate > 0.0 && !emitter.getSound() && !(r && r->isServer)) emitter.play(sound, position, 0.0f, 0.25);
}

void BulletTaperBeam::tick(double, double dt) {
  // Progress is a 0..1 fraction of life; a rate of 0.5 lasts two seconds.
  progress = float(double(progress) + dt * rate);
  const float opening = openingAt(progress, maxAngle);
  NetRole* r = role();
  if (r && r->isServer) {
    RoleFlagScope serverSide(r->bExecutesOnClient, 0);
    // The server hit-tests every tick while full, so a player who stays inside the wedge is hit
    // again on each tick.
    if (fullAt(progress))
      if (GameController* gc = controller()) {
        const Vector3 at = position;
        const float angle = heading;
        if (HitSphere* shape = findInLayer(&gc->playerTargets, [&](HitSphere* s) {
              return s->intersectsCone(at, angle, opening, true);
            }))
          hit(shape);
      }
    // Returning here skips the clients' visual work on the server.
    if (progress >= 1.0f || !anchor.get()) deleteMe = 1;
    return;
  }
  // The scroll wraps at SCROLL_WRAP: an offset of 250 plus 256 × 0.05 gives 262.8, which wraps to
  // 6.8.
  if (strip) strip->tileOffset.x = std::fmod(strip->tileOffset.x + scrollSpeed * float(dt), SCROLL_WRAP);
  shapeStrip(opening);
}

void BulletTaperBeam::serialize(Packet& packet) {
  Bullet::serialize(packet);
  // Reading goes into locals, so a failed or non-finite packet leaves the fields untouched; when
  // writing, the locals carry the current values.
  float m = maxAngle, p = progress;
  double r = rate;
  packet.doFloat16(&m);
  packet.doFloat16(&p);
  packet.doDouble16(&r);
  if (packet.mode != Packet::READ || packet.failed()) return;
  if (!std::isfinite(m) || !std::isfinite(p) || !std::isfinite(r)) {
    packet.fail();
    return;
  }
  maxAngle = m;
  progress = p;
  rate = r;
}

void BulletTaperBeamLaunchRPC::serialize(Packet* p) {
  serializeTarget(p);
  // The field order here must match on both ends; only x and y of the point travel.
  rpcDoReference(p, &anchor);
  p->doVector2(&point);
  p->doFloat16(&angle);
  p->doFloat16(&maxAngle);
  p->doDouble16(&rate);
}

bool BulletTaperBeamLaunchRPC::isValid() const {
  // The anchor may be null; only the target and the numeric fields are checked.
  return target && finiteVector(point) && std::isfinite(angle) && std::isfinite(maxAngle) && std::isfinite(rate);
}
