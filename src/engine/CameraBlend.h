#pragma once
#include "engine/Camera.h"

// A camera that moves through a queue of keys (its children, CameraMove
// objects, in queue order), each eased from the point the keys before it
// reached, and that can shake its roll. Keys are queued by appending them.
class CameraBlend : public Camera {
 public:
  CameraBlend();
  ClassInfo* getClassInfo() const override { return &Camera::classInfo; }

  // Advances every key, blends the position through them, drops keys that a
  // later key has completed, runs the shake and recomputes the view points
  // (without snapping to whole units).
  void tick(double time, double dt) override;

  // Rolls the view back and forth, fading out over `duration` seconds.
  void shake(double amplitude, double duration);
  // Stands at (x, y, z) at once, looking straight down; every queued key is dropped.
  void jumpTo(float x, float y, float z);

  Vector3 origin;
  double shakeDuration = 0.0;
  double shakeElapsed = 0.0;
  double shakeAmplitude = 0.0;
};
