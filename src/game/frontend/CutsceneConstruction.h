#pragma once
#include "game/frontend/CutsceneStationSign.h"

// Meanwhile at home: the enemy station, still at its first construction
// stage, far right of the view under a mirrored "under construction" sign;
// the camera takes 20 s to get there while the narrator tells how fast it
// grows. Covered at 39 s, over at 41 s; the chapter map's music plays on
// until the cover fades it.
class CutsceneConstruction : public CutsceneStationSign {
 public:
  CutsceneConstruction();
  static const Layout LAYOUT;
};
