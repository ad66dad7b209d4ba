#pragma once
#include "engine/CameraMove.h"

// The key cutscenes queue: it stands at (x, y, z) and looks at (x, y, 0).
class CameraMoveCutscene : public CameraMove {
 public:
  CameraMoveCutscene(float x, float y, float z);
};
