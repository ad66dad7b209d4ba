#pragma once
#include "engine/Renderable.h"

// An image with the timeline of a TextLabel: it appears after `delay`, fades
// in over `fadeIn`, stays, fades out over the last `fadeOut` seconds of
// `duration` and then always asks its parent to delete it. Its owner sets the
// image and the timing.
class FadingSprite : public Renderable {
 public:
  FadingSprite() = default;

  // The children and timed state, then the timeline; the alpha stays within
  // 0-255 even when a long frame carries the time past the end.
  void tick(double time, double dt) override;
  // Nothing while waiting.
  void render() override;

  double delay = 0.0;
  double duration = 999999.0;
  double fadeIn = 0.0;
  double fadeOut = 0.0;
  double elapsed = 0.0;
};
