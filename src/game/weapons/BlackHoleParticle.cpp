/*
 * Gives the inherited pull streak a black colour at half alpha.
 */
#include "game/weapons/BlackHoleParticle.h"

BlackHoleParticle::BlackHoleParticle(float x, float y, float z, float distance, float angle)
    : EnergyPull(x, y, z, distance, angle) {
  colour = 0x80000000;
}
