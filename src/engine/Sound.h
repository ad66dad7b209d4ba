#pragma once
#include <cstdint>
#include <string>

#include "engine/KezBase.h"
#include "engine/KezMath.h"
#include "platform/AudioMixer.h"

// One sample decoded from a data file, played any number of times through
// short-lived channels. Sounds are resources created by the loader and found
// by name.
class Sound : public KezBase {
  KEZ_DECLARE_CLASS(Sound)
 public:
  // Reads the file (a missing file is fatal) and makes the sample with `flags`
  // and up to `maxPlaybacks` playbacks at once. A muted engine makes no sample;
  // a file that does not decode is fatal (the report names the library's error).
  Sound(const std::string& fileName, uint32_t flags, int maxPlaybacks);
  // Frees the sample; its playbacks stop.
  ~Sound() override;
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // One playback at the default frequency.
  void play();
  // At `value` Hz when `absolute`, else at `value` times the default frequency.
  void playAtFrequency(float value, bool absolute);
  // At 1 + low + (high - low) x r times the default frequency, r = rand() / 32768.
  void playRandomPitch(float low, float high);
  // Panned by the position's x on the view, at a random pitch as above.
  void playAt(const Vector3& position, float low, float high);

  uint32_t pSample = 0;
  AudioMixer::SampleInfo info;
  double lastPlayTime = 0.0;
  double minInterval = 0.0;
};
