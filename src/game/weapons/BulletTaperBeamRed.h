#pragma once

#include "game/weapons/BulletTaperBeam.h"

// The red beam of the laser turrets: "taperBeamRed:0" with "redBeamSound", start width 8.0f, scrolling at 256.0f units a second.
class BulletTaperBeamRed : public BulletTaperBeam {
  KEZ_DECLARE_CLASS(BulletTaperBeamRed)
 public:
  BulletTaperBeamRed();
};
