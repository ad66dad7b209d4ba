#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Sound files made on the spot for tests: a RIFF WAVE of 16-bit PCM and an
// Ogg Vorbis file of the given interleaved samples (-1..1).
std::string makeWav16(int channels, int rate, const std::vector<float>& samples);
std::string makeOggVorbis(int channels, int rate, const std::vector<float>& samples);
// `frames` frames of a sine of `hz` at `amplitude` on every channel.
std::vector<float> sineWave(int channels, int rate, double hz, float amplitude, int frames);
