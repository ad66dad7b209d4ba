// The game's sequencer going away silences whatever of the game still plays
// (the audio output starts afresh) and leaves the output running.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/FileManager.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/Sound.h"
#include "game/play/GameController.h"
#include "platform/AudioMixer.h"
#include "support/SoundFiles.h"
#include "support/TempDir.h"

namespace {
double loudness(AudioMixer& mixer) {
  std::vector<float> out(200);
  mixer.mix(out.data(), 100);
  double sum = 0;
  for (float v : out) sum += double(v) * v;
  return std::sqrt(sum / double(out.size()));
}
}  // namespace

TEST(GameControllerAudio, DestroyingTheSequencerStopsEverySound) {
  TempDir dir;
  ScopedEnv data("U3_APP_DATA_PATH", dir.path().c_str());
  const std::string wad = dir.file("sounds.dat");
  const std::string dc = makeWav16(1, 44100, std::vector<float>(44100, 0.5f));
  FileManager::writeArchive(wad, {{"sfx/dc.wav", std::vector<uint8_t>(dc.begin(), dc.end())}});
  new Kez();
  kez->fileManager->useWad(wad);
  ASSERT_NE(kez->audio, nullptr);
  ASSERT_EQ(kez->audio->bMute, 0);  // the dummy output of the tests
  kez->audio->holdDevice(true);  // only the test pulls the mixer
  AudioMixer& mixer = kez->audio->getMixer();
  {
    Sound sound("sfx/dc.wav", 0, 1);
    ASSERT_NE(sound.pSample, 0u);
    sound.play();
    EXPECT_GT(loudness(mixer), 0.1);
    delete new GameController();
    EXPECT_EQ(loudness(mixer), 0.0);
    sound.play();
    EXPECT_GT(loudness(mixer), 0.1);
  }
  kez->audio->holdDevice(false);
  delete kez;
}
