/*
 * Advances a phase by two cycles per second and shows the looped frame for it each tick.
 */
#include "game/frontend/IntroSaucer.h"

#include <cmath>

#include "game/widgets/PropFrames.h"
#include "game/weapons/EffectKit.h"

IntroSaucer::IntroSaucer() {
  frames = EffectKit::sheet("flyingSaucer");
  phase = EffectKit::random();
}

void IntroSaucer::tick(double, double dt) {
  phase = std::fmod(phase + 2.0f * float(dt), 1.0f);
  setImage(PropFrames::frame(frames, PropFrames::loop(PropFrames::count(frames), phase)));
}
