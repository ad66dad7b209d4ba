#pragma once
#include <functional>
#include <string>

#include "engine/Kez.h"

// Log and console lines of the network transport. Log lines go to the engine's
// log as "Class::method(): text"; console lines are "label method |   text"
// with the label "S      " on a server and "     C " on a client, printed on
// the engine's console (which logs them as "> line"). Programs without an
// engine (tools, tests) may install a sink that sees every line.
class NetLog {
 public:
  static void log(const std::string& method, const std::string& text);
  static void console(bool server, const std::string& method, const std::string& text);
  // The sink receives each finished line; nullptr removes it.
  static void setSink(std::function<void(const std::string&)> sink);
};

#define NET_LOG(...) ::NetLog::log(KEZ_METHOD, ::Kez::format(__VA_ARGS__))
#define NET_CONSOLE(server, ...) ::NetLog::console((server), KEZ_METHOD, ::Kez::format(__VA_ARGS__))
