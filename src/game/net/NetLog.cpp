#include "game/net/NetLog.h"

#include "engine/Console.h"

namespace {
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}
}  // namespace

void NetLog::log(const std::string& method, const std::string& text) {
  if (Logger* log = ::kezLogger()) log->log("%s(): %s", method.c_str(), text.c_str());
  if (sink()) sink()(method + "(): " + text);
}

void NetLog::console(bool server, const std::string& method, const std::string& text) {
  std::string line = Kez::format("%s %s |   %s", server ? "S      " : "     C ", method.c_str(), text.c_str());
  // The engine's console shows it and logs it as "> line"; without a
  // console (tools, the start before it exists) it is only logged.
  Console::print(::kez ? ::kez->console : nullptr, "%s", line.c_str());
  if (sink()) sink()(line);
}

void NetLog::setSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }
