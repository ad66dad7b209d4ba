#pragma once
#include <cstdint>

#include "game/weapons/Weapon.h"

// Weapon type 0, the gun every ship starts with: straight shots ahead in a
// fan that widens with the level, the stronger BulletDefault1 taking over
// from BulletDefault step by step. Levels 0 to 9 each have their own row,
// 10 to 19 share one, 20 and above add the far pair; below 0 nothing is
// fired. Every shot kicks the ship back and, on clients, plays
// "defaultWeaponSound" at a pitch that rises with the level.
class DefaultWeapon : public Weapon {
  KEZ_DECLARE_CLASS(DefaultWeapon)
 public:
  // The shot classes of the level table.
  enum Shot { NO_SHOT, SHOT_D, SHOT_D1 };
  // The places of the table: centre, then the pairs (+ side first).
  enum Place { CENTRE, PAIR_T, PAIR_S, PAIR_I, PAIR_O, PAIR_F, PLACE_COUNT };
  static constexpr float RECOIL = -16.0f;
  static constexpr float RECOIL_DECAY = 4.0f;

  DefaultWeapon();

  void local_fireAt(float x, float y, float z) override;

  // The shot class at each place for a level.
  struct Row {
    Shot at[PLACE_COUNT];
  };
  static Row rowOf(int32_t level);
  // The sound's pitch offset: -0.25 at level 0 up to +0.25 from level 10.
  static float pitchOf(int32_t level);
};

// DefaultWeapon's own message: the weapon and three floats, running its fire
// routine. Registered for the class ids; nothing sends it (fireAt is sent).
class DefaultWeaponFireRPC : public TargetedRPC<DefaultWeapon> {
  KEZ_DECLARE_CLASS(DefaultWeaponFireRPC)
 public:
  DefaultWeaponFireRPC(DefaultWeapon* t = nullptr, const Vector3& at = Vector3()) : TargetedRPC(3, t), point(at) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_fireAt(point.x, point.y, point.z); }
  Vector3 point;
};
