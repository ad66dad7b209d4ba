/*
 * Builds green warning tape around (x, y, z) showing net text 423.
 */
#include "game/weapons/SafeZoneBanner.h"

#include "game/net/NetText.h"

SafeZoneBanner::SafeZoneBanner(float x, float y, float z, float radius)
    : WarningStrip(x, y, z, radius, COLOUR, netText(TEXT_ID)) {}
