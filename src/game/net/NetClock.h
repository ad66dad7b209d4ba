#pragma once

// The clock of the network transport: every send stamp, receive stamp, ping
// sample, time-out and statistics second reads it. It runs on the engine's
// monotonic clock unless a source is installed (tests drive their own time).
class NetClock {
 public:
  static double now();
  // Installs a time source; nullptr restores the default.
  static void setSource(double (*source)());
};
