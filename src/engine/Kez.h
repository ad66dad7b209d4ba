#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

#include "engine/ErrorManager.h"
#include "engine/KezMethod.h"
#include "engine/Logger.h"

class FileManager;
class ResourceManager;

// The engine object: owns the engine's services and brings them up and down in
// a fixed order. Reached everywhere through the process-wide pointer `kez`.
class Kez {
 public:
  static constexpr const char* VERSION = "3.51";

  Kez();
  virtual ~Kez();
  Kez(const Kez&) = delete;
  Kez& operator=(const Kez&) = delete;

  // printf-style text builder behind log and error messages.
  static std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static std::string vformat(const char* format, va_list ap);
  // The text read as a number with "%lf" ("C" locale); 0.0 when nothing parses.
  static double parseDouble(const std::string& text);

  // Saves the back buffer for the crash report when a display exists; a
  // no-op until the graphics device is up.
  void saveCrashScreenshot(const std::string& path);

  // Runs one frame of the game loop.
  void runFrame();

  Logger* logger = nullptr;
  ErrorManager* errorManager = nullptr;
  FileManager* fileManager = nullptr;
  ResourceManager* resourceManager = nullptr;
  uint8_t debugOff = 1;
  uint8_t hasFocus = 1;
  uint8_t shuttingDown = 0;
};

extern Kez* kez;

// Logs "Class::method(): message" through the engine's logger, if there is one.
#define KEZ_LOG(...)                                                                                 \
  do {                                                                                               \
    if (::kez && ::kez->logger)                                                                      \
      ::kez->logger->log("%s(): %s", KEZ_METHOD.c_str(), ::Kez::format(__VA_ARGS__).c_str());        \
  } while (0)
