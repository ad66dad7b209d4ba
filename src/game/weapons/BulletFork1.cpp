/*
 * Raises only the fork shot's damage and swaps its skin; everything else is BulletFork's.
 */
#include "game/weapons/BulletFork1.h"

KEZ_IMPLEMENT_CLASS(BulletFork1, "_7d826f8c", BulletFork);

BulletFork1::BulletFork1() {
  damage = 450;
  setImage(findSkin("bulletFork:1"));
}
