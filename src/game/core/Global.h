#pragma once
#include <cstdint>
#include <string>

#include "game/net/NetRole.h"
#include "game/records/Configuration.h"
#include "game/records/ProfileManager.h"

class Context;
class ContextConfirm;
class ContextMainMenu;
class ContextManager;
class ContextMenuBackground;
class FontQuad;
class KezBase;
class Language;

// The application's services record: the player's files, the text tables,
// the fonts, the screen stack with the menu screens and option pages, the
// object tree's root, the running network role and the hosted server. Made on
// the first idle call (the start-up, src/game/startup, then fills it); when
// deleted by the window's close handler it takes everything down again.
class Global {
 public:
  // The font slots, in the order of the resource names.
  enum FontSlot { FONT_TINY, FONT_SMALL, FONT_SMALL_OUTLINE, FONT_MEDIUM, FONT_LARGE, FONT_COUNT };

  Global();
  virtual ~Global();
  Global(const Global&) = delete;
  Global& operator=(const Global&) = delete;

  // Pushes the player's options into the engine.
  void applyConfiguration();
  // Deletes, in this order, the hosted server, the option pages, the main
  // menu, the confirmation screen and the menu backdrop (through
  // `deleteMenuScreens`), the menu foreground, the network manager, the
  // screens still on the stack that it deletes when they leave, the screen
  // stack, the object tree's root (with every loaded resource), the text
  // tables and the engine, leaving every pointer null.
  // The destructor runs it; the embedded members then save themselves.
  void shutdown();
  // Deletes and clears the main menu, the confirmation screen and the menu
  // backdrop: set by the start-up, which builds them and knows their classes.
  static void (*deleteMenuScreens)(Global&);

  // Writes the profiles file and then the record, each through a temporary
  // file, so that what the player gained (a finished game, a hall-of-fame
  // entry, a new or deleted player, changed options) survives a crash.
  void saveUserFiles();

  // The data archive in the current folder: "./Qmxdemo.dat".
  static std::string getWadName();

  // ---- members, in order ----
  // The player's options, keys, network settings and hall of fame, then the
  // ten profiles: both loaded when Global is built and saved when it is
  // destroyed, after everything else (the profiles first, then the record).
  Configuration configuration;
  ProfileManager profiles{configuration};
  // Every user-visible text; built right after the engine.
  Language* language = nullptr;
  // "fontTiny", "fontSmall", "fontSmallOutline", "fontMedium", "fontLarge",
  // set by the loading screen; they belong to the object tree's root. The
  // last is the title font of the option pages.
  FontQuad* fonts[FONT_COUNT] = {};
  // The screen stack; the engine's frame ticks and draws it.
  ContextManager* contextManager = nullptr;
  // The option pages.
  Context* pageGameplay = nullptr;
  Context* pageGraphics = nullptr;
  Context* pageSound = nullptr;
  Context* pageControls = nullptr;
  Context* pageControls2 = nullptr;
  Context* pageOptions = nullptr;
  ContextMainMenu* mainMenu = nullptr;
  // The "Are you sure?" screen that Escape pushes on a screen flagged for it.
  ContextConfirm* confirmationScreen = nullptr;
  // The star-field backdrop of the menu screens and option pages.
  ContextMenuBackground* menuBackground = nullptr;
  // An empty screen, the main menu's foreground layer.
  Context* menuForeground = nullptr;
  // The matchmaking manager of the network screens; null until one exists.
  Context* netManager = nullptr;
  // The object tree's root: every loaded resource is its child.
  KezBase* root = nullptr;
  // The network role whose tick or draw is running: another name of
  // NetRole::active, which the network layer keeps.
  NetRole*& netRole = NetRole::active;
  // The hosted game server, null while no game is hosted.
  KezBase* server = nullptr;
  // A web page chosen by a menu button, opened after the program closed.
  std::string webPage;
};

extern Global* global;

// The network role whose tick or draw is running; null without a global state
// or before the network starts (tools and tests making objects outside a game).
inline NetRole* currentRole() { return global ? global->netRole : nullptr; }

// True when the crash log of an earlier run lies in the user data folder.
bool crashReportExists();
// `value` in decimal with the current language's thousands separator (text 1)
// between groups of three digits from the right: 1234567 gives "1,234,567" in
// English; a negative value gives "-" and its grouped digits. Taken in 64 bits,
// so sums of 32-bit counters are grouped whole.
std::string formatNumberGrouped(int64_t value);
