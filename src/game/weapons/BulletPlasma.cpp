/*
 * Configures the plasma arc: kind 8, 100 damage, and through dress its two sound names, a factory
 * making a new Plasma band, and flares.
 */
#include "game/weapons/BulletPlasma.h"

#include "game/weapons/Plasma.h"

KEZ_IMPLEMENT_CLASS(BulletPlasma, "_44e48566", BulletArc);

BulletPlasma::BulletPlasma() {
  kind = 8;
  damage = 100;
  dress("plasmaMiss", "plasmaHit", []() -> BeamEffect* { return new Plasma(); }, "flareSmall:0", FLARE_COLOUR);
}
