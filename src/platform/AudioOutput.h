#pragma once
#include <SDL.h>

#include <string>
#include <vector>

class AudioMixer;

// The sound card: an SDL audio device whose callback pulls 16-bit stereo from
// a mixer on SDL's audio thread.
class AudioOutput {
 public:
  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Starts SDL's audio driver; false with the reason when no driver works, for
  // example when SDL_AUDIODRIVER names none that exists. Every successful start
  // is matched by one stopDriver; the driver is chosen anew after the last.
  static bool startDriver(std::string& error);
  static void stopDriver();
  // The output devices the driver lists (empty without a driver).
  static std::vector<std::string> deviceNames();
  // The running driver's name, "" without one.
  static std::string driverName();

  // Opens device `index` of deviceNames(), or the default device for -1, at
  // `frequency` Hz, and starts pulling from `mixer`. False with the reason on
  // failure.
  bool open(int index, int frequency, AudioMixer* mixer, std::string& error);
  void close();
  bool isOpen() const { return device_ != 0; }
  // Holds or resumes the output; while held the mixer is not pulled.
  void pause(bool paused);
  bool isPaused() const { return paused_; }
  // Frames per callback and the rate the device runs at.
  int bufferFrames() const { return bufferFrames_; }
  int frequency() const { return frequency_; }

 private:
  static void callback(void* user, Uint8* stream, int length);

  SDL_AudioDeviceID device_ = 0;
  AudioMixer* mixer_ = nullptr;
  bool paused_ = true;
  int bufferFrames_ = 0;
  int frequency_ = 0;
};
