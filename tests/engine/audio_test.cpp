// Audio: the mixer's output pulled directly (pitch, pan, volume, slides,
// minimum replay interval, streams that loop and fade), files that do not
// decode or are absent (fatal), sounds deleted while they play, and the muted
// run without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/FileManager.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/Sound.h"
#include "engine/SoundChannel.h"
#include "engine/SoundEmitter.h"
#include "engine/SoundStream.h"
#include "engine/TimeKeeper.h"
#include "platform/SoundDecoder.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

namespace {

constexpr int RATE = 44100;

// A clock the test moves by hand.
class AudioClock : public PlatformClock {
 public:
  int64_t counterFrequency() override { return 1000000; }
  int64_t counterValue() override { return int64_t(seconds * 1e6); }
  uint32_t milliseconds() override { return uint32_t(seconds * 1000); }
  void timerCaps(uint32_t& lo, uint32_t& hi) override { lo = hi = 1; }
  bool sleepFor(double) override { return true; }
  void sleepMs(uint32_t) override {}
  double seconds = 0.0;
};

// 16-bit values as the decoder returns them.
float quantised(float v) { return float(int16_t(std::lround(double(v) * 32767.0))) / 32768.0f; }

std::vector<float> ramp(int frames) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[size_t(i)] = float(i % 1000) / 1000.0f;
  return s;
}

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Files that no decoder takes: a wave header cut short, an Ogg page of noise.
std::vector<uint8_t> damagedWave() { return bytes(std::string("RIFF\x10\0\0\0WAVEfmt \xff\xff\xff\x7f", 20)); }
std::vector<uint8_t> damagedOgg() { return bytes(std::string("OggS") + std::string(200, '\x07')); }

double rms(const std::vector<float>& out, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(out[i]) * out[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// An engine on the dummy audio driver with an archive of synthesised sounds;
// the device is held so that only the test pulls the mixer.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string wad = dir.file("sounds.dat");
    FileManager::writeArchive(
        wad, {{"sfx/ramp.wav", bytes(makeWav16(1, RATE, ramp(RATE)))},
              {"sfx/dc.wav", bytes(makeWav16(1, RATE, std::vector<float>(RATE, 0.5f)))},
              {"sfx/stereo.wav", bytes(makeWav16(2, RATE, {0.25f, -0.5f, 0.25f, -0.5f, 0.25f, -0.5f}))},
              {"sfx/tone.ogg", bytes(makeOggVorbis(1, RATE, sineWave(1, RATE, 440.0, 0.5f, RATE / 2)))},
              {"music/loop.ogg", bytes(makeOggVorbis(2, RATE, sineWave(2, RATE, 330.0, 0.5f, RATE / 2)))}});
    new Kez();
    kez->fileManager->useWad(wad);
    delete kez->timeKeeper;
    kez->timeKeeper = new TimeKeeper(clock);
    audio = kez->audio;
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->bMute, 0);
    audio->holdDevice(true);
    mixer = &audio->getMixer();
    ASSERT_EQ(mixer->outputRate(), uint32_t(RATE));
  }
  void TearDown() override { delete kez; }

  std::vector<float> pull(int frames) {
    std::vector<float> out(size_t(frames) * 2);
    mixer->mix(out.data(), frames);
    return out;
  }
  std::string log() const { return readWholeFile(kez->logger->getPath()); }

  TempDir dir;
  ScopedEnv data{"U3_APP_DATA_PATH", dir.path().c_str()};
  AudioClock clock;
  KezAudio* audio = nullptr;
  AudioMixer* mixer = nullptr;
};

}  // namespace

TEST_F(AudioTest, PitchPanAndVolumeShapeEachOutputChannel) {
  Sound sound("sfx/ramp.wav", BASS_SAMPLE_OVER_POS, 1);
  ASSERT_NE(sound.pSample, 0u);
  EXPECT_EQ(sound.info.freq, uint32_t(RATE));
  EXPECT_TRUE(sound.info.flags & BASS_SAMPLE_MONO);
  EXPECT_NE(log().find("Sound::Sound(): \t44100 Hz, mono."), std::string::npos);
  std::vector<float> source = ramp(RATE);
  for (float& v : source) v = quantised(v);

  const struct {
    float pitch, x, volume;
    float left, right;  // gains
  } cases[] = {
      {1.0f, 0, 1.0f, 1.0f, 1.0f},      {2.0f, 0, 1.0f, 1.0f, 1.0f},     {0.5f, 0, 1.0f, 1.0f, 1.0f},
      {1.0f, 400, 1.0f, 0.0f, 1.0f},    {1.0f, 900, 1.0f, 0.0f, 1.0f},   {1.0f, -400, 1.0f, 1.0f, 0.0f},
      {1.0f, 200, 1.0f, 0.5f, 1.0f},    {1.0f, -100, 0.5f, 0.5f, 0.375f}, {1.25f, 0, 0.3f, 0.3f, 0.3f},
  };
  for (const auto& c : cases) {
    SoundChannel channel(&sound);
    channel.setFrequency(c.pitch, false);
    channel.setPanFromScreenX(Vector3(c.x, 0, 0));
    channel.setVolume(c.volume);
    channel.play();
    std::vector<float> out = pull(600);
    for (int k = 0; k < 600; k += 37) {
      double pos = k * double(int(RATE * c.pitch)) / RATE;
      size_t i = size_t(pos);
      float f = float(pos - double(i));
      float expected = source[i] + (source[i + 1] - source[i]) * f;
      EXPECT_NEAR(out[size_t(2 * k)], expected * c.left, 1e-5) << c.pitch << " " << c.x << " frame " << k;
      EXPECT_NEAR(out[size_t(2 * k + 1)], expected * c.right, 1e-5) << c.pitch << " " << c.x << " frame " << k;
    }
    channel.stop();
  }

  // The global sample volume scales every sample channel.
  audio->setSampleVolume(0.5f);
  sound.play();
  std::vector<float> out = pull(100);
  EXPECT_NEAR(out[2 * 99], source[99] * 0.5f, 1e-5);
}

TEST_F(AudioTest, StereoSamplesKeepTheirSidesAndOggSamplesDecode) {
  Sound stereo("sfx/stereo.wav", 0, 1);
  EXPECT_FALSE(stereo.info.flags & BASS_SAMPLE_MONO);
  EXPECT_NE(log().find("\t44100 Hz, stereo."), std::string::npos);
  stereo.play();
  std::vector<float> out = pull(4);
  EXPECT_NEAR(out[0], quantised(0.25f), 1e-6);
  EXPECT_NEAR(out[1], quantised(-0.5f), 1e-6);
  // A sample without loop ends and its slot stops.
  EXPECT_EQ(out[6], 0.0f);
  EXPECT_EQ(mixer->playingCount(), 0);

  Sound tone("sfx/tone.ogg", 0, 1);
  ASSERT_NE(tone.pSample, 0u);
  EXPECT_EQ(tone.info.freq, uint32_t(RATE));
  tone.play();
  out = pull(RATE / 4);
  EXPECT_NEAR(rms(out, 0, out.size()), 0.5 / std::sqrt(2.0), 0.05);
}

TEST_F(AudioTest, VolumeSlideReachesItsTargetInTheGivenTime) {
  Sound dc("sfx/dc.wav", 0, 2);
  SoundChannel channel(&dc);
  channel.play();
  channel.slideVolume(0.1, 0.5f);  // 4410 frames
  std::vector<float> out = pull(4410 + 10);
  EXPECT_NEAR(out[0], 0.5f, 1e-6);
  EXPECT_NEAR(out[2 * 2205], 0.5f * 0.75f, 1e-4);
  EXPECT_GT(out[2 * 4409], 0.25f);
  EXPECT_NEAR(out[2 * 4410], 0.25f, 1e-6);
  EXPECT_NEAR(out[2 * 4419 + 1], 0.25f, 1e-6);

  // A slide to 0.01 keeps the channel running, at volume 1 of 100.
  channel.slideVolume(0.01, 0.01f);
  out = pull(441 + 10);
  EXPECT_NEAR(out[2 * 450], 0.5f * 0.01f, 1e-6);
  EXPECT_EQ(mixer->playingCount(), 1);

  // A slide to exactly 0 ends the playback when it arrives.
  channel.setVolume(1.0f);
  channel.slideVolume(0.05, 0.0f);
  out = pull(2205 + 10);
  EXPECT_GT(out[2 * 2204], 0.0f);
  EXPECT_EQ(out[2 * 2205], 0.0f);
  EXPECT_EQ(mixer->playingCount(), 0);

  // A frequency slide: twice the speed after 0.1 s.
  SoundChannel faster(&dc);
  faster.play();
  faster.slideFrequency(2.0f, 0.1);
  pull(4410);
  float frequency = 0;
  ASSERT_TRUE(mixer->channelGetAttributes(faster.channel, &frequency, nullptr, nullptr));
  EXPECT_FLOAT_EQ(frequency, 2.0f * RATE);
}

TEST_F(AudioTest, SecondPlayWithinTheMinimumIntervalIsRefused) {
  Sound pop("sfx/dc.wav", BASS_SAMPLE_OVER_POS, 3);
  pop.minInterval = 0.025;
  clock.seconds = 1.0;
  pop.play();
  EXPECT_EQ(mixer->playingCount(), 1);
  clock.seconds = 1.02;
  pop.play();
  EXPECT_EQ(mixer->playingCount(), 1);
  clock.seconds = 1.03;
  pop.play();
  EXPECT_EQ(mixer->playingCount(), 2);

  // Interval 0: every play starts; with all three slots busy the one played
  // longest is taken over.
  Sound any("sfx/dc.wav", BASS_SAMPLE_OVER_POS, 3);
  for (int i = 0; i < 5; ++i) any.play();
  EXPECT_EQ(mixer->playingCount(), 5);
  // Without a takeover flag a fourth playback finds no slot.
  Sound plain("sfx/dc.wav", 0, 1);
  plain.play();
  SoundChannel refused(&plain);
  EXPECT_EQ(refused.channel, 0u);
  EXPECT_EQ(mixer->errorCode(), BASS_ERROR_NOCHAN);
  refused.play();  // harmless
  EXPECT_EQ(mixer->playingCount(), 6);
}

TEST_F(AudioTest, MusicLoopsFadesAndStops) {
  SoundStream music("music/loop.ogg", BASS_SAMPLE_LOOP);
  ASSERT_NE(music.pStream, 0u);
  EXPECT_TRUE(music.isStopped());
  audio->setMusic(&music);
  EXPECT_EQ(audio->currentMusic, &music);
  EXPECT_FALSE(music.isStopped());
  // Three times the file's length: still playing, still loud.
  std::vector<float> out = pull(3 * RATE / 2);
  EXPECT_FALSE(music.isStopped());
  EXPECT_NEAR(rms(out, out.size() - RATE / 2, out.size()), 0.5 / std::sqrt(2.0), 0.05);
  // Playing a playing stream leaves it alone.
  music.play();
  EXPECT_FALSE(music.isStopped());

  audio->fadeOutMusic(0.5);
  EXPECT_EQ(audio->currentMusic, nullptr);
  audio->fadeOutMusic(0.5);  // a second fade does nothing
  out = pull(RATE / 4);
  double early = rms(out, 0, 2 * 2205), late = rms(out, out.size() - 2 * 2205, out.size());
  EXPECT_LT(late, early * 0.7);
  EXPECT_GT(late, 0.05);
  out = pull(RATE / 4 + 100);
  EXPECT_TRUE(music.isStopped());
  EXPECT_EQ(rms(out, out.size() - 200, out.size()), 0.0);

  // setMusic again restarts it from the beginning; null stops it.
  audio->setMusic(&music);
  EXPECT_FALSE(music.isStopped());
  audio->setMusic(nullptr);
  EXPECT_TRUE(music.isStopped());

  // Without the loop flag a stream ends by itself.
  SoundStream once("music/loop.ogg", 0);
  once.play();
  pull(RATE / 2 + 2048);
  EXPECT_TRUE(once.isStopped());
}

TEST_F(AudioTest, EmitterCrossfadesAndIsSilentOnTheServer) {
  Sound a("sfx/dc.wav", 0, 2), b("sfx/ramp.wav", 0, 2);
  SoundEmitter emitter;
  emitter.play(&a, Vector3(0, 0, 0), 0.0f, 0.0);
  emitter.play(&b, Vector3(0, 0, 0), 0.0f, 0.1);
  EXPECT_EQ(emitter.getSound(), &b);
  EXPECT_EQ(mixer->playingCount(), 2);
  std::vector<float> out = pull(RATE / 4 + 1);
  // The old channel faded out over 0.25 s while the new one faded in.
  EXPECT_EQ(mixer->playingCount(), 1);
  EXPECT_NEAR(out[0], 0.5f, 1e-4);
  emitter.stop(0.0);
  EXPECT_EQ(emitter.getSound(), nullptr);
  EXPECT_EQ(mixer->playingCount(), 0);

  struct ServerRole : SoundEmitter::Role {
    bool isServer() const override { return true; }
    bool getExecutesOnServer() const override { return true; }
    void setExecutesOnServer(bool) override {}
  };
  static ServerRole server;
  SoundEmitter::currentRole = []() -> SoundEmitter::Role* { return &server; };
  emitter.play(&a, Vector3(0, 0, 0), 0.0f, 0.0);
  SoundEmitter::currentRole = nullptr;
  EXPECT_EQ(emitter.getSound(), nullptr);
  EXPECT_EQ(mixer->playingCount(), 0);
}

// A looping sound stops with its emitter, whether or not a role is current
// (a weapon dropped at a level change, or a world torn down after its game).
TEST_F(AudioTest, ALoopEndsWithItsEmitterWithOrWithoutARole) {
  Sound loop("sfx/dc.wav", BASS_SAMPLE_OVER_POS | BASS_SAMPLE_LOOP, 2);
  struct ClientRole : SoundEmitter::Role {
    bool isServer() const override { return false; }
    bool getExecutesOnServer() const override { return flag; }
    void setExecutesOnServer(bool v) override { flag = v; }
    bool flag = true;
  };
  static ClientRole client;
  for (bool withRole : {false, true}) {
    SCOPED_TRACE(withRole);
    SoundEmitter::Role* (*toClient)() = []() -> SoundEmitter::Role* { return &client; };
    SoundEmitter::currentRole = withRole ? toClient : nullptr;
    {
      SoundEmitter emitter;
      emitter.play(&loop, Vector3(0, 0, 0), 0.0f, 0.0);
      EXPECT_EQ(mixer->playingCount(), 1);
      // Twice the sample's length: the loop plays on.
      pull(2 * RATE);
      EXPECT_EQ(mixer->playingCount(), 1);
    }
    SoundEmitter::currentRole = nullptr;
    // Faded out over a quarter second, then silent for good.
    pull(RATE / 4 + 100);
    EXPECT_EQ(mixer->playingCount(), 0);
    std::vector<float> out = pull(RATE);
    EXPECT_EQ(rms(out, 0, out.size()), 0.0);
    EXPECT_TRUE(client.flag);
  }
}

// A sound or music file of the game's data that does not decode stops the
// game with the library's error and the failed call; one that is absent stops
// it in the file manager, muted or not. Each engine starts in the child.
TEST(AudioDeathTest, UndecodableAndAbsentFilesAreFatal) {
  const struct {
    const char* file;
    bool music;
    bool muted;
    const char* report;
  } cases[] = {
      {"sfx/garbage.wav", false, false,
       "Error: BASS_ERROR_FILEFORM\n Statement: pSample=BASS_SampleLoad( true, f.pData, 0, f.size, maxPlaybacks, "
       "flags | BASS_SAMPLE_VAM )\n Function: Sound::Sound()\n File: engine/Sound.cpp\n Line: "},
      {"sfx/empty.wav", false, false, "Error: BASS_ERROR_ILLPARAM\n Statement: pSample=BASS_SampleLoad("},
      {"music/garbage.ogg", true, false,
       "Error: BASS_ERROR_FILEFORM\n Statement: pStream=BASS_StreamCreateFile( true, f.pData, 0, f.size, flags)\n "
       "Function: SoundStream::SoundStream()\n File: engine/SoundStream.cpp\n Line: "},
      {"sfx/absent.wav", false, true, "Error: File 'sfx/absent.wav' does not exist.\n Function: FileManager::verifyFileWad()"},
      {"music/absent.ogg", true, false,
       "Error: File 'music/absent.ogg' does not exist.\n Function: FileManager::verifyFileWad()"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Where the death test's child leaves its crash log.
    TempDir dir("fatal-sound-" + std::to_string(&c - cases));
    ScopedEnv data("U3_APP_DATA_PATH", dir.path().c_str());
    ScopedEnv driver("SDL_AUDIODRIVER", c.muted ? "no-such-driver" : "dummy");
    std::string wad = dir.file("sounds.dat");
    FileManager::writeArchive(
        wad, {{"sfx/garbage.wav", damagedWave()}, {"sfx/empty.wav", {}}, {"music/garbage.ogg", damagedOgg()}});
    EXPECT_EXIT(
        {
          std::filesystem::current_path(dir.path());
          new Kez();
          kez->fileManager->useWad(wad);
          if (kez->audio->bMute != (c.muted ? 1 : 0)) std::exit(3);
          if (c.music) new SoundStream(c.file, BASS_SAMPLE_LOOP);
          else new Sound(c.file, 0, 1);
          std::exit(4);
        },
        ::testing::ExitedWithCode(255), "");
    // The log ends its lines, those inside a message too, with CR LF.
    std::string crash = readWholeFile(dir.path() + "/3.51/crash.Qmxdemo.log");
    std::erase(crash, '\r');
    EXPECT_NE(crash.find(c.report), std::string::npos) << crash;
    EXPECT_NE(crash.find("ErrorManager::error(): Forced exit."), std::string::npos);
  }
}

TEST_F(AudioTest, DeletingASoundWhileItPlaysStopsItSafely) {
  // With the device running: its thread mixes while the sound goes away.
  audio->holdDevice(false);
  auto* sound = new Sound("sfx/dc.wav", BASS_SAMPLE_LOOP, 1);
  auto* music = new SoundStream("music/loop.ogg", BASS_SAMPLE_LOOP);
  sound->play();
  audio->setMusic(music);
  SDL_Delay(30);
  delete sound;
  delete music;
  EXPECT_EQ(audio->currentMusic, nullptr);
  SDL_Delay(30);
  audio->holdDevice(true);
  EXPECT_EQ(mixer->playingCount(), 0);
  std::vector<float> out = pull(64);
  EXPECT_EQ(rms(out, 0, out.size()), 0.0);
}

TEST(AudioDevice, NoDeviceMeansAMutedRunWithoutError) {
  TempDir dir;
  ScopedEnv data("U3_APP_DATA_PATH", dir.path().c_str());
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  std::string wad = dir.file("sounds.dat");
  FileManager::writeArchive(wad, {{"sfx/dc.wav", bytes(makeWav16(1, RATE, std::vector<float>(100, 0.5f)))},
                                  {"music/m.ogg", bytes(makeOggVorbis(1, RATE, sineWave(1, RATE, 300, 0.5f, 4000)))},
                                  {"sfx/garbage.wav", damagedWave()},
                                  {"music/garbage.ogg", damagedOgg()}});
  new Kez();
  kez->fileManager->useWad(wad);
  ASSERT_NE(kez->audio, nullptr);
  EXPECT_EQ(kez->audio->bMute, 1);
  {
    Sound sound("sfx/dc.wav", 0, 1);
    EXPECT_EQ(sound.pSample, 0u);
    sound.play();
    SoundStream music("music/m.ogg", BASS_SAMPLE_LOOP);
    EXPECT_EQ(music.pStream, 0u);
    // Files are read but never decoded: one that would not decode is no fault here.
    Sound damaged("sfx/garbage.wav", 0, 1);
    SoundStream damagedMusic("music/garbage.ogg", BASS_SAMPLE_LOOP);
    EXPECT_EQ(damaged.pSample, 0u);
    EXPECT_EQ(damagedMusic.pStream, 0u);
    kez->audio->setMusic(&music);
    kez->audio->fadeOutMusic(1.0);
    kez->audio->setSampleVolume(0.5f);
    kez->audio->restart();
  }
  std::string path = kez->logger->getPath();
  delete kez;
  std::string text = readWholeFile(path);
  EXPECT_NE(text.find("KezAudio::KezAudio(): Attempting to initialize device -1..."), std::string::npos);
  EXPECT_NE(text.find("KezAudio::KezAudio(): ... failed with 'BASS_ERROR_DRIVER'"), std::string::npos);
  EXPECT_NE(text.find("KezAudio::KezAudio(): Could not initialize any audio devices. Continuing without sound."),
            std::string::npos);
  EXPECT_NE(text.find("KezAudio::KezAudio(): Attempting to initialize device 0 (mute)..."), std::string::npos);
  EXPECT_NE(text.find("Sound::Sound(): Loading sound file 'sfx/dc.wav'."), std::string::npos);
  EXPECT_EQ(text.find(" Hz, mono."), std::string::npos);
  EXPECT_EQ(text.find("Creating stream for"), std::string::npos);
  EXPECT_NE(text.find("Done. Clean exit."), std::string::npos);
}

TEST(AudioDevice, ErrorNames) {
  EXPECT_EQ(KezAudio::getBASSErrorString(0), "BASS_OK");
  EXPECT_EQ(KezAudio::getBASSErrorString(18), "BASS_ERROR_NOCHAN");
  EXPECT_EQ(KezAudio::getBASSErrorString(42), "BASS_ERROR_SPEAKER");
  EXPECT_EQ(KezAudio::getBASSErrorString(-1), "BASS_ERROR_UNKNOWN");
  EXPECT_EXIT(KezAudio::getBASSErrorString(10), ::testing::ExitedWithCode(255), "Unknown BASS error: 0000000a");
}

TEST(SoundDecoder, WaveFormsAndDamage) {
  std::string wav = makeWav16(2, 22050, {0.5f, -0.5f, 0.25f, -0.25f});
  SoundDecoder::DecodedSound s;
  std::string error;
  ASSERT_TRUE(SoundDecoder::decode(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), s, error)) << error;
  EXPECT_EQ(s.frequency, 22050u);
  EXPECT_EQ(s.channels, 2u);
  EXPECT_EQ(s.frameCount(), 2u);

  // A data chunk that claims more than the file holds is read as far as it goes.
  std::string cut = wav.substr(0, wav.size() - 4);
  ASSERT_TRUE(SoundDecoder::decode(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), s, error));
  EXPECT_EQ(s.frameCount(), 1u);

  // 8-bit unsigned mono.
  std::string eight = wav;
  eight[22] = 1;                       // channels
  eight[32] = 1;                       // block align
  eight[34] = 8;                       // bits
  ASSERT_TRUE(SoundDecoder::decode(reinterpret_cast<const uint8_t*>(eight.data()), eight.size(), s, error));
  EXPECT_EQ(s.channels, 1u);
  EXPECT_EQ(s.frameCount(), 8u);

  const std::string broken[] = {
      "", "RIFF", "RIFF\0\0\0\0WAVE", wav.substr(0, 40),
      std::string(wav).replace(22, 1, "\x05"),  // five channels
      std::string(wav).replace(34, 1, "\x0c"),  // 12 bits
      std::string(wav).replace(24, 4, std::string("\0\0\0\0", 4)),  // rate 0
      "OggS but not really",
  };
  for (const std::string& b : broken) {
    EXPECT_FALSE(SoundDecoder::decode(reinterpret_cast<const uint8_t*>(b.data()), b.size(), s, error)) << b.size();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(s.frameCount(), 0u);
  }
}
