/*
 * Wraps one mixer channel taken from a Sound's sample for a single playback. The Sound helpers
 * create one on the stack, set frequency or pan, and play. Attribute calls reach the mixer only
 * while the engine has audio, and play is throttled per sound before the two optional hooks run.
 */
#include "engine/SoundChannel.h"

#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezGraphics.h"
#include "engine/Sound.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(SoundChannel, "SoundChannel", KezBase);

std::function<void(const SoundChannel&)> SoundChannel::onPlaybackStarted;
std::function<void(const SoundChannel&)> SoundChannel::onPlaybackLogged;

namespace {

// The mixer of a running, unmuted engine; null otherwise (every call is then
// a no-op on the channel handle 0).
AudioMixer* mixerOf() { return kez && kez->audio ? &kez->audio->getMixer() : nullptr; }

}  // namespace

SoundChannel::SoundChannel(Sound* sound) : pSound(sound) {
  KEZ_ASSERT(pSound!=NULL);
  // A muted sound has no sample, so no channel is fetched.
  if (pSound->pSample)
    if (AudioMixer* m = mixerOf()) channel = m->sampleGetChannel(pSound->pSample);
}

SoundChannel::~SoundChannel() = default;

void SoundChannel::play() {
  double now = kez && kez->audio ? kez->audio->now() : 0.0;
  // For example, with minInterval 0.1 and lastPlayTime 2.0, a play at 2.05 is dropped and one at
  // 2.2 goes ahead.
  if (pSound->lastPlayTime + pSound->minInterval <= now) {
    if (AudioMixer* m = mixerOf()) m->channelPlay(channel, false);
    pSound->lastPlayTime = kez && kez->audio ? kez->audio->now() : 0.0;
    if (onPlaybackStarted) onPlaybackStarted(*this);
    if (onPlaybackLogged) onPlaybackLogged(*this);
  }
}

void SoundChannel::stop() {
  if (AudioMixer* m = mixerOf()) m->channelStop(channel);
}

void SoundChannel::setFrequency(float value, bool absolute) {
  // For example, a relative value of 1.5 on a 44100 Hz sample asks for 66150 Hz; the result is
  // truncated to an int.
  int frequency = absolute ? int(value) : int(float(pSound->info.freq) * value);
  if (AudioMixer* m = mixerOf())
    m->channelSetAttributes(channel, frequency, AudioMixer::KEEP_VOLUME, AudioMixer::KEEP_PAN);
}

void SoundChannel::slideFrequency(float factor, double time) {
  int frequency = int(float(pSound->info.freq) * factor);
  if (AudioMixer* m = mixerOf())
    m->channelSlideAttributes(channel, frequency, AudioMixer::KEEP_VOLUME, AudioMixer::KEEP_PAN,
                              AudioMixer::millisecondsOf(time));
}

void SoundChannel::setVolume(float volume) {
  // The volume is clamped to 0..1 and scaled to 0..100: 0.5 gives 50, and 1.7 gives 100.
  float v = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
  if (AudioMixer* m = mixerOf())
    m->channelSetAttributes(channel, AudioMixer::KEEP_FREQUENCY, int(v * 100), AudioMixer::KEEP_PAN);
}

void SoundChannel::slideVolume(double time, float volume) {
  // A target of zero becomes SLIDE_TO_STOP instead of volume 0.
  int target = volume == 0.0f ? AudioMixer::SLIDE_TO_STOP : int(volume * 100);
  if (AudioMixer* m = mixerOf())
    m->channelSlideAttributes(channel, AudioMixer::KEEP_FREQUENCY, target, AudioMixer::KEEP_PAN,
                              AudioMixer::millisecondsOf(time));
}

void SoundChannel::setPan(float x) {
  int pan = int(remapClamped(-100.0f, 100.0f, -1.0f, 1.0f, x));
  if (AudioMixer* m = mixerOf()) m->channelSetAttributes(channel, AudioMixer::KEEP_FREQUENCY, AudioMixer::KEEP_VOLUME, pan);
}

void SoundChannel::setPanFromScreenX(const Vector3& position) {
  int32_t fovWidth = kez && kez->pKezGraphics ? kez->pKezGraphics->fovWidth : 800;
  // With the default width of 800, h is 400, so x = 200 maps to 0.5 and setPan gives a pan of 50;
  // any x beyond 400 either way is clamped.
  float h = float(fovWidth / 2);
  setPan(remapClamped(-1.0f, 1.0f, -h, h, position.x));
}
