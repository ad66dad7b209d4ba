#pragma once
#include <cstdint>
#include <functional>

#include "engine/KezBase.h"
#include "engine/KezMath.h"

class Sound;

// One playback of a sound with its frequency, volume, pan and slides. The
// playback goes on when the object is destroyed.
class SoundChannel : public KezBase {
  KEZ_DECLARE_CLASS(SoundChannel)
 public:
  explicit SoundChannel(Sound* sound);
  ~SoundChannel() override;
  SoundChannel(const SoundChannel&) = delete;
  SoundChannel& operator=(const SoundChannel&) = delete;

  // Starts the playback unless the sound started less than its minimum
  // interval ago (the interval is the sound's, shared by all its channels).
  void play();
  void stop();
  // `value` Hz when `absolute`, else the default frequency times `value`.
  void setFrequency(float value, bool absolute);
  // Slides to the default frequency times `factor` over `time` seconds.
  void slideFrequency(float factor, double time);
  // Volume 0-1 (clamped).
  void setVolume(float volume);
  // Slides to `volume` over `time` seconds; exactly 0 slides to silence and
  // ends the playback.
  void slideVolume(double time, float volume);
  // Pan -1 (left) .. 1 (right), clamped.
  void setPan(float x);
  // Pans by a view position: -fovWidth/2 is fully left, fovWidth/2 fully right.
  void setPanFromScreenX(const Vector3& position);

  Sound* pSound = nullptr;
  uint32_t channel = 0;

  // Called for every playback that starts (after the replay-interval check),
  // with its attributes already set; the in-process test harness records the
  // sounds a game plays here. Empty by default.
  static std::function<void(const SoundChannel&)> onPlaybackStarted;
  // The same for the input script's sound log, which may run beside the
  // harness's record.
  static std::function<void(const SoundChannel&)> onPlaybackLogged;
};
