/*
 * Gives a flame particle its sprite and exempts it from culling; its carrier sets all the rest.
 */
#include "game/weapons/ExhaustParticle.h"

#include "game/weapons/EffectKit.h"

ExhaustParticle::ExhaustParticle() {
  setImage(EffectKit::frame("exhaust:0"));
  bSkipVisibility = 1;
}
