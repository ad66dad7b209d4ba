#pragma once
#include <cmath>
#include <cstdint>

#include "engine/ObjectRef.h"
#include "engine/SoundEmitter.h"
#include "game/core/InterpolatedValue.h"
#include "game/weapons/BulletEnergy.h"

class BeamEffect;
class PlayerObject;
class Sound;

// The standing arc of the lightning and plasma weapons: a child of the
// weapon at an offset in the frame of the owner's ship, switched on while
// fire is held. Each shot the server makes it strike: of the enemy shapes
// inside its cone (axis `direction`, full opening `spread`), the nearest
// whose surface lies closer than the reach (half the field's height less the
// origin's y) takes a hit on its surface; the arc holds it as its target
// (setTarget is sent only when that changes) and every strike counts a shot
// fired. Clients draw the arc as a beam to the target, wobbling to the side
// of the arc's offset, or straight along the axis for the field's height
// without one, with a flare at each end, and play a looping sound (the miss
// sound without a target, the hit sound with one) pitched by the intensity.
//
// Replication, after the world object's part: direction and spread (16-bit
// floats), active (bit), damage (signed varint), intensity (16-bit float).
// From a peer a value that is not finite fails the copy and keeps the arc as
// it was.
class BulletArc : public BulletEnergy {
  KEZ_DECLARE_CLASS(BulletArc)
 public:
  BulletArc();
  ~BulletArc() override;

  void tick(double time, double dt) override;
  void render() override;
  void serialize(Packet& packet) override;
  // A client that receives the arc switched on in its welcome starts its
  // loop, once.
  void netPostReplicate() override;
  // The hit, then on clients at detail 1 or more two glints at the point.
  void onImpact(HitSphere* struckShape, float x, float y, float z) override;

  // The server's search and hit; nothing without the owner's ship.
  virtual void strike();

  // Remote calls (server and every client).
  void launch(KezBase* owner, float x, float y, float z, float direction, float spread, int32_t damage,
              float intensity);
  void setActive(bool on);
  void setTarget(HitSphere* shape);
  void local_launch(KezBase* owner, float x, float y, float z, float direction, float spread, int32_t damage,
                    float intensity);
  void local_setActive(bool on);
  void local_setTarget(HitSphere* shape);

  PlayerObject* ownerShip() const;
  // The arc's offset from the ship's place, in the ship's firing frame (+y
  // ahead; the ship's transform turns its image a quarter and is not used).
  Vector3 origin(const PlayerObject& ship) const;
  HitSphere* targetShape() const;
  // intensity x 0.3 - 0.15, the intensity held to 0..4 (a peer's value far
  // out would make an unbounded pitch).
  float pitch() const;

  // Told on the server of every strike (the shape struck, or null); the
  // run-time tools trace strikes through it.
  static void (*struck)(BulletArc* arc, HitSphere* shape);
  // Told on each machine where setActive or setTarget runs.
  static void (*activeSet)(BulletArc* arc, bool on);
  static void (*targetSet)(BulletArc* arc, HitSphere* shape);

  // The look, children made on clients only: null on the server, or once a
  // host's message has deleted the arc's children.
  BeamEffect* beam() const;
  Renderable* originFlare() const;
  Renderable* hitFlare() const;
  ObjectRef beamLink;
  ObjectRef originFlareLink;
  ObjectRef hitFlareLink;
  Sound* missSound = nullptr;
  Sound* hitSound = nullptr;
  float intensity = 0.0f;
  // Progress 20 a second: each new sideways target is reached in 0.05 s.
  InterpolatedValue wobble{0, 20.0f, true, false};
  ObjectRef target;
  SoundEmitter sound;
  float direction = 0.0f;
  float spread = 0.0f;
  uint8_t active = 0;

 protected:
  // The concrete arcs: their sounds, and on clients their beam and flares.
  void dress(const char* missName, const char* hitName, BeamEffect* (*makeBeam)(), const char* flareName,
             uint32_t flareColour);
  void runHitAt(HitSphere* struckShape, float x, float y, float z) override;

 private:
  // The ship's place, or the origin without a ship.
  Vector3 shipPlace() const;
  // Plays `s` on the loop's emitter at the ship, pitched by the intensity
  // (nothing without the sound).
  void playLoop(Sound* s);
};

// launch: owner, offset (x and y travel; z arrives as 0), direction and
// spread (16-bit floats), damage (signed varint), intensity (16-bit float).
// From a peer a value that is not finite is refused.
class BulletArcLaunchRPC : public TargetedRPC<BulletArc> {
  KEZ_DECLARE_CLASS(BulletArcLaunchRPC)
 public:
  BulletArcLaunchRPC(BulletArc* t = nullptr, KezBase* o = nullptr, const Vector3& at = Vector3(), float d = 0.0f,
                     float s = 0.0f, int32_t dmg = 0, float i = 0.0f)
      : TargetedRPC(3, t), owner(o), point(at), direction(d), spread(s), damage(dmg), intensity(i) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override {
    target->local_launch(owner, point.x, point.y, point.z, direction, spread, damage, intensity);
  }
  KezBase* owner;
  Vector3 point;
  float direction, spread;
  int32_t damage;
  float intensity;
};

class BulletArcSetActiveRPC : public TargetedRPC<BulletArc> {
  KEZ_DECLARE_CLASS(BulletArcSetActiveRPC)
 public:
  BulletArcSetActiveRPC(BulletArc* t = nullptr, bool on = false) : TargetedRPC(3, t), on(on ? 1 : 0) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setActive(on != 0); }
  uint8_t on;
};

// setTarget: the shape (a collision sphere, or none).
class BulletArcSetTargetRPC : public TargetedRPC<BulletArc> {
  KEZ_DECLARE_CLASS(BulletArcSetTargetRPC)
 public:
  BulletArcSetTargetRPC(BulletArc* t = nullptr, HitSphere* s = nullptr) : TargetedRPC(3, t), shape(s) {}
  void serialize(Packet* p) override;
  void execute() override { target->local_setTarget(shape); }
  HitSphere* shape;
};

// The arcs' own copy of hitAt; its target must be an arc.
class BulletArcHitAtRPC : public BulletHitAtRPC {
  KEZ_DECLARE_CLASS(BulletArcHitAtRPC)
 public:
  BulletArcHitAtRPC(Bullet* t = nullptr, HitSphere* s = nullptr, const Vector3& at = Vector3())
      : BulletHitAtRPC(t, s, at) {}
  bool isValid() const override { return BulletHitAtRPC::isValid() && dynamic_cast<BulletArc*>(target); }
};
