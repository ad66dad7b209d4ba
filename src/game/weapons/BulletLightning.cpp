/*
 * Sets the lightning arc's kind and damage and hands BulletArc's dress the miss and hit loop
 * names, a factory that makes a new Lightning each call, and the flare skin and colour.
 */
#include "game/weapons/BulletLightning.h"

#include "game/weapons/Lightning.h"

KEZ_IMPLEMENT_CLASS(BulletLightning, "_318f584c", BulletArc);

BulletLightning::BulletLightning() {
  kind = 4;
  damage = 10;
  dress("lightningMiss", "lightningHit", []() -> BeamEffect* { return new Lightning(); }, "flareSmall:1",
        0xFFFFFFFFu);
}
