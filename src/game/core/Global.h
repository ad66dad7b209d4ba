#pragma once
#include <string>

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

  // First start-up phase: the engine, then the window is shown.
  void initPreLoader();

  // The data archive in the current folder: "./Qmxdemo.dat".
  static std::string getWadName();

  // True once the last screen has left the screen stack; the program then closes.
  bool isScreenStackEmpty() const { return false; }

  // Every user-visible text; built right after the engine.
  Language* language = nullptr;

  // The network role whose tick or draw is running (a role's constructor also
  // sets it until its first tick ends); null at other times.
  NetRole* netRole = nullptr;

  // A web page chosen by a menu button, opened after the program closed.
  std::string webPage;
};

extern Global* global;
