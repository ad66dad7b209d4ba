/*
 * Advances a phase by one cycle per second and shows the there-and-back frame for it each tick.
 */
#include "game/frontend/IntroFryingPan.h"

#include <cmath>

#include "game/widgets/PropFrames.h"
#include "game/weapons/EffectKit.h"

IntroFryingPan::IntroFryingPan() {
  frames = EffectKit::sheet("fryingPan");
  phase = EffectKit::random();
}

void IntroFryingPan::tick(double, double dt) {
  phase = std::fmod(phase + float(dt), 1.0f);
  setImage(PropFrames::frame(frames, PropFrames::pingPong(PropFrames::count(frames), phase)));
}
