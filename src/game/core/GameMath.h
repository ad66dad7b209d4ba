#pragma once
#include <cstdint>

#include "engine/KezMath.h"

// Small stateless helpers that world objects, formations and enemies share.
// Angles are radians in single precision; the full turn is 6.2831855
// (2 pi rounded to a float), which every wrap of the game uses.
constexpr double GAME_TURN = 6.2831854820251465;
constexpr double GAME_PI = 3.1415927410125732;
constexpr double GAME_HALF_PI = 1.5707963705062866;

// A saturated colour (ARGB, alpha 255): one or two of red, green and blue full,
// each other channel 0, 32, 64, 96 or 128; never all three full. Draws the
// engine's C generator: the channel choice, then one draw per channel that is
// not full, in the order red, green, blue.
uint32_t randomBrightColor();

// The signed turn from `from` to `to`, in (-pi, pi]: both angles are brought
// into [0, 2 pi) first; exactly pi apart gives -pi when to > from, else +pi.
float angleDifference(float from, float to);

// The vector from (x, y) to the border of `area` along `angle`. `area` is
// minimum x, maximum y, maximum x, minimum y; z is not used and the result's z
// is 0. A direction that never meets the border it aims at (a point on or
// outside the area) gives a zero vector instead of an infinite one.
Vector3 vectorToAreaEdge(float x, float y, float z, float angle, const float area[4]);

// The angle moved by whole turns into [0, 2 pi): while below 0 a turn is added,
// then while 2 pi or more one is taken away. A non-finite angle becomes 0, and
// an angle many turns away is first reduced with fmod, so no loop runs long.
float wrapAngle(float angle);
// The same into [-pi, pi]: a turn added while below -pi, taken away while above pi.
float wrapAngleSigned(float angle);
// `angle` moved by whole turns until it lies within pi of `reference`: a turn
// taken away while it is more than pi above, then added while more than pi below.
float nearestTurn(float angle, float reference);
