#include "platform/AudioOutput.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/AudioMixer.h"

namespace {

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library prints its own complaints to stderr when SDL tries it on a
// machine without a sound card ("cannot find card '0'", "Unknown PCM
// default"). That a device did not open already reaches the log through SDL's
// error, and a run without sound is a normal muted run, so the library's
// printer is switched off. The library stays loaded for the rest of the run,
// so the handler outlives every use of it.
void silenceAlsaMessages() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(ignoreAlsaMessage);
}

}  // namespace

AudioOutput::~AudioOutput() { close(); }

bool AudioOutput::startDriver(std::string& error) {
  silenceAlsaMessages();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

void AudioOutput::stopDriver() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

std::vector<std::string> AudioOutput::deviceNames() {
  std::vector<std::string> names;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) return names;
  int n = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < n; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    names.push_back(name ? name : "");
  }
  return names;
}

std::string AudioOutput::driverName() {
  const char* name = SDL_WasInit(SDL_INIT_AUDIO) ? SDL_GetCurrentAudioDriver() : nullptr;
  return name ? name : "";
}

bool AudioOutput::open(int index, int frequency, AudioMixer* mixer, std::string& error) {
  close();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    error = "no audio driver";
    return false;
  }
  std::string name;
  if (index >= 0) {
    const char* n = SDL_GetAudioDeviceName(index, 0);
    if (!n) {
      error = "no such device";
      return false;
    }
    name = n;
  }
  SDL_AudioSpec want = {}, have = {};
  want.freq = frequency;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = callback;
  want.userdata = this;
  mixer_ = mixer;
  // SDL converts when the card runs at another rate or format; the mixer
  // always makes 16-bit stereo at the asked rate.
  device_ = SDL_OpenAudioDevice(index >= 0 ? name.c_str() : nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    error = SDL_GetError();
    mixer_ = nullptr;
    return false;
  }
  bufferFrames_ = have.samples;
  frequency_ = have.freq;
  // The device is still paused: its callback does not run yet.
  if (mixer_) mixer_->reserveFrames(have.samples);
  pause(false);
  return true;
}

void AudioOutput::close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  mixer_ = nullptr;
  paused_ = true;
}

void AudioOutput::pause(bool paused) {
  paused_ = paused;
  // Returns only once a running callback has finished.
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioOutput::callback(void* user, Uint8* stream, int length) {
  auto* self = static_cast<AudioOutput*>(user);
  int frames = length / int(2 * sizeof(int16_t));
  if (self->mixer_) self->mixer_->mixS16(reinterpret_cast<int16_t*>(stream), frames);
  else std::memset(stream, 0, size_t(length));
}
