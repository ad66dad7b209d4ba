/*
 * The delay counts down first; after that, elapsed grows and sets the alpha each tick, and render
 * draws nothing while the delay lasts.
 */
#include "game/widgets/FadingSprite.h"

#include <algorithm>

#include "game/widgets/FrontendServices.h"

void FadingSprite::tick(double time, double dt) {
  KezBase::tick(time, dt);
  if (delay > 0.0) {
    delay -= dt;
    if (delay > 0.0) return;
  }
  if (elapsed >= duration) {
    deleteMe = 1;
    return;
  }
  elapsed += dt;
  double level = 1.0;
  // With fadeIn 0.5 and elapsed 0.25 the level is 0.5, giving alpha 127.
  if (fadeIn > 0.0 && elapsed < fadeIn) level = std::clamp(elapsed / fadeIn, 0.0, 1.0);
  else if (fadeOut > 0.0 && elapsed > duration - fadeOut) level = std::clamp((duration - elapsed) / fadeOut, 0.0, 1.0);
  colour = withAlpha(colour, int32_t(255.0 * level));
}

void FadingSprite::render() {
  if (delay > 0.0) return;
  Renderable::render();
}
