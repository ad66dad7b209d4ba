#pragma once
#include <cstdint>

#include "platform/GraphicsDevice.h"

// Three floats in the layout the engine uses everywhere (x, y, z).
struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  Vector3() = default;
  Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
};

// ---- vector and matrix operations (row vectors, translation in the fourth row) ----
float vec3Dot(const Vector3& a, const Vector3& b);
Vector3 vec3Cross(const Vector3& a, const Vector3& b);
float vec3Length(const Vector3& v);
// The unit vector; the zero vector stays zero.
Vector3 vec3Normalize(const Vector3& v);

Matrix4 matrixIdentity();
// a * b: a's transformation first, then b's.
Matrix4 matrixMultiply(const Matrix4& a, const Matrix4& b);
Matrix4 matrixTranslation(float x, float y, float z);
Matrix4 matrixScaling(float x, float y, float z);
Matrix4 matrixRotationZ(float angle);
Matrix4 matrixRotationX(float angle);
Matrix4 matrixRotationY(float angle);
// Roll about z first, then pitch about x, then yaw about y.
Matrix4 matrixRotationYawPitchRoll(float yaw, float pitch, float roll);
// General inverse; false (and `out` untouched) when the matrix is singular.
bool matrixInverse(Matrix4& out, const Matrix4& m);
// Left-handed perspective of a view `w` x `h` at the near plane, depth [0, 1] from near to far.
Matrix4 matrixPerspectiveLH(float w, float h, float zNear, float zFar);
// Left-handed look-at view matrix.
Matrix4 matrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);

// ---- easing and helpers ----
// Easing modes of interpolateVector.
enum InterpolationMode : int32_t {
  INTERPOLATE_LINEAR = 0,
  INTERPOLATE_QUAD_IN = 1,
  INTERPOLATE_QUAD_OUT = 2,
  INTERPOLATE_SINE_OUT = 3,
  INTERPOLATE_SINE_IN = 4,
  INTERPOLATE_SINE_INOUT = 5,
  INTERPOLATE_SINE_HUMP = 6,
  INTERPOLATE_TRIANGLE_HUMP = 7,
  INTERPOLATE_QUAD_HUMP = 8,
};

// The easing factor f of `mode` at t (t clamped to [0, 1]); false for an unknown mode.
bool interpolationFactor(float t, int32_t mode, float& f);
// out = a + (b - a) * f per component; an unknown mode leaves `out` as it was.
// `out` may be `a` or `b`.
Vector3& interpolateVector(Vector3& out, const Vector3& a, const Vector3& b, float t, int32_t mode);
// Cubic curve with the control points p0, p0 + d0, p1 - d1, p1, by repeated
// linear interpolation (t clamped to [0, 1]).
Vector3& interpolateCurve(Vector3& out, const Vector3& p0, const Vector3& d0, const Vector3& p1, const Vector3& d1,
                          float t);
// Per channel (A, R, G, B): a + (b - a) * t, truncated. t outside [0, 1] gives
// channels held to 0..255.
uint32_t& interpolateColor(uint32_t& out, uint32_t a, uint32_t b, float t);
// a + (b - a) * t with t held to [0, 1] (a NaN t counts as 0).
float lerpClamped(float a, float b, float t);
// (v - a) / (b - a) held to [0, 1]; 0 when the range is empty.
float inverseLerpClamped(float a, float b, float v);
// outFrom + inverseLerpClamped(inFrom, inTo, v) * (outTo - outFrom).
float remapClamped(float outFrom, float outTo, float inFrom, float inTo, float v);
// (x, y, z, 1) * m, divided by w unless w is within 0.00001 of 1.
Vector3& transformCoord(Vector3& out, const Vector3& v, const Matrix4& m);

// Untextured rectangles (x0, y0, x1, y1 in world units under the current camera)
// for overlays and graphs: a temporary buffer drawn with the world transform set
// to the identity, which stays set. The colour reaches the screen through the
// texture-stage operations in force.
void drawFilledRect(const float rect[4], uint32_t colour);
void drawRectFrame(const float rect[4], uint32_t colour);
