#include "engine/CameraBlend.h"

#include <cmath>

#include "engine/CameraMove.h"

CameraBlend::CameraBlend() : origin(position) {}

void CameraBlend::tick(double time, double dt) {
  Vector3 p = origin;
  for (BasicLink* link = firstChild; link;) {
    BasicLink* following = link->next;
    auto* key = static_cast<CameraMove*>(link);
    key->tick(time, dt);
    interpolateVector(p, p, key->position, key->weight, key->mode);
    // A completed key makes the keys before it pointless: the one just before
    // it is dropped (in a run of completed keys, all but the last go).
    if (link->prev && key->weight >= 1.0f) deleteChild(static_cast<KezBase*>(link->prev));
    link = following;
  }
  position = p;
  lookAt.x = p.x;
  lookAt.y = p.y;

  if (shakeElapsed < shakeDuration) {
    shakeElapsed += dt;
    if (shakeElapsed < 0.0) shakeElapsed = 0.0;
    if (shakeElapsed > shakeDuration) shakeElapsed = shakeDuration;
    roll = float(std::cos(32.0 * shakeElapsed) * (shakeDuration - shakeElapsed) * shakeAmplitude);
  }

  // A moving camera glides: no snapping to whole units.
  eye = Vector3(position.x + texelX(), position.y + texelY(), position.z);
  viewLookAt = Vector3(p.x + texelX(), p.y + texelY(), lookAt.z);
}

void CameraBlend::shake(double amplitude, double duration) {
  shakeAmplitude = amplitude;
  shakeDuration = duration;
  shakeElapsed = 0.0;
}

void CameraBlend::jumpTo(float x, float y, float z) {
  origin = position = Vector3(x, y, z);
  lookAt.x = x;
  lookAt.y = y;
  while (lastChild) deleteChild(static_cast<KezBase*>(lastChild));
}
