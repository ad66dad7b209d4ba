#pragma once
#include <cstdint>
#include <vector>

#include "game/weapons/ArcWeapon.h"

// Weapon type 5: one wide plasma arc (cone pi/8) at the nose whose damage
// grows from 200 to 1600 and intensity from 0.3 to 1.25.
class PlasmaWeapon : public ArcWeapon {
  KEZ_DECLARE_CLASS(PlasmaWeapon)
 public:
  PlasmaWeapon();

  void local_setLevel(int32_t newLevel) override;

  static std::vector<Arc> rowOf(int32_t level);
};

class PlasmaWeaponSetLevelRPC : public WeaponTypeSetLevelRPC<PlasmaWeapon> {
  KEZ_DECLARE_CLASS(PlasmaWeaponSetLevelRPC)
 public:
  PlasmaWeaponSetLevelRPC(PlasmaWeapon* t = nullptr, int32_t l = 0) : WeaponTypeSetLevelRPC(t, l) {}
};
