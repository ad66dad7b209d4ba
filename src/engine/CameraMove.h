#pragma once
#include <cstdint>

#include "engine/Camera.h"

// One key of a blending camera's queue: a target position reached with an
// easing curve over `duration` seconds. A key is never used as a view camera:
// its tick only advances `weight`.
class CameraMove : public Camera {
 public:
  CameraMove() = default;
  ClassInfo* getClassInfo() const override { return &Camera::classInfo; }

  // While `weight` is below 1: `elapsed` += dt, `weight` = elapsed / duration in [0, 1].
  void tick(double time, double dt) override;

  int32_t mode = INTERPOLATE_SINE_INOUT;
  double duration = 1.0;
  double elapsed = 0.0;
  float weight = 0.0f;
};
