#pragma once
#include <cstdint>

// The one playing field of every game: 800 x 600 world units with (0, 0) at
// its centre and y up. Everything that runs on every machine (builders, the
// ships' area, bosses, banners, power-ups, positions sent on the wire) places
// and bounds things with it, never with a machine's own back buffer, so every
// machine computes the same world whatever its display mode.
namespace GameField {
constexpr int32_t WIDTH = 800;
constexpr int32_t HEIGHT = 600;
// The halves (the builders' W and H).
constexpr float HALF_WIDTH = float(WIDTH / 2);
constexpr float HALF_HEIGHT = float(HEIGHT / 2);
}  // namespace GameField
