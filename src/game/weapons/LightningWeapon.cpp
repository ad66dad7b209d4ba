/*
 * Turns a level into arcs for ArcWeapon. rowOf reads one damage and intensity step and builds one,
 * two or three arcs with fixed offsets and headings and the shared cone. local_setLevel passes
 * them to buildArcs as BulletLightning.
 */
#include "game/weapons/LightningWeapon.h"

#include "game/weapons/BulletLightning.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(LightningWeapon, "_5a7f79ce", ArcWeapon);
KEZ_IMPLEMENT_CLASS(LightningWeaponSetLevelRPC, "_a4a7d3c2", RPC);

namespace {
constexpr float SPREAD = PI / 16.0f;
}  // namespace

LightningWeapon::LightningWeapon() {
  type = LIGHTNING;
  repeatInterval = 0.2;
  shotCost = 0.085f;
}

std::vector<ArcWeapon::Arc> LightningWeapon::rowOf(int32_t level) {
  // Levels 0 to 9, then 10 to 19, then 20 and above.
  static constexpr Step STEPS[] = {{40, 0.5f},  {90, 0.6f},  {150, 0.7f}, {220, 0.8f}, {300, 0.9f}, {390, 1.0f},
                                   {245, 0.6f}, {300, 0.7f}, {360, 0.8f}, {425, 0.9f}, {495, 1.0f}, {500, 1.0f}};
  if (level < 0) return {};
  // Levels 10 to 19 share step 10, and 20 and above use step 11. Level 7 gives 245 on each of two
  // arcs, where level 5 gives 390 on one.
  const Step s = STEPS[level >= 20 ? 11 : level >= 10 ? 10 : level];
  const Arc centre{0.0f, 20.0f, PI / 2.0f, SPREAD, s.damage, s.intensity};
  const Arc pairPlus{10.0f, 10.0f, 15.0f * PI / 32.0f, SPREAD, s.damage, s.intensity};
  const Arc pairMinus{-10.0f, 10.0f, 17.0f * PI / 32.0f, SPREAD, s.damage, s.intensity};
  const Arc widePlus{18.0f, -15.0f, 15.0f * PI / 32.0f, SPREAD, s.damage, s.intensity};
  const Arc wideMinus{-18.0f, -15.0f, 17.0f * PI / 32.0f, SPREAD, s.damage, s.intensity};
  if (level >= 20) return {centre, widePlus, wideMinus};
  // Levels 6 to 19 drop the nose arc for the pair; levels 0 to 5 keep only the nose arc.
  if (level >= 6) return {pairPlus, pairMinus};
  return {centre};
}

void LightningWeapon::local_setLevel(int32_t newLevel) {
  Weapon::local_setLevel(newLevel);
  const std::vector<Arc> arcs = rowOf(level);
  buildArcs<BulletLightning>(arcs.data(), int(arcs.size()));
}
