/*
 * Neutron tier 2 bullet: larger damage, radius and speed than tier 1, with its own skin.
 */
#include "game/weapons/BulletNeutron2.h"

KEZ_IMPLEMENT_CLASS(BulletNeutron2, "_4b7c70c6", BulletNeutron);

BulletNeutron2::BulletNeutron2() {
  damage = 500;
  radius = 8.0f;
  speed = 576.0f;
  setImage(findSkin("bulletNeutron:2"));
}
