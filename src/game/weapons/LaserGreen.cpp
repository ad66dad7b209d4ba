/*
 * Only swaps the sheet and flare names passed to Laser's protected constructor.
 */
#include "game/weapons/LaserGreen.h"

LaserGreen::LaserGreen(float x, float y, float z, float length, float angle, int32_t level)
    : Laser("laserGreen", "flareSmall:0", x, y, z, length, angle, level) {}
