#pragma once
#include <cmath>

#include "engine/ObjectRef.h"
#include "engine/SoundEmitter.h"
#include "game/weapons/Bullet.h"

class QuadStrip;
class Sound;

// An enemy's wide energy beam: a wedge from the firing object that opens over
// the first quarter of its life, stays fully open for the middle half, and
// closes over the last quarter. Only while fully open (0.25 <= progress <=
// 0.75) does the server test the players' shapes with the cone of the current
// opening, every tick, and hit the first one inside; the beam survives its
// hits. The server removes it at the end of its life or as soon as the object
// that fired it is gone. The beam does not follow that object.
//
// It is drawn in full always (no visibility test): a tiled strip 1000 units
// long that starts at the beam's position and runs along its heading, its
// texture scrolling on the clients; its sound loops while it lives and ends
// with it. The three colours differ in sprite, sound and sizes.
//
// Replication, after the world object's: maxAngle, progress and rate (16-bit
// floats). From a peer a copy whose values are not finite fails the packet
// and keeps the old ones.
class BulletTaperBeam : public Bullet {
  KEZ_DECLARE_CLASS(BulletTaperBeam)
 public:
  static constexpr float STRIP_LENGTH = 1000.0f;
  static constexpr float SCROLL_WRAP = 256.0f;

  BulletTaperBeam();
  // Releases the anchor; the emitter's loop fades out with it.
  ~BulletTaperBeam() override;

  void serialize(Packet& packet) override;
  // Opens, holds and closes; on the server the hit test while full and the
  // removal; on the clients the scroll and the strip's new shape.
  void tick(double time, double dt) override;
  // A client that receives the beam in its welcome starts its sound, once.
  void netPostReplicate() override;

  // Remote call (server and every client): the beam's anchor, start, heading
  // (the strip turned along it), full opening angle and progress per second;
  // its sound starts here.
  void launch(GameObject* anchorObject, float x, float y, float z, float angle, float newMaxAngle, double newRate);
  void local_launch(GameObject* anchorObject, float x, float y, float z, float angle, float newMaxAngle,
                    double newRate);

  // The opening angle at `progress`, and whether the beam is full there.
  static float openingAt(float progress, float maxAngle);
  static bool fullAt(float progress) { return progress >= 0.25f && progress <= 0.75f; }

  // Rebuilds the strip at this opening (a beam without a textured strip has
  // nothing to draw).
  void shapeStrip(float opening);

  Sound* sound = nullptr;
  float startWidth = 0.0f;
  float scrollSpeed = 0.0f;
  SoundEmitter emitter;
  ObjectRef anchor;
  float maxAngle = 0.0f;
  float progress = 0.0f;
  double rate = 0.0;
  // The image, as the strip it is (null for a beam made without a colour).
  QuadStrip* strip = nullptr;

 protected:
  // The colours' construction: the sprite's strip, the sound and the sizes.
  void setLook(const char* sprite, const char* soundName, float newStartWidth, float newScrollSpeed);
};

// launch: the anchor (object reference), position (x and y travel; z arrives
// as 0), angle and maxAngle (16-bit floats) and rate (a 16-bit float of the
// double). From a peer a value that is not finite is refused.
class BulletTaperBeamLaunchRPC : public TargetedRPC<BulletTaperBeam> {
  KEZ_DECLARE_CLASS(BulletTaperBeamLaunchRPC)
 public:
  BulletTaperBeamLaunchRPC(BulletTaperBeam* t = nullptr, GameObject* a = nullptr, const Vector3& at = Vector3(),
                           float an = 0.0f, float m = 0.0f, double r = 0.0)
      : TargetedRPC(3, t), anchor(a), point(at), angle(an), maxAngle(m), rate(r) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_launch(anchor, point.x, point.y, point.z, angle, maxAngle, rate); }
  GameObject* anchor;
  Vector3 point;
  float angle, maxAngle;
  double rate;
};
