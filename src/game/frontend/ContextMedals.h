#pragma once
#include "engine/Context.h"
#include "game/records/ProfileData.h"

class MenuMedals;

// "Career Medals": the thirteen medals of the current profile with how often
// each was won (read when the screen is built), and Back. Made for one visit.
class ContextMedals : public Context {
 public:
  ContextMedals();

  // The medals in the order they are placed, and where.
  struct Place {
    int32_t medal;
    float x, y;
  };
  static const Place PLACES[ProfileData::MEDAL_COUNT];

  MenuMedals* medals[ProfileData::MEDAL_COUNT] = {};  // children, in PLACES order
};
