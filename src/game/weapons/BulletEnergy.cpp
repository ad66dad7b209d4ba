/*
 * Registers BulletEnergy with the class system under Bullet; its only behaviour is clearing
 * diesOnImpact in its constructor.
 */
#include "game/weapons/BulletEnergy.h"

KEZ_IMPLEMENT_CLASS(BulletEnergy, "_433c85c5", Bullet);
