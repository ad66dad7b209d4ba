#pragma once
#include <cstdint>

#include "game/weapons/Weapon.h"

// Weapon type 3, a rapid-fire gun of parallel barrels: every streak flies
// straight ahead at 1000 units a second. The barrels breathe with the
// weapon's shot count: the single barrel of level 0 and the pairs alternate
// between a narrow and a wide stance, the centre barrel swings through -2,
// 0, +2, 0. The level raises the barrels one tier at a time; from 20 the
// centre barrel joins as a fifth, made last. Below 0 nothing is fired; the
// recoil and the count always happen, and on clients the sound
// ("gatlingSound", its pitch rising up to level 5) and a blue muzzle flash.
//
// The count travels in the weapon's copy like the fork's and is counted on
// every machine; only its low bits matter, so any value a peer sends works
// the same everywhere.
class GatlingWeapon : public Weapon {
  KEZ_DECLARE_CLASS(GatlingWeapon)
 public:
  enum Shot { SHOT_G, SHOT_G1, SHOT_G2 };
  enum Barrel { SINGLE, CENTRE, INNER_MINUS, INNER_PLUS, OUTER_MINUS, OUTER_PLUS };
  static constexpr float RECOIL = -8.0f;
  static constexpr float RECOIL_DECAY = 4.0f;
  static constexpr float SHOT_SPEED = 1000.0f;
  static constexpr uint32_t FLASH_COLOUR = 0xFF0080FFu;

  GatlingWeapon();

  void serialize(Packet& packet) override;
  void local_fireAt(float x, float y, float z) override;

  // One level's barrels in creation order.
  struct Row {
    int count;
    struct {
      Barrel barrel;
      Shot shot;
    } at[5];
  };
  static Row rowOf(int32_t level);
  // -1 on even counts, +1 on odd ones.
  static int32_t alternationOf(int32_t counter);
  // Where a barrel fires from, as an offset from the ship, for a count.
  static Vector3 barrelOffset(Barrel barrel, int32_t counter);
  // The sound's pitch offset: 0 at level 0 up to 0.5 from level 5.
  static float pitchOf(int32_t level);

  int32_t shotCounter = 0;
};

class GatlingWeaponFireRPC : public WeaponTypeFireRPC<GatlingWeapon> {
  KEZ_DECLARE_CLASS(GatlingWeaponFireRPC)
 public:
  GatlingWeaponFireRPC(GatlingWeapon* t = nullptr, const Vector3& at = Vector3()) : WeaponTypeFireRPC(t, at) {}
};
