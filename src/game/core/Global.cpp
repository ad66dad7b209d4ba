#include "game/core/Global.h"

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "platform/PlatformWindow.h"

Global* global = nullptr;

Global::Global() {}

Global::~Global() {
  delete kez;
  if (global == this) global = nullptr;
}

void Global::initPreLoader() {
  new Kez();
  if (PlatformWindow* w = PlatformWindow::instance()) w->show();
}

std::string Global::getWadName() { return std::string("./") + getAppName() + ".dat"; }
