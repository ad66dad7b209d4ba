#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whole-file decoding of sound samples held in memory: RIFF WAVE (8- and
// 16-bit integer or 32-bit float PCM) and Ogg Vorbis, mono or stereo.
namespace SoundDecoder {

struct DecodedSound {
  uint32_t frequency = 0;   // frames per second
  uint32_t channels = 0;    // 1 or 2
  uint32_t bitsPerSample = 0;  // resolution of the file's samples (Vorbis: 16)
  std::vector<float> frames;   // interleaved, `channels` values per frame, -1..1
  size_t frameCount() const { return channels ? frames.size() / channels : 0; }
};

// Longest sample accepted, in frames (a good six minutes at 44.1 kHz).
constexpr size_t MAX_FRAMES = size_t(1) << 24;

// Decodes a whole file. On failure returns false and says why in `error`;
// `out` is then left empty.
bool decode(const uint8_t* data, size_t size, DecodedSound& out, std::string& error);
bool decodeWav(const uint8_t* data, size_t size, DecodedSound& out, std::string& error);
bool decodeVorbis(const uint8_t* data, size_t size, DecodedSound& out, std::string& error);

}  // namespace SoundDecoder
