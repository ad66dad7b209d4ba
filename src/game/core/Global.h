#pragma once
#include <cstdint>
#include <string>

#include "game/core/Configuration.h"

class Context;
class ContextManager;
class KezBase;
class Language;
class NetRole;

// The application object: created on the first idle call, it brings the engine
// up (initPreLoader) and, when deleted by the window's close handler, takes
// everything down again.
class Global {
 public:
  Global();
  virtual ~Global();
  Global(const Global&) = delete;
  Global& operator=(const Global&) = delete;

  // First start-up phase: the engine, the text tables, the window is shown,
  // the screen stack is made and its first screen pushed.
  void initPreLoader();

  // The data archive in the current folder: "./Qmxdemo.dat".
  static std::string getWadName();

  // True once the last screen has left the screen stack; the program then closes.
  bool isScreenStackEmpty() const;

  // The player's options, keys, network settings and hall of fame: loaded
  // when Global is built, saved when it is destroyed (after everything else).
  Configuration configuration;

  // Every user-visible text; built right after the engine.
  Language* language = nullptr;

  // The network role whose tick or draw is running (a role's constructor also
  // sets it until its first tick ends); null at other times.
  NetRole* netRole = nullptr;

  // A web page chosen by a menu button, opened after the program closed.
  std::string webPage;

  // The screen stack; the engine's frame ticks and draws it.
  ContextManager* contextManager = nullptr;
  // The hosted game server, null while no game is hosted.
  KezBase* server = nullptr;
  // The "Are you sure?" screen; null until the menu screens exist.
  Context* confirmationScreen = nullptr;
  // The engine's plain screen, shown until the game's own screens exist.
  Context* testScreen = nullptr;
};

extern Global* global;
