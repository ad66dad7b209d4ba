#pragma once
#include <cstdint>

#include "game/weapons/Weapon.h"

class BulletLaser;

// Weapon type 2: standing beams instead of projectiles. Every level change
// (on every machine, the attachment's level 0 and a repeated level too)
// drops the old beams and builds the level's set as the weapon's children,
// each at its offset and heading in the ship's frame. A shot sends fireAt
// (whose routine here is only the sound, "laserWeaponSound" pitched from
// -0.25 at level 0 to +0.25 from level 10, on clients), makes every beam
// pulse on the server, then kicks the ship back.
class LaserWeapon : public Weapon {
  KEZ_DECLARE_CLASS(LaserWeapon)
 public:
  enum Tier { L0, L1, L2, L3 };
  enum Place { CENTRE, INNER_PLUS, INNER_MINUS, OUTER_PLUS, OUTER_MINUS };
  static constexpr float RECOIL = -8.0f;
  static constexpr float RECOIL_DECAY = 4.0f;

  LaserWeapon();

  void fire() override;
  void local_fireAt(float x, float y, float z) override;
  void local_setLevel(int32_t newLevel) override;

  // One level's beams in creation order.
  struct Row {
    int count;
    struct {
      Place place;
      Tier tier;
    } at[5];
  };
  static Row rowOf(int32_t level);
  // A place's offset in the ship's frame and its heading.
  static Vector3 offsetOf(Place place);
  static float headingOf(Place place);
  // The sound's pitch offset.
  static float pitchOf(int32_t level);
};

class LaserWeaponFireRPC : public WeaponTypeFireRPC<LaserWeapon> {
  KEZ_DECLARE_CLASS(LaserWeaponFireRPC)
 public:
  LaserWeaponFireRPC(LaserWeapon* t = nullptr, const Vector3& at = Vector3()) : WeaponTypeFireRPC(t, at) {}
};

class LaserWeaponSetLevelRPC : public WeaponTypeSetLevelRPC<LaserWeapon> {
  KEZ_DECLARE_CLASS(LaserWeaponSetLevelRPC)
 public:
  LaserWeaponSetLevelRPC(LaserWeapon* t = nullptr, int32_t l = 0) : WeaponTypeSetLevelRPC(t, l) {}
};
