#pragma once
// Synthesised sound effects and music, encoded as Ogg Vorbis in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "game/startup/ResourceTable.h"

namespace audio {

constexpr int RATE = 22050;

// Mono samples in [-1, 1] of the effect, jingle or tune named `name`.
std::vector<float> synthesise(const std::string& name, resources::SoundKind kind);
// Ogg Vorbis file bytes of mono samples (deterministic: fixed stream serial).
std::vector<uint8_t> encodeOgg(const std::vector<float>& samples, int rate = RATE);

}  // namespace audio
