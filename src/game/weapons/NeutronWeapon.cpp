/*
 * rowOf maps a level to a shot tier for each barrel. local_fireAt walks the barrels in Place order
 * and makes one bullet per barrel, or two for a mirrored pair, launching each from its offset. It
 * then recoils the ship and plays a sound whose pitch comes from pitchOf.
 */
#include "game/weapons/NeutronWeapon.h"

#include "engine/KezMath.h"
#include "game/weapons/BulletNeutron.h"
#include "game/weapons/BulletNeutron1.h"
#include "game/weapons/BulletNeutron2.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(NeutronWeapon, "_04ad0335", Weapon);
KEZ_IMPLEMENT_CLASS(NeutronWeaponFireRPC, "_996465fe", RPC);

namespace {
// Where each barrel fires from, as an offset from the ship; a pair's - side
// mirrors x. Every neutron shot flies straight ahead.
struct NeutronPlace {
  float dx, dy;
  bool pair;
};
// Indexed by Place, so the entries must stay in the enum's order.
constexpr NeutronPlace NEUTRON_PLACES[NeutronWeapon::PLACE_COUNT] = {
    {0.0f, 0.0f, false},    // C
    {0.0f, 5.0f, false},    // F
    {10.0f, -5.0f, true},   // T (level 2)
    {14.0f, -5.0f, true},   // S
    {24.0f, -10.0f, true},  // W (8 to 19)
    {26.0f, -10.0f, true},  // X (20 and above)
};

// Called only for barrels that fire; SHOT_N and any other value give a plain BulletNeutron.
BulletNeutron* makeNeutronShot(NeutronWeapon::Shot shot) {
  if (shot == NeutronWeapon::SHOT_N2) return new BulletNeutron2();
  if (shot == NeutronWeapon::SHOT_N1) return new BulletNeutron1();
  return new BulletNeutron();
}
}  // namespace

NeutronWeapon::NeutronWeapon() {
  type = NEUTRON;
  repeatInterval = 0.35;
  shotCost = 0.15f;
}

NeutronWeapon::Row NeutronWeapon::rowOf(int32_t level) {
  // The rows of the levels: 0 to 9, 10 to 19, 20 and above.
  using R = NeutronWeapon::Row;
  constexpr NeutronWeapon::Shot _ = NeutronWeapon::NO_SHOT, N = NeutronWeapon::SHOT_N, N1 = NeutronWeapon::SHOT_N1,
                                N2 = NeutronWeapon::SHOT_N2;
  //                               C   F   T  S   W   X
  static constexpr R LEVELS[] = {
      {{N, _, _, _, _, _}},      // 0
      {{N1, _, _, _, _, _}},     // 1
      {{_, _, N, _, _, _}},      // 2
      {{N1, _, _, N, _, _}},     // 3
      {{N, _, _, N1, _, _}},     // 4
      {{N1, _, _, N1, _, _}},    // 5
      {{N2, _, _, N1, _, _}},    // 6
      {{N1, _, _, N2, _, _}},    // 7
      {{_, N2, _, N1, N, _}},    // 8
      {{_, N2, _, N1, N1, _}},   // 9
      {{_, N2, _, N2, N1, _}},   // 10 to 19
      {{_, N2, _, N2, _, N2}},   // 20 and above
  };
  // Negative levels fire nothing. Levels 10 to 19 share row 10 and levels from 20 use row 11, so
  // level 15 fires an N2 forward, an N2 pair at ±14 and an N1 pair at ±24.
  if (level < 0) return {{_, _, _, _, _, _}};
  if (level >= 20) return LEVELS[11];
  if (level >= 10) return LEVELS[10];
  return LEVELS[level];
}

// Level 5 gives 0; levels below 0 clamp to -0.25 and levels above 10 clamp to +0.25.
float NeutronWeapon::pitchOf(int32_t level) { return remapClamped(-0.25f, 0.25f, 0.0f, 10.0f, float(level)); }

void NeutronWeapon::local_fireAt(float x, float y, float z) {
  const Row row = rowOf(level);
  if (KezBase* layer = shotLayer()) {
    KezBase* shooter = owner.get();
    for (int place = 0; place < PLACE_COUNT; ++place) {
      if (row.at[place] == NO_SHOT) continue;
      const NeutronPlace& s = NEUTRON_PLACES[place];
      for (int side = 0; side < (s.pair ? 2 : 1); ++side) {
        // Side 0 uses +dx and side 1 mirrors it, while dy is shared, so level 2 fires at (x+10,
        // y-5) and then at (x-10, y-5).
        const float sign = side == 0 ? 1.0f : -1.0f;
        BulletNeutron* shot = makeNeutronShot(row.at[place]);
        registerShot(shot);
        shot->launch(shooter, x + sign * s.dx, y + s.dy, z, HALF_PI);
        releaseShot(shot, layer);
      }
    }
  }
  // The recoil and the sound follow even when there is no shot layer and no bullet was made.
  kickShip(RECOIL, RECOIL_DECAY);
  const float pitch = pitchOf(level);
  playSound(findSound("greenWeaponSound"), Vector3(x, y, z), pitch, pitch);
}
