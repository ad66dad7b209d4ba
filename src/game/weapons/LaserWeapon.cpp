/*
 * Keeps standing beams as networked children. local_setLevel deletes the current beams and creates
 * the level's row, registering each beam, launching it at its place's offset and heading,
 * activating it and adding it. fire calls the base fire, pulses every BulletLaser child and
 * applies recoil. local_fireAt only plays the pitched sound on clients.
 */
#include "game/weapons/LaserWeapon.h"

#include "engine/KezMath.h"
#include "game/core/Global.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletLaser.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(LaserWeapon, "_d14f0981", Weapon);
KEZ_IMPLEMENT_CLASS(LaserWeaponFireRPC, "_a46992ca", RPC);
KEZ_IMPLEMENT_CLASS(LaserWeaponSetLevelRPC, "_9e538eb5", RPC);

namespace {
// The default branch covers L0.
BulletLaser* makeLaserBeam(LaserWeapon::Tier tier) {
  switch (tier) {
    case LaserWeapon::L1:
      return new BulletLaser1();
    case LaserWeapon::L2:
      return new BulletLaser2();
    case LaserWeapon::L3:
      return new BulletLaser3();
    default:
      return new BulletLaser();
  }
}
}  // namespace

LaserWeapon::LaserWeapon() {
  type = LASER;
  repeatInterval = 0.35;
  shotCost = 0.175f;
}

LaserWeapon::Row LaserWeapon::rowOf(int32_t level) {
  // The rows of the levels: 0 to 9, 10 to 19, 20 and above.
  using L = LaserWeapon;
  constexpr L::Tier t0 = L::L0, t1 = L::L1, t2 = L::L2, t3 = L::L3;
  constexpr L::Place C = L::CENTRE, Ip = L::INNER_PLUS, Im = L::INNER_MINUS, Op = L::OUTER_PLUS, Om = L::OUTER_MINUS;
  static constexpr L::Row LEVELS[] = {
      {1, {{C, t0}}},                                          // 0
      {1, {{C, t1}}},                                          // 1
      {1, {{C, t2}}},                                          // 2
      {1, {{C, t3}}},                                          // 3
      {3, {{Ip, t0}, {Im, t0}, {C, t3}}},                      // 4
      {3, {{Ip, t1}, {Im, t1}, {C, t3}}},                      // 5
      {3, {{Ip, t2}, {Im, t2}, {C, t3}}},                      // 6
      {3, {{Ip, t3}, {Im, t3}, {C, t3}}},                      // 7
      {5, {{Op, t0}, {Om, t0}, {Ip, t3}, {Im, t3}, {C, t3}}},  // 8
      {5, {{Op, t1}, {Om, t1}, {Ip, t3}, {Im, t3}, {C, t3}}},  // 9
      {5, {{Op, t2}, {Om, t2}, {Ip, t3}, {Im, t3}, {C, t3}}},  // 10 to 19
      {5, {{Op, t3}, {Om, t3}, {Ip, t3}, {Im, t3}, {C, t3}}},  // 20 and above
  };
  // Below 0 the row is empty, so a level change removes every beam and builds none. Level 12 reads
  // LEVELS[10]: the outer pair at tier 2 and the rest at tier 3.
  if (level < 0) return Row{0, {}};
  if (level >= 20) return LEVELS[11];
  if (level >= 10) return LEVELS[10];
  return LEVELS[level];
}

Vector3 LaserWeapon::offsetOf(Place place) {
  switch (place) {
    case CENTRE:
      return Vector3(0.0f, 12.0f, 0.0f);
    case INNER_PLUS:
      return Vector3(10.0f, 5.0f, 0.0f);
    case INNER_MINUS:
      return Vector3(-10.0f, 5.0f, 0.0f);
    case OUTER_PLUS:
      return Vector3(20.0f, -10.0f, 0.0f);
    case OUTER_MINUS:
      return Vector3(-20.0f, -10.0f, 0.0f);
  }
  return Vector3();
}

// Plus places lean right of π/2 and minus places lean left: by π/128 for the inner pair and π/64
// for the outer pair. CENTRE falls to π/2.
float LaserWeapon::headingOf(Place place) {
  switch (place) {
    case INNER_PLUS:
      return 63.0f * PI / 128.0f;
    case INNER_MINUS:
      return 65.0f * PI / 128.0f;
    case OUTER_PLUS:
      return 31.0f * PI / 64.0f;
    case OUTER_MINUS:
      return 33.0f * PI / 64.0f;
    default:
      return PI / 2.0f;
  }
}

// Runs from −0.25 at level 0 to +0.25 at level 10, so level 4 gives −0.05.
float LaserWeapon::pitchOf(int32_t level) { return remapClamped(-0.25f, 0.25f, 0.0f, 10.0f, float(level)); }

void LaserWeapon::local_setLevel(int32_t newLevel) {
  Weapon::local_setLevel(newLevel);
  NetRole* role = currentRole();
  // The old beams go before the role check, so without a role the weapon is left with no beams.
  netDeleteChildren();
  if (!role) return;
  const Row row = rowOf(level);
  for (int i = 0; i < row.count; ++i) {
    BulletLaser* beam = makeLaserBeam(row.at[i].tier);
    role->registerObject(beam, 0);
    const Vector3 offset = offsetOf(row.at[i].place);
    // Beams launch at ship-frame offsets with z 0, not at a world position.
    beam->launch(owner.get(), offset.x, offset.y, 0.0f, headingOf(row.at[i].place));
    beam->netActivate();
    netAddChild(beam);
  }
}

void LaserWeapon::fire() {
  Weapon::fire();
  for (KezBase* c = firstKezChild(); c;) {
    // The next sibling is read before pulse runs, so a pulse that changes this child's links does
    // not cut the walk short.
    KezBase* next = c->nextKezSibling();
    if (auto* beam = dynamic_cast<BulletLaser*>(c)) beam->pulse();
    c = next;
  }
  kickShip(RECOIL, RECOIL_DECAY);
}

void LaserWeapon::local_fireAt(float x, float y, float z) {
  NetRole* role = currentRole();
  // Servers and role-less runs skip the sound, and the scope clears bExecutesOnServer while it
  // plays.
  if (!role || role->isServer) return;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  const float pitch = pitchOf(level);
  playSound(findSound("laserWeaponSound"), Vector3(x, y, z), pitch, pitch);
}
