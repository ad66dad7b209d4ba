#include "game/net/NetLog.h"

namespace {
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}
}  // namespace

void NetLog::log(const std::string& method, const std::string& text) {
  if (::kez && ::kez->logger) ::kez->logger->log("%s(): %s", method.c_str(), text.c_str());
  if (sink()) sink()(method + "(): " + text);
}

void NetLog::console(bool server, const std::string& method, const std::string& text) {
  std::string line = Kez::format("%s %s |   %s", server ? "S      " : "     C ", method.c_str(), text.c_str());
  // Until the console exists its lines go to the log.
  if (::kez && ::kez->logger) ::kez->logger->log("%s", line.c_str());
  if (sink()) sink()(line);
}

void NetLog::setSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }
