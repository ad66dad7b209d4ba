/*
 * Gives the plasma weapon one arc per level and rebuilds its BulletPlasma arcs whenever the level
 * is set.
 */
#include "game/weapons/PlasmaWeapon.h"

#include "game/weapons/BulletPlasma.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(PlasmaWeapon, "_05424628", ArcWeapon);
KEZ_IMPLEMENT_CLASS(PlasmaWeaponSetLevelRPC, "_0932001c", RPC);

PlasmaWeapon::PlasmaWeapon() {
  type = PLASMA;
  repeatInterval = 0.2;
  shotCost = 0.13f;
}

std::vector<ArcWeapon::Arc> PlasmaWeapon::rowOf(int32_t level) {
  // Levels 0 to 9, then 10 to 19, then 20 and above.
  static constexpr Step STEPS[] = {{200, 0.3f},  {400, 0.4f},  {550, 0.5f},   {700, 0.6f},  {800, 0.7f},  {900, 0.75f},
                                   {1000, 0.8f}, {1100, 0.85f}, {1200, 0.9f}, {1300, 0.95f}, {1400, 1.0f}, {1600, 1.25f}};
  if (level < 0) return {};
  // Level 12 picks STEPS[10], damage 1400 and intensity 1.0; a negative level returns no arcs.
  const Step s = STEPS[level >= 20 ? 11 : level >= 10 ? 10 : level];
  return {Arc{0.0f, 20.0f, PI / 2.0f, PI / 8.0f, s.damage, s.intensity}};
}

void PlasmaWeapon::local_setLevel(int32_t newLevel) {
  Weapon::local_setLevel(newLevel);
  // Reads level after the base call has stored it, rather than newLevel.
  const std::vector<Arc> arcs = rowOf(level);
  buildArcs<BulletPlasma>(arcs.data(), int(arcs.size()));
}
