#pragma once
#include "game/weapons/BulletArc.h"

// The plasma weapon's arc: kind 8, the "plasmaMiss" / "plasmaHit" loops, a
// waving Plasma band and pink "flareSmall:0" flares.
class BulletPlasma : public BulletArc {
  KEZ_DECLARE_CLASS(BulletPlasma)
 public:
  static constexpr uint32_t FLARE_COLOUR = 0xFFFF80FFu;

  BulletPlasma();
};
