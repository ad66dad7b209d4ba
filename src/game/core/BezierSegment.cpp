/*
 * Samples and evaluates one cubic piece of a path. The constructor calls build at once. build
 * walks evenly spaced curve parameters, fills angles with a heading per sample, and sets length to
 * the sum of the chords between samples. angleAt blends between those stored headings instead of
 * differentiating the curve again. pointAt defers to the engine's curve routine.
 */
#include "game/core/BezierSegment.h"

#include <cmath>

#include "engine/DebugLines.h"
#include "engine/Kez.h"
#include "game/core/GameMath.h"

float interpolateAngle(float a, float b, float f) {
  a = wrapAngle(a);
  b = wrapAngle(b);
  // Example: with a = 0.1 and b = 6.2, b - a exceeds pi, so a becomes about 6.38. The blend then
  // runs from there toward 6.2, the short way.
  if (b - a > GAME_PI) a = float(a + GAME_TURN);
  else if (a - b > GAME_PI) a = float(a - GAME_TURN);
  return a + (b - a) * f;
}

BezierSegment::BezierSegment(const Vector3& p0_, const Vector3& t0_, const Vector3& p1_, const Vector3& t1_)
    : p0(p0_), t0(t0_), p1(p1_), t1(t1_) {
  build();
}

void BezierSegment::build() {
  angles.assign(size_t(sampleCount), 0.0f);
  length = 0.0f;
  Vector3 prev = p0;
  const int32_t last = sampleCount - 1;
  for (int32_t i = 0; i < sampleCount; ++i) {
    if (i < last) {
      // With 8 samples, i runs from 0 to 6 at s = i / 7. The last slot is taken by the end point
      // p1.
      float s = float(i) / float(last);
      // Each heading comes from a forward step of 1/128 along the curve.
      Vector3 a = pointAt(s), b = pointAt(s + 0.0078125f);
      angles[size_t(i)] = std::atan2(b.y - a.y, b.x - a.x);
      length += vec3Length(a - prev);
      prev = a;
    } else {
      // The end heading is t1's direction. With a zero t1 it is the direction of the final chord
      // instead.
      angles[size_t(i)] = t1 == Vector3() ? std::atan2(p1.y - prev.y, p1.x - prev.x) : std::atan2(t1.y, t1.x);
      length += vec3Length(p1 - prev);
    }
  }
}

Vector3 BezierSegment::pointAt(float u) const {
  Vector3 out;
  interpolateCurve(out, p0, t0, p1, t1, u);
  return out;
}

float BezierSegment::angleAt(float u) const {
  if (!(u >= 0.0f)) u = 0.0f;  // NaN too
  if (u > 1.0f) u = 1.0f;
  const int32_t last = sampleCount - 1;
  // Example: u = 0.5 with 8 samples gives x = 3.5 and i = 3, so the result is angles[3] and
  // angles[4] blended at 0.5.
  float x = float(last) * u;
  int32_t i = int32_t(x);
  if (i >= last) return angles[size_t(last)];
  return interpolateAngle(angles[size_t(i)], angles[size_t(i + 1)], std::fmod(x, 1.0f));
}

void BezierSegment::render() {
  const uint32_t RED = 0xFFFF0000, DARK_GREEN = 0xFF004000, GREEN = 0xFF00FF00;
  DebugLines curve;
  const float step = 0.032258064f;  // 1/31
  for (int i = 0; i < 32; ++i) curve.add(pointAt(float(i) * step), RED);
  curve.drawStrip();
  DebugLines handles;
  handles.line(p0, DARK_GREEN, p0 + t0, GREEN);
  handles.line(p1, DARK_GREEN, p1 + t1, GREEN);
  // The marker's u runs from 0 to 1 once a second; without a kez it stays at 0.
  float u = float(std::fmod(kez ? kez->getFrameTime() : 0.0, 1.0));
  Vector3 at = pointAt(u);
  float heading = angleAt(u);
  handles.line(at, DARK_GREEN, at + Vector3(std::cos(heading), std::sin(heading), 0.0f) * 64.0f, GREEN);
  handles.drawList();
}
