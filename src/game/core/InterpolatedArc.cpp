/*
 * Holds a start and an end angle and evaluates one of the easing curves between them at a progress
 * the caller passes, wrapping the result into one turn.
 */
#include "game/core/InterpolatedArc.h"

#include "game/core/GameMath.h"
#include "game/core/InterpolatedValue.h"
#include "game/net/Packet.h"

InterpolatedArc::InterpolatedArc(int32_t type_, bool clamp_) : type(type_), clamp(clamp_ ? 1 : 0) {}

void InterpolatedArc::setAngles(float newStart, float newEnd, bool absolute) {
  if (absolute) {
    startAngle = wrapAngle(newStart);
    endAngle = wrapAngle(newEnd);
    // Example: start 0.1, end 6.2. The end lies 6.1 ahead, so the start becomes about 6.38 and the
    // turn runs back about 0.18 across zero.
    if (endAngle - startAngle > GAME_PI) startAngle = float(startAngle + GAME_TURN);
    else if (startAngle - endAngle > GAME_PI) startAngle = float(startAngle - GAME_TURN);
    return;
  }
  startAngle = nearestTurn(newStart, startAngle);
  endAngle = nearestTurn(newEnd, endAngle);
}

float InterpolatedArc::value(float t) const {
  float v = clamp ? InterpolatedValue::interpolateClamped(type, startAngle, endAngle, t)
                  : InterpolatedValue::interpolate(type, startAngle, endAngle, t);
  return wrapAngle(v);
}

void InterpolatedArc::serialize(Packet& packet) {
  KezBase::serialize(packet);
  packet.doFloat16(&startAngle);
  packet.doFloat16(&endAngle);
}
