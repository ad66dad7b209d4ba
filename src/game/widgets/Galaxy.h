#pragma once
#include "engine/KezBase.h"

class Renderable;

// The sparkling galaxy of the star-map scenes: the galaxy picture at the
// origin, over which short-lived glints appear at random places and moments.
// The first tick only schedules the first glint. Not registered under a name
// of its own.
class Galaxy : public KezBase {
 public:
  Galaxy();
  ~Galaxy() override = default;

  // The picture and the glints; then, once the scheduled moment has passed,
  // a glint within 0.45 of the view's width and height of the origin, and the
  // next moment 0.1 to 1.0 s later.
  void tick(double time, double dt) override;

  double nextGlint = 0.0;  // 0 = not scheduled yet
  Renderable* picture = nullptr;  // the first child
};
