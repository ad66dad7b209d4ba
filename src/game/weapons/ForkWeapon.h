#pragma once
#include <cstdint>

#include "game/weapons/Weapon.h"

// Weapon type 6, a spread gun: symmetric pairs that fan out wider the
// further out they stand, with a swing that changes from shot to shot. The
// swing s runs -1, 0, 1, 0 over the weapon's shot count; it turns the centre
// shot at level 0 and opens or closes every pair (s = -1 fires the pairs
// straight ahead). Below 0 nothing is fired; the recoil, the count and the
// sound ("forkWeaponSound", its pitch rising with the level) always happen.
//
// The count is the weapon's own: it starts at 0 with the weapon, travels in
// its copy (so a late joiner goes on in step) and is then counted on every
// machine. Only its low two bits matter, so any count a peer sends swings
// the same everywhere.
class ForkWeapon : public Weapon {
  KEZ_DECLARE_CLASS(ForkWeapon)
 public:
  enum Shot { NO_SHOT, SHOT_F, SHOT_F1 };
  // The places, in creation order (a pair's + side first).
  enum Place { CENTRE_SWUNG, CENTRE, PAIR_A, PAIR_B, PAIR_I, PAIR_O, PAIR_E, PLACE_COUNT };
  static constexpr float RECOIL = -16.0f;
  static constexpr float RECOIL_DECAY = 4.0f;

  ForkWeapon();

  void serialize(Packet& packet) override;
  void local_fireAt(float x, float y, float z) override;

  struct Row {
    Shot at[PLACE_COUNT];
  };
  static Row rowOf(int32_t level);
  static float pitchOf(int32_t level);

  int32_t shotCounter = 0;
};

class ForkWeaponFireRPC : public WeaponTypeFireRPC<ForkWeapon> {
  KEZ_DECLARE_CLASS(ForkWeaponFireRPC)
 public:
  ForkWeaponFireRPC(ForkWeapon* t = nullptr, const Vector3& at = Vector3()) : WeaponTypeFireRPC(t, at) {}
};
