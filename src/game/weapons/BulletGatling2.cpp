/*
 * Changes only damage and width; the rest comes from BulletGatling's constructor, which runs
 * first.
 */
#include "game/weapons/BulletGatling2.h"

KEZ_IMPLEMENT_CLASS(BulletGatling2, "_9edbca61", BulletGatling);

BulletGatling2::BulletGatling2() {
  damage = 125;
  widthScale = 1.0f;
}
