#include "engine/SoundStream.h"

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"

namespace {

AudioMixer* streamMixer() { return kez && kez->audio ? &kez->audio->getMixer() : nullptr; }

// Music keeps a record of its own, so its name holds its class id, but no
// object returns it: a stream answers with the object base's record, and the
// registry never makes one.
ClassInfo g_musicRecord("Music", &KezBase::classInfo, nullptr);

}  // namespace

SoundStream::SoundStream(const std::string& fileName, uint32_t flags) : f(fileName) {
  if (!kez || !kez->audio || kez->audio->bMute) return;
  KEZ_LOG("Creating stream for '%s'.", fileName.c_str());
  AudioMixer& mixer = kez->audio->getMixer();
  // As for sounds: music of the game's own data that does not decode stops
  // the game; a muted run never decodes it.
  pStream = mixer.streamCreate(f.pData, f.size, flags);
  if (!pStream)
    KEZ_CALL_FAILED(KezAudio::getBASSErrorString(mixer.errorCode()),
                    "pStream=BASS_StreamCreateFile( true, f.pData, 0, f.size, flags)");
}

SoundStream::~SoundStream() {
  if (kez && kez->audio && kez->audio->currentMusic == this) kez->audio->currentMusic = nullptr;
  if (pStream)
    if (AudioMixer* m = streamMixer()) m->streamFree(pStream);
}

bool SoundStream::isStopped() {
  AudioMixer* m = streamMixer();
  return !m || m->channelIsActive(pStream) == BASS_ACTIVE_STOPPED;
}

void SoundStream::setVolume(float volume) {
  float v = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
  if (AudioMixer* m = streamMixer())
    m->channelSetAttributes(pStream, AudioMixer::KEEP_FREQUENCY, int(v * 100), AudioMixer::KEEP_PAN);
}

void SoundStream::play() {
  if (!isStopped()) return;
  setVolume(1.0f);
  if (AudioMixer* m = streamMixer()) m->channelPlay(pStream, true);
}

void SoundStream::stop() {
  if (AudioMixer* m = streamMixer()) m->channelStop(pStream);
}

void SoundStream::fadeOut(double time) {
  if (AudioMixer* m = streamMixer())
    m->channelSlideAttributes(pStream, AudioMixer::KEEP_FREQUENCY, AudioMixer::SLIDE_TO_STOP, AudioMixer::KEEP_PAN,
                              AudioMixer::millisecondsOf(time));
}
