/*
 * Neutron tier 1 bullet: sets damage, radius, speed and skin, inheriting everything else from
 * BulletNeutron.
 */
#include "game/weapons/BulletNeutron1.h"

KEZ_IMPLEMENT_CLASS(BulletNeutron1, "_4b7c70c5", BulletNeutron);

BulletNeutron1::BulletNeutron1() {
  damage = 300;
  radius = 5.0f;
  speed = 544.0f;
  setImage(findSkin("bulletNeutron:1"));
}
