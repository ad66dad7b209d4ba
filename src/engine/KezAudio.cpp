/*
 * Starts audio output at start-up and gives the rest of the engine volume, pause and music control
 * over the mixer. The constructor reads the settings, starts the driver, lists the devices, builds
 * the mixer, and tries the default device and then each sound card until one opens. When none
 * opens, it mutes instead of failing, then logs a capability report. Pausing combines two states:
 * `paused` from the focus handlers and `deviceHeld` from holdDevice. The output resumes only when
 * neither is set. Music is one current stream, replaced or ended through setMusic, stopMusic and
 * fadeOutMusic.
 */
#include "engine/KezAudio.h"

#include <vector>

#include "engine/Kez.h"
#include "engine/SettingsSection.h"
#include "engine/SoundStream.h"
#include "engine/TimeKeeper.h"
#include "platform/PlatformClock.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(KezAudio, "KezAudio", KezAudio);

namespace {

// Capability bits of the output report, in the order they are listed.
struct CapabilityFlag {
  uint32_t bit;
  const char* name;
};
constexpr CapabilityFlag CAPABILITY_FLAGS[] = {
    {0x10, "DSCAPS_CONTINUOUSRATE"},    {0x20, "DSCAPS_EMULDRIVER"},         {0x40, "DSCAPS_CERTIFIED"},
    {0x100, "DSCAPS_SECONDARYMONO"},    {0x200, "DSCAPS_SECONDARYSTEREO"},  {0x400, "DSCAPS_SECONDARY8BIT"},
    {0x800, "DSCAPS_SECONDARY16BIT"},
};

struct ErrorName {
  int code;
  const char* name;
};
// Searched front to back by getBASSErrorString. The codes also label each failed device attempt.
constexpr ErrorName ERROR_NAMES[] = {
    {BASS_OK, "BASS_OK"}, {BASS_ERROR_MEM, "BASS_ERROR_MEM"}, {BASS_ERROR_FILEOPEN, "BASS_ERROR_FILEOPEN"},
    {BASS_ERROR_DRIVER, "BASS_ERROR_DRIVER"}, {BASS_ERROR_BUFLOST, "BASS_ERROR_BUFLOST"},
    {BASS_ERROR_HANDLE, "BASS_ERROR_HANDLE"}, {BASS_ERROR_FORMAT, "BASS_ERROR_FORMAT"},
    {BASS_ERROR_POSITION, "BASS_ERROR_POSITION"}, {BASS_ERROR_INIT, "BASS_ERROR_INIT"},
    {BASS_ERROR_START, "BASS_ERROR_START"}, {BASS_ERROR_ALREADY, "BASS_ERROR_ALREADY"},
    {BASS_ERROR_NOPAUSE, "BASS_ERROR_NOPAUSE"}, {BASS_ERROR_NOCHAN, "BASS_ERROR_NOCHAN"},
    {BASS_ERROR_ILLTYPE, "BASS_ERROR_ILLTYPE"}, {BASS_ERROR_ILLPARAM, "BASS_ERROR_ILLPARAM"},
    {BASS_ERROR_NO3D, "BASS_ERROR_NO3D"}, {BASS_ERROR_NOEAX, "BASS_ERROR_NOEAX"},
    {BASS_ERROR_DEVICE, "BASS_ERROR_DEVICE"}, {BASS_ERROR_NOPLAY, "BASS_ERROR_NOPLAY"},
    {BASS_ERROR_FREQ, "BASS_ERROR_FREQ"}, {BASS_ERROR_NOTFILE, "BASS_ERROR_NOTFILE"},
    {BASS_ERROR_NOHW, "BASS_ERROR_NOHW"}, {BASS_ERROR_EMPTY, "BASS_ERROR_EMPTY"},
    {BASS_ERROR_NONET, "BASS_ERROR_NONET"}, {BASS_ERROR_CREATE, "BASS_ERROR_CREATE"},
    {BASS_ERROR_NOFX, "BASS_ERROR_NOFX"}, {BASS_ERROR_PLAYING, "BASS_ERROR_PLAYING"},
    {BASS_ERROR_NOTAVAIL, "BASS_ERROR_NOTAVAIL"}, {BASS_ERROR_DECODE, "BASS_ERROR_DECODE"},
    {BASS_ERROR_DX, "BASS_ERROR_DX"}, {BASS_ERROR_TIMEOUT, "BASS_ERROR_TIMEOUT"},
    {BASS_ERROR_FILEFORM, "BASS_ERROR_FILEFORM"}, {BASS_ERROR_SPEAKER, "BASS_ERROR_SPEAKER"},
    {BASS_ERROR_UNKNOWN, "BASS_ERROR_UNKNOWN"},
};

// Output rates the mixer takes; a stored rate outside them starts no device.
constexpr int32_t MIN_RATE = 8000, MAX_RATE = 192000;

}  // namespace

KezAudio::KezAudio() {
  KEZ_LOG("Starting...");
  // Must come first: bMute and frequency decide everything below.
  readSettings();

  KEZ_LOG("Using BASS version %08x", AudioMixer::VERSION);
  std::string driverError;
  // A failed driver start does not stop start-up. Every device attempt then fails as a driver
  // error.
  haveDriver = AudioOutput::startDriver(driverError);
  std::vector<std::string> devices = AudioOutput::deviceNames();
  KEZ_LOG("Available audio devices: ");
  KEZ_LOG("-1.  (default device)");
  // Device 0 is the silent device; the sound cards follow from 1.
  KEZ_LOG("%d.  %s", 0, "No sound");
  for (size_t i = 0; i < devices.size(); ++i) KEZ_LOG("%d.  %s", int(i + 1), devices[i].c_str());
  // The count includes the silent device 0.
  int deviceCount = int(devices.size()) + 1;

  bool rateOk = frequency >= MIN_RATE && frequency <= MAX_RATE;
  // The mixer is built even when muted, so the volume and restart methods can call it without a
  // check. A rate outside the accepted range falls back to 44100.
  mixer = std::make_unique<AudioMixer>(uint32_t(rateOk ? frequency : 44100));
  if (bMute) {
    KEZ_LOG("Sound has been muted.");
  } else {
    KEZ_LOG("Creating audio: %d Hz.", frequency);
    bool started = false;
    // Tries -1 (the default device) first, skips 0, then each card. Card d opens output index d-1,
    // so with three cards the output indices tried are -1, 0, 1 and 2. The loop stops at the first
    // success.
    for (int device = -1; device < deviceCount && !started; ++device) {
      if (device == 0) continue;
      KEZ_LOG("Attempting to initialize device %d...", device);
      std::string why;
      int code = BASS_OK;
      // The checks come in this order: no driver, a bad rate, then a refused open. Only the first
      // that applies labels the log line.
      if (!haveDriver) code = BASS_ERROR_DRIVER;
      else if (!rateOk) code = BASS_ERROR_ILLPARAM;
      else if (!output.open(device < 0 ? -1 : device - 1, frequency, mixer.get(), why)) code = BASS_ERROR_DEVICE;
      if (code == BASS_OK) {
        KEZ_LOG("...success!");
        started = true;
      } else {
        KEZ_LOG("... failed with '%s'", getBASSErrorString(code).c_str());
      }
    }
    if (!started) {
      // Playing without a sound card is a normal way to run, not an error.
      KEZ_LOG("Could not initialize any audio devices. Continuing without sound.");
      // Muted in memory only. The settings file still holds the value that was asked for.
      bMute = 1;
    }
  }
  // Only logged; nothing is opened for the silent device.
  if (bMute) KEZ_LOG("Attempting to initialize device 0 (mute)...");
  logCapabilities();
  KEZ_LOG("Started.");
}

KezAudio::~KezAudio() {
  output.close();
  // The driver is stopped only if it was started.
  if (haveDriver) AudioOutput::stopDriver();
}

void KezAudio::readSettings() {
  SettingsSection s(getClassInfo()->name);
  // Lines written while reading the settings are named as the constructor's.
  s.logMethod = "KezAudio::KezAudio";
  bMute = s.readBool("bMute", false) ? 1 : 0;
  // A rate the output cannot take is kept as written: every device then
  // refuses it and the run is muted (the file still says what was asked).
  frequency = s.readInt("frequency", 44100);
  channels = s.readInt("channels", 32);
}

void KezAudio::update() {}

// The volume is scaled by 100 and truncated, so 0.555 becomes 55.
void KezAudio::setSampleVolume(float volume) { mixer->setSampleVolume(int(volume * 100)); }

void KezAudio::setStreamVolume(float volume) { mixer->setStreamVolume(int(volume * 100)); }

void KezAudio::restart() {
  // Stops every sound before resuming. The output stays paused while the device is held.
  mixer->stopAll();
  paused = false;
  if (!deviceHeld) output.pause(false);
}

void KezAudio::pause() {
  paused = true;
  output.pause(true);
}

void KezAudio::start() {
  paused = false;
  if (!deviceHeld) output.pause(false);
}

void KezAudio::holdDevice(bool held) {
  deviceHeld = held;
  // Releasing the hold while focus is still lost keeps the output paused.
  output.pause(held || paused);
}

void KezAudio::setMusic(SoundStream* stream) {
  // Stops the previous stream first. A null stream only stops the music.
  stopMusic();
  currentMusic = stream;
  if (currentMusic) currentMusic->play();
}

void KezAudio::stopMusic() {
  if (currentMusic) currentMusic->stop();
  currentMusic = nullptr;
}

void KezAudio::fadeOutMusic(double time) {
  if (currentMusic) currentMusic->fadeOut(time);
  // The fading stream is forgotten at once, so a later setMusic or stopMusic will not stop it.
  currentMusic = nullptr;
}

std::string KezAudio::getBASSErrorString(int code) {
  for (const ErrorName& e : ERROR_NAMES)
    if (e.code == code) return e.name;
  // Any code missing from the table is reported through KEZ_ERROR.
  KEZ_ERROR(Kez::format("Unknown BASS error: %08x", unsigned(code)));
}

void KezAudio::logCapabilities() {
  bool live = output.isOpen();
  // A software mixer: any rate, mono and stereo, 8- and 16-bit sources.
  uint32_t flags = 0x10 | 0x20 | 0x100 | 0x200 | 0x400 | 0x800;
  std::string set, clear;
  // Each named bit goes into the supported list or the unsupported list, both in table order.
  for (const CapabilityFlag& f : CAPABILITY_FLAGS) ((flags & f.bit) ? set : clear) += std::string(" ") + f.name;
  KEZ_LOG("\t%s:%s", "info.flags", set.c_str());
  if (!clear.empty()) KEZ_LOG("\t%s %s", "(unsupported)", clear.c_str());
  // Uses the open output's rate, or the mixer's rate when no device opened.
  int rate = live ? output.frequency() : int(mixer->outputRate());
  // For example, 1024 buffered frames at 44100 Hz give 1024000 / 44100 = 23 ms in integer
  // division. The value is 0 when no device is open.
  int bufferMs = live && rate > 0 ? output.bufferFrames() * 1000 / rate : 0;
  KEZ_LOG("\t%s: %u", "info.hwsize", 0u);
  KEZ_LOG("\t%s: %u", "info.hwfree", 0u);
  KEZ_LOG("\t%s: %u", "info.freesam", 0u);
  KEZ_LOG("\t%s: %u", "info.free3d", 0u);
  KEZ_LOG("\t%s: %u", "info.minrate", unsigned(MIN_RATE));
  KEZ_LOG("\t%s: %u", "info.maxrate", unsigned(MAX_RATE));
  KEZ_LOG("\tinfo.eax: %s", "false");
  KEZ_LOG("\t%s: %u", "info.minbuf", unsigned(bufferMs));
  KEZ_LOG("\t%s: %u", "info.dsver", 0u);
  KEZ_LOG("\t%s: %u", "info.latency", unsigned(bufferMs));
  KEZ_LOG("\t%s: %u", "info.initflags", unsigned(BASS_DEVICE_3D));
  KEZ_LOG("\t%s: %u", "info.speakers", live ? 2u : 0u);
  KEZ_LOG("\tinfo.driver: %s", live ? AudioOutput::driverName().c_str() : "No sound");
}

void KezAudio::saveFrequency(int value) { SettingsSection(getClassInfo()->name).writeInt("frequency", value); }

double KezAudio::now() const {
  // 0 without an engine or a time keeper.
  if (kez && kez->timeKeeper) return kez->timeKeeper->getTime();
  return 0.0;
}
