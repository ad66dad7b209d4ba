#pragma once

#include "game/weapons/BulletTaperBeam.h"

// The sphere ship boss's green beam: "taperBeamGreen:0" with "greenBeamSound", start width 8.0f, scrolling at 256.0f units a second.
class BulletTaperBeamGreen : public BulletTaperBeam {
  KEZ_DECLARE_CLASS(BulletTaperBeamGreen)
 public:
  BulletTaperBeamGreen();
};
