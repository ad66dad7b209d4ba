#include "engine/Kez.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/FileManager.h"
#include "engine/GameServices.h"
#include "engine/KezAudio.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/ResourceManager.h"
#include "engine/TimeKeeper.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(Kez, "Kez", Kez);

Kez* kez = nullptr;

Kez::Kez() {
  kez = this;
  // The settings file's path creates the user data folder, which the log needs.
  getConfigFilePath();
  logger = new Logger();
  KEZ_LOG("Starting...");
  errorManager = new ErrorManager();
  timeKeeper = new TimeKeeper();
  fileManager = new FileManager();
  resourceManager = new ResourceManager();
  new KezGraphics();  // stores itself in pKezGraphics before reading its settings
  input = new KezInput();
  audio = new KezAudio();
  timer.start(0.015);
  KEZ_LOG("Started.");
}

Kez::~Kez() {
  shuttingDown = 1;
  KEZ_LOG("Initiating shutdown...");
  delete audio;
  audio = nullptr;
  delete input;
  input = nullptr;
  delete pKezGraphics;
  pKezGraphics = nullptr;
  delete resourceManager;
  resourceManager = nullptr;
  delete fileManager;
  fileManager = nullptr;
  delete timeKeeper;
  timeKeeper = nullptr;
  delete errorManager;
  errorManager = nullptr;
  KEZ_LOG("Done. Clean exit.");
  delete logger;
  logger = nullptr;
  if (kez == this) kez = nullptr;
}

std::string Kez::vformat(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return "";
  if (size_t(n) < sizeof small) return std::string(small, size_t(n));
  std::vector<char> big(size_t(n) + 1);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  return std::string(big.data(), size_t(n));
}

std::string Kez::format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vformat(fmt, ap);
  va_end(ap);
  return s;
}

double Kez::parseDouble(const std::string& text) {
  double value = 0.0;
  if (std::sscanf(text.c_str(), "%lf", &value) != 1) return 0.0;
  return value;
}

void Kez::saveCrashScreenshot(const std::string& path) {
  // Only a real display has a picture worth keeping.
  if (!pKezGraphics || !pKezGraphics->display) return;
  pKezGraphics->saveScreenshot(path, static_cast<KezBase*>(nullptr));
  pKezGraphics->releaseDXobjects();
}

void Kez::runFrame() {
  if (input) input->poll();
  if (audio) audio->update();
  timer.wait();
}

std::string Kez::getStaticConfigPath() { return std::string("./") + getAppName() + ".cfg.static"; }

void Kez::onFocusLost() {}
void Kez::onFocusGained() {}
void Kez::saveDefaultLanguage() {}
void Kez::dumpSystemInfo() {}
void Kez::readSettings() {}
void Kez::readEditionFile() {}
void Kez::logPendingNotes() {}

double Kez::getAverageFrameMs() const { return frameCount > 0 ? sumWork * 1000.0 / frameCount : 0.0; }
