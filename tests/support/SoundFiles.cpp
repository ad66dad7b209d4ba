/*
 * Builds sound files in memory for tests: a RIFF WAVE of 16-bit PCM written byte by byte, an Ogg
 * Vorbis file from the encoder with the same fixed settings on every call, and sine samples to
 * feed either.
 */
#include "support/SoundFiles.h"

#include "OggVorbisWriter.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// Little-endian, low byte first, as WAVE headers store numbers.
void put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
void put32(std::string& s, uint32_t v) {
  put16(s, uint16_t(v & 0xFFFF));
  put16(s, uint16_t(v >> 16));
}

}  // namespace

std::string makeWav16(int channels, int rate, const std::vector<float>& samples) {
  std::string s = "RIFF";
  // 36 covers "WAVE", the 24-byte fmt chunk and the data chunk's 8-byte header; 100 samples give
  // 236.
  put32(s, uint32_t(36 + samples.size() * 2));
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, uint16_t(channels));
  put32(s, uint32_t(rate));
  // Bytes per second: 44100 Hz stereo gives 176400.
  put32(s, uint32_t(rate * channels * 2));
  put16(s, uint16_t(channels * 2));
  put16(s, 16);
  s += "data";
  put32(s, uint32_t(samples.size() * 2));
  for (float v : samples) {
    // A sample of -1.5 rounds to -49151 and is clamped to -32768.
    long q = std::lround(double(v) * 32767.0);
    if (q > 32767) q = 32767;
    if (q < -32768) q = -32768;
    put16(s, uint16_t(int16_t(q)));
  }
  return s;
}

std::string makeOggVorbis(int channels, int rate, const std::vector<float>& samples) {
  std::vector<uint8_t> bytes = encodeOggVorbis(samples, channels, rate, 0.4f, 12345);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<float> sineWave(int channels, int rate, double hz, float amplitude, int frames) {
  std::vector<float> s(size_t(frames) * size_t(channels));
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      s[size_t(f) * size_t(channels) + size_t(c)] = amplitude * float(std::sin(2.0 * M_PI * hz * f / rate));
  return s;
}
