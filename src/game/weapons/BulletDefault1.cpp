/*
 * Raises the default shot's damage and hit margin and swaps its skin; flight and replication are
 * BulletDefault's.
 */
#include "game/weapons/BulletDefault1.h"

KEZ_IMPLEMENT_CLASS(BulletDefault1, "_ec96861f", BulletDefault);

BulletDefault1::BulletDefault1() {
  damage = 200;
  radius = 10.0f;
  setImage(findSkin("bulletDefault:1"));
}
