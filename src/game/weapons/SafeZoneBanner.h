#pragma once
#include "game/weapons/WarningStrip.h"

// The banner that marks a safe zone: warning tape with "SAFE ZONE" in green
// (text 423 of the current language).
class SafeZoneBanner : public WarningStrip {
 public:
  static constexpr uint32_t COLOUR = 0xFF00FF00;
  static constexpr int32_t TEXT_ID = 423;

  SafeZoneBanner(float x, float y, float z, float radius);
};
