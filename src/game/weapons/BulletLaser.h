#pragma once
#include <cmath>
#include <cstdint>

#include "game/weapons/BulletEnergy.h"

class PlayerObject;

// One standing beam of the laser weapon: a child of the weapon at an offset
// and a heading in the frame of the owner's ship. It draws nothing itself.
// Each shot the server makes it pulse: the first enemy shape along the beam
// (up to the field's height away, `halfWidth` to each side) takes a hit at
// the point where the beam meets it, and the clients are told to flash a
// laser of the length that reached; every pulse counts a shot fired. The
// tiers differ in damage, width and the flash's look.
class BulletLaser : public BulletEnergy {
  KEZ_DECLARE_CLASS(BulletLaser)
 public:
  BulletLaser();

  // The server's search and hit; nothing without the owner's ship.
  virtual void pulse();

  // Remote calls. launch runs everywhere: owner, offset, heading (no shot
  // counted). showPulse runs on the clients only: a flash from the beam's
  // place along its heading, `length` long (the flag and the angle are
  // carried but not used).
  void launch(KezBase* owner, float x, float y, float z, float angle);
  void showPulse(bool hit, float length, float angle);
  void local_launch(KezBase* owner, float x, float y, float z, float angle);
  void local_showPulse(bool hit, float length, float angle);

  // The owner's ship, or null.
  PlayerObject* ownerShip() const;
  // The beam's place in the world: its offset from the ship's place. The
  // offset is in the ship's firing frame (+y ahead, as every weapon's table
  // gives it); the ship's own transform also turns its image a quarter, which
  // would set the beams beside the ship.
  Vector3 origin(const PlayerObject& ship) const;

  // Told on the server of every pulse and on each client of every flash;
  // the run-time tools trace them through these.
  static void (*pulsed)(BulletLaser* beam, bool hit, float length);
  static void (*flashed)(BulletLaser* beam, float length);

  int32_t tier = 0;
  float halfWidth = 4.0f;
};

class BulletLaser1 : public BulletLaser {
  KEZ_DECLARE_CLASS(BulletLaser1)
 public:
  BulletLaser1();
};

class BulletLaser2 : public BulletLaser {
  KEZ_DECLARE_CLASS(BulletLaser2)
 public:
  BulletLaser2();
};

class BulletLaser3 : public BulletLaser {
  KEZ_DECLARE_CLASS(BulletLaser3)
 public:
  BulletLaser3();
};

// launch: owner, offset (x and y travel; z arrives as 0), heading as a
// 16-bit float. From a peer an offset or heading that is not finite is
// refused.
class BulletLaserLaunchRPC : public TargetedRPC<BulletLaser> {
  KEZ_DECLARE_CLASS(BulletLaserLaunchRPC)
 public:
  BulletLaserLaunchRPC(BulletLaser* t = nullptr, KezBase* o = nullptr, const Vector3& at = Vector3(), float a = 0.0f)
      : TargetedRPC(3, t), owner(o), point(at), angle(a) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_launch(owner, point.x, point.y, point.z, angle); }
  KezBase* owner;
  Vector3 point;
  float angle;
};

// showPulse (clients only): the hit flag as one bit, then length and angle
// as 16-bit floats. From a peer a length that is negative or not finite, or
// an angle that is not finite, is refused.
class BulletLaserShowPulseRPC : public TargetedRPC<BulletLaser> {
  KEZ_DECLARE_CLASS(BulletLaserShowPulseRPC)
 public:
  BulletLaserShowPulseRPC(BulletLaser* t = nullptr, bool h = false, float l = 0.0f, float a = 0.0f)
      : TargetedRPC(2, t), hit(h ? 1 : 0), length(l), angle(a) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_showPulse(hit != 0, length, angle); }
  uint8_t hit;
  float length;
  float angle;
};
