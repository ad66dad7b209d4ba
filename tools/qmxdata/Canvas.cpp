/*
 * Implements the painter's noise, polygon distance and the heavier canvas operations. Noise builds
 * from an integer hash, through smoothly interpolated lattice values, to summed octaves; a given
 * seed and position always give the same value. Polygons and balls hand a signed distance and a
 * paint to the canvas's fill, which blends anti-aliased coverage into the premultiplied float
 * pixels. Glow, blur, fade and draw then work on those same pixels, and toARGB or toOpaque packs
 * them into 32-bit words.
 */
#include "Canvas.h"

namespace art {

float hashNoise(int x, int y, uint32_t seed) {
  // Mixes the coordinates and seed by multiplying and xor-shifting, then keeps the low 24 bits, so
  // the result lies in [0, 1] with both ends reachable.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

float valueNoise(float x, float y, uint32_t seed, int period) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - float(x0), fy = y - float(y0);
  auto at = [&](int ix, int iy) {
    if (period > 0) {
      // The double modulo wraps negative lattice coordinates too: ix = -1 with period 4 gives (-1
      // + 4) % 4 = 3.
      ix = ((ix % period) + period) % period;
      iy = ((iy % period) + period) % period;
    }
    return hashNoise(ix, iy, seed);
  };
  // Smoothstep weights make the blend between the four corner values ease in and out at lattice
  // lines instead of forming creases.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

float fbm(float x, float y, uint32_t seed, int octaves, int period) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; o++) {
    // Each octave doubles frequency and period and halves amplitude. Dividing by the summed
    // amplitudes keeps the result in [0, 1]; for 3 octaves, norm = 0.5 + 0.25 + 0.125 = 0.875.
    sum += amp * valueNoise(x, y, seed + uint32_t(o) * 101u, period);
    norm += amp;
    x *= 2;
    y *= 2;
    if (period > 0) period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

float sdPolygon(float x, float y, const std::vector<Pt>& v) {
  size_t n = v.size();
  float d = 1e30f;
  bool inside = false;
  // j trails i, so the first edge runs from the last vertex to the first and closes the outline.
  // The distance is the nearest point on any edge, and an even-odd ray-crossing count sets the
  // sign.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    float wx = x - v[i].x, wy = y - v[i].y;
    float len2 = ex * ex + ey * ey;
    float t = len2 > 0 ? clamp01((wx * ex + wy * ey) / len2) : 0;
    float bx = wx - ex * t, by = wy - ey * t;
    d = std::min(d, bx * bx + by * by);
    if ((v[i].y > y) != (v[j].y > y) && x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  float dist = std::sqrt(d);
  return inside ? -dist : dist;
}

void Canvas::polygon(const std::vector<Pt>& poly, Color c) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Pt& p : poly) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // The bounding box gets a 2-pixel margin so the anti-aliased fringe around the outline is still
  // covered.
  fillColor([&](float x, float y) { return sdPolygon(x, y, poly); }, c, x0 - 2, y0 - 2, x1 + 2, y1 + 2);
}

void Canvas::glow(float cx, float cy, float r, Color c, float alpha, float power) {
  int x0 = std::max(0, int(cx - r - 1)), x1 = std::min(w, int(cx + r + 2));
  int y0 = std::max(0, int(cy - r - 1)), y1 = std::min(h, int(cy + r + 2));
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) {
      // d is the pixel-centre distance divided by r. With power 2 and alpha 1, d = 0.5 blends at
      // 0.25.
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      if (d >= 1) continue;
      float k = std::pow(1 - d, power) * alpha;
      blend(x, y, c, k);
    }
}

void Canvas::ball(float cx, float cy, float r, Color c) {
  fill([=](float x, float y) { return sdCircle(x, y, cx, cy, r); },
       [=](float x, float y) {
         float dx = (x - cx) / r, dy = (y - cy) / r;
         // The highlight centre sits 0.35r left of and 0.4r above the centre. The rim term darkens
         // the outer 30% of the radius down to 0.55 brightness.
         float lit = clamp01(1.0f - std::hypot(dx + 0.35f, dy + 0.4f) * 0.9f);
         float rim = smoothstep(0.7f, 1.0f, std::hypot(dx, dy));
         Color k = shade(c, 0.55f + 0.45f * (1 - rim));
         k = mix(k, Color{1, 1, 1, c.a}, lit * lit * 0.55f);
         return k;
       },
       cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2);
}

void Canvas::blur(int radius) {
  if (radius <= 0) return;
  std::vector<float> tmp(px.size());
  // Three box passes roughly approximate a Gaussian. Each row and column keeps a sliding window
  // sum that is always divided by 2r + 1, so pixels past the edge count as zero and borders fade.
  for (int pass = 0; pass < 3; pass++) {
    // Horizontal.
    for (int y = 0; y < h; y++)
      for (int c = 0; c < 4; c++) {
        float sum = 0;
        int count = 0;
        for (int x = -radius; x <= radius; x++)
          if (x >= 0 && x < w) {
            sum += px[(size_t(y) * w + x) * 4 + c];
            count++;
          }
        for (int x = 0; x < w; x++) {
          tmp[(size_t(y) * w + x) * 4 + c] = sum / float(2 * radius + 1);
          int out = x - radius, in = x + radius + 1;
          if (out >= 0) sum -= px[(size_t(y) * w + out) * 4 + c];
          if (in < w) sum += px[(size_t(y) * w + in) * 4 + c];
        }
        (void)count;
      }
    // Vertical.
    for (int x = 0; x < w; x++)
      for (int c = 0; c < 4; c++) {
        float sum = 0;
        for (int y = -radius; y <= radius; y++)
          if (y >= 0 && y < h) sum += tmp[(size_t(y) * w + x) * 4 + c];
        for (int y = 0; y < h; y++) {
          px[(size_t(y) * w + x) * 4 + c] = sum / float(2 * radius + 1);
          int out = y - radius, in = y + radius + 1;
          if (out >= 0) sum -= tmp[(size_t(out) * w + x) * 4 + c];
          if (in < h) sum += tmp[(size_t(in) * w + x) * 4 + c];
        }
      }
  }
}

void Canvas::draw(const Canvas& src, int dx, int dy) {
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++) {
      int tx = x + dx, ty = y + dy;
      if (tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
      const float* s = &src.px[(size_t(y) * src.w + x) * 4];
      float* p = &px[(size_t(ty) * w + tx) * 4];
      // Source-over for premultiplied pixels: the source is added, and the destination is scaled
      // by what the source leaves uncovered.
      float k = 1 - s[3];
      for (int c = 0; c < 4; c++) p[c] = s[c] + p[c] * k;
    }
}

void Canvas::fade(float k) {
  // Scaling all four premultiplied channels together lowers opacity but keeps the straight colour.
  for (float& v : px) v *= k;
}

namespace {
uint32_t to8(float v) { return uint32_t(std::lround(clamp01(v) * 255.0f)); }
}  // namespace

std::vector<uint32_t> Canvas::toARGB() const {
  std::vector<uint32_t> out(size_t(w) * h);
  for (size_t i = 0; i < out.size(); i++) {
    const float* p = &px[i * 4];
    float a = p[3];
    if (a <= 0.0f) {
      out[i] = 0;
      continue;
    }
    // Colour is divided by alpha to un-premultiply it. Fully transparent pixels skip this and
    // become 0, which avoids dividing by zero.
    out[i] = to8(a) << 24 | to8(p[0] / a) << 16 | to8(p[1] / a) << 8 | to8(p[2] / a);
  }
  return out;
}

std::vector<uint32_t> Canvas::toOpaque(uint32_t background) const {
  Color bg = rgb(background);
  std::vector<uint32_t> out(size_t(w) * h);
  for (size_t i = 0; i < out.size(); i++) {
    const float* p = &px[i * 4];
    float k = 1 - p[3];
    // Premultiplied colour plus the background weighted by 1 - alpha gives the pixel composited
    // over the background.
    out[i] = 0xFF000000u | to8(p[0] + bg.r * k) << 16 | to8(p[1] + bg.g * k) << 8 | to8(p[2] + bg.b * k);
  }
  return out;
}

}  // namespace art
