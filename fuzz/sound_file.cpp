// Sound and music files from the data archive: whole-file decoding of samples
// (WAVE, Ogg Vorbis) and a stream decoded while it is mixed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/SoundDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  SoundDecoder::DecodedSound sound;
  std::string error;
  bool ok = SoundDecoder::decode(data, size, sound, error);
  if (ok && (sound.channels < 1 || sound.channels > 2 || sound.frames.size() % sound.channels)) __builtin_trap();
  if (!ok && (error.empty() || !sound.frames.empty())) __builtin_trap();

  // Through the mixer: a sample at an odd pitch and a looping stream.
  AudioMixer mixer(44100);
  std::vector<float> out(2 * 512);
  if (uint32_t sample = mixer.sampleLoad(data, uint32_t(size), 1, BASS_SAMPLE_LOOP)) {
    uint32_t channel = mixer.sampleGetChannel(sample);
    mixer.channelSetAttributes(channel, 97000, 100, 30);
    mixer.channelPlay(channel, false);
  }
  if (uint32_t stream = mixer.streamCreate(data, uint32_t(size), BASS_SAMPLE_LOOP)) mixer.channelPlay(stream, false);
  for (int i = 0; i < 8; ++i) mixer.mix(out.data(), 512);
  return 0;
}
