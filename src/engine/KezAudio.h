#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/ClassInfo.h"
#include "platform/AudioMixer.h"
#include "platform/AudioOutput.h"

class SoundStream;

// The engine's audio output: starts the sound card (the default device first,
// then every listed device), or runs muted on the silent device when none
// starts or the user muted the sound; keeps the global volumes of samples and
// of streamed music and the one piece of music that plays. Sounds, channels
// and streams play through its mixer.
class KezAudio : public RuntimeObject {
  KEZ_DECLARE_CLASS(KezAudio)
 public:
  KezAudio();
  ~KezAudio() override;
  KezAudio(const KezAudio&) = delete;
  KezAudio& operator=(const KezAudio&) = delete;

  // Once per frame. The mixer runs on the device's own thread, so there is
  // nothing to feed here.
  void update();
  // Global volumes, 1.0 = full.
  void setSampleVolume(float volume);
  void setStreamVolume(float volume);
  // Cuts everything that plays and starts the output again.
  void restart();
  // Output held while the application has no focus, and resumed.
  void pause();
  void start();

  // Stops the current music, then starts `stream` (null: silence) from the
  // beginning at full volume unless it already plays.
  void setMusic(SoundStream* stream);
  void stopMusic();
  // Fades the current music out over `time` seconds; it is no longer current.
  void fadeOutMusic(double time);

  // The name of a result code; an unknown code is fatal.
  static std::string getBASSErrorString(int code);
  void logCapabilities();
  // Stores the output rate for the next start.
  void saveFrequency(int frequency);

  // The game clock reading that channels compare their replay interval with.
  double now() const;

  AudioMixer& getMixer() { return *mixer; }
  AudioOutput& getOutput() { return output; }
  // Holds the device so that nothing but the caller pulls the mixer (tests
  // check its output sample by sample); pause/start/restart leave it held.
  void holdDevice(bool held);

  uint8_t bMute = 0;
  SoundStream* currentMusic = nullptr;
  int32_t frequency = 44100;
  int32_t channels = 32;

 private:
  void readSettings();

  std::unique_ptr<AudioMixer> mixer;
  AudioOutput output;
  bool haveDriver = false;
  bool deviceHeld = false;
  bool paused = false;
};
