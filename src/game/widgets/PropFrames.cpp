/*
 * Turns a phase into a frame index and fetches frames from a frame set. A count below 1 gives
 * index 0, and frame clamps any index to the set.
 */
#include "game/widgets/PropFrames.h"

#include "engine/Texture.h"

namespace PropFrames {

int32_t loop(int32_t frames, float phase) {
  if (frames < 1) return 0;
  // With 5 frames and phase 0.5, 4 · 0.5 gives frame 2.
  return int32_t(float(frames - 1) * phase);
}

int32_t pingPong(int32_t frames, float phase) {
  if (frames < 1) return 0;
  const float q = phase < 0.5f ? phase : 1.0f - phase;
  // With 5 frames, phases 0.25, 0.5 and 0.75 give frames 2, 4 and 2.
  return int32_t(2.0f * float(frames - 1) * q);
}

int32_t count(const Texture* set) { return set ? int32_t(set->skins.size()) : 0; }

Skin* frame(const Texture* set, int32_t index) {
  const int32_t n = count(set);
  if (n == 0) return nullptr;
  if (index < 0) index = 0;
  if (index > n - 1) index = n - 1;
  return set->skins[size_t(index)];
}

}  // namespace PropFrames
