#pragma once
// Encodes float samples as an Ogg Vorbis file in memory.
#include <cstdint>
#include <vector>

// `interleaved` holds frames of `channels` samples in [-1, 1]. The stream serial
// is fixed by the caller, so the same input always gives the same bytes.
// `encoderTag`, when not null, becomes the file's ENCODER comment. Returns an
// empty vector when the encoder refuses the channel count, rate or quality.
std::vector<uint8_t> encodeOggVorbis(const std::vector<float>& interleaved, int channels, int rate, float quality,
                                     int serial, const char* encoderTag = nullptr);
