/*
 * Angle helpers and a small colour and geometry routine for game code. The wrapping functions
 * first pass the angle through reduce, which limits how far it can lie from the target range. They
 * then step by whole turns until it fits. angleDifference builds on wrapAngle, and
 * vectorToAreaEdge builds on wrapAngleSigned.
 */
#include "game/core/GameMath.h"

#include <cmath>

#include "engine/KezRand.h"

namespace {
// Beyond this many turns an angle is reduced with fmod before the turn-by-turn
// loops, so that a huge or hostile value never keeps them running.
constexpr double MAX_TURNS = 8.0;

// `a` reduced to less than MAX_TURNS turns from `reference` (0 for a non-finite `a`).
float reduce(float a, float reference) {
  if (!std::isfinite(a)) return 0.0f;
  double d = double(a) - double(reference);
  // After fmod, less than one turn of offset remains, so the callers' loops finish within a step
  // or two.
  if (std::fabs(d) > MAX_TURNS * GAME_TURN) a = float(double(reference) + std::fmod(d, GAME_TURN));
  return a;
}
}  // namespace

uint32_t randomBrightColor() {
  // Bit i of k makes channel i full, with red as bit 0. Values from 1 to 6 give one or two full
  // channels, never three. Every other channel gets a multiple of 32 from 0 to 128.
  int32_t k = kezRand() % 6 + 1;
  uint32_t channels[3];  // red, green, blue
  for (int i = 0; i < 3; ++i) {
    if (k & (1 << i)) {
      channels[i] = 255;
    } else {
      int32_t r = kezRand();
      channels[i] = uint32_t(r % 5) * 32;
    }
  }
  // Opaque, in alpha-red-green-blue order.
  return 0xFF000000u | channels[0] << 16 | channels[1] << 8 | channels[2];
}

float wrapAngle(float angle) {
  float a = reduce(angle, 0.0f);
  while (a < 0.0f) a = float(a + GAME_TURN);
  while (a >= GAME_TURN) a = float(a - GAME_TURN);
  return a;
}

float wrapAngleSigned(float angle) {
  float a = reduce(angle, 0.0f);
  while (a < -GAME_PI) a = float(a + GAME_TURN);
  while (a > GAME_PI) a = float(a - GAME_TURN);
  return a;
}

float nearestTurn(float angle, float reference) {
  if (!std::isfinite(reference)) return reduce(angle, 0.0f);
  float a = reduce(angle, reference);
  while (a - reference > GAME_PI) a = float(a - GAME_TURN);
  while (a - reference < -GAME_PI) a = float(a + GAME_TURN);
  return a;
}

// The signed shortest turn from `from` to `to`. Example: from 0.1 to 6.2, d = 6.1 is not below pi,
// so the result is 6.1 minus a turn, about -0.18.
float angleDifference(float from, float to) {
  from = wrapAngle(from);
  to = wrapAngle(to);
  if (to > from) {
    float d = to - from;
    return d < GAME_PI ? d : float(d - GAME_TURN);
  }
  if (to < from) {
    float d = from - to;
    return d < GAME_PI ? to - from : float((to - from) + GAME_TURN);
  }
  return 0.0f;
}

// Returns the offset from (x, y) to the area's border along the angle, not the border point
// itself; z is ignored. The four corner angles split the circle into arcs, and each arc picks the
// side whose line the ray meets.
Vector3 vectorToAreaEdge(float x, float y, float z, float angle, const float area[4]) {
  (void)z;
  const float minX = area[0], maxY = area[1], maxX = area[2], minY = area[3];
  float a = wrapAngleSigned(angle);
  float c = std::cos(a), s = std::sin(a);
  float topLeft = std::atan2(maxY - y, minX - x);
  float bottomLeft = std::atan2(minY - y, minX - x);
  float bottomRight = std::atan2(minY - y, maxX - x);
  float topRight = std::atan2(maxY - y, maxX - x);
  float t;
  if (a >= topRight && a < topLeft) t = (maxY - y) / s;
  else if (a >= topLeft || a <= bottomLeft) t = (minX - x) / c;
  else if (a > bottomLeft && a <= bottomRight) t = (minY - y) / s;
  else t = (maxX - x) / c;
  // A zero sine or cosine in the divisor gives a non-finite t, which becomes 0 and so a zero
  // vector.
  if (!std::isfinite(t)) t = 0.0f;
  t = std::fabs(t);
  return Vector3(c * t, s * t, 0.0f);
}
