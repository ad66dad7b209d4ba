/*
 * Vector and matrix helpers in the row-vector convention (a point is (x, y, z, 1) times the
 * matrix, translation in the fourth row), easing factors, clamped interpolation, colour blending
 * and immediate rectangle drawing. Matrices compose with matrixMultiply, whose left operand acts
 * first, so the rotation and look-at builders fill rows accordingly. interpolateVector builds on
 * interpolationFactor, and interpolateCurve chains six of its linear steps. The rectangle drawers
 * need the global engine object and its graphics device and do nothing without them.
 */
#include "engine/KezMath.h"

#include <cmath>
#include <cstring>

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/VertexBuffer.h"

// Fixed loops of arithmetic, run for every object in every frame: their
// edges tell a coverage-guided fuzzer nothing, and tracing them was a tenth
// of the time of each input of the fuzz targets that run a game.
#if defined(__clang__)
#define KEZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define KEZ_NO_COVERAGE
#endif

float vec3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 vec3Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float vec3Length(const Vector3& v) { return std::sqrt(vec3Dot(v, v)); }

// A zero length returns the zero vector, so a division by zero never happens.
Vector3 vec3Normalize(const Vector3& v) {
  float len = vec3Length(v);
  if (len == 0.0f) return {};
  float inv = 1.0f / len;
  return {v.x * inv, v.y * inv, v.z * inv};
}

Matrix4 matrixIdentity() {
  Matrix4 m;
  // All sixteen entries are zeroed first, then only the diagonal is set to 1.
  std::memset(&m, 0, sizeof m);
  m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
  return m;
}

// Entry (i, j) is row i of a times column j of b. With row vectors, v * a * b applies a first,
// which is why callers list transformations in the order they act.
KEZ_NO_COVERAGE Matrix4 matrixMultiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

Matrix4 matrixTranslation(float x, float y, float z) {
  Matrix4 m = matrixIdentity();
  // The offset goes in the fourth row because (x, y, z, 1) times the matrix adds row 3 to the
  // point.
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

Matrix4 matrixScaling(float x, float y, float z) {
  Matrix4 m = matrixIdentity();
  m.m[0][0] = x;
  m.m[1][1] = y;
  m.m[2][2] = z;
  return m;
}

// Row 0 is (c, s), so at angle pi/2 the x axis (1, 0, 0) maps to (0, 1, 0).
Matrix4 matrixRotationZ(float angle) {
  Matrix4 m = matrixIdentity();
  float c = std::cos(angle), s = std::sin(angle);
  m.m[0][0] = c;
  m.m[0][1] = s;
  m.m[1][0] = -s;
  m.m[1][1] = c;
  return m;
}

// At angle pi/2 the y axis (0, 1, 0) maps to (0, 0, 1).
Matrix4 matrixRotationX(float angle) {
  Matrix4 m = matrixIdentity();
  float c = std::cos(angle), s = std::sin(angle);
  m.m[1][1] = c;
  m.m[1][2] = s;
  m.m[2][1] = -s;
  m.m[2][2] = c;
  return m;
}

// At angle pi/2 the x axis maps to (0, 0, -1) and the z axis to (1, 0, 0).
Matrix4 matrixRotationY(float angle) {
  Matrix4 m = matrixIdentity();
  float c = std::cos(angle), s = std::sin(angle);
  m.m[0][0] = c;
  m.m[0][2] = -s;
  m.m[2][0] = s;
  m.m[2][2] = c;
  return m;
}

Matrix4 matrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
  // Roll is the leftmost factor because the left matrix acts first on a row vector.
  return matrixMultiply(matrixMultiply(matrixRotationZ(roll), matrixRotationX(pitch)), matrixRotationY(yaw));
}

bool matrixInverse(Matrix4& out, const Matrix4& src) {
  // Gauss-Jordan elimination with partial pivoting, in double.
  double a[4][8];
  // Builds the augmented block [src | I]. Once the left half is reduced to I, the right half holds
  // the inverse.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = src.m[i][j];
      a[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    // Picks the row with the largest magnitude in column c among rows c..3. An exact zero there
    // means the whole column below the diagonal is zero, so the matrix is singular and `out` stays
    // untouched.
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (a[pivot][c] == 0.0) return false;
    if (pivot != c)
      for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[pivot][j]);
    // Scales the pivot row to 1, then clears column c from every other row, above as well as below
    // the diagonal. Rows already zero there are skipped.
    double inv = 1.0 / a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == c || a[r][c] == 0.0) continue;
      double f = a[r][c];
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out.m[i][j] = float(a[i][j + 4]);
  return true;
}

// Column 3 copies view z into w. Depth is then z * zf/(zf - zn) + zn*zf/(zn - zf), divided by z.
// With zn 1 and zf 101 that is 1.01z - 1.01: 0 at z = 1, and 101/101 = 1 at z = 101.
Matrix4 matrixPerspectiveLH(float w, float h, float zn, float zf) {
  Matrix4 m;
  std::memset(&m, 0, sizeof m);
  m.m[0][0] = 2.0f * zn / w;
  m.m[1][1] = 2.0f * zn / h;
  m.m[2][2] = zf / (zf - zn);
  m.m[2][3] = 1.0f;
  m.m[3][2] = zn * zf / (zn - zf);
  return m;
}

Matrix4 matrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up) {
  // The view looks from eye toward at, x is up × z and y is z × x. If at equals eye, or up is
  // parallel to the view direction, vec3Normalize yields zero axes.
  Vector3 zaxis = vec3Normalize(at - eye);
  Vector3 xaxis = vec3Normalize(vec3Cross(up, zaxis));
  Vector3 yaxis = vec3Cross(zaxis, xaxis);
  Matrix4 m = matrixIdentity();
  m.m[0][0] = xaxis.x;
  m.m[1][0] = xaxis.y;
  m.m[2][0] = xaxis.z;
  m.m[0][1] = yaxis.x;
  m.m[1][1] = yaxis.y;
  m.m[2][1] = yaxis.z;
  m.m[0][2] = zaxis.x;
  m.m[1][2] = zaxis.y;
  m.m[2][2] = zaxis.z;
  // The fourth row is minus each axis dotted with eye, so eye maps to the origin.
  m.m[3][0] = -vec3Dot(xaxis, eye);
  m.m[3][1] = -vec3Dot(yaxis, eye);
  m.m[3][2] = -vec3Dot(zaxis, eye);
  return m;
}

bool interpolationFactor(float t, int32_t mode, float& f) {
  // t is clamped before every mode, so each curve is read only on [0, 1].
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  // Single-precision constants: pi/2, 3pi/2 and pi as floats.
  const float halfPi = 1.5707964f, threeHalfPi = 4.712389f, pi = 3.1415927f;
  switch (mode) {
    case INTERPOLATE_LINEAR: f = t; break;
    case INTERPOLATE_QUAD_IN: f = t * t; break;
    case INTERPOLATE_QUAD_OUT: f = 1.0f - (1.0f - t) * (1.0f - t); break;
    case INTERPOLATE_SINE_OUT: f = std::sin(t * halfPi); break;
    // At t = 0 this is sin(3pi/2) + 1 = 0, and at t = 1 it is sin(2pi) + 1 = 1. It starts flat and
    // ends steep, mirroring SINE_OUT.
    case INTERPOLATE_SINE_IN: f = std::sin(t * halfPi + threeHalfPi) + 1.0f; break;
    case INTERPOLATE_SINE_INOUT: f = (std::sin(t * pi + threeHalfPi) + 1.0f) * 0.5f; break;
    case INTERPOLATE_SINE_HUMP: f = std::sin(t * pi); break;
    // The hump modes rise to 1 at t = 0.5 and fall back to 0 at t = 1. For example, QUAD_HUMP at t
    // = 0.25 gives 1 - 0.5² = 0.75.
    case INTERPOLATE_TRIANGLE_HUMP: f = t < 0.5f ? 2.0f * t : 2.0f * (1.0f - t); break;
    case INTERPOLATE_QUAD_HUMP:
      f = t < 0.5f ? 1.0f - (1.0f - 2.0f * t) * (1.0f - 2.0f * t) : 1.0f - (2.0f * t - 1.0f) * (2.0f * t - 1.0f);
      break;
    default: return false;
  }
  return true;
}

Vector3& interpolateVector(Vector3& out, const Vector3& a, const Vector3& b, float t, int32_t mode) {
  float f;
  if (!interpolationFactor(t, mode, f)) return out;
  // The result is built in a local before it is assigned, so `out` may alias a or b.
  Vector3 r(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
  out = r;
  return out;
}

Vector3& interpolateCurve(Vector3& out, const Vector3& p0, const Vector3& d0, const Vector3& p1, const Vector3& d1,
                          float t) {
  // Three rounds of linear steps between p0, c1, c2 and p1. At t = 0.5 the result is (p0 + 3c1 +
  // 3c2 + p1) / 8.
  Vector3 c1 = p0 + d0, c2 = p1 - d1;
  Vector3 q0, q1, q2, r0, r1, result;
  interpolateVector(q0, p0, c1, t, INTERPOLATE_LINEAR);
  interpolateVector(q1, c1, c2, t, INTERPOLATE_LINEAR);
  interpolateVector(q2, c2, p1, t, INTERPOLATE_LINEAR);
  interpolateVector(r0, q0, q1, t, INTERPOLATE_LINEAR);
  interpolateVector(r1, q1, q2, t, INTERPOLATE_LINEAR);
  interpolateVector(result, r0, r1, t, INTERPOLATE_LINEAR);
  out = result;
  return out;
}

uint32_t& interpolateColor(uint32_t& out, uint32_t a, uint32_t b, float t) {
  uint32_t result = 0;
  // Steps through channels from bits 24 down to 0. Blending 0xFF000000 with 0xFF0000FF at t = 0.5
  // keeps alpha at 255, and blue becomes 127.5, truncated to 127.
  for (int shift = 24; shift >= 0; shift -= 8) {
    float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
    float c = ca + (cb - ca) * t;
    // Held to the channel's range so a t outside [0, 1] never converts an
    // out-of-range float.
    if (!(c >= 0.0f)) c = 0.0f;
    if (c > 255.0f) c = 255.0f;
    result |= (uint32_t(int32_t(c)) & 0xFF) << shift;
  }
  out = result;
  return out;
}

float lerpClamped(float a, float b, float t) {
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return a + t * (b - a);
}

float inverseLerpClamped(float a, float b, float v) {
  // An empty range returns 0 rather than dividing by zero. A descending range works too: a 10, b
  // 0, v 2.5 gives 0.75.
  if (a == b) return 0.0f;
  float t = (v - a) / (b - a);
  if (t < 0.0f) return 0.0f;
  if (t > 1.0f) return 1.0f;
  return t;
}

float remapClamped(float outFrom, float outTo, float inFrom, float inTo, float v) {
  // For example, remapClamped(0, 100, 10, 20, 15) gives 50, and v 25 gives 100.
  return outFrom + inverseLerpClamped(inFrom, inTo, v) * (outTo - outFrom);
}

Vector3& transformCoord(Vector3& out, const Vector3& v, const Matrix4& m) {
  float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
  float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
  float z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
  // w comes from the fourth column. Under matrixPerspectiveLH it is the view z. The divide is
  // skipped when w is 0 or already within 0.00001 of 1.
  float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
  if (std::fabs(w - 1.0f) > 0.00001f && w != 0.0f) {
    x /= w;
    y /= w;
    z /= w;
  }
  out = Vector3(x, y, z);
  return out;
}

namespace {
void drawRect(const float r[4], uint32_t colour, bool filled) {
  // Returns silently when there is no engine object or graphics device.
  KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  if (!g || !g->dxDevice) return;
  const float x0 = r[0], y0 = r[1], x1 = r[2], y1 = r[3];
  // The filled corners go in zigzag order so that the two strip triangles cover the rectangle. The
  // frame returns to its first corner, so 5 vertices draw 4 edges.
  const float filledCorners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  const float frameCorners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  int32_t n = filled ? 4 : 5;
  // A fresh buffer of n vertices is filled and uploaded on each call.
  VertexBuffer vb(n);
  for (int32_t i = 0; i < n; ++i) {
    const float* c = filled ? filledCorners[i] : frameCorners[i];
    vb.vertexData[i] = {c[0], c[1], 0.0f, colour, 0.0f, 0.0f};
  }
  vb.upload();
  // The vertex colour, whatever a sprite drawn before left in stage 0 (the
  // coverage pass of an alpha screenshot sets its own states).
  if (!g->bAlphaMaskPass) {
    g->dxDevice->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    g->dxDevice->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  }
  // Coordinates are therefore taken as world units under the current camera, and the identity
  // world transform stays set for later draws.
  g->dxDevice->setTransform(D3DTRANSFORMSTATE_WORLD, matrixIdentity());
  vb.render(nullptr, filled ? D3DPT_TRIANGLESTRIP : D3DPT_LINESTRIP, 0, n);
}
}  // namespace

void drawFilledRect(const float rect[4], uint32_t colour) { drawRect(rect, colour, true); }
void drawRectFrame(const float rect[4], uint32_t colour) { drawRect(rect, colour, false); }
