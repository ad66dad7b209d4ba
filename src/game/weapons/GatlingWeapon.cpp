/*
 * Fires a row of parallel streaks per shot. rowOf turns the level into barrels and bullet tiers.
 * barrelOffset places each barrel from the shared shot count. local_fireAt creates, registers,
 * launches and releases each bullet, then kicks the ship and advances the count. The count is
 * serialized with the weapon, so peers take up the same stance. The sound and the muzzle flash run
 * only on clients, under a scope that clears the server-execution flag.
 */
#include "game/weapons/GatlingWeapon.h"

#include "engine/KezMath.h"
#include "game/core/Global.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/weapons/BulletGatling.h"
#include "game/weapons/BulletGatling1.h"
#include "game/weapons/BulletGatling2.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Flare.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(GatlingWeapon, "_e06a1570", Weapon);
KEZ_IMPLEMENT_CLASS(GatlingWeaponFireRPC, "_d9bd1519", RPC);

namespace {
// Any other value, SHOT_G included, makes the base BulletGatling.
BulletGatling* makeGatlingShot(GatlingWeapon::Shot shot) {
  if (shot == GatlingWeapon::SHOT_G2) return new BulletGatling2();
  if (shot == GatlingWeapon::SHOT_G1) return new BulletGatling1();
  return new BulletGatling();
}
}  // namespace

GatlingWeapon::GatlingWeapon() {
  type = GATLING;
  repeatInterval = 0.095;
  shotCost = 0.05f;
}

void GatlingWeapon::serialize(Packet& packet) {
  Weapon::serialize(packet);
  serializeShotCounter(packet, &shotCounter);
}

GatlingWeapon::Row GatlingWeapon::rowOf(int32_t level) {
  // The rows of the levels: 0 to 9, 10 to 19, 20 and above.
  using G = GatlingWeapon;
  constexpr G::Shot g = G::SHOT_G, g1 = G::SHOT_G1, g2 = G::SHOT_G2;
  constexpr G::Barrel S = G::SINGLE, C = G::CENTRE, Im = G::INNER_MINUS, Ip = G::INNER_PLUS, Om = G::OUTER_MINUS,
                      Op = G::OUTER_PLUS;
  static constexpr G::Row LEVELS[] = {
      {1, {{S, g}}},                                         // 0
      {2, {{Im, g}, {Ip, g}}},                               // 1
      {3, {{C, g}, {Im, g}, {Ip, g}}},                       // 2
      {4, {{Im, g}, {Ip, g}, {Om, g}, {Op, g}}},             // 3
      {4, {{Im, g1}, {Ip, g}, {Om, g}, {Op, g}}},            // 4
      {4, {{Im, g1}, {Ip, g1}, {Om, g}, {Op, g}}},           // 5
      {4, {{Im, g1}, {Ip, g1}, {Om, g1}, {Op, g}}},          // 6
      {4, {{Im, g1}, {Ip, g1}, {Om, g1}, {Op, g1}}},         // 7
      {4, {{Im, g2}, {Ip, g1}, {Om, g1}, {Op, g1}}},         // 8
      {4, {{Im, g2}, {Ip, g2}, {Om, g1}, {Op, g1}}},         // 9
      {4, {{Im, g2}, {Ip, g2}, {Om, g2}, {Op, g2}}},         // 10 to 19
      {5, {{Im, g2}, {Ip, g2}, {Om, g2}, {Op, g2}, {C, g2}}} // 20 and above: the centre last
  };
  // A negative level gives an empty row, so local_fireAt makes no bullets while the recoil and the
  // count still run. Levels 10 to 19 share one row and 20 and above another, so level 15 reads
  // LEVELS[10].
  if (level < 0) return Row{0, {}};
  if (level >= 20) return LEVELS[11];
  if (level >= 10) return LEVELS[10];
  return LEVELS[level];
}

int32_t GatlingWeapon::alternationOf(int32_t counter) { return 2 * (counter & 1) - 1; }

Vector3 GatlingWeapon::barrelOffset(Barrel barrel, int32_t counter) {
  // Both e and s come from the same count, so every barrel of one shot shares a stance. With e =
  // −1 the inner pair sits at ±8 and the outer at ±16; with e = +1 they sit at ±12 and ±20.
  const float e = float(alternationOf(counter));
  const float s = float(swingOf(counter));
  switch (barrel) {
    case SINGLE:
      return Vector3(10.0f * e, 10.0f, 0.0f);
    case CENTRE:
      return Vector3(2.0f * s, 10.0f, 0.0f);
    case INNER_MINUS:
      return Vector3(-(10.0f + 2.0f * e), 10.0f, 0.0f);
    case INNER_PLUS:
      return Vector3(10.0f + 2.0f * e, 10.0f, 0.0f);
    case OUTER_MINUS:
      return Vector3(-(18.0f + 2.0f * e), -15.0f, 0.0f);
    case OUTER_PLUS:
      return Vector3(18.0f + 2.0f * e, -15.0f, 0.0f);
  }
  // Reached only for a value outside the enum, and gives a zero offset.
  return Vector3();
}

float GatlingWeapon::pitchOf(int32_t level) { return remapClamped(0.0f, 0.5f, 0.0f, 5.0f, float(level)); }

void GatlingWeapon::local_fireAt(float x, float y, float z) {
  const Row row = rowOf(level);
  if (KezBase* layer = shotLayer()) {
    KezBase* shooter = owner.get();
    for (int i = 0; i < row.count; ++i) {
      const Vector3 offset = barrelOffset(row.at[i].barrel, shotCounter);
      BulletGatling* shot = makeGatlingShot(row.at[i].shot);
      registerShot(shot);
      // Every streak heads straight along HALF_PI at SHOT_SPEED; barrels differ only in their x
      // and y start.
      shot->launch(shooter, x + offset.x, y + offset.y, z, HALF_PI, SHOT_SPEED);
      releaseShot(shot, layer);
    }
  }
  kickShip(RECOIL, RECOIL_DECAY);
  // The count advances after the barrels are placed, so this shot used the old count's stance.
  shotCounter = nextCount(shotCounter);
  NetRole* role = currentRole();
  // Servers and role-less runs stop here, since the bullets are already out and only the local
  // cues remain.
  if (!role || role->isServer) return;
  RoleFlagScope clientSide(role->bExecutesOnServer, 0);
  const float pitch = pitchOf(level);
  playSound(findSound("gatlingSound"), Vector3(x, y, z), pitch, pitch);
  EffectKit::addToEffectLayer([&] { return new Flare(x, y, z, FLASH_COLOUR, 2.0f, 12.0, 0); });
}
