#pragma once
#include "game/weapons/Laser.h"

// The green laser flash of the enemies: the "laserGreen" sheet with the
// "flareSmall:0" flares, otherwise a Laser.
class LaserGreen : public Laser {
 public:
  LaserGreen(float x, float y, float z, float length, float angle, int32_t level);
};
