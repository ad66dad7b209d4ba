#pragma once
#include <cstdint>

#include "game/weapons/Weapon.h"

// Weapon type 1: every shot flies straight ahead, side by side. The level
// adds barrels and raises each through the three neutron tiers (not only
// upwards: level 2 trades the centre for a close pair, level 4 puts a plain
// tier back in the centre, level 7 lowers the centre while the sides rise).
// From level 8 the centre moves 5 ahead and a wide pair joins, which from 20
// stands further out in the top tier. Below 0 nothing is fired. Every shot
// kicks the ship back and, on clients, plays "greenWeaponSound" at a pitch
// that rises with the level.
class NeutronWeapon : public Weapon {
  KEZ_DECLARE_CLASS(NeutronWeapon)
 public:
  enum Shot { NO_SHOT, SHOT_N, SHOT_N1, SHOT_N2 };
  // The barrels, in creation order (a pair's + side first).
  enum Place { CENTRE, FORWARD, PAIR_T, PAIR_S, PAIR_W, PAIR_X, PLACE_COUNT };
  static constexpr float RECOIL = -16.0f;
  static constexpr float RECOIL_DECAY = 4.0f;

  NeutronWeapon();

  void local_fireAt(float x, float y, float z) override;

  struct Row {
    Shot at[PLACE_COUNT];
  };
  static Row rowOf(int32_t level);
  // The sound's pitch offset: -0.25 at level 0 up to +0.25 from level 10.
  static float pitchOf(int32_t level);
};

class NeutronWeaponFireRPC : public WeaponTypeFireRPC<NeutronWeapon> {
  KEZ_DECLARE_CLASS(NeutronWeaponFireRPC)
 public:
  NeutronWeaponFireRPC(NeutronWeapon* t = nullptr, const Vector3& at = Vector3()) : WeaponTypeFireRPC(t, at) {}
};
