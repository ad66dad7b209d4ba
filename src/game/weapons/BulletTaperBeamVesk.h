#pragma once

#include "game/weapons/BulletTaperBeam.h"

// The ray gun's wide Vesk beam: "taperBeamVesk:0" with "veskBeamSound", start width 30.0f, scrolling at 512.0f units a second.
class BulletTaperBeamVesk : public BulletTaperBeam {
  KEZ_DECLARE_CLASS(BulletTaperBeamVesk)
 public:
  BulletTaperBeamVesk();
};
