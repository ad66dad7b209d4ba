/*
 * Changes only damage and width; sprite, kind, clipping and flare come from BulletGatling's
 * constructor, which runs first.
 */
#include "game/weapons/BulletGatling1.h"

KEZ_IMPLEMENT_CLASS(BulletGatling1, "_9edbca60", BulletGatling);

BulletGatling1::BulletGatling1() {
  damage = 75;
  widthScale = 0.85f;
}
