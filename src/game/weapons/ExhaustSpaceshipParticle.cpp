/*
 * Gives a flame particle its blurred-circle sprite and exempts it from culling.
 */
#include "game/weapons/ExhaustSpaceshipParticle.h"

#include "game/weapons/EffectKit.h"

ExhaustSpaceshipParticle::ExhaustSpaceshipParticle() {
  setImage(EffectKit::frame("circleBlur:4"));
  bSkipVisibility = 1;
}
