#pragma once
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ClassInfo.h"
#include "engine/ErrorManager.h"
#include "engine/KezMethod.h"
#include "engine/KezTimer.h"
#include "engine/Logger.h"
#include "engine/ObjectList.h"

// Services owned by the engine object; each one is created by the constructor
// in a fixed order once its class exists, and deleted by the destructor.
class KezInput;
class KezGraphics;
class KezAudio;
class KezNetwork;
class FileManager;
class ResourceManager;
class TimeKeeper;
class Console;
class FontGDI;
class Context;
class PlatformClock;

// The engine object: owns the engine's services and brings them up and down in
// a fixed order, holds the engine settings (section "Kez" of the settings file)
// and the edition flags, and keeps the frame statistics. Reached everywhere
// through the process-wide pointer `kez`, which the constructor sets.
class Kez : public RuntimeObject {
  KEZ_DECLARE_CLASS(Kez)

 public:
  static constexpr const char* VERSION = "3.51";
  // Debug mode is on exactly when the setting "debugCode" holds this value.
  static constexpr int32_t DEBUG_ACCESS_CODE = 48213;
  static constexpr int FRAME_RING_SIZE = 512;
  // The frame period of the setting "frameRate" (seconds, despite its name),
  // and the range a value read from the settings file must lie in.
  static constexpr double DEFAULT_FRAME_PERIOD = 0.015;
  static constexpr double MIN_FRAME_PERIOD = 0.001;
  static constexpr double MAX_FRAME_PERIOD = 1.0;
  // The largest "maxFrameDuration" accepted from the settings file, seconds.
  static constexpr double MAX_FRAME_DURATION = 10.0;

  // Indices of `frameCounters`, cleared at the start of every frame and counted
  // up by the drawing, texture, vertex-buffer and collision code.
  enum FrameCounter {
    FC_RENDERABLES_VISITED = 0,
    FC_RENDERABLES_DRAWN,
    FC_VERTICES,
    FC_TEXTURES_USED,
    FC_TEXTURE_BYTES_USED,
    FC_COLLISION_TESTS,
    FC_VBUFFER_WRITES,
    FC_VISUAL_UPDATES,
    FRAME_COUNTER_COUNT
  };

  // The engine writes its log to `runLog`, the run's log opened before it,
  // and owns it from then on; without one it opens the log itself.
  explicit Kez(std::unique_ptr<Logger> runLog = nullptr);
  virtual ~Kez();
  Kez(const Kez&) = delete;
  Kez& operator=(const Kez&) = delete;

  // printf-style text builder behind log and error messages.
  static std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static std::string vformat(const char* format, va_list ap);
  // The text read as a number with "%lf" ("C" locale); 0.0 when nothing parses.
  static double parseDouble(const std::string& text);

  // The edition's language rule, applied at start-up: a single-language edition
  // runs in `singleLanguage` (0 when out of 0-6); a multi-language edition keeps
  // a stored choice of 0-4 and otherwise asks the player (-1).
  static int32_t settleDefaultLanguage(bool multilanguage, int32_t singleLanguage, int32_t defaultLanguage);
  // The log line of that rule: "Multilanguage mode (%d)." or "Single language mode (%d).".
  static std::string editionLogLine(bool multilanguage, int32_t defaultLanguage);

  // The edition file in the current folder: "./Qmxdemo.cfg.static".
  static std::string getStaticConfigPath();

  // Saves the back buffer for the crash report when a display exists; a
  // no-op until the graphics device is up.
  void saveCrashScreenshot(const std::string& path);

  // One pass of the game loop with the screen stack as `root` (may be null):
  // input, audio, the screens' tick and drawing, the console, the F9
  // screenshot, the frame statistics and the debug overlay, present, and the
  // wait for the frame period. Without focus it only waits for focus instead.
  void runFrame(Context* root);
  // One step while the application has no focus: regains it when the window
  // is in front or the display can be used again, else sleeps 500 ms.
  void waitWhileUnfocused();
  // The frame delta screens use, seconds: the frame timer's last period; in
  // debug mode F11 held makes it 5 times, F10 held a tenth as long.
  double getScaledDelta() const;
  // The screenshot file of the frame step: "<user data folder>Qmxdemo
  // <yyyymmdd> <game time>.<extension>".
  static std::string screenshotPath(double gameTime, const char* extension);

  // Focus changes, passed on to every live engine object. Lost: from the frame
  // window in full-screen mode and from a failed present; gained: from the
  // unfocused waiting step.
  void onFocusLost();
  void onFocusGained();

  // Writes "defaultLanguage" into the engine's section, then the graphics
  // settings.
  void saveDefaultLanguage();
  // Writes the machine report into the log and sets `osName`.
  void dumpSystemInfo();
  // The name of a Windows version record ("WindowsXP"); "unknown" for any
  // version missing from the table and for every other system.
  static std::string osNameFor(uint32_t major, uint32_t minor, uint32_t platformId);

  // Time stamp of the current frame, seconds of game time.
  double getFrameTime() const { return timer.frameTime; }
  // Average work per frame in milliseconds; 0 before the first frame.
  double getAverageFrameMs() const;

  // ---- data model, in declaration order ----
  Logger* logger = nullptr;
  ErrorManager* errorManager = nullptr;
  KezInput* input = nullptr;
  KezGraphics* pKezGraphics = nullptr;
  KezAudio* audio = nullptr;
  KezNetwork* network = nullptr;
  FileManager* fileManager = nullptr;
  ResourceManager* resourceManager = nullptr;
  TimeKeeper* timeKeeper = nullptr;
  Console* console = nullptr;
  KezTimer timer;
  FontGDI* fontGDI = nullptr;
  uint8_t debugOff = 1;
  int32_t debugLevel = 0;
  std::string osName = "unknown";
  int32_t defaultLanguage = 0;
  double maxFrameDuration = 0.5;
  double fpsReal = 0;
  double fpsWork = 0;
  uint8_t hasFocus = 1;
  uint8_t shuttingDown = 0;
  uint8_t bEmulateLocalhost = 1;
  uint8_t multilanguage = 0;
  int32_t singleLanguage = 0;
  uint8_t holiday = 0;
  int32_t frameCount = 0;
  int32_t frameCounters[FRAME_COUNTER_COUNT] = {};
  int32_t frameRing[FRAME_RING_SIZE] = {};
  // Every live KezBase, in construction order.
  ObjectList objects;
  double statsLastTime = 0;
  double minWork = 1000.0;
  double maxWork = 0;
  double sumWork = 0;
  Context* currentContext = nullptr;

  // Time stamps of the current frame (game time, seconds), each overwritten
  // where the frame takes it; the overlay shows their differences.
  struct FrameStamps {
    double inputDone = 0, tickStart = 0, tickDone = 0, consoleDone = 0, renderDone = 0, overlayDone = 0,
           presentDone = 0, waitDone = 0, overlayTime = 0;
  };
  static FrameStamps stamps;

  // The clock the time keeper of the next engine reads; null is the system
  // clock. Tests put a clock here that only moves when the frame pacer sleeps,
  // which gives every frame exactly the configured period.
  static PlatformClock* timeSource;
  // Called in every focused frame once its picture is complete and before it
  // is shown; the in-process test harness captures pictures here.
  std::function<void()> onPictureComplete;

 private:
  void readSettings();
  void readEditionFile();
  void logPendingNotes();
  void recordFrameStatistics();
  void drawDebugOverlay();
  // Debug text in back-buffer pixels (y downward) through the debug font, once it exists.
  void overlayText(int x, int y, const std::string& text);
  // Console hooks of the frame; nothing until the console exists.
  void tickConsole();
  void renderConsole();

  // Problems found in the engine's settings, which are read before the
  // engine has its logger: logged after its banner.
  std::vector<std::string> pendingNotes;
  // The "frameRate" setting, given to the frame timer at start-up.
  double framePeriodSetting = DEFAULT_FRAME_PERIOD;
};

extern Kez* kez;

// Where log lines go: the engine's logger once it has one, before that the
// run's log from the moment it is open (Logger::run); null with neither.
inline Logger* kezLogger() { return ::kez && ::kez->logger ? ::kez->logger : Logger::run(); }

// Logs "Class::method(): message" through kezLogger(), if there is one.
#define KEZ_LOG(...)                                                                    \
  do {                                                                                  \
    if (Logger* kezLog_ = ::kezLogger())                                                \
      kezLog_->log("%s(): %s", KEZ_METHOD.c_str(), ::Kez::format(__VA_ARGS__).c_str()); \
  } while (0)
