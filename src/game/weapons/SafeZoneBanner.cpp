#include "game/weapons/SafeZoneBanner.h"

#include "game/frontend/FrontendServices.h"

SafeZoneBanner::SafeZoneBanner(float x, float y, float z, float radius)
    : WarningStrip(x, y, z, radius, COLOUR, menuText(TEXT_ID)) {}
