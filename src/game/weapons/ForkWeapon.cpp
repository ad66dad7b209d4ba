#include "game/weapons/ForkWeapon.h"

#include "engine/KezMath.h"
#include "game/weapons/BulletFork.h"
#include "game/weapons/BulletFork1.h"
#include "game/weapons/WeaponsShared.h"

KEZ_IMPLEMENT_CLASS(ForkWeapon, "_91f7945c", Weapon);
KEZ_IMPLEMENT_CLASS(ForkWeaponFireRPC, "_80fe2205", RPC);

namespace {
// Where each place fires from (offset from the ship) and how it turns: the
// + side heads at `plus - s * step`, the - side at `minus + s * step`.
struct ForkPlace {
  float dx, dy;
  float plus, minus, step;
  bool pair;
};
constexpr ForkPlace FORK_PLACES[ForkWeapon::PLACE_COUNT] = {
    {0.0f, 0.0f, HALF_PI, HALF_PI, -PI / 64.0f, false},                             // C0 (level 0)
    {0.0f, 0.0f, HALF_PI, HALF_PI, 0.0f, false},                                    // C
    {7.0f, 0.0f, 31.0f * PI / 64.0f, 33.0f * PI / 64.0f, PI / 64.0f, true},          // A (level 1)
    {10.0f, -5.0f, 31.0f * PI / 64.0f, 33.0f * PI / 64.0f, PI / 64.0f, true},        // B (level 2)
    {10.0f, -5.0f, 15.0f * PI / 32.0f, 17.0f * PI / 32.0f, PI / 32.0f, true},        // I
    {20.0f, -10.0f, 7.0f * PI / 16.0f, 9.0f * PI / 16.0f, PI / 16.0f, true},         // O
    {30.0f, -15.0f, 13.0f * PI / 32.0f, 19.0f * PI / 32.0f, 3.0f * PI / 32.0f, true}, // E (20 and above)
};

BulletFork* makeForkShot(ForkWeapon::Shot shot) {
  if (shot == ForkWeapon::SHOT_F1) return new BulletFork1();
  return new BulletFork();
}
}  // namespace

ForkWeapon::ForkWeapon() {
  type = FORK;
  repeatInterval = 0.3;
  shotCost = 0.125f;
}

void ForkWeapon::serialize(Packet& packet) {
  Weapon::serialize(packet);
  serializeShotCounter(packet, &shotCounter);
}

ForkWeapon::Row ForkWeapon::rowOf(int32_t level) {
  // The rows of the levels: 0 to 9, 10 to 19, 20 and above.
  using R = ForkWeapon::Row;
  constexpr ForkWeapon::Shot _ = ForkWeapon::NO_SHOT, F = ForkWeapon::SHOT_F, F1 = ForkWeapon::SHOT_F1;
  //                                C0  C   A  B  I   O   E
  static constexpr R LEVELS[] = {
      {{F, _, _, _, _, _, _}},     // 0
      {{_, _, F, _, _, _, _}},     // 1
      {{_, F, _, F, _, _, _}},     // 2
      {{_, F, _, _, F, _, _}},     // 3
      {{_, F1, _, _, F, _, _}},    // 4
      {{_, F, _, _, F, F, _}},     // 5
      {{_, F1, _, _, F, F, _}},    // 6
      {{_, F, _, _, F1, F, _}},    // 7
      {{_, F1, _, _, F1, F, _}},   // 8
      {{_, F, _, _, F1, F1, _}},   // 9
      {{_, F1, _, _, F1, F1, _}},  // 10 to 19
      {{_, F1, _, _, F1, F1, F}},  // 20 and above: the far pair is always the first tier
  };
  if (level < 0) return {{_, _, _, _, _, _, _}};
  if (level >= 20) return LEVELS[11];
  if (level >= 10) return LEVELS[10];
  return LEVELS[level];
}

float ForkWeapon::pitchOf(int32_t level) { return remapClamped(-0.25f, 0.25f, 0.0f, 10.0f, float(level)); }

void ForkWeapon::local_fireAt(float x, float y, float z) {
  const float s = float(swingOf(shotCounter));
  const Row row = rowOf(level);
  if (KezBase* layer = shotLayer()) {
    KezBase* shooter = owner.get();
    for (int place = 0; place < PLACE_COUNT; ++place) {
      if (row.at[place] == NO_SHOT) continue;
      const ForkPlace& p = FORK_PLACES[place];
      for (int side = 0; side < (p.pair ? 2 : 1); ++side) {
        const bool plus = side == 0;
        const float angle = plus ? p.plus - s * p.step : p.minus + s * p.step;
        BulletFork* shot = makeForkShot(row.at[place]);
        registerShot(shot);
        shot->launch(shooter, plus ? x + p.dx : x - p.dx, y + p.dy, z, angle);
        releaseShot(shot, layer);
      }
    }
  }
  kickShip(RECOIL, RECOIL_DECAY);
  shotCounter = nextCount(shotCounter);
  const float pitch = pitchOf(level);
  playSound(findSound("forkWeaponSound"), Vector3(x, y, z), pitch, pitch);
}
