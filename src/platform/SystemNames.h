#pragma once
#include <cstdint>
#include <string>

// Names and counters the platform gives about the machine and the process.
namespace SystemNames {

std::string computerName();
std::string userName();

// Milliseconds since an arbitrary start, wrapping at 2^32 like the tick count
// the log file uses.
uint32_t getTickCount();

}  // namespace SystemNames
