// Mixing 32 and 256 simultaneous voices into 44.1 kHz stereo: our mixer beside
// SDL2_mixer playing the same sound, both behind an SDL audio device on the
// dummy driver, measured as process CPU time per second of audio. Our mixer is
// also pulled directly (no device), which is its pure mixing cost.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/AudioOutput.h"

namespace {

constexpr int RATE = 44100;
constexpr double RUN_SECONDS = 2.0;

// One second of a 440 Hz tone, 16-bit mono, as a RIFF WAVE file.
std::string toneWav() {
  std::string s;
  auto put16 = [&](uint16_t v) { s += char(v & 0xFF), s += char(v >> 8); };
  auto put32 = [&](uint32_t v) { put16(uint16_t(v)), put16(uint16_t(v >> 16)); };
  s += "RIFF";
  put32(36 + RATE * 2);
  s += "WAVEfmt ";
  put32(16), put16(1), put16(1), put32(RATE), put32(RATE * 2), put16(2), put16(16);
  s += "data";
  put32(RATE * 2);
  for (int i = 0; i < RATE; ++i) put16(uint16_t(int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / RATE))));
  return s;
}

double processCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds the process spends per second of audio while the device plays
// for RUN_SECONDS and this thread sleeps.
double cpuPerAudioSecond() {
  double before = processCpuSeconds();
  SDL_Delay(Uint32(RUN_SECONDS * 1000));
  return (processCpuSeconds() - before) / RUN_SECONDS;
}

void startVoices(AudioMixer& mixer, uint32_t sample, int voices, bool pitched) {
  for (int i = 0; i < voices; ++i) {
    uint32_t c = mixer.sampleGetChannel(sample);
    mixer.channelSetAttributes(c, pitched ? RATE * (80 + i % 40) / 100 : 0, 50, (i * 37) % 201 - 100);
    mixer.channelPlay(c, false);
  }
}

double oursThroughDevice(const std::string& wav, int voices) {
  AudioMixer mixer(RATE);
  uint32_t sample = mixer.sampleLoad(wav.data(), uint32_t(wav.size()), uint32_t(voices), BASS_SAMPLE_LOOP);
  startVoices(mixer, sample, voices, false);
  AudioOutput out;
  std::string error;
  if (!out.open(-1, RATE, &mixer, error)) {
    std::fprintf(stderr, "device: %s\n", error.c_str());
    return -1;
  }
  double cpu = cpuPerAudioSecond();
  out.close();
  return cpu;
}

double oursDirect(const std::string& wav, int voices, bool pitched) {
  AudioMixer mixer(RATE);
  uint32_t sample = mixer.sampleLoad(wav.data(), uint32_t(wav.size()), uint32_t(voices), BASS_SAMPLE_LOOP);
  startVoices(mixer, sample, voices, pitched);
  std::vector<int16_t> buffer(2 * 1024);
  double before = processCpuSeconds();
  int seconds = 5;
  for (int frames = 0; frames < seconds * RATE; frames += 1024) mixer.mixS16(buffer.data(), 1024);
  return (processCpuSeconds() - before) / seconds;
}

double sdlMixerThroughDevice(const std::string& wav, int voices) {
  if (Mix_OpenAudio(RATE, AUDIO_S16SYS, 2, 1024) != 0) {
    std::fprintf(stderr, "SDL2_mixer: %s\n", Mix_GetError());
    return -1;
  }
  Mix_AllocateChannels(voices);
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
  for (int i = 0; i < voices; ++i) {
    Mix_Volume(i, MIX_MAX_VOLUME / 2);
    Mix_PlayChannel(i, chunk, -1);
  }
  double cpu = cpuPerAudioSecond();
  Mix_HaltChannel(-1);
  Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  return cpu;
}

}  // namespace

int main() {
  // The dummy driver pulls at the real rate without a sound card.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  if (!AudioOutput::startDriver(error)) {
    std::fprintf(stderr, "no audio driver: %s\n", error.c_str());
    return 1;
  }
  std::string wav = toneWav();
  double idle = cpuPerAudioSecond();
  std::printf("CPU seconds per second of 44.1 kHz stereo audio (idle process: %.4f)\n", idle);
  std::printf("%-8s %-34s %-34s %-26s %-26s\n", "voices", "ours (device, volume+pan)", "SDL2_mixer (device, volume)",
              "ours direct", "ours direct, pitched");
  for (int voices : {32, 256}) {
    double ours = oursThroughDevice(wav, voices);
    double peer = sdlMixerThroughDevice(wav, voices);
    double direct = oursDirect(wav, voices, false);
    double pitched = oursDirect(wav, voices, true);
    std::printf("%-8d %-34.4f %-34.4f %-26.4f %-26.4f\n", voices, ours, peer, direct, pitched);
  }
  AudioOutput::stopDriver();
  return 0;
}
