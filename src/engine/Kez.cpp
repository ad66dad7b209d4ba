/*
 * Brings the engine up and down and runs its frames. The constructor reads the engine settings
 * before any logger exists and keeps their problems as notes, which it logs after the banner. It
 * then writes the machine report, creates the services in a fixed order that the destructor undoes
 * in exact reverse, and reads the edition file last. runFrame is called once per pass of the game
 * loop. It polls input, ticks and draws the screen stack and the console, records times into the
 * shared FrameStamps, and paces the frame with the timer; without focus it only waits for focus.
 * Focus changes reach every live object through the object list.
 */
#include "engine/Kez.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/Console.h"
#include "engine/Context.h"
#include "engine/FileManager.h"
#include "engine/FontGDI.h"
#include "engine/FramePixels.h"
#include "engine/GameServices.h"
#include "engine/KezAudio.h"
#include "engine/KezBase.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/KezNetwork.h"
#include "engine/KezProcessEntry.h"
#include "engine/ResourceManager.h"
#include "engine/SettingsSection.h"
#include "engine/TimeKeeper.h"
#include "platform/CLocaleNumbers.h"
#include "platform/GLGraphicsDevice.h"
#include "platform/InputCodes.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformWindow.h"
#include "platform/PrivateProfile.h"
#include "platform/SystemInfo.h"

KEZ_IMPLEMENT_CLASS_NO_FACTORY(Kez, "Kez", Kez);

// Set by the constructor and cleared by the destructor. kezLogger and gameTime check it for null,
// so they can be called before an engine exists and after it is gone.
Kez* kez = nullptr;
// A single set of stamps shared by every frame. The overlay reads values that the previous frame
// left in it.
Kez::FrameStamps Kez::stamps;
PlatformClock* Kez::timeSource = nullptr;
std::function<bool()> FramePixels::wanted;

namespace {
const char* const WARNING_TEXT = "Do NOT modify this file unless you are explicitly instructed to do so!";
const char* const BUILD_STAMP = __DATE__ " " __TIME__;

// Start-up lines written by the constructor's helpers belong to the constructor.
void logConstructorLine(const std::string& text) {
  // Names the constructor as the method, whichever helper calls it. When there is no logger at
  // all, the line is dropped.
  if (Logger* log = kezLogger()) log->log("%s(): %s", "Kez::Kez", text.c_str());
}
}  // namespace

Kez::Kez(std::unique_ptr<Logger> runLog) {
  // Set first, so kezLogger works during construction, and so KezGraphics can store itself in
  // pKezGraphics through kez.
  kez = this;
  // Read before the logger exists. Problems found here wait in pendingNotes until logPendingNotes
  // runs after the banner.
  readSettings();

  // Takes ownership of the run's log. The destructor deletes whichever logger ends up here.
  logger = runLog ? runLog.release() : new Logger();
  KEZ_LOG("KezDX8 game engine.");
  KEZ_LOG("Version: KezDX8 build %s", BUILD_STAMP);
  logPendingNotes();

  dumpSystemInfo();

  // The time keeper comes before everything that reads the clock.
  errorManager = new ErrorManager();
  // timeSource must be set before construction to take effect. It is read only here.
  timeKeeper = new TimeKeeper(timeSource ? *timeSource : PlatformClock::system());
  fileManager = new FileManager();
  resourceManager = new ResourceManager();
  network = new KezNetwork();
  // The pointer is not kept here. The destructor deletes the object through pKezGraphics.
  new KezGraphics();  // stores itself in pKezGraphics before reading its settings
  input = new KezInput();
  audio = new KezAudio();
  fontGDI = new FontGDI(nullptr);
  console = new Console();
  // The console takes what is typed while it is open before anyone else
  // reads the frame's keys.
  input->firstClaimant = [console = console](KezInput& keys) { console->claimKeys(keys); };

  // Starts pacing with the period that readSettings read.
  timer.start(framePeriodSetting);
  for (int32_t& entry : frameRing) entry = 0;
  // Runs last because it settles defaultLanguage, which readSettings has already loaded from the
  // settings file.
  readEditionFile();
  KEZ_LOG("Started.");
}

Kez::~Kez() {
  KEZ_LOG("Initiating shutdown...");
  // Makes both focus handlers return early while services are being torn down.
  shuttingDown = 1;
  // Must run before the graphics object is deleted, because it also asks pKezGraphics to save its
  // settings.
  saveDefaultLanguage();
  // The summary is skipped when no frame ran, since minWork would still hold its start value of
  // 1000 s.
  if (frameCount > 0)
    KEZ_LOG("Rendered %d frames, min=%.1lfms, max=%.1lfms, avg=%.1lfms.", frameCount, minWork * 1000.0,
            maxWork * 1000.0, getAverageFrameMs());

  // Each line is logged whether or not its service was ever created.
  if (input) input->firstClaimant = nullptr;
  // Each service is deleted in exact reverse of its creation, and its pointer is nulled at once.
  // Checks such as `if (audio)` in the focus handlers then see null rather than a freed object.
  delete console;
  console = nullptr;
  KEZ_LOG("1...");
  delete fontGDI;
  fontGDI = nullptr;
  KEZ_LOG("2...");
  delete audio;
  audio = nullptr;
  KEZ_LOG("3...");
  delete input;
  input = nullptr;
  KEZ_LOG("4...");
  delete pKezGraphics;
  pKezGraphics = nullptr;
  KEZ_LOG("5...");
  delete network;
  network = nullptr;
  KEZ_LOG("6...");
  delete resourceManager;
  resourceManager = nullptr;
  KEZ_LOG("7...");
  delete fileManager;
  fileManager = nullptr;
  KEZ_LOG("8...");
  delete timeKeeper;
  timeKeeper = nullptr;
  KEZ_LOG("9...");
  delete errorManager;
  errorManager = nullptr;
  KEZ_LOG("10...");

  // Only in debug mode. Anything still in the object list here was never destroyed.
  if (!debugOff) {
    KEZ_LOG("Objects still allocated (memory leaks?):");
    for (KezBase* o = objects.head; o; o = o->nextObject) KEZ_LOG("%s", o->getClassInfo()->name.c_str());
  }

  KEZ_LOG("Done. Clean exit.");
  // The logger goes last so every shutdown line above is written. Any log call after this falls
  // back to Logger::run through kezLogger.
  delete logger;
  logger = nullptr;
  // Clears kez only if it still points at this engine, so a newer engine's pointer survives.
  if (kez == this) kez = nullptr;
}

// ---- settings ----

void Kez::readSettings() {
  // The section is named after the class, so the engine's settings live under "Kez".
  SettingsSection s(getClassInfo()->name);
  s.readText("warning", WARNING_TEXT);
  debugLevel = s.readInt("debugLevel", 0);
  int32_t debugCode = s.readInt("debugCode", 1);
  framePeriodSetting = s.readDouble("frameRate", DEFAULT_FRAME_PERIOD, MIN_FRAME_PERIOD, MAX_FRAME_PERIOD);
  maxFrameDuration = s.readDouble("maxFrameDuration", 0.5, MIN_FRAME_PERIOD, MAX_FRAME_DURATION);
  defaultLanguage = s.readInt("defaultLanguage", -1);
  bEmulateLocalhost = s.readBool("bEmulateLocalhost", true) ? 1 : 0;
  // The file keeps the debug level that was read; only debug mode uses it.
  debugOff = debugCode != DEBUG_ACCESS_CODE ? 1 : 0;
  if (debugOff) debugLevel = 0;
  // Moved rather than logged, because no logger exists yet at this point.
  pendingNotes = std::move(s.notes);
}

void Kez::logPendingNotes() {
  // Each note gets the constructor's prefix. Clearing the list means a second call logs nothing.
  for (const std::string& text : pendingNotes) logConstructorLine(text);
  pendingNotes.clear();
}

void Kez::saveDefaultLanguage() {
  // Writes whatever readEditionFile settled on, including -1 for "ask the player".
  SettingsSection(getClassInfo()->name).writeInt("defaultLanguage", defaultLanguage);
  if (pKezGraphics) pKezGraphics->saveSettings();
}

// Relative to the current working folder, not to the user data folder.
std::string Kez::getStaticConfigPath() { return std::string("./") + getAppName() + ".cfg.static"; }

void Kez::readEditionFile() {
  // The edition file never lies in the data archive: it is read from the disk
  // directly. Whatever is wrong with it, the program starts with the defaults.
  std::string path = getStaticConfigPath();
  PrivateProfile edition;
  // A missing file and one that fails to load are handled the same way: the multilanguage,
  // singleLanguage and holiday members keep their defaults.
  if (!FileManager::fileExistsOnDisk(path) || !edition.load(path)) {
    logConstructorLine(Kez::format("Edition file '%s' is missing or unreadable; using the defaults.", path.c_str()));
  } else {
    // Returns true and fills `out` when the key exists. Otherwise it logs the miss and returns
    // false, leaving the member untouched. The `text` buffer is reused for every key.
    auto value = [&](const char* section, const char* key, std::string& out) {
      if (edition.find(section, key, out)) return true;
      logConstructorLine(Kez::format("Key '%s' could not be found in section '%s' of '%s'; using the default.", key,
                                     section, path.c_str()));
      return false;
    };
    std::string text;
    // Only a leading capital Y counts. "Yes" gives true; "yes", "N" or an empty value give false.
    if (value("Language", "bMultilanguage", text)) multilanguage = !text.empty() && text[0] == 'Y';
    if (value("Language", "singleLanguage", text)) {
      int32_t number = 0;
      // The parse result is ignored, so an unparsable value leaves 0 and selects language 0.
      CLocaleNumbers::parseInt(text.c_str(), number);
      singleLanguage = number;
    }
    if (value("Edition", "bHoliday", text)) holiday = !text.empty() && text[0] == 'Y';
  }
  // Out-of-range values fall back to 0. For example, 9 or -2 both become 0; this applies to a
  // default kept from a failed read too.
  if (singleLanguage < 0 || singleLanguage > 6) singleLanguage = 0;
  // With multilanguage and a stored 3, the result stays 3, while a stored 5 becomes -1. Without
  // multilanguage and singleLanguage 2, the result is 2 whatever was stored.
  defaultLanguage = settleDefaultLanguage(multilanguage, singleLanguage, defaultLanguage);
  logConstructorLine(editionLogLine(multilanguage, defaultLanguage));
}

int32_t Kez::settleDefaultLanguage(bool multilanguage, int32_t singleLanguage, int32_t defaultLanguage) {
  // The range is checked again here because the function is public and static, and may be called
  // with unclamped values.
  if (!multilanguage) return (singleLanguage >= 0 && singleLanguage <= 6) ? singleLanguage : 0;
  // Only the five readable languages can be chosen on the language screen.
  return (defaultLanguage >= 0 && defaultLanguage <= 4) ? defaultLanguage : -1;
}

std::string Kez::editionLogLine(bool multilanguage, int32_t defaultLanguage) {
  return multilanguage ? Kez::format("Multilanguage mode (%d).", defaultLanguage)
                       : Kez::format("Single language mode (%d).", defaultLanguage);
}

// ---- focus ----

void Kez::onFocusLost() {
  // The time keeper may not exist yet, or may already be gone, so the log falls back to 0.
  KEZ_LOG("Note: Application lost focus at %.3lf.", timeKeeper ? timeKeeper->getTime() : 0.0);
  if (shuttingDown) {
    KEZ_LOG("Shut-down in progress. Ignoring.");
    return;
  }
  // Repeated loss notices are ignored, so objects are notified once per loss.
  if (!hasFocus) {
    KEZ_LOG("Focus is already lost.");
    return;
  }
  hasFocus = 0;
  // hasFocus is cleared even without graphics, so runFrame starts waiting. Objects are notified
  // only once graphics exist.
  if (!pKezGraphics) return;
  KEZ_LOG("Notifying %d objects.", int(objects.count()));
  // Calls the handler on every live KezBase in the object list.
  objects.forEach(&KezBase::onApplicationFocusLost);
  KEZ_LOG("Notification complete.");
  if (audio) audio->pause();
  KEZ_LOG("Handler done.");
}

void Kez::onFocusGained() {
  KEZ_LOG("Note: Application regained focus at %.3lf.", timeKeeper ? timeKeeper->getTime() : 0.0);
  if (shuttingDown) {
    KEZ_LOG("Shut-down in progress. Ignoring.");
    return;
  }
  if (hasFocus) {
    KEZ_LOG("Focus is already gained.");
    return;
  }
  hasFocus = 1;
  if (!pKezGraphics) return;
  // Rebuild the display; the GL surfaces themselves are never lost.
  pKezGraphics->releaseDXobjects();
  pKezGraphics->allocateDXobjects();
  // Objects hear of the focus only after the display is rebuilt, then audio resumes.
  objects.forEach(&KezBase::onApplicationFocusGained);
  if (audio) audio->start();
  KEZ_LOG("Handler done.");
}

// ---- frames ----

namespace {
// 0 when there is no engine or no time keeper, so stamps can be taken at any point of start-up or
// shutdown.
double gameTime() { return kez && kez->timeKeeper ? kez->timeKeeper->getTime() : 0.0; }
// A key counts as held when bit 0x80 of its state is set. A null input reads as not held.
bool keyDown(const KezInput* input, int code) { return input && (input->keys[code] & 0x80) != 0; }
bool keyNewlyDown(const KezInput* input, int code) { return input && input->newlyDownBySomeone(code); }
}  // namespace

void Kez::runFrame(Context* root) {
  // An unfocused pass counts no frame and records no statistics.
  if (!hasFocus) {
    waitWhileUnfocused();
    return;
  }
  frameCount += 1;
  // Cleared before the tick so the drawing and collision code count this frame only.
  for (int32_t& c : frameCounters) c = 0;
  if (input) input->poll();
  if (audio) audio->update();
  stamps.inputDone = gameTime();
  stamps.tickStart = gameTime();
  // On the first frame this seeds the reference time, so the first "real" period is not measured
  // from zero.
  if (statsLastTime == 0) statsLastTime = stamps.tickStart;

  // Screens keep their own clocks (frame time and scaled delta): the engine
  // passes zero time and zero delta.
  if (root) root->tickContext(0.0, 0.0);
  stamps.tickDone = gameTime();
  tickConsole();
  stamps.consoleDone = gameTime();

  GraphicsDevice* device = pKezGraphics ? pKezGraphics->dxDevice : nullptr;
  auto* gl = dynamic_cast<GLGraphicsDevice*>(device);
  // Set only for a GL device when a wanted callback exists. It is true when F9 was just pressed or
  // when the callback asks for pixels.
  if (gl && FramePixels::wanted) gl->fillPixels = keyNewlyDown(input, InputCodes::DIK_F9) || FramePixels::wanted();
  // Outside debug mode every screen draws its own background.
  if (!debugOff && device) device->clear(nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  if (device) device->beginScene();
  if (root) root->renderContext();
  if (device) device->endScene();
  stamps.renderDone = gameTime();

  // F9 saves a screenshot, as TGA when right Shift is held and BMP otherwise. drawAgain lets the
  // graphics redraw the scene, and stays empty when there is no root.
  if (keyNewlyDown(input, InputCodes::DIK_F9) && pKezGraphics) {
    const char* extension = keyDown(input, InputCodes::DIK_RSHIFT) ? "tga" : "bmp";
    std::function<void()> drawAgain;
    if (root) drawAgain = [root] { root->renderContext(); };
    pKezGraphics->saveScreenshot(screenshotPath(gameTime(), extension), drawAgain);
  }
  renderConsole();
  recordFrameStatistics();
  drawDebugOverlay();
  stamps.overlayDone = gameTime();
  // Kept for the next frame's overlay, which prints it as the hud time.
  stamps.overlayTime = stamps.overlayDone - stamps.renderDone;
  // Called before present, so a capture sees the finished picture with the console and overlay.
  if (onPictureComplete) onPictureComplete();

  if (pKezGraphics) pKezGraphics->present();
  // Drawing outside the frame (pictures, the loading screen) always fills; a
  // rebuilt device is a new one.
  if (gl && pKezGraphics && pKezGraphics->dxDevice == gl) gl->fillPixels = true;
  stamps.presentDone = gameTime();
  // Blocks until the frame period set at start-up has passed.
  timer.wait();
  stamps.waitDone = gameTime();
}

std::string Kez::screenshotPath(double time, const char* extension) {
  // The date comes from the wall clock, the time from game time. Time 12.3456 with "bmp" gives
  // "<folder><app> <yyyymmdd> 12.346.bmp".
  std::string date = Logger::formatTime(std::time(nullptr), "%Y%m%d");
  return format("%s%s %s %.3lf.%s", getUserDataPath(true).c_str(), getAppName(), date.c_str(), time, extension);
}

void Kez::recordFrameStatistics() {
  // `work` covers only tick, console and render, from tickStart to renderDone. `real` covers
  // everything between two renderDone stamps, including present and the wait.
  double work = stamps.renderDone - stamps.tickStart;
  double real = stamps.renderDone - statsLastTime;
  statsLastTime = stamps.renderDone;
  if (work < minWork) minWork = work;
  if (work > maxWork) maxWork = work;
  sumWork += work;
  // Rates of very short frames are taken at 10 microseconds: no division by zero.
  if (real < 0.00001) real = 0.00001;
  if (work < 0.00001) work = 0.00001;
  fpsReal = 1.0 / real;
  fpsWork = 1.0 / work;
  // Frame numbers wrap over the 512 slots; frame 513 writes slot 1. The fps is truncated to an
  // integer.
  frameRing[frameCount % FRAME_RING_SIZE] = int32_t(fpsWork);
}

void Kez::drawDebugOverlay() {
  // The lines show this frame's work and the previous frame's overlay,
  // present and wait times (those of this frame come after the overlay).
  if (debugLevel & 1) {
    double lateness = timer.lateness * 1000.0;
    double audioCpu = 0.0;  // our mixer runs on the device's thread and reports no load
    overlayText(0, 0,
                format("frame: fps=%.1lf(forced=%.1lf), min=%.1lfms, max=%.1lfms, avg=%.1lfms, accuracy=%.1lfms, "
                       "audio=%.2lf%%",
                       fpsWork, fpsReal, minWork * 1000.0, maxWork * 1000.0, getAverageFrameMs(), lateness, audioCpu));
  }
  if (debugLevel & 2) {
    // Truncates, so 1.9 ms shows as 1.
    auto ms = [](double seconds) { return int(seconds * 1000.0); };
    overlayText(0, 10, format("global clock: %.3lf , delta %.3lf", getFrameTime(), getScaledDelta()));
    overlayText(0, 20,
                format("tick(%2dms), console(%2dms), render(%2dms), hud(%2dms), present(%2dms), timerwait(%2dms), "
                       "misc(%2dms)",
                       ms(stamps.tickDone - stamps.tickStart), ms(stamps.consoleDone - stamps.tickDone),
                       ms(stamps.renderDone - stamps.consoleDone), ms(stamps.overlayTime),
                       ms(stamps.presentDone - stamps.overlayDone), ms(stamps.waitDone - stamps.presentDone),
                       ms(stamps.inputDone - stamps.waitDone)));
    overlayText(0, 30,
                format("%d/%d renderables, %d vertices, %d vbuffer writes, %d update visuals, %d collisions",
                       frameCounters[FC_RENDERABLES_DRAWN], frameCounters[FC_RENDERABLES_VISITED],
                       frameCounters[FC_VERTICES], frameCounters[FC_VBUFFER_WRITES],
                       frameCounters[FC_VISUAL_UPDATES], frameCounters[FC_COLLISION_TESTS]));
    // Bytes are shown in KiB, truncated. The total is 0 without graphics.
    int32_t total = pKezGraphics ? int32_t(pKezGraphics->textureMemoryTotal / 1024) : 0;
    overlayText(0, 40,
                format("%d textures used (%dK/%dK) ", frameCounters[FC_TEXTURES_USED],
                       frameCounters[FC_TEXTURE_BYTES_USED] / 1024, total));
    Vector3 m = input ? input->mousePosition : Vector3();
    overlayText(0, 50, format("mouse: %lf,%lf,%lf", double(m.x), double(m.y), double(m.z)));
  }
}

void Kez::overlayText(int x, int y, const std::string& text) {
  // The text is passed as a "%s" argument, so a '%' inside it is not read as a format.
  FontGDI::textOut(fontGDI, x, y, "%s", text.c_str());
}

void Kez::tickConsole() {
  if (console) console->tick(0.0, 0.0);
}

void Kez::renderConsole() {
  if (console) console->render();
}

void Kez::waitWhileUnfocused() {
  PlatformWindow* window = PlatformWindow::instance();
  SDL_Window* w = window ? window->sdlWindow() : nullptr;
  uint32_t flags = w ? SDL_GetWindowFlags(w) : 0;
  // In front again, or the display can be drawn to again (there is no
  // exclusive display mode to lose: only a minimised window cannot be used).
  if (!w || (flags & SDL_WINDOW_INPUT_FOCUS) || !(flags & SDL_WINDOW_MINIMIZED)) {
    onFocusGained();
    return;
  }
  PlatformClock& clock = timeKeeper ? timeKeeper->getClock() : PlatformClock::system();
  // Sleeps on the time keeper's clock, so a test clock also advances while the game is unfocused.
  clock.sleepMs(500);
}

double Kez::getScaledDelta() const {
  // The period between the timer's last two frame times.
  double delta = timer.frameTime - timer.previousFrameTime;
  if (!debugOff) {
    // F11 is checked first, so holding both F11 and F10 gives the 5x speed.
    if (keyDown(input, InputCodes::DIK_F11)) delta *= 5.0;
    else if (keyDown(input, InputCodes::DIK_F10)) delta *= 0.1;
  }
  return delta;
}

double Kez::getAverageFrameMs() const {
  // No frame yet: nothing to average (and no division by zero).
  return frameCount > 0 ? sumWork * 1000.0 / frameCount : 0.0;
}

// ---- machine report ----

std::string Kez::osNameFor(uint32_t major, uint32_t minor, uint32_t platformId) {
  using namespace SystemInfo;
  // Only a Windows version record is named; any other system stays "unknown".
  if (platformId != PLATFORM_WINDOWS_9X && platformId != PLATFORM_WINDOWS_NT) return "unknown";
  struct Row {
    uint32_t major, minor, platform;  // platform 0: any
    const char* name;
  };
  static const Row rows[] = {
      {4, 0, PLATFORM_WINDOWS_9X, "Windows95"},
      {4, 10, 0, "Windows98"},
      {4, 90, 0, "WindowsMe"},
      {3, 51, 0, "WindowsNT351"},
      {4, 0, PLATFORM_WINDOWS_NT, "WindowsNT40"},
      {5, 0, 0, "Windows2000"},
      {5, 1, 0, "WindowsXP"},
      {5, 2, 0, "Windows2003"},
      {6, 0, 0, "WindowsVista"},
  };
  // The first matching row wins. Any pair not in the table gives "unknown".
  for (const Row& r : rows)
    if (r.major == major && r.minor == minor && (r.platform == 0 || r.platform == platformId)) return r.name;
  return "unknown";
}

void Kez::dumpSystemInfo() {
  SystemInfo::OsVersion v;
  // Each part of the report is independent: a failed query skips only that part.
  if (SystemInfo::getOsVersion(v)) {
    osName = osNameFor(v.major, v.minor, v.platformId);
    KEZ_LOG("Operating system version : %s", osName.c_str());
    KEZ_LOG("dwMajorVersion: %08x", v.major);
    KEZ_LOG("dwMinorVersion: %08x", v.minor);
    KEZ_LOG("dwBuildNumber: %08x", v.build);
    if (v.platformId == SystemInfo::PLATFORM_WINDOWS_9X) KEZ_LOG("Platform ID: Windows 9x-based");
    if (v.platformId == SystemInfo::PLATFORM_WINDOWS_NT) KEZ_LOG("Platform ID: Windows NT-based");
    KEZ_LOG("szCSDVersion: %s", v.servicePack.c_str());
  }

  SystemInfo::MemoryStatus m;
  if (SystemInfo::getMemoryStatus(m)) {
    // Shifting by 10 divides by 1024, truncating: 1536 bytes print as 1K.
    auto kib = [](uint64_t bytes) { return (unsigned long long)(bytes >> 10); };
    KEZ_LOG("Memory information:");
    KEZ_LOG("dwMemoryLoad: %d", int(m.memoryLoad));
    KEZ_LOG("dwTotalPhys: %lluK", kib(m.totalPhys));
    KEZ_LOG("dwAvailPhys: %lluK", kib(m.availPhys));
    KEZ_LOG("dwTotalPageFile: %lluK", kib(m.totalPageFile));
    KEZ_LOG("dwAvailPageFile: %lluK", kib(m.availPageFile));
    KEZ_LOG("dwTotalVirtual: %lluK", kib(m.totalVirtual));
    KEZ_LOG("dwAvailVirtual: %lluK", kib(m.availVirtual));
  }

  std::vector<SystemInfo::ProcessRecord> snapshot;
  // Without a snapshot the process tree is left out, and the report ends here.
  if (!SystemInfo::takeProcessSnapshot(snapshot)) return;
  KEZ_LOG("Process tree:");
  std::unique_ptr<KezProcessEntry> root = KezProcessEntry::buildTree(snapshot);
  // The root is dumped with an empty prefix.
  root->dump("");
}

// ---- text helpers ----

std::string Kez::vformat(const char* fmt, va_list ap) {
  va_list copy;
  // The list is copied because it is read twice: once here to measure, and once below when the
  // result does not fit.
  va_copy(copy, ap);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  // A formatting error gives an empty string.
  if (n < 0) return "";
  // Results of up to 511 characters fit the stack buffer and are returned without a second pass.
  if (size_t(n) < sizeof small) return std::string(small, size_t(n));
  // For example, a 600-character result needs 601 bytes, counting the terminator.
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
  // A failed parse gives 0.0, the same value as a parsed zero.
  if (!CLocaleNumbers::parseDouble(text.c_str(), value)) return 0.0;
  return value;
}

void Kez::saveCrashScreenshot(const std::string& path) {
  // Only a real display has a picture worth keeping.
  if (!pKezGraphics || !pKezGraphics->display) return;
  // The null object means no redraw callback is passed for this save.
  pKezGraphics->saveScreenshot(path, static_cast<KezBase*>(nullptr));
  // The device objects are released right after the save.
  pKezGraphics->releaseDXobjects();
}
