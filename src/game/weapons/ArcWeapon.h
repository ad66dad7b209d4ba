#pragma once
#include <cstdint>

#include "game/weapons/Weapon.h"

class BulletArc;

// Base of the two arc weapons (types 4 and 5): their arcs are the weapon's
// children, built by level on every machine (each type's table). The firing
// edges switch every arc on or off everywhere, in child order; a shot makes
// every arc strike on the server, then kicks the ship back. No fireAt is
// sent and the weapon plays no sound of its own: the arcs' loops are theirs.
class ArcWeapon : public Weapon {
  KEZ_DECLARE_CLASS(ArcWeapon)
 public:
  static constexpr float RECOIL = -8.0f;
  static constexpr float RECOIL_DECAY = 4.0f;

  ArcWeapon();

  void fire() override;
  void startFiring() override;
  void stopFiring() override;
  virtual void local_startFiring();
  virtual void local_stopFiring();

  // One arc of a level: its offset in the ship's frame, heading, cone,
  // damage and intensity.
  struct Arc {
    float dx, dy, heading, spread;
    int32_t damage;
    float intensity;
  };

 protected:
  // The strength of a level's arcs: their damage and brightness.
  struct Step {
    int32_t damage;
    float intensity;
  };

  // Drops the old arcs and builds `count` new ones of class T, in order.
  template <class T>
  void buildArcs(const Arc* arcs, int count);

 private:
  void switchArcs(bool on);
  void addArc(BulletArc* arc, const Arc& a);
};

template <class T>
void ArcWeapon::buildArcs(const Arc* arcs, int count) {
  netDeleteChildren();
  for (int i = 0; i < count; ++i) addArc(new T(), arcs[i]);
}

class ArcWeaponStartFiringRPC : public TargetedRPC<ArcWeapon> {
  KEZ_DECLARE_CLASS(ArcWeaponStartFiringRPC)
 public:
  explicit ArcWeaponStartFiringRPC(ArcWeapon* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->local_startFiring(); }
};

class ArcWeaponStopFiringRPC : public TargetedRPC<ArcWeapon> {
  KEZ_DECLARE_CLASS(ArcWeaponStopFiringRPC)
 public:
  explicit ArcWeaponStopFiringRPC(ArcWeapon* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->local_stopFiring(); }
};
