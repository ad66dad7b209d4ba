#pragma once
#include <cstdint>

// The player's options that engine code reads (and the console writes). They
// belong to the game's configuration record: once the game has one it points
// these at its fields; until then the engine keeps values of its own.
class GameOptions {
 public:
  // Graphics detail, 0 (lowest) to MAX_DETAIL; below 1 shadowed texts and the
  // fade's soft edges are left out.
  static constexpr int32_t MAX_DETAIL = 2;
  static int32_t* detail;

  static int32_t detailLevel() { return detail ? *detail : MAX_DETAIL; }
};
