#pragma once
#include "game/weapons/WarningStrip.h"

// The banner that marks a danger zone: warning tape with "DANGER ZONE!" in orange (text 422
// of the current language).
class DangerZoneBanner : public WarningStrip {
 public:
  static constexpr uint32_t COLOUR = 0xFFFFAD00;
  static constexpr int32_t TEXT_ID = 422;

  DangerZoneBanner(float x, float y, float z, float radius);
};
