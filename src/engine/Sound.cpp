#include "engine/Sound.h"

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezRand.h"
#include "engine/MemoryFile.h"
#include "engine/SoundChannel.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(Sound, "Sound", KezBase);

Sound::Sound(const std::string& fileName, uint32_t flags, int maxPlaybacks) {
  MemoryFile f(fileName);
  KEZ_LOG("Loading sound file '%s'.", fileName.c_str());
  if (!kez || !kez->audio || kez->audio->bMute) return;
  AudioMixer& mixer = kez->audio->getMixer();
  // A sound file of the game's own data that does not decode is a fault of
  // the data: the game stops, naming the library's error. A muted run reads
  // the file but never decodes it, so it gets this far only with a device.
  pSample = mixer.sampleLoad(f.pData, f.size, uint32_t(maxPlaybacks), flags | BASS_SAMPLE_VAM);
  if (!pSample)
    KEZ_CALL_FAILED(KezAudio::getBASSErrorString(mixer.errorCode()),
                    "pSample=BASS_SampleLoad( true, f.pData, 0, f.size, maxPlaybacks, flags | BASS_SAMPLE_VAM )");
  info = AudioMixer::SampleInfo();
  if (!mixer.sampleGetInfo(pSample, info))
    KEZ_CALL_FAILED(KezAudio::getBASSErrorString(mixer.errorCode()), "BASS_SampleGetInfo(pSample,&info)");
  KEZ_LOG("\t%d Hz, %s.", int(info.freq), (info.flags & BASS_SAMPLE_MONO) ? "mono" : "stereo");
}

Sound::~Sound() {
  if (pSample && kez && kez->audio) kez->audio->getMixer().sampleFree(pSample);
}

void Sound::play() {
  SoundChannel c(this);
  c.play();
}

void Sound::playAtFrequency(float value, bool absolute) {
  SoundChannel c(this);
  c.setFrequency(value, absolute);
  c.play();
}

void Sound::playRandomPitch(float low, float high) {
  float r = float(kezRand()) / 32768.0f;
  SoundChannel c(this);
  c.setFrequency(1.0f + low + (high - low) * r, false);
  c.play();
}

void Sound::playAt(const Vector3& position, float low, float high) {
  float r = float(kezRand()) / 32768.0f;
  SoundChannel c(this);
  c.setPanFromScreenX(position);
  c.setFrequency(1.0f + low + (high - low) * r, false);
  c.play();
}
