/*
 * Shows the galaxy picture as its only fixed child and, on each tick after the scheduled moment,
 * appends a GalaxyGlint child at a random offset from the origin, then draws the next moment.
 */
#include "game/widgets/Galaxy.h"

#include "engine/KezRand.h"
#include "engine/Renderable.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/GalaxyGlint.h"

namespace {
float randomUnit() { return float(kezRand()) / 32768.0f; }
}  // namespace

Galaxy::Galaxy() {
  picture = new Renderable();
  picture->setImage(menuSprite("galaxy:0"));
  append(picture);
}

void Galaxy::tick(double time, double dt) {
  KezBase::tick(time, dt);
  if (!(time > nextGlint)) return;
  if (nextGlint != 0.0) {
    // One draw each, in this order: the height first, then the width.
    float r1 = randomUnit();
    float r2 = randomUnit();
    float x = 0.5f * float(viewWidth()) * (1.8f * r2 - 0.9f);
    float y = 0.5f * float(viewHeight()) * (1.8f * r1 - 0.9f);
    append(new GalaxyGlint(x, y, 0.0f));
  }
  float r3 = randomUnit();
  // With r3 = 0.5 the next glint is due 0.1 + 0.45 = 0.55 s after this time; the first tick that
  // passes time 0 only sets this.
  nextGlint = time + 0.1 + 0.9 * double(r3);
}
