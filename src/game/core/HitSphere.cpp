/*
 * Keeps a collision sphere at an offset from its owning game object and tests it against points,
 * other spheres, beams and cones, both where it is now and along the path it covered since the
 * previous update. updatePosition must run once per update before the tests, because it both moves
 * the sphere and records where it was. Hits go on to the owner's damage handler. Owner, flag,
 * offset and factor changes go out as remote calls whose execute methods reach the local_ setters,
 * and the full state travels through serialize.
 */
#include "game/core/HitSphere.h"

#include <cmath>
#include <cstdio>

#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/NetServices.h"
#include "engine/Skin.h"
#include "game/core/GameObject.h"
#include "game/core/Global.h"
#include "game/net/Packet.h"

KEZ_IMPLEMENT_CLASS(HitSphere, "_988f6700", KezBase);
KEZ_IMPLEMENT_CLASS(HitSphereConfigureRPC, "_37802968", RPC);
KEZ_IMPLEMENT_CLASS(HitSphereSetActiveRPC, "_9cbdad4b", RPC);
KEZ_IMPLEMENT_CLASS(HitSphereSetPrimaryRPC, "_d9551433", RPC);
KEZ_IMPLEMENT_CLASS(HitSphereSetDamageFactorRPC, "_d03c4a96", RPC);

namespace {
constexpr float PI = 3.1415927f;
constexpr float HALF_PI = 1.5707964f;

float lengthSquared(const Vector3& v) { return vec3Dot(v, v); }

// The signed distance of `d` from an axis at `angle` through the origin.
float acrossAxis(const Vector3& d, float angle) {
  // Turning the axis angle by a quarter turn gives the unit normal to the axis, so a positive
  // result lies on the counter-clockwise side of the axis direction and a negative one on the
  // clockwise side.
  return vec3Dot(d, Vector3(std::cos(angle + HALF_PI), std::sin(angle + HALF_PI), 0.0f));
}
}  // namespace

GameObject* HitSphere::getOwnerObject() const { return dynamic_cast<GameObject*>(parentObject.get()); }

void HitSphere::addChild(KezBase*) {}

void HitSphere::serialize(Packet& packet) {
  if (packet.mode == Packet::WRITE) {
    KezBase::serialize(packet);
  } else {
    // A sphere has no children; one given some could come to hold its own
    // owner, which holds the sphere.
    bool hasChildren = false;
    packet.doBool(&hasChildren);
    if (hasChildren) packet.fail();
  }
  GameObject* owner = getOwnerObject();
  rpcDoReference(&packet, &owner);
  // Owner, flags and factor are read into locals and stored only after the failure check below.
  // Offset, radius and position are read straight into the members, so a failed packet can still
  // have changed those three.
  bool active = bActive != 0, primary = bPrimary != 0;
  packet.doBool(&active);
  packet.doBool(&primary);
  packet.doVector2(&offset);
  packet.doFloat16(&radius);
  double factor = damageFactor;
  packet.doFloat32(&factor);
  packet.doVector2(&position);
  if (packet.mode != Packet::READ) return;
  // A factor that is no number would make every hit on the owner no number.
  if (!std::isfinite(factor)) packet.fail();
  if (packet.failed()) return;
  parentObject.set(owner);
  bActive = active ? 1 : 0;
  bPrimary = primary ? 1 : 0;
  damageFactor = float(factor);
  // With previousPosition equal to position, the first swept test after a read sees no movement
  // instead of a sweep from a stale place.
  previousPosition = position;
}

void HitSphere::updatePosition() {
  // Saved before moving, so a second call in the same update leaves no movement for the swept
  // tests to cover. Without an owner the position stays put and the sweep shrinks to a point.
  previousPosition = position;
  if (GameObject* owner = getOwnerObject()) transformCoord(position, offset, owner->worldMatrix);
}

bool HitSphere::containsPoint(const Vector3& point, float margin) const {
  float reach = margin + radius;
  return lengthSquared(point - position) < reach * reach;
}

bool HitSphere::intersectsSphere(const HitSphere& other) const {
  float reach = radius + other.radius;
  return lengthSquared(position - other.position) < reach * reach;
}

bool HitSphere::sweptReaches(const Vector3& target, float reach) const {
  Vector3 moved = previousPosition - position;
  float distance = lengthSquared(moved);
  if (distance < (2.0f * radius) * (2.0f * radius)) return lengthSquared(target - position) < reach * reach;
  if (radius == 0.0f) return false;
  // One place per diameter moved; a far jump (or no number at all) is looked
  // at in a bounded number of places.
  float places = std::sqrt(distance) / (2.0f * radius) + 1.0f;
  if (!(places >= 1.0f)) return false;
  // Example: radius 1, moved 5 units. The squared distance 25 is not below 4, places = 5 / 2 + 1 =
  // 3.5, n = 3, and t takes 0, 1/3 and 2/3 of the way back towards the previous position.
  int32_t n = places >= float(MAX_SWEPT_STEPS) ? MAX_SWEPT_STEPS : int32_t(places);
  float step = 1.0f / float(n);
  float t = 0.0f;
  for (int32_t k = 0; k < n; ++k) {
    Vector3 p = position + moved * t;
    if (lengthSquared(target - p) < reach * reach) return true;
    t += step;
  }
  return false;
}

bool HitSphere::containsPointSwept(const Vector3& point, float margin) const {
  return sweptReaches(point, margin + radius);
}

bool HitSphere::intersectsSphereSwept(const HitSphere& other) const {
  return sweptReaches(other.position, radius + other.radius);
}

bool HitSphere::intersectsBeam(const Vector3& origin, float angle, float length, float halfWidth, float* hitDistance,
                               float* hitAngle) const {
  Vector3 d = position - origin;
  float along = vec3Dot(d, Vector3(std::cos(angle), std::sin(angle), 0.0f));
  if (along < -radius || along > length + radius) return false;
  if (along < radius && lengthSquared(d) < radius * radius) {
    // The beam starts inside the sphere: it comes straight back at its origin.
    if (hitDistance) *hitDistance = 0.0f;
    // d points from the origin to the centre; adding pi turns it to point from the centre back at
    // the origin.
    if (hitAngle) *hitAngle = std::atan2(d.y, d.x) + PI;
    return true;
  }
  if (along < 0.0f) return false;
  float across = acrossAxis(d, angle);
  if (std::fabs(across) >= halfWidth + radius) return false;
  float f = inverseLerpClamped(0.0f, radius, std::fabs(across));
  if (hitDistance) {
    *hitDistance = (along - radius) + radius * f * f;
    if (*hitDistance > length) return false;
  }
  if (hitAngle) {
    // Head on it comes straight back; grazing, it turns up to a quarter turn.
    float turn = f * f * HALF_PI;
    *hitAngle = angle + PI + (across < 0.0f ? -turn : turn);
  }
  return true;
}

bool HitSphere::intersectsCone(const Vector3& origin, float angle, float spread, bool checkCrossing) const {
  Vector3 axis(std::cos(angle), std::sin(angle), 0.0f);
  Vector3 d = position - origin;
  float along = vec3Dot(d, axis);
  if (along < 0.0f) return false;
  float across = acrossAxis(d, angle);
  // The sphere's edge nearest the axis must lie within sin(spread / 2) times the distance along
  // the axis. Example: spread pi/2 and along 10 give a bound of about 7.07, so radius 1 with
  // across 7 passes (6 < 7.07).
  if (std::fabs(across) - radius < std::sin(spread * 0.5f) * along) return true;
  if (!checkCrossing) return false;
  Vector3 before = previousPosition - origin;
  // The previous place must also lie in front of the apex, so a sphere swinging round behind it
  // does not count. A place exactly on the axis at either update gives a product of 0, which is
  // not a crossing.
  if (vec3Dot(before, axis) < 0.0f) return false;
  // It passed from one side of the axis to the other between two updates.
  return across * acrossAxis(before, angle) < 0.0f;
}

int32_t HitSphere::forwardHit(KezBase* attacker, int32_t damage, int32_t kindMask, float x, float y, float z) {
  GameObject* owner = getOwnerObject();
  return owner ? owner->takeDamage(attacker, damage, kindMask, x, y, z, this) : 0;
}

void HitSphere::drawDebug() {
  Skin* circle = GameObject::findSkin("debugCircle:0");
  if (!circle || circle->width <= 0.0f) return;
  // Later lines override earlier ones, so the tint follows this priority: exempt owner, then
  // inactive, then a zero factor blinking with the frame count's parity, then primary or not.
  uint32_t tint = bPrimary ? 0xFFFFFF00u : 0xFF40FF00u;
  if (damageFactor == 0.0f) tint = (kez && (kez->frameCount & 1)) ? 0xFFFFFF00u : 0xFFFF0000u;
  if (!bActive) tint = 0xFF800000u;
  if (GameObject* owner = getOwnerObject(); owner && owner->bCollisionExempt) tint = 0xFF000000u;
  Renderable sprite;
  sprite.bSkipVisibility = 1;
  sprite.colour = tint;
  // Scales the circle so that its half-width equals the radius: width 64 and radius 8 give s =
  // 0.25.
  float s = radius / (circle->width * 0.5f);
  Vector3 scale(s, s, 1.0f);
  sprite.setTransform(circle, &position, nullptr, &scale);
  sprite.draw();
  FontQuad* font = global ? global->fonts[Global::FONT_TINY] : nullptr;
  if (damageFactor != 1.0f && font) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2lf", double(damageFactor));
    font->drawTextAt(position.x, position.y, position.z, 0xFFFFFFFFu, FontQuad::CENTER_X | FontQuad::CENTER_Y, text);
  }
}

// ---------------------------------------------------------------- remote calls

void HitSphere::configure(GameObject* owner, const Vector3& newOffset, float newRadius) {
  // Each public setter here only builds its remote call and runs it. The change itself happens in
  // the matching local_ method that the call's execute invokes.
  HitSphereConfigureRPC m(this, owner, newOffset, newRadius);
  m.run();
}

void HitSphere::local_configure(GameObject* owner, const Vector3& newOffset, float newRadius) {
  parentObject.set(owner);
  offset = newOffset;
  radius = newRadius;
  updatePosition();
}

void HitSphere::setActive(bool flag) {
  HitSphereSetActiveRPC m(this, flag);
  m.run();
}

void HitSphere::setPrimary(bool flag) {
  HitSphereSetPrimaryRPC m(this, flag);
  m.run();
}

void HitSphere::setDamageFactor(float factor) {
  HitSphereSetDamageFactorRPC m(this, factor);
  m.run();
}

void HitSphereConfigureRPC::serialize(Packet* p) {
  serializeTarget(p);
  rpcDoReference(p, &owner);
  // The offset travels as x and y; the sender's z stays with the sender.
  Vector3 travelling = offset;
  // doVector2 handles only x and y. On reading, the whole vector is taken as it comes back; on
  // writing, x and y are taken and z is restored from the call's own offset.
  p->doVector2(&travelling);
  if (p->mode == Packet::READ) offset = travelling;
  else offset = Vector3(travelling.x, travelling.y, offset.z);
  p->doFloat16(&radius);
}

void HitSphereSetActiveRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doBool(&flag);
}

void HitSphereSetPrimaryRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doBool(&flag);
}

void HitSphereSetDamageFactorRPC::serialize(Packet* p) {
  serializeTarget(p);
  p->doFloat16(&factor);
}
