/*
 * Mixes two kinds of voices into interleaved stereo output. Samples are decoded whole into shared
 * buffers, each with a fixed array of playback slots. Streams own an incremental decoder and a
 * sliding window of decoded frames. channels_ maps every live handle to its Voice, so every
 * channel call looks up through one table. Public calls take mutex_, change voice state and set
 * error_. mix walks every playing voice under the same lock, resampling by linear interpolation
 * and advancing slides once per output frame. Freeing removes handles from channels_ before
 * destroying the entries whose Voices they point at.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/VorbisStream.h"

// A stream's decoder and the decoded frames around its play position. Frames
// are numbered from the last (re)start; a looping stream keeps counting up.
struct AudioMixer::StreamEntry {
  std::unique_ptr<VorbisStream> decoder;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  Voice voice;
  std::vector<float> buffer;  // interleaved, `channels` per frame
  uint64_t bufferStart = 0;   // frame number of buffer[0]
  bool ended = false;
  uint32_t channels = 0;

  // One past the last held frame: 2048 stereo floats held from frame 100 end at frame 1124.
  uint64_t bufferEnd() const { return bufferStart + buffer.size() / channels; }
  void rewind() {
    decoder->rewind();
    buffer.clear();
    bufferStart = 0;
    ended = false;
  }
  // Decodes until frame `frame` is held or the stream ends.
  bool ensure(uint64_t frame) {
    // Each read asks for at most 1024 frames. A read of 0 or less marks the stream ended, so no
    // later call decodes again until rewind. Callers pass frames at or after bufferStart.
    float chunk[2 * 1024];
    while (!ended && bufferEnd() <= frame) {
      int got = decoder->read(chunk, 1024);
      if (got <= 0) {
        ended = true;
        break;
      }
      buffer.insert(buffer.end(), chunk, chunk + size_t(got) * channels);
    }
    return frame < bufferEnd();
  }
  // Forgets frames well behind `frame`, keeping the one before it.
  void trim(uint64_t frame) {
    // Frames are erased only once more than 8192 lie behind, so erasing happens in batches. With
    // bufferStart 0 and frame 10000, 9999 frames go and frame 9999 becomes the first held.
    if (frame > bufferStart + 8192) {
      uint64_t drop = frame - 1 - bufferStart;
      buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(drop * channels));
      bufferStart += drop;
    }
  }
};

namespace {

// Bounds for an explicit frequency in set and slide calls.
constexpr double MIN_FREQUENCY = 100.0, MAX_FREQUENCY = 200000.0;

double clampd(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// Balance law: the far side is turned down, the near side stays at full level.
void panGains(double volume, double pan, float& left, float& right) {
  // With volume 0.8 and pan 0.5, left is 0.4 and right 0.8; pan -1 silences the right side.
  left = float(volume * (pan > 0.0 ? 1.0 - pan : 1.0));
  right = float(volume * (pan < 0.0 ? 1.0 + pan : 1.0));
}

}  // namespace

uint32_t AudioMixer::millisecondsOf(double seconds) {
  // Negative, zero and NaN seconds give 0, since NaN fails the > test; beyond a day the result is
  // 86,400,000 ms, which fits in 32 bits.
  if (!(seconds > 0.0)) return 0;
  if (seconds > 86400.0) return 86400u * 1000u;
  return uint32_t(seconds * 1000.0);
}

// A rate of 0 falls back to 44100, so per-frame steps and slide lengths never divide by zero.
AudioMixer::AudioMixer(uint32_t outputRate) : rate_(outputRate ? outputRate : 44100) {}

AudioMixer::~AudioMixer() = default;

uint32_t AudioMixer::fail(int code) {
  // Returning 0 makes handle-returning callers give 0 and bool callers give false.
  error_ = code;
  return 0;
}

uint32_t AudioMixer::newHandle() {
  uint32_t h = nextHandle_++;
  // On wrap-around, 0 is skipped, because 0 marks an unused slot and a failed call.
  if (nextHandle_ == 0) nextHandle_ = 1;
  return h;
}

AudioMixer::Voice* AudioMixer::findChannel(uint32_t handle) {
  auto it = channels_.find(handle);
  return it == channels_.end() ? nullptr : it->second;
}

uint32_t AudioMixer::sampleLoad(const void* data, uint32_t size, uint32_t max, uint32_t flags) {
  if (!data || size == 0) return fail(BASS_ERROR_ILLPARAM);
  SoundDecoder::DecodedSound sound;
  std::string why;
  // Decoding happens before any lock is taken; the reason text is dropped.
  if (!SoundDecoder::decode(static_cast<const uint8_t*>(data), size, sound, why)) return fail(BASS_ERROR_FILEFORM);
  return sampleCreate(std::move(sound), max, flags);
}

uint32_t AudioMixer::sampleCreate(SoundDecoder::DecodedSound&& decoded, uint32_t max, uint32_t flags) {
  if (max < 1 || max > 65535) return fail(BASS_ERROR_ILLPARAM);
  if (decoded.channels < 1 || decoded.channels > 2 || decoded.frameCount() == 0) return fail(BASS_ERROR_FORMAT);
  auto entry = std::make_unique<SampleEntry>();
  entry->origres = decoded.bitsPerSample;
  entry->sound = std::make_shared<const SoundDecoder::DecodedSound>(std::move(decoded));
  // Mono sounds get BASS_SAMPLE_MONO added, which sampleGetInfo reports.
  entry->flags = flags | (entry->sound->channels == 1 ? BASS_SAMPLE_MONO : 0u);
  entry->slots.resize(max);
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t handle = newHandle();
  samples_[handle] = std::move(entry);
  error_ = BASS_OK;
  return handle;
}

bool AudioMixer::sampleGetInfo(uint32_t sample, SampleInfo& info) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = samples_.find(sample);
  if (it == samples_.end()) return fail(BASS_ERROR_HANDLE);
  const SampleEntry& e = *it->second;
  info = SampleInfo();
  info.freq = e.sound->frequency;
  info.flags = e.flags;
  info.chans = e.sound->channels;
  info.origres = e.origres;
  // frames holds interleaved values, so 1000 stereo frames at 16 bits give 2000 × 2 = 4000 bytes,
  // capped at UINT32_MAX.
  info.length = uint32_t(std::min<size_t>(e.sound->frames.size() * (e.origres / 8), UINT32_MAX));
  info.max = uint32_t(e.slots.size());
  error_ = BASS_OK;
  return true;
}

bool AudioMixer::sampleFree(uint32_t sample) {
  // Declared outside the block, so the entry is destroyed after the lock is released.
  std::unique_ptr<SampleEntry> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = samples_.find(sample);
    if (it == samples_.end()) return fail(BASS_ERROR_HANDLE);
    // Each slot's handle is dropped first, so no handle is left pointing into the freed slots.
    for (Voice& v : it->second->slots)
      if (v.handle) channels_.erase(v.handle);
    gone = std::move(it->second);
    samples_.erase(it);
  }
  error_ = BASS_OK;
  return true;  // the decoded data is released here, outside the lock
}

void AudioMixer::resetVoice(Voice& v, double frequency) {
  v.playing = false;
  v.position = 0.0;
  v.frequency = frequency;
  v.volume = 1.0;
  v.pan = 0.0;
  v.frequencySlide = v.volumeSlide = v.panSlide = Slide();
  v.stopAtSlideEnd = false;
}

uint32_t AudioMixer::sampleGetChannel(uint32_t sample) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = samples_.find(sample);
  if (it == samples_.end()) return fail(BASS_ERROR_HANDLE);
  SampleEntry& e = *it->second;
  Voice* slot = nullptr;
  for (Voice& v : e.slots)
    if (!v.playing) {
      slot = &v;
      break;
    }
  if (!slot) {
    // OVER_DIST is the mask of both takeover bits, so 0 means no takeover. OVER_VOL picks the
    // lowest volume; OVER_POS and OVER_DIST pick the largest position. On ties the earlier slot
    // stays.
    uint32_t over = e.flags & BASS_SAMPLE_OVER_DIST;
    if (over == 0) return fail(BASS_ERROR_NOCHAN);
    for (Voice& v : e.slots) {
      if (!slot) slot = &v;
      else if (over == BASS_SAMPLE_OVER_VOL ? v.volume < slot->volume : v.position > slot->position) slot = &v;
    }
  }
  // Erasing the previous playback's handle makes it fail with BASS_ERROR_HANDLE from now on.
  if (slot->handle) channels_.erase(slot->handle);
  resetVoice(*slot, double(e.sound->frequency));
  slot->isStream = false;
  slot->loop = (e.flags & BASS_SAMPLE_LOOP) != 0;
  slot->sound = e.sound;
  slot->handle = newHandle();
  channels_[slot->handle] = slot;
  error_ = BASS_OK;
  return slot->handle;
}

uint32_t AudioMixer::streamCreate(const void* data, uint32_t size, uint32_t flags) {
  if (!data || size == 0) return fail(BASS_ERROR_ILLPARAM);
  auto entry = std::make_unique<StreamEntry>();
  entry->bytes = std::make_shared<const std::vector<uint8_t>>(static_cast<const uint8_t*>(data),
                                                              static_cast<const uint8_t*>(data) + size);
  entry->decoder = std::make_unique<VorbisStream>();
  std::string why;
  if (!entry->decoder->open(entry->bytes, (flags & BASS_SAMPLE_LOOP) != 0, why)) return fail(BASS_ERROR_FILEFORM);
  entry->channels = entry->decoder->channels();
  // The raw pointer outlives the move into streams_, because moving a unique_ptr keeps the object
  // at the same address; voice.stream and channels_ rely on that.
  StreamEntry* e = entry.get();
  resetVoice(e->voice, double(e->decoder->frequency()));
  e->voice.isStream = true;
  e->voice.loop = (flags & BASS_SAMPLE_LOOP) != 0;
  e->voice.stream = e;
  std::lock_guard<std::mutex> lock(mutex_);
  uint32_t handle = newHandle();
  e->voice.handle = handle;
  streams_[handle] = std::move(entry);
  channels_[handle] = &e->voice;
  error_ = BASS_OK;
  return handle;
}

bool AudioMixer::streamFree(uint32_t stream) {
  std::unique_ptr<StreamEntry> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(stream);
    if (it == streams_.end()) return fail(BASS_ERROR_HANDLE);
    // A stream's channel handle is the stream handle itself.
    channels_.erase(stream);
    gone = std::move(it->second);
    streams_.erase(it);
  }
  error_ = BASS_OK;
  return true;
}

int AudioMixer::countPlaying() const {
  // Callers hold mutex_.
  int n = 0;
  for (const auto& c : channels_) n += c.second->playing ? 1 : 0;
  return n;
}

int AudioMixer::playingCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return countPlaying();
}

int AudioMixer::loopingCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& c : channels_) {
    const Voice& v = *c.second;
    // Streams, and sample voices fading out to a stop, are not counted.
    n += v.playing && v.loop && !v.isStream && !v.stopAtSlideEnd ? 1 : 0;
  }
  return n;
}

bool AudioMixer::channelPlay(uint32_t channel, bool restart) {
  std::lock_guard<std::mutex> lock(mutex_);
  Voice* v = findChannel(channel);
  if (!v) return fail(BASS_ERROR_HANDLE);
  // The limit applies only to starting a stopped channel; replaying one that already plays is
  // allowed at the limit.
  if (!v->playing && countPlaying() >= MAX_PLAYING) return fail(BASS_ERROR_NOCHAN);
  if (v->isStream) {
    // An ended stream is rewound; a sample at or past its end restarts at frame 0.
    if (restart || v->stream->ended) {
      v->stream->rewind();
      v->position = 0.0;
    }
  } else if (restart || v->position >= double(v->sound->frameCount())) {
    v->position = 0.0;
  }
  v->playing = true;
  error_ = BASS_OK;
  return true;
}

void AudioMixer::stopVoice(Voice& v) {
  v.playing = false;
  v.frequencySlide = v.volumeSlide = v.panSlide = Slide();
  v.stopAtSlideEnd = false;
}

bool AudioMixer::channelStop(uint32_t channel) {
  std::lock_guard<std::mutex> lock(mutex_);
  Voice* v = findChannel(channel);
  if (!v) return fail(BASS_ERROR_HANDLE);
  stopVoice(*v);
  error_ = BASS_OK;
  return true;
}

int AudioMixer::channelIsActive(uint32_t channel) {
  std::lock_guard<std::mutex> lock(mutex_);
  Voice* v = findChannel(channel);
  if (!v) {
    error_ = BASS_ERROR_HANDLE;
    return BASS_ACTIVE_STOPPED;
  }
  error_ = BASS_OK;
  return v->playing ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED;
}

bool AudioMixer::channelSetAttributes(uint32_t channel, int freq, int volume, int pan) {
  std::lock_guard<std::mutex> lock(mutex_);
  Voice* v = findChannel(channel);
  if (!v) return fail(BASS_ERROR_HANDLE);
  if (freq != KEEP_FREQUENCY) {
    double base = v->isStream ? v->stream->decoder->frequency() : v->sound->frequency;
    // 0 selects the source's own rate; 50 is raised to 100.
    v->frequency = freq == 0 ? base : clampd(freq, MIN_FREQUENCY, MAX_FREQUENCY);
    v->frequencySlide = Slide();
  }
  if (volume != KEEP_VOLUME) {
    // 150 becomes 1.0. A set volume also cancels a pending stop at the end of a slide.
    v->volume = clampd(volume, 0, 100) / 100.0;
    v->volumeSlide = Slide();
    v->stopAtSlideEnd = false;
  }
  if (pan != KEEP_PAN) {
    v->pan = clampd(pan, -100, 100) / 100.0;
    v->panSlide = Slide();
  }
  error_ = BASS_OK;
  return true;
}

void AudioMixer::startSlide(Slide& s, double from, double to, uint64_t frames) {
  s.active = true;
  s.target = to;
  s.remaining = frames;
  // frames is nonzero here. Sliding volume 1.0 to 0.0 over 44100 frames steps by -1/44100, and the
  // last step snaps exactly to the target.
  s.step = (to - from) / double(frames);
}

bool AudioMixer::channelSlideAttributes(uint32_t channel, int freq, int volume, int pan, uint32_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  Voice* v = findChannel(channel);
  if (!v) return fail(BASS_ERROR_HANDLE);
  // 500 ms at 44100 Hz is 22050 output frames; only ms 0 gives 0 frames, which applies the targets
  // at once.
  uint64_t frames = uint64_t(ms) * rate_ / 1000;
  if (freq != KEEP_FREQUENCY) {
    double base = v->isStream ? v->stream->decoder->frequency() : v->sound->frequency;
    double to = freq == 0 ? base : clampd(freq, MIN_FREQUENCY, MAX_FREQUENCY);
    if (frames == 0) v->frequency = to, v->frequencySlide = Slide();
    else startSlide(v->frequencySlide, v->frequency, to, frames);
  }
  if (volume != KEEP_VOLUME) {
    bool stop = volume == SLIDE_TO_STOP;
    double to = stop ? 0.0 : clampd(volume, 0, 100) / 100.0;
    // Set before the branch, so a zero-length slide to stop stops now, and a timed one stops when
    // the slide ends.
    v->stopAtSlideEnd = stop;
    if (frames == 0) {
      v->volume = to;
      v->volumeSlide = Slide();
      if (stop) stopVoice(*v);
    } else {
      startSlide(v->volumeSlide, v->volume, to, frames);
    }
  }
  if (pan != KEEP_PAN) {
    double to = clampd(pan, -100, 100) / 100.0;
    if (frames == 0) v->pan = to, v->panSlide = Slide();
    else startSlide(v->panSlide, v->pan, to, frames);
  }
  error_ = BASS_OK;
  return true;
}

bool AudioMixer::channelGetAttributes(uint32_t channel, float* freq, float* volume, float* pan) {
  std::lock_guard<std::mutex> lock(mutex_);
  Voice* v = findChannel(channel);
  if (!v) return fail(BASS_ERROR_HANDLE);
  if (freq) *freq = float(v->frequency);
  if (volume) *volume = float(v->volume);
  if (pan) *pan = float(v->pan);
  error_ = BASS_OK;
  return true;
}

void AudioMixer::setSampleVolume(int volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  sampleVolume_ = int(clampd(volume, 0, 100));
}

void AudioMixer::setStreamVolume(int volume) {
  std::lock_guard<std::mutex> lock(mutex_);
  streamVolume_ = int(clampd(volume, 0, 100));
}

void AudioMixer::stopAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& c : channels_) stopVoice(*c.second);
}

// One output frame's step of every running slide. False when the voice has
// just been stopped by the end of a slide to silence.
bool AudioMixer::advanceSlides(Voice& v) {
  // True only on the frame that finishes the slide.
  auto step = [](Slide& s, double& value) {
    if (!s.active) return false;
    value += s.step;
    if (--s.remaining == 0) {
      value = s.target;
      s.active = false;
      return true;
    }
    return false;
  };
  step(v.frequencySlide, v.frequency);
  step(v.panSlide, v.pan);
  // Only the end of the volume slide can stop the voice.
  if (step(v.volumeSlide, v.volume) && v.stopAtSlideEnd) {
    stopVoice(v);
    return false;
  }
  return true;
}

void AudioMixer::mixSampleVoice(Voice& v, float* out, int frames, float globalVolume) {
  const SoundDecoder::DecodedSound& s = *v.sound;
  const float* a = s.frames.data();
  const size_t length = s.frameCount();
  const bool stereo = s.channels == 2;
  float gl, gr;
  panGains(v.volume * globalVolume, v.pan, gl, gr);
  for (int k = 0; k < frames; ++k) {
    // A non-looping voice stops at its end. A looping one wraps with fmod, so a rate that passes
    // several lengths in one step still lands inside.
    if (v.position >= double(length)) {
      if (!v.loop) {
        stopVoice(v);
        return;
      }
      v.position = std::fmod(v.position, double(length));
    }
    size_t i = size_t(v.position);
    float f = float(v.position - double(i));
    // At the last frame, interpolation reaches back to frame 0 when looping, or repeats the last
    // frame otherwise.
    size_t j = i + 1 < length ? i + 1 : (v.loop ? 0 : i);
    if (stereo) {
      float l = a[2 * i] + (a[2 * j] - a[2 * i]) * f;
      float r = a[2 * i + 1] + (a[2 * j + 1] - a[2 * i + 1]) * f;
      out[2 * k] += l * gl;
      out[2 * k + 1] += r * gr;
    } else {
      float m = a[i] + (a[j] - a[i]) * f;
      out[2 * k] += m * gl;
      out[2 * k + 1] += m * gr;
    }
    // A 22050 Hz sample at 44100 Hz output advances half a source frame per output frame.
    v.position += v.frequency / double(rate_);
    if (v.frequencySlide.active || v.volumeSlide.active || v.panSlide.active) {
      if (!advanceSlides(v)) return;
      panGains(v.volume * globalVolume, v.pan, gl, gr);
    }
  }
}

void AudioMixer::mixStreamVoice(Voice& v, float* out, int frames, float globalVolume) {
  StreamEntry& s = *v.stream;
  const bool stereo = s.channels == 2;
  float gl, gr;
  panGains(v.volume * globalVolume, v.pan, gl, gr);
  for (int k = 0; k < frames; ++k) {
    uint64_t i = uint64_t(v.position);
    // Stops when the decoder can no longer supply the current frame.
    if (!s.ensure(i)) {
      stopVoice(v);
      return;
    }
    // At the final frame, the frame is interpolated with itself.
    uint64_t j = s.ensure(i + 1) ? i + 1 : i;
    float f = float(v.position - double(i));
    const float* a = s.buffer.data() + (i - s.bufferStart) * s.channels;
    const float* b = s.buffer.data() + (j - s.bufferStart) * s.channels;
    if (stereo) {
      out[2 * k] += (a[0] + (b[0] - a[0]) * f) * gl;
      out[2 * k + 1] += (a[1] + (b[1] - a[1]) * f) * gr;
    } else {
      float m = a[0] + (b[0] - a[0]) * f;
      out[2 * k] += m * gl;
      out[2 * k + 1] += m * gr;
    }
    v.position += v.frequency / double(rate_);
    if (v.frequencySlide.active || v.volumeSlide.active || v.panSlide.active) {
      if (!advanceSlides(v)) return;
      panGains(v.volume * globalVolume, v.pan, gl, gr);
    }
  }
  // Called once per mix call, after the loop.
  s.trim(uint64_t(v.position));
}

void AudioMixer::mix(float* out, int frames) {
  if (frames <= 0) return;
  // Zeroed before locking, since every voice adds into it.
  std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
  std::lock_guard<std::mutex> lock(mutex_);
  float sampleGain = float(sampleVolume_) / 100.0f, streamGain = float(streamVolume_) / 100.0f;
  for (auto& e : samples_)
    for (Voice& v : e.second->slots)
      if (v.playing) mixSampleVoice(v, out, frames, sampleGain);
  for (auto& e : streams_)
    if (e.second->voice.playing) mixStreamVoice(e.second->voice, out, frames, streamGain);
}

void AudioMixer::reserveFrames(int frames) {
  // Only grows; it never shrinks.
  if (frames > 0 && scratch_.size() < size_t(frames) * 2) scratch_.resize(size_t(frames) * 2);
}

void AudioMixer::mixS16(int16_t* out, int frames) {
  if (frames <= 0) return;
  reserveFrames(frames);
  mix(scratch_.data(), frames);
  for (size_t i = 0; i < size_t(frames) * 2; ++i) {
    float v = scratch_[i] * 32767.0f;
    // 1.5 scales to 49150.5 and clips to 32767; -1.0 gives -32767.
    out[i] = int16_t(v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : int(std::lrint(v)));
  }
}
