#pragma once

// The clock of the network transport: every send stamp, receive stamp, ping
// sample, time-out and statistics second reads it. It is the engine's game
// clock (a monotonic clock in programs without an engine) unless a source is
// installed (tests drive their own time).
class NetClock {
 public:
  static double now();
  // Installs a time source; nullptr restores the default.
  static void setSource(double (*source)());
};
