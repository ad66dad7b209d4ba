#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/SoundDecoder.h"

// Result codes and flags of the audio library the engine was written for.
enum : int {
  BASS_OK = 0, BASS_ERROR_MEM = 1, BASS_ERROR_FILEOPEN = 2, BASS_ERROR_DRIVER = 3, BASS_ERROR_BUFLOST = 4,
  BASS_ERROR_HANDLE = 5, BASS_ERROR_FORMAT = 6, BASS_ERROR_POSITION = 7, BASS_ERROR_INIT = 8,
  BASS_ERROR_START = 9, BASS_ERROR_ALREADY = 14, BASS_ERROR_NOPAUSE = 16, BASS_ERROR_NOCHAN = 18,
  BASS_ERROR_ILLTYPE = 19, BASS_ERROR_ILLPARAM = 20, BASS_ERROR_NO3D = 21, BASS_ERROR_NOEAX = 22,
  BASS_ERROR_DEVICE = 23, BASS_ERROR_NOPLAY = 24, BASS_ERROR_FREQ = 25, BASS_ERROR_NOTFILE = 27,
  BASS_ERROR_NOHW = 29, BASS_ERROR_EMPTY = 31, BASS_ERROR_NONET = 32, BASS_ERROR_CREATE = 33,
  BASS_ERROR_NOFX = 34, BASS_ERROR_PLAYING = 35, BASS_ERROR_NOTAVAIL = 37, BASS_ERROR_DECODE = 38,
  BASS_ERROR_DX = 39, BASS_ERROR_TIMEOUT = 40, BASS_ERROR_FILEFORM = 41, BASS_ERROR_SPEAKER = 42,
  BASS_ERROR_UNKNOWN = -1,
};
enum : uint32_t {
  BASS_SAMPLE_8BITS = 1, BASS_SAMPLE_MONO = 2, BASS_SAMPLE_LOOP = 4, BASS_SAMPLE_3D = 8,
  BASS_SAMPLE_SOFTWARE = 16, BASS_SAMPLE_VAM = 64, BASS_SAMPLE_FLOAT = 256,
  BASS_SAMPLE_OVER_VOL = 0x10000, BASS_SAMPLE_OVER_POS = 0x20000, BASS_SAMPLE_OVER_DIST = 0x30000,
  BASS_DEVICE_3D = 4,
};
enum : int { BASS_ACTIVE_STOPPED = 0, BASS_ACTIVE_PLAYING = 1 };

// Our software mixer: samples decoded whole into memory, streams decoded as
// they play, and channels (one playback of a sample, or a stream) with
// frequency, volume and pan, linear slides over time and stop. Output is
// interleaved stereo at a fixed rate, pulled by the audio device's thread or
// directly by a caller.
//
// Handles are numbers that are never reused, so an old handle (a channel whose
// slot went to a newer playback, a freed sample) is refused with
// BASS_ERROR_HANDLE instead of reaching someone else's sound. One mutex guards
// every voice; sample files are decoded before it is taken. Methods other
// than `mix` and the `mixS16` device entry belong to one thread, which reads
// `errorCode`.
//
// The device's thread mixes under that mutex. There mixS16 first grows its
// mixing buffer when the device asks for more frames than the buffer holds
// (see reserveFrames), and a playing stream is decoded as it plays: the
// decoder and the stream's buffer of decoded frames allocate on that
// thread. Mixing samples allocates nothing else there.
class AudioMixer {
 public:
  // Attribute values that leave a setting as it is, and the volume of a
  // slide that ends in silence and stops the channel.
  static constexpr int KEEP_FREQUENCY = -1, KEEP_VOLUME = -1, KEEP_PAN = -101, SLIDE_TO_STOP = -2;
  // Playing channels at once; further starts are refused.
  static constexpr int MAX_PLAYING = 512;
  static constexpr uint32_t VERSION = 0x01000000;

  struct SampleInfo {
    uint32_t freq = 0;     // default frequency, Hz
    int32_t volume = 100;  // default volume, 0-100
    int32_t pan = 0;       // default pan, -100..100
    uint32_t flags = 0;    // load flags, plus BASS_SAMPLE_MONO for a mono sample
    uint32_t length = 0;   // bytes of the decoded data at its original resolution
    uint32_t max = 0;      // simultaneous playbacks
    uint32_t origres = 0;  // bits per sample of the file
    uint32_t chans = 0;    // channels of the file
  };

  // Seconds as the whole milliseconds a slide takes: 0 for none or less, and
  // at most a day.
  static uint32_t millisecondsOf(double seconds);

  explicit AudioMixer(uint32_t outputRate);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  uint32_t outputRate() const { return rate_; }
  // The code of the last failed call on the owning thread (BASS_OK after success).
  int errorCode() const { return error_; }

  // A sample from a whole WAVE or Ogg Vorbis file (copied), with up to `max`
  // playbacks at once; 0 on failure (BASS_ERROR_FILEFORM, BASS_ERROR_ILLPARAM).
  uint32_t sampleLoad(const void* data, uint32_t size, uint32_t max, uint32_t flags);
  // The same from an already decoded sound (the bytes' decoding failed or
  // succeeded elsewhere).
  uint32_t sampleCreate(SoundDecoder::DecodedSound&& sound, uint32_t max, uint32_t flags);
  bool sampleGetInfo(uint32_t sample, SampleInfo& info);
  // Frees the sample; its playing channels stop.
  bool sampleFree(uint32_t sample);
  // A channel of the sample in a playback slot: a free slot, else the slot
  // that the sample's flags let it take over (longest played for OVER_POS and
  // OVER_DIST, quietest for OVER_VOL); 0 with BASS_ERROR_NOCHAN when every slot
  // plays and the flags allow no takeover. The channel is stopped, at the
  // sample's default frequency, full volume and centred.
  uint32_t sampleGetChannel(uint32_t sample);

  // A stream of an Ogg Vorbis file (copied); BASS_SAMPLE_LOOP loops it. 0 on
  // failure (BASS_ERROR_FILEFORM).
  uint32_t streamCreate(const void* data, uint32_t size, uint32_t flags);
  bool streamFree(uint32_t stream);

  // Starts a channel (from the beginning with `restart`, or when it had ended).
  bool channelPlay(uint32_t channel, bool restart);
  bool channelStop(uint32_t channel);
  int channelIsActive(uint32_t channel);
  // Frequency in Hz (0 = the default; kept within 100..200000), volume 0-100,
  // pan -100..100 (values beyond are clamped); KEEP_* leave one unchanged. A
  // value set ends a slide of that attribute.
  bool channelSetAttributes(uint32_t channel, int freq, int volume, int pan);
  // Moves the attributes linearly to the targets over `ms` milliseconds of
  // output; SLIDE_TO_STOP as volume slides to silence and then stops.
  bool channelSlideAttributes(uint32_t channel, int freq, int volume, int pan, uint32_t ms);
  // The current attributes (volume and pan as fractions, -1..1 pan).
  bool channelGetAttributes(uint32_t channel, float* freq, float* volume, float* pan);

  // Global volumes 0-100 of sample channels and of streams (clamped).
  void setSampleVolume(int volume);
  void setStreamVolume(int volume);
  int sampleVolume() const { return sampleVolume_; }
  int streamVolume() const { return streamVolume_; }
  // Stops every channel.
  void stopAll();
  int playingCount();
  // Looping sample channels that play on and are not fading out to a stop.
  int loopingCount();

  // Mixes `frames` frames of interleaved stereo into `out` (overwritten).
  void mix(float* out, int frames);
  // The same as 16-bit samples, clipped: the device's entry.
  void mixS16(int16_t* out, int frames);
  // Grows mixS16's mixing buffer to `frames` frames when it is smaller.
  // mixS16 calls it for every call's frames, on the calling thread (the
  // device's thread), without the mutex: it allocates there whenever a call
  // asks for more frames than the buffer holds. The audio output calls it
  // with the device's buffer size before the device starts, so that calls of
  // up to that size find the room made and allocate nothing. Only one
  // thread at a time may call it or mixS16.
  void reserveFrames(int frames);

 private:
  struct StreamEntry;
  struct Slide {
    bool active = false;
    double step = 0.0;      // change per output frame
    double target = 0.0;
    uint64_t remaining = 0;  // output frames left
  };
  struct Voice {
    uint32_t handle = 0;
    bool playing = false;
    bool isStream = false;
    bool loop = false;
    bool stopAtSlideEnd = false;
    double position = 0.0;  // source frames
    double frequency = 0.0;
    double volume = 1.0;  // 0..1
    double pan = 0.0;     // -1..1
    Slide frequencySlide, volumeSlide, panSlide;
    std::shared_ptr<const SoundDecoder::DecodedSound> sound;  // samples
    StreamEntry* stream = nullptr;                            // streams
  };
  struct SampleEntry {
    std::shared_ptr<const SoundDecoder::DecodedSound> sound;
    uint32_t flags = 0;
    uint32_t origres = 0;
    std::vector<Voice> slots;
  };

  uint32_t fail(int code);
  uint32_t newHandle();
  Voice* findChannel(uint32_t handle);
  void resetVoice(Voice& v, double frequency);
  void startSlide(Slide& s, double from, double to, uint64_t frames);
  void stopVoice(Voice& v);
  void mixSampleVoice(Voice& v, float* out, int frames, float globalVolume);
  void mixStreamVoice(Voice& v, float* out, int frames, float globalVolume);
  bool advanceSlides(Voice& v);
  int countPlaying() const;

  const uint32_t rate_;
  std::mutex mutex_;
  uint32_t nextHandle_ = 1;
  int error_ = BASS_OK;
  int sampleVolume_ = 100, streamVolume_ = 100;
  std::unordered_map<uint32_t, std::unique_ptr<SampleEntry>> samples_;
  std::unordered_map<uint32_t, std::unique_ptr<StreamEntry>> streams_;
  std::unordered_map<uint32_t, Voice*> channels_;
  std::vector<float> scratch_;
};
