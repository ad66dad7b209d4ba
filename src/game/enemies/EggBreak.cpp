/*
 * Plays a broken egg's splash locally: it takes the "eggBreak" sheet and a random rate, then steps
 * its frames as progress climbs from 0 to 1, deleting itself at the end.
 */
#include "game/enemies/EggBreak.h"

#include <algorithm>

#include "engine/KezRand.h"
#include "engine/Texture.h"
#include "game/weapons/EffectKit.h"

EggBreak::EggBreak(float x, float y, float z) : breakSkin(EffectKit::sheet("eggBreak")) {
  const float r = float(kezRand()) / 32768.0f;
  // Rate in [0.75, 1.5) of progress per second, so 0.67 to 1.33 s.
  speed = 0.75f * (1.0f + r);
  setPosition(x, y, z);
  if (breakSkin && !breakSkin->skins.empty()) setImage(breakSkin->skins[0]);
}

void EggBreak::tick(double, double dt) {
  progress = std::clamp(progress + speed * float(dt), 0.0f, 1.0f);
  if (breakSkin && !breakSkin->skins.empty()) {
    // E.g. 9 frames at progress 0.5 picks frame 4; progress 1 picks the last.
    const size_t frame = size_t(float(breakSkin->skins.size() - 1) * progress);
    setImage(breakSkin->skins[std::min(frame, breakSkin->skins.size() - 1)]);
  }
  if (progress >= 1.0f) deleteMe = 1;
}
