#pragma once
// A small software painter for the generated art: premultiplied float pixels,
// shapes given as signed distance functions (negative inside, one pixel of
// anti-aliasing at the edge), paints given as functions of the position.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Color {
  float r = 0, g = 0, b = 0, a = 0;
};
inline Color rgb(uint32_t hex, float a = 1.0f) {
  return Color{float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f, float(hex & 255) / 255.0f, a};
}
inline Color mix(Color x, Color y, float t) {
  return Color{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Color shade(Color c, float k) {  // k < 1 darker, > 1 lighter (towards white)
  if (k <= 1.0f) return Color{c.r * k, c.g * k, c.b * k, c.a};
  float t = std::min(1.0f, k - 1.0f);
  return Color{c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
inline Color withAlpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
constexpr float PI = 3.14159265358979f;

// Deterministic value noise in [0, 1], tileable with period `period` (0: none).
float hashNoise(int x, int y, uint32_t seed);
float valueNoise(float x, float y, uint32_t seed, int period = 0);
float fbm(float x, float y, uint32_t seed, int octaves, int period = 0);

// A small deterministic generator for placing details.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  float f() { return float(next() & 0xFFFFFF) / float(0x1000000); }
  float range(float a, float b) { return a + (b - a) * f(); }
};

// ---- Signed distance functions ----
inline float sdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
inline float sdEllipse(float x, float y, float cx, float cy, float rx, float ry) {
  float dx = (x - cx) / rx, dy = (y - cy) / ry;
  return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}
inline float sdBox(float x, float y, float cx, float cy, float hw, float hh, float radius = 0) {
  float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}
// Segment from (ax, ay) to (bx, by) with half thickness r (a capsule).
inline float sdSegment(float x, float y, float ax, float ay, float bx, float by, float r) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  float h = len2 > 0 ? clamp01((px * dx + py * dy) / len2) : 0;
  return std::hypot(px - dx * h, py - dy * h) - r;
}
struct Pt {
  float x, y;
};
float sdPolygon(float x, float y, const std::vector<Pt>& poly);

class Canvas {
 public:
  Canvas(int w, int h) : w(w), h(h), px(size_t(w) * h * 4, 0.0f) {}
  int w, h;
  std::vector<float> px;  // premultiplied r, g, b, a

  // Composites colour `c` over the pixel with the given coverage.
  void blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0) return;
    float a = c.a * std::min(coverage, 1.0f);
    float* p = &px[(size_t(y) * w + x) * 4];
    float k = 1 - a;
    p[0] = c.r * a + p[0] * k;
    p[1] = c.g * a + p[1] * k;
    p[2] = c.b * a + p[2] * k;
    p[3] = a + p[3] * k;
  }
  // Adds light (for glows): premultiplied addition, clamped.
  void add(int x, int y, Color c, float amount) {
    if (x < 0 || y < 0 || x >= w || y >= h || amount <= 0) return;
    float a = c.a * amount;
    float* p = &px[(size_t(y) * w + x) * 4];
    p[0] = std::min(1.0f, p[0] + c.r * a);
    p[1] = std::min(1.0f, p[1] + c.g * a);
    p[2] = std::min(1.0f, p[2] + c.b * a);
    p[3] = std::min(1.0f, p[3] + a);
  }
  Color get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return Color{};
    const float* p = &px[(size_t(y) * w + x) * 4];
    if (p[3] <= 0) return Color{};
    return Color{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
  }

  // Fills the shape `sd` (signed distance at a pixel centre) with `paint`,
  // within the pixel box [x0, x1) x [y0, y1) (clipped to the canvas).
  template <class SD, class Paint>
  void fill(SD sd, Paint paint, float x0 = -1e9f, float y0 = -1e9f, float x1 = 1e9f, float y1 = 1e9f) {
    int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
    int ix1 = std::min(w, int(std::ceil(x1))), iy1 = std::min(h, int(std::ceil(y1)));
    for (int y = iy0; y < iy1; y++)
      for (int x = ix0; x < ix1; x++) {
        float fx = x + 0.5f, fy = y + 0.5f;
        float d = sd(fx, fy);
        float cov = clamp01(0.5f - d);
        if (cov > 0) blend(x, y, paint(fx, fy), cov);
      }
  }
  template <class SD>
  void fillColor(SD sd, Color c, float x0 = -1e9f, float y0 = -1e9f, float x1 = 1e9f, float y1 = 1e9f) {
    fill(sd, [c](float, float) { return c; }, x0, y0, x1, y1);
  }
  // Every pixel gets paint(x, y) composited over it (the paint's alpha is the coverage).
  template <class Paint>
  void paintAll(Paint paint) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) blend(x, y, paint(x + 0.5f, y + 0.5f), 1.0f);
  }

  // Convenience shapes.
  void circle(float cx, float cy, float r, Color c) {
    fillColor([=](float x, float y) { return sdCircle(x, y, cx, cy, r); }, c, cx - r - 2, cy - r - 2, cx + r + 2,
              cy + r + 2);
  }
  void ellipse(float cx, float cy, float rx, float ry, Color c) {
    fillColor([=](float x, float y) { return sdEllipse(x, y, cx, cy, rx, ry); }, c, cx - rx - 2, cy - ry - 2,
              cx + rx + 2, cy + ry + 2);
  }
  void ring(float cx, float cy, float r, float halfWidth, Color c) {
    fillColor([=](float x, float y) { return std::fabs(sdCircle(x, y, cx, cy, r)) - halfWidth; }, c,
              cx - r - halfWidth - 2, cy - r - halfWidth - 2, cx + r + halfWidth + 2, cy + r + halfWidth + 2);
  }
  void line(float ax, float ay, float bx, float by, float halfWidth, Color c) {
    fillColor([=](float x, float y) { return sdSegment(x, y, ax, ay, bx, by, halfWidth); }, c,
              std::min(ax, bx) - halfWidth - 2, std::min(ay, by) - halfWidth - 2, std::max(ax, bx) + halfWidth + 2,
              std::max(ay, by) + halfWidth + 2);
  }
  void box(float cx, float cy, float hw, float hh, float radius, Color c) {
    fillColor([=](float x, float y) { return sdBox(x, y, cx, cy, hw, hh, radius); }, c, cx - hw - 2, cy - hh - 2,
              cx + hw + 2, cy + hh + 2);
  }
  void polygon(const std::vector<Pt>& poly, Color c);
  // A soft round glow: alpha falls from `alpha` at the centre to 0 at radius r.
  void glow(float cx, float cy, float r, Color c, float alpha = 1.0f, float power = 2.0f);
  // A ball lit from the upper left: base colour with highlight and shade.
  void ball(float cx, float cy, float r, Color c);
  // Blurs the canvas (box blur, three passes) with the given radius.
  void blur(int radius);
  // Draws another canvas over this one at (dx, dy).
  void draw(const Canvas& src, int dx, int dy);
  // Multiplies every pixel's alpha (and premultiplied colour) by k.
  void fade(float k);
  // Pixels as 0xAARRGGBB words, straight alpha, top row first.
  std::vector<uint32_t> toARGB() const;
  // Pixels as opaque 0xFFRRGGBB (black behind transparent parts).
  std::vector<uint32_t> toOpaque(uint32_t background = 0xFF000000) const;
};

}  // namespace art
