#pragma once
#include <cstdint>

class Skin;
class Texture;

// How the story props pick a frame of a frame set (a sprite sheet of N
// frames) from a phase p in [0, 1): products truncated toward zero, valid for
// any N >= 1 (with N = 1 every choice is 0).
namespace PropFrames {
// (N - 1) p: runs through the set and jumps back.
int32_t loop(int32_t frames, float phase);
// 2 (N - 1) q with q = p below 0.5, else 1 - p: there and back again.
int32_t pingPong(int32_t frames, float phase);
// The number of frames of a set; 0 without one (no engine).
int32_t count(const Texture* set);
// Frame `index` of the set, held to its frames; null without one.
Skin* frame(const Texture* set, int32_t index);
}  // namespace PropFrames
