// The settings sections of the engine's devices ("KezGraphics", "KezInput",
// "KezAudio"): a first run fills each with its defaults, stored values are
// honoured and written back, values the device cannot use fall back to the
// default with a log line, and the video options and the output rate are
// stored for the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "support/DefaultSettings.h"
#include "support/LiveEngine.h"

namespace {

// Binary mode keeps the "\r\n" line ends of the test strings as written. The temporary stream is
// closed at the end of the statement, so the text is on disk before the engine reads the settings.
void writeSettings(const LiveEngine& engine, const std::string& text) {
  std::ofstream(engine.settingsPath(), std::ios::binary) << text;
}

// The line must have a "\n" before it and "\r\n" after it, so only a whole line matches. "bpp=32"
// cannot match inside "textureBPP=32". A line at the very start of the file has no "\n" before it
// and is never found, but key lines always follow their section header.
bool fileHasLine(const LiveEngine& engine, const std::string& line) {
  return readWholeFile(engine.settingsPath()).find("\n" + line + "\r\n") != std::string::npos;
}

// Scans every log line so far and stops at the first one that starts with the prefix. An empty log
// gives false.
bool logHasPrefix(const LiveEngine& engine, const std::string& prefix) {
  for (const std::string& l : engine.logLines())
    if (l.starts_with(prefix)) return true;
  return false;
}

// The graphics part made anew from the settings text `text`, in a running
// engine; returns the log lines written meanwhile.
std::vector<std::string> newGraphics(const LiveEngine& engine, const std::string& text) {
  // Counting the log lines first lets the function return only the lines that the rebuilt graphics
  // part writes. For example, 12 lines before and 14 after gives back the last 2.
  size_t before = engine.logLines().size();
  writeSettings(engine, text);
  // The result of new is not kept. The tests then read the fresh object through kez->pKezGraphics,
  // so they rely on its constructor placing itself there.
  delete kez->pKezGraphics;
  new KezGraphics();
  std::vector<std::string> lines = engine.logLines();
  return {lines.begin() + std::ptrdiff_t(before), lines.end()};
}

// Same test as logHasPrefix, but over a given slice of lines such as the one newGraphics returns.
bool hasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

}  // namespace

TEST(DeviceSettings, AFirstRunFillsEverySectionWithItsDefaults) {
  // No settings are written before start(), so this is a first run and the engine must create the
  // file itself.
  LiveEngine engine;
  engine.start();
  // Only checks that each default section's text appears somewhere in the file, not where.
  std::string file = readWholeFile(engine.settingsPath());
  for (const char* section : {DEFAULT_GRAPHICS_SECTION, DEFAULT_INPUT_SECTION, DEFAULT_AUDIO_SECTION})
    EXPECT_NE(file.find(section), std::string::npos) << section;

  const KezGraphics& g = *kez->pKezGraphics;
  EXPECT_EQ(g.fovWidth, 800);
  EXPECT_EQ(g.fovHeight, 600);
  EXPECT_EQ(g.screenWidth, 800);
  EXPECT_EQ(g.screenHeight, 600);
  EXPECT_EQ(g.bpp, 32);
  EXPECT_EQ(g.textureBPP, 32);
  // 0.75 is 600 / 800, the default fovHeight over fovWidth. This is the same ratio the next test
  // checks after every rebuild.
  EXPECT_EQ(g.aspectRatio, 0.75f);
  EXPECT_EQ(g.texelAlignment[0], 0.5f);
  EXPECT_EQ(g.texelAlignment[1], -0.5f);
  EXPECT_EQ(g.texelAlignment[2], 0.0f);
  EXPECT_EQ(g.bFullScreen, 1);
  EXPECT_EQ(g.bBackfaceClip, 0);
  EXPECT_EQ(g.bAlphaBlend, 1);
  EXPECT_EQ(g.bAlphaTest, 1);
  EXPECT_EQ(g.bBilinearFilter, 1);
  EXPECT_EQ(g.bUseVSync, 0);
  EXPECT_EQ(g.bDither, 0);
  EXPECT_EQ(g.bEnableFontCache, 1);
  EXPECT_EQ(g.bBrokenAlphaOp, 0);
  EXPECT_EQ(g.bTFACTORSupport, 0);
  EXPECT_EQ(g.bSimulate256x256TextureHW, 1);
  EXPECT_EQ(g.backBufferCount, 1);
  EXPECT_EQ(g.preferredDeviceType, 0);

  const KezInput& in = *kez->input;
  EXPECT_EQ(in.bTrackKeyboard, 1);
  EXPECT_EQ(in.bTrackMouse, 1);
  EXPECT_EQ(in.bTrackJoystick, 1);
  EXPECT_EQ(in.joystickDeadZone, 0.2);

  const KezAudio& a = *kez->audio;
  EXPECT_EQ(a.bMute, 0);
  EXPECT_EQ(a.frequency, 44100);
  EXPECT_EQ(a.channels, 32);
  // With every value at its default, no "Setting ..." fallback line may appear.
  EXPECT_FALSE(logHasPrefix(engine, "KezGraphics::KezGraphics(): Setting "));
}

TEST(DeviceSettings, GraphicsNumbersOutsideWhatTheDisplayTakesFallBack) {
  // Maps a key name to a pointer-to-member so that one table of cases can check any integer field
  // by name.
  const std::map<std::string, int32_t KezGraphics::*> fields = {
      {"fovWidth", &KezGraphics::fovWidth},
      {"fovHeight", &KezGraphics::fovHeight},
      {"screenWidth", &KezGraphics::screenWidth},
      {"screenHeight", &KezGraphics::screenHeight},
      {"bpp", &KezGraphics::bpp},
      {"textureBPP", &KezGraphics::textureBPP},
      {"backBufferCount", &KezGraphics::backBufferCount},
      {"preferredDeviceType", &KezGraphics::preferredDeviceType}};
  struct Case {
    const char* key;
    const char* stored;
    int32_t expected;
    const char* logged;  // the start of the log line, or null when none is wanted
  } cases[] = {
      {"fovWidth", "1024", 1024, nullptr},
      {"fovWidth", "0", 800, "Setting KezGraphics.fovWidth: 0 is outside 1..1048576; using 800."},
      {"fovWidth", "-800", 800, "Setting KezGraphics.fovWidth: -800 is outside"},
      {"fovHeight", "0", 600, "Setting KezGraphics.fovHeight: 0 is outside"},
      {"screenWidth", "640", 640, nullptr},
      {"screenWidth", "0", 800, "Setting KezGraphics.screenWidth: 0 is outside 1..16384; using 800."},
      {"screenHeight", "100000", 600, "Setting KezGraphics.screenHeight: 100000 is outside"},
      {"bpp", "16", 16, nullptr},
      {"bpp", "deep", 32, "Setting KezGraphics.bpp: 'deep' is not a number; using 32."},
      {"textureBPP", "16", 16, nullptr},
      {"backBufferCount", "2", 2, nullptr},
      {"preferredDeviceType", "3", 3, nullptr},
      {"preferredDeviceType", "4", 0, "Setting KezGraphics.preferredDeviceType: 4 is outside 0..3; using 0."},
      {"preferredDeviceType", "-1", 0, "Setting KezGraphics.preferredDeviceType: -1 is outside 0..3; using 0."},
  };
  // One engine serves all cases. Each case rebuilds only the graphics part from a section holding
  // a single key, so every other key takes its default.
  LiveEngine engine;
  engine.start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    std::vector<std::string> log =
        newGraphics(engine, std::string("[KezGraphics]\r\n") + c.key + "=" + c.stored + "\r\n");
    const KezGraphics& g = *kez->pKezGraphics;
    // fields.at throws for a key missing from the map, so every case's key must be listed in
    // fields.
    EXPECT_EQ(g.*fields.at(c.key), c.expected);
    // The ratio is recomputed from whatever field of view was accepted. For example, fovWidth=1024
    // with the default height gives 600 / 1024 = 0.5859375.
    EXPECT_EQ(g.aspectRatio, float(g.fovHeight) / float(g.fovWidth));
    // With no log wanted, this asserts that no "Setting " line appeared at all, not just none for
    // this key.
    if (c.logged) {
      EXPECT_TRUE(hasPrefix(log, std::string("KezGraphics::KezGraphics(): ") + c.logged));
    } else {
      EXPECT_FALSE(hasPrefix(log, "KezGraphics::KezGraphics(): Setting "));
    }
    // The file gets the value actually used, not the stored text. "fovWidth=0" comes back as
    // "fovWidth=800", and "bpp=deep" comes back as "bpp=32".
    EXPECT_TRUE(fileHasLine(engine, std::string(c.key) + "=" + std::to_string(c.expected)));
  }
}

TEST(DeviceSettings, GraphicsValuesReachTheDisplayAndTheDeviceChoice) {
  LiveEngine engine;
  // The settings are written before the first start, so they are read during the engine's initial
  // construction rather than by a rebuild.
  writeSettings(engine,
                "[KezGraphics]\r\nscreenWidth=640\r\nscreenHeight=480\r\nbpp=16\r\npreferredDeviceType=3\r\n"
                "bAlphaTest=No\r\n");
  engine.start();
  const KezGraphics& g = *kez->pKezGraphics;
  // The display mode line joins screenWidth, screenHeight and bpp from the file: 640, 480 and 16.
  EXPECT_TRUE(engine.logHas("KezGraphics::allocateDXobjects(): Desired display mode is 640x480x16."));
  EXPECT_EQ(g.dxDevice->backBufferWidth(), 640);
  // bAlphaTest=No reaches the device as a zero alpha-test render state, although its default is
  // on.
  EXPECT_EQ(g.dxDevice->getRenderState(D3DRENDERSTATE_ALPHATESTENABLE), 0u);
  // The preferred type leads the list: the RGB device is tried first.
  std::vector<std::string> lines = engine.logLines();
  // find_if stops at the first device attempt. With preferredDeviceType=3 that attempt must
  // already name the RGB device.
  auto first = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Trying to create 3D device") != l.npos; });
  // ASSERT ends the test here, so the iterator is never dereferenced when no attempt was logged.
  ASSERT_NE(first, lines.end());
  EXPECT_EQ(*first, "KezGraphics::allocateDXobjects(): Trying to create 3D device: IID_IDirect3DRGBDevice.");
}

TEST(DeviceSettings, GraphicsBooleansAndAlignmentKeepWhatWasStored) {
  // Only these three flags are checked by value. The remaining case keys are checked only through
  // the line written back.
  const std::map<std::string, uint8_t KezGraphics::*> flags = {{"bFullScreen", &KezGraphics::bFullScreen},
                                                               {"bDither", &KezGraphics::bDither},
                                                               {"bBilinearFilter", &KezGraphics::bBilinearFilter}};
  struct Case {
    const char* key;
    const char* stored;
    int expected;  // the field, or -1 for keys that have none
    const char* written;
  } cases[] = {
      {"bFullScreen", "No", 0, "No"},
      {"bFullScreen", "yes", 0, "No"},  // only a capital Y means yes
      {"bFullScreen", "YES", 1, "Yes"},
      {"bDither", "Y", 1, "Yes"},
      {"bBilinearFilter", "", 1, "Yes"},  // empty keeps the default
      {"bUseReferenceDevice", "Yup", -1, "Yes"},
      {"bUseReferenceDevice", "true", -1, "No"},
      {"bUseHardwareTL", "nope", -1, "No"},
      {"bUseHardwareTL", "", -1, "Yes"},
  };
  LiveEngine engine;
  engine.start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    newGraphics(engine, std::string("[KezGraphics]\r\n") + c.key + "=" + c.stored + "\r\n");
    // A negative expected value skips the field check, but every case still checks the line
    // written back.
    if (c.expected >= 0) {
      EXPECT_EQ(kez->pKezGraphics->*flags.at(c.key), c.expected);
    }
    // Whatever spelling was stored, the file gets exactly "Yes" or "No".
    EXPECT_TRUE(fileHasLine(engine, std::string(c.key) + "=" + c.written));
  }

  struct Alignment {
    const char* stored;
    float expected;
    const char* written;
    bool logged;
  } alignments[] = {{"0.5", 0.5f, "0.50000000", false},
                    {"-0.375", -0.375f, "-0.37500000", false},
                    {"nan", -0.5f, "-0.50000000", true},
                    {"left", -0.5f, "-0.50000000", true}};
  for (const Alignment& c : alignments) {
    SCOPED_TRACE(c.stored);
    std::vector<std::string> log =
        newGraphics(engine, std::string("[KezGraphics]\r\ntexelAlignment.y=") + c.stored + "\r\n");
    // Exact float comparison holds because 0.5, -0.375 and -0.5 are all exactly representable.
    EXPECT_EQ(kez->pKezGraphics->texelAlignment[1], c.expected);
    // Comparing with c.logged checks both directions: a line for refused values and no line for
    // accepted ones.
    EXPECT_EQ(hasPrefix(log, "KezGraphics::KezGraphics(): Setting KezGraphics.texelAlignment.y: "), c.logged);
    EXPECT_TRUE(fileHasLine(engine, std::string("texelAlignment.y=") + c.written));
  }
}

TEST(DeviceSettings, ShutDownStoresTheVideoOptionsForTheNextRun) {
  LiveEngine engine;
  engine.start();
  // A non-const reference, so the live fields can be changed before stop() writes them out.
  KezGraphics& g = *kez->pKezGraphics;
  g.screenWidth = 1024;
  g.screenHeight = 768;
  g.bFullScreen = 0;
  g.bBilinearFilter = 0;
  g.bUseVSync = 1;
  g.texelAlignment[0] = 0.25f;
  g.texelAlignment[1] = -0.25f;
  g.bTFACTORSupport = 1;
  g.bBrokenAlphaOp = 1;
  g.bpp = 16;  // not one of the stored options
  g.bDither = 1;
  // Stopping is what writes the video options. The list below shows which changes were stored.
  engine.stop();
  for (const char* line : {"screenWidth=1024", "screenHeight=768", "bFullScreen=No", "bBilinearFilter=No",
                           "bUseVSync=Yes", "texelAlignment.x=0.25000000", "texelAlignment.y=-0.25000000",
                           "texelAlignment.z=0.00000000", "bTFACTORSupport=Yes", "bBrokenAlphaOp=Yes", "bpp=32",
                           "bDither=No"})
    EXPECT_TRUE(fileHasLine(engine, line)) << line;

  // A second start of the same engine reads the file written at stop, so the changed values come
  // back.
  engine.start();
  EXPECT_EQ(kez->pKezGraphics->screenWidth, 1024);
  EXPECT_EQ(kez->pKezGraphics->bFullScreen, 0);
  EXPECT_EQ(kez->pKezGraphics->texelAlignment[0], 0.25f);
}

TEST(DeviceSettings, InputSectionChoosesTheDevicesAndTheDeadZone) {
  struct Case {
    const char* stored;
    const char* written;
    // A std::function, so each case can test a different field together with its device pointer.
    std::function<bool(const KezInput&)> check;
    const char* absentLine;  // a start-up line that must not be logged, or null
    const char* loggedLine;  // a line that must be logged, or null
  } cases[] = {
      {"bTrackKeyboard=No", "bTrackKeyboard=No",
       [](const KezInput& in) { return !in.bTrackKeyboard && !in.keyboardDevice; },
       "KezInput::KezInput(): Grabbing keyboard.", nullptr},
      {"bTrackMouse=no", "bTrackMouse=No", [](const KezInput& in) { return !in.bTrackMouse && !in.mouseDevice; },
       "KezInput::KezInput(): Grabbing mouse.", nullptr},
      {"bTrackJoystick=No", "bTrackJoystick=No",
       [](const KezInput& in) { return !in.bTrackJoystick && !in.joystickDevice; },
       "KezInput::KezInput(): Did not find any joysticks.", nullptr},
      {"joystickDeadZone=0.5", "joystickDeadZone=0.50000000",
       [](const KezInput& in) { return in.joystickDeadZone == 0.5; }, nullptr, nullptr},
      {"joystickDeadZone=lots", "joystickDeadZone=0.20000000",
       [](const KezInput& in) { return in.joystickDeadZone == 0.2; }, nullptr,
       "KezInput::KezInput(): Setting KezInput.joystickDeadZone: 'lots' is not a number; using 0.20000000."},
  };
  // Each case uses a fresh engine, so every start is a first construction from that case's file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    LiveEngine engine;
    writeSettings(engine, std::string("[KezInput]\r\n") + c.stored + "\r\n");
    engine.start();
    EXPECT_TRUE(c.check(*kez->input));
    // "Started." must appear in every case: turning off a device does not stop the input part from
    // starting.
    EXPECT_TRUE(engine.logHas("KezInput::KezInput(): Started."));
    if (c.absentLine) {
      // Turning a device off skips that device's start-up line. For the joystick, even the "Did
      // not find any joysticks." line is absent.
      EXPECT_FALSE(engine.logHas(c.absentLine));
    }
    if (c.loggedLine) {
      EXPECT_TRUE(engine.logHas(c.loggedLine));
    }
    EXPECT_TRUE(fileHasLine(engine, c.written));
  }
}

TEST(DeviceSettings, AudioSectionMutesAndSetsTheOutputRate) {
  struct Case {
    const char* stored;
    const char* written;
    int mute;
    const char* loggedLine;
    const char* absentLine;
  } cases[] = {
      {"bMute=Yes", "bMute=Yes", 1, "KezAudio::KezAudio(): Sound has been muted.",
       "KezAudio::KezAudio(): Creating audio: 44100 Hz."},
      {"frequency=22050", "frequency=22050", 0, "KezAudio::KezAudio(): Creating audio: 22050 Hz.", nullptr},
      // A rate no device takes: every device refuses it and the run is muted,
      // while the file keeps what was asked (and the sound stays unmuted there).
      {"frequency=5", "frequency=5", 1, "KezAudio::KezAudio(): ... failed with 'BASS_ERROR_ILLPARAM'",
       "KezAudio::KezAudio(): ...success!"},
      {"frequency=fast", "frequency=44100", 0,
       "KezAudio::KezAudio(): Setting KezAudio.frequency: 'fast' is not a number; using 44100.", nullptr},
      {"channels=8", "channels=8", 0, "KezAudio::KezAudio(): Started.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A fresh engine per case, so each case's section is read at a first start.
    LiveEngine engine;
    writeSettings(engine, std::string("[KezAudio]\r\n") + c.stored + "\r\n");
    engine.start();
    // The muted flag is the run's state. In the frequency=5 case, it becomes 1 even though the
    // file keeps the sound unmuted.
    EXPECT_EQ(kez->audio->bMute, c.mute);
    EXPECT_TRUE(engine.logHas(c.loggedLine));
    if (c.absentLine) {
      EXPECT_FALSE(engine.logHas(c.absentLine));
    }
    EXPECT_TRUE(fileHasLine(engine, c.written));
    // Compares the whole stored line, so every case except the muting one must still find
    // "bMute=No" in the file.
    if (std::string(c.stored) != "bMute=Yes") {
      EXPECT_TRUE(fileHasLine(engine, "bMute=No"));
    }
  }
}

TEST(DeviceSettings, ASavedOutputRateAppliesAtTheNextStart) {
  LiveEngine engine;
  engine.start();
  // saveFrequency writes to the file at once, as the next check shows, without touching the
  // running output.
  kez->audio->saveFrequency(22050);
  EXPECT_TRUE(fileHasLine(engine, "frequency=22050"));
  EXPECT_EQ(kez->audio->getMixer().outputRate(), 44100u) << "the running output keeps its rate";
  // Stopping does not overwrite the saved rate with the 44100 still in use.
  engine.stop();
  EXPECT_TRUE(fileHasLine(engine, "frequency=22050"));
  // At the next start the stored 22050 becomes both the field and the mixer's actual rate.
  engine.start();
  EXPECT_EQ(kez->audio->frequency, 22050);
  EXPECT_EQ(kez->audio->getMixer().outputRate(), 22050u);
  EXPECT_TRUE(engine.logHas("KezAudio::KezAudio(): Creating audio: 22050 Hz."));
}
