#include "engine/SoundEmitter.h"

#include "engine/Sound.h"
#include "engine/SoundChannel.h"

SoundEmitter::Role* (*SoundEmitter::currentRole)() = nullptr;

namespace {

SoundEmitter::Role* roleNow() { return SoundEmitter::currentRole ? SoundEmitter::currentRole() : nullptr; }

}  // namespace

SoundEmitter::~SoundEmitter() {
  // The playback is faded out whether or not a role is current (the world may
  // be torn down outside any tick): a looping sound left to run out by itself
  // would play on for good after its object is gone.
  stop(0.25);
}

void SoundEmitter::play(Sound* sound, const Vector3& position, float pitchOffset, double fadeIn) {
  Role* role = roleNow();
  if (role && role->isServer()) return;
  bool executesOnServer = role ? role->getExecutesOnServer() : false;
  if (role) role->setExecutesOnServer(false);
  stop(0.25);
  currentChannel = new SoundChannel(sound);
  currentChannel->setFrequency(1.0f + pitchOffset, false);
  currentChannel->setPanFromScreenX(position);
  if (fadeIn > 0.0) {
    currentChannel->setVolume(0.0f);
    currentChannel->slideVolume(fadeIn, 1.0f);
  }
  currentChannel->play();
  if (role) role->setExecutesOnServer(executesOnServer);
}

void SoundEmitter::stop(double time) {
  if (!currentChannel) return;
  currentChannel->slideVolume(time, 0.0f);
  delete currentChannel;
  currentChannel = nullptr;
}

void SoundEmitter::setPosition(const Vector3& position) {
  if (currentChannel) currentChannel->setPanFromScreenX(position);
}

Sound* SoundEmitter::getSound() const { return currentChannel ? currentChannel->pSound : nullptr; }
