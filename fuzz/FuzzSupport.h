#pragma once
// Helpers shared by the fuzz targets of the player's files.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "platform/RecordingGraphicsDevice.h"

namespace fuzzsupport {

inline std::string& userDataFolder() {
  static std::string folder;
  return folder;
}

// Points U3_APP_DATA_PATH at a fresh folder of the target's own, removed at
// exit, so nothing the target builds reads or writes the machine's files.
inline void useFreshUserDataFolder() {
  std::string& folder = userDataFolder();
  folder = (std::filesystem::temp_directory_path() / "qmxfuzz.XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(userDataFolder(), ec);
  });
  ::setenv("U3_APP_DATA_PATH", folder.c_str(), 1);
}

// The fuzzer's own bookkeeping of rare features (its default schedule) cost
// a third of each input of the targets that run a game or load textures,
// which touch a great many edges per input; they run without it unless the
// command line says otherwise. The arguments stay alive for the whole run.
inline void addDefaultFlags(int* argc, char*** argv) {
  static const char* const flags[] = {"-entropic=0"};
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  for (const char* flag : flags) {
    const std::string name(flag, std::strchr(flag, '=') + 1);
    bool given = false;
    for (char* a : args) given = given || std::string(a).rfind(name, 0) == 0;
    if (!given) args.push_back(const_cast<char*>(flag));
  }
  *argc = int(args.size());
  args.push_back(nullptr);
  *argv = args.data();
}

// Without a display the engine draws into a device that writes down every
// call it gets. What an input drew is dropped when the input ends: lines
// kept from one input to the next are memory the fuzzer takes for a leak of
// that input (it then runs the input again under the leak checker).
inline RecordingGraphicsDevice* recordingDevice() {
  GraphicsDevice* device = (kez && kez->pKezGraphics) ? kez->pKezGraphics->dxDevice : nullptr;
  return dynamic_cast<RecordingGraphicsDevice*>(device);
}
inline void forgetRecordedCalls() {
  if (RecordingGraphicsDevice* recording = recordingDevice()) recording->calls.clear();
}
// A target that never reads the calls has the device stop writing them down
// (the drawing itself still runs), once the engine has started.
inline void stopRecordingCalls() {
  if (RecordingGraphicsDevice* recording = recordingDevice()) recording->recordCalls = false;
}

// Made first in an input's run, gone last: what the input drew is forgotten
// once its objects are gone.
struct ForgetsRecordedCalls {
  ForgetsRecordedCalls() = default;
  ForgetsRecordedCalls(const ForgetsRecordedCalls&) = delete;
  ForgetsRecordedCalls& operator=(const ForgetsRecordedCalls&) = delete;
  ~ForgetsRecordedCalls() { forgetRecordedCalls(); }
};

// A broken property is a crash the fuzzer reports with its input.
inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace fuzzsupport
