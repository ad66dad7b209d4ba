/*
 * Builds warning tape in the class colour with localized text TEXT_ID.
 */
#include "game/weapons/DangerZoneBanner.h"

#include "game/net/NetText.h"

DangerZoneBanner::DangerZoneBanner(float x, float y, float z, float radius)
    : WarningStrip(x, y, z, radius, COLOUR, netText(TEXT_ID)) {}
