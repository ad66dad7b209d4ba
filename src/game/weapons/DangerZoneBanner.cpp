#include "game/weapons/DangerZoneBanner.h"

#include "game/frontend/FrontendServices.h"

DangerZoneBanner::DangerZoneBanner(float x, float y, float z, float radius)
    : WarningStrip(x, y, z, radius, COLOUR, menuText(TEXT_ID)) {}
