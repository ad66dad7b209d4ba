#pragma once
#include <cstdint>
#include <vector>

#include "game/weapons/ArcWeapon.h"

// Weapon type 4: lightning arcs with a narrow cone (pi/16), one at the nose
// up to level 5, a pair from level 6, and from level 20 three: the nose arc
// again and a wide pair behind the ship's origin. Damage per arc grows from
// 40 to 500.
class LightningWeapon : public ArcWeapon {
  KEZ_DECLARE_CLASS(LightningWeapon)
 public:
  LightningWeapon();

  void local_setLevel(int32_t newLevel) override;

  // One level's arcs in creation order (none below 0).
  static std::vector<Arc> rowOf(int32_t level);
};

class LightningWeaponSetLevelRPC : public WeaponTypeSetLevelRPC<LightningWeapon> {
  KEZ_DECLARE_CLASS(LightningWeaponSetLevelRPC)
 public:
  LightningWeaponSetLevelRPC(LightningWeapon* t = nullptr, int32_t l = 0) : WeaponTypeSetLevelRPC(t, l) {}
};
