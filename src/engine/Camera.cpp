#include "engine/Camera.h"

#include <cmath>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"

KEZ_IMPLEMENT_CLASS(Camera, "Camera", KezBase);

namespace {
// Without a graphics device (tools, objects made from the registry before the
// display exists) the view has the device's default size.
const KezGraphics* graphics() { return kez ? kez->pKezGraphics : nullptr; }
}  // namespace

float Camera::viewWidth() {
  const KezGraphics* g = graphics();
  return float(g ? g->fovWidth : 800);
}

float Camera::aspectRatio() {
  const KezGraphics* g = graphics();
  return g ? g->aspectRatio : 0.75f;
}

// The stored alignment assumes pixel centres on whole coordinates, where a
// whole-unit eye needs (0.5, -0.5) to put texel centres on pixel centres. GL
// puts pixel centres half a unit in already, so that half unit comes off: the
// default alignment moves nothing, and any other stored value moves the view
// by its difference from the default, as it would where it was found.
float Camera::texelX() {
  const KezGraphics* g = graphics();
  return g ? g->texelAlignment[0] - 0.5f : 0.0f;
}

float Camera::texelY() {
  const KezGraphics* g = graphics();
  return g ? g->texelAlignment[1] + 0.5f : 0.0f;
}

Camera::Camera() : position(0.0f, 0.0f, -(viewWidth() / 2.0f)) { Camera::tick(0.0, 0.0); }

// The eye stands on whole units so that texels land on pixels; the device's
// alignment is added after the snap.
void Camera::tick(double, double) {
  eye = Vector3(std::trunc(position.x) + texelX(), std::trunc(position.y) + texelY(), position.z);
  viewLookAt = Vector3(std::trunc(lookAt.x) + texelX(), std::trunc(lookAt.y) + texelY(), lookAt.z);
}

void Camera::render() {
  const KezGraphics* g = graphics();
  if (!g || !g->dxDevice) return;
  Vector3 up(std::sin(roll), std::cos(roll), 0.0f);
  g->dxDevice->setTransform(D3DTRANSFORMSTATE_VIEW, matrixLookAtLH(eye, viewLookAt, up));
}

void Camera::postTick(double, double) {}

// The projection shows 2 units across at distance 1, so the plane at distance
// d shows 2d units across and 2d * aspect units high.
ViewRect Camera::getViewRect(float depth) const {
  float d = depth - position.z;
  float a = aspectRatio();
  ViewRect r;
  r.left = lookAt.x - d;
  r.right = lookAt.x + d;
  r.top = lookAt.y + d * a;
  r.bottom = lookAt.y - d * a;
  return r;
}

// One mouse unit is one world unit on the plane half the view width away from
// the eye and scales with the distance. The rectangle is taken at the depth
// asked for, so that the point found lies under the mouse on that plane too,
// not only on the plane of the look-at point.
Vector3 Camera::screenToWorld(float sx, float sy, float depth) const {
  ViewRect r = getViewRect(depth);
  float k = (depth - eye.z) / (viewWidth() * 0.5f);
  return Vector3(sx * k + r.left, sy * k + r.bottom, depth);
}
