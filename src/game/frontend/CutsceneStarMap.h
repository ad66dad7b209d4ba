#pragma once
#include "game/core/BezierPath.h"
#include "game/frontend/ContextCutscene.h"

// The base of the star-map scenes: the hand-drawn route of the hero's
// journey across the galaxy (17 points, in world units), the distances of
// the twelve chapters along it, and the sparkling galaxy as the first prop
// of the scenery.
class CutsceneStarMap : public ContextCutscene {
 public:
  CutsceneStarMap();

  static constexpr int32_t CHAPTERS = 12;
  BezierPath route;
  // Entries 0 and 1 are the route's start, 12 its whole length.
  float chapterDistance[CHAPTERS + 1] = {};
};
