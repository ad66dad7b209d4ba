/*
 * Only the position and look-at are set; timing and easing keep CameraMove's defaults.
 */
#include "engine/CameraMoveCutscene.h"

CameraMoveCutscene::CameraMoveCutscene(float x, float y, float z) {
  position = Vector3(x, y, z);
  lookAt = Vector3(x, y, 0.0f);
}
