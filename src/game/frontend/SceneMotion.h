#pragma once
#include <cstdint>

class Renderable;

// A straight move of a story prop, written in half views: from (fromX HW,
// fromY HH) to (toX HW, toY HH) along an easing curve, at the fraction
// (time - start) x rate of the way, for the scene times in [start, end).
// Scenes keep their moves in tables and run each every tick.
struct SceneMotion {
  double start, end;
  float fromX, fromY, toX, toY;
  double rate;
  int32_t curve;

  // Puts `object` at the move's place while `time` is in its window; outside
  // it, or without an object, nothing changes.
  void run(Renderable* object, double time) const;
};
