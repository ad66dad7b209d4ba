#pragma once
#include "engine/KezBase.h"
#include "engine/KezMath.h"

// The visible rectangle of one plane z = depth, in world units with y growing
// upwards (top > bottom).
struct ViewRect {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// The view of one screen. By default it stands half the view width in front of
// the plane z = 0 and looks straight down the z axis, so that this plane shows
// fovWidth x fovHeight world units centred on the origin (one unit per pixel when
// the display has the view's size). It sets the view transform when drawn, tells
// drawables which rectangle is visible at a depth and turns the mouse position
// into a world point.
class Camera : public KezBase {
  KEZ_DECLARE_CLASS(Camera)
 public:
  Camera();

  // Recomputes `eye` and `viewLookAt` from `position` and `lookAt`, snapped to
  // whole units plus the device's texel alignment. The arguments are not used.
  void tick(double time, double dt) override;
  // Sets the device's view transform from `eye`, `viewLookAt` and `roll`.
  void render() override;
  // Called by the screen after its contents have ticked.
  virtual void postTick(double time, double dt);

  // The visible rectangle of the plane z = depth, centred on the look-at point.
  ViewRect getViewRect(float depth) const;
  // The world point at z = depth under the screen point (sx, sy), given in the
  // input's mouse coordinates: (0, 0) is the bottom-left corner of the view and
  // (fovWidth, fovHeight) the top-right one.
  Vector3 screenToWorld(float sx, float sy, float depth) const;

  Vector3 position;
  Vector3 eye;
  Vector3 lookAt;
  Vector3 viewLookAt;
  float roll = 0.0f;

 protected:
  // The view's width in world units and the device's texel alignment (x, y).
  static float viewWidth();
  static float aspectRatio();
  static float texelX();
  static float texelY();
};
