/*
 * Builds a textured triangle strip that is either a flat rectangle or curled along a circular arc,
 * and maps points between the flat frame and the curled one. setBend, allocate and copyAppearance
 * all end in fitToTexture or build. fitToTexture derives the size and texture coordinates from the
 * texture rectangle and then calls build, which lays out the vertex positions and uploads them.
 * Both lay out only as many pairs as `segments` and the allocated vertex count allow, so nothing
 * is laid out until allocate has sized the buffer.
 */
#include "game/weapons/BendQuad.h"

#include <algorithm>
#include <cmath>

#include "game/weapons/WeaponsShared.h"

BendQuad::BendQuad() { build(); }

bool BendQuad::isBent() const { return std::fabs(bend) >= MIN_BEND; }

void BendQuad::setBend(float b) {
  // Tiny bends snap to exactly 0, so the equality test below can skip a rebuild; for example
  // 0.0005 and -0.0002 both store 0.
  const float stored = std::fabs(b) < MIN_BEND ? 0.0f : b;
  if (stored == bend) return;
  bend = stored;
  build();
}

void BendQuad::copyAppearance(const Quad* source) {
  if (!source || !source->texture) return;
  texture = source->texture;
  // This first fit uses the old texture rectangle; the fit after the copy is the one that uses the
  // source's rectangle.
  fitToTexture();
  uLeft = source->uLeft;
  vTop = source->vTop;
  uRight = source->uRight;
  vBottom = source->vBottom;
  rectCoords = source->rectCoords;
  fitToTexture();
}

void BendQuad::allocate() {
  // At least two pairs are needed so t spans 0 to 1; with one pair t would stay 0 and the strip
  // would have no width.
  segments = std::max(segments, 2);
  vertices.allocate(2 * segments);
  for (int32_t i = 0; i < vertices.vertexCount; ++i)
    vertices.vertexData[i] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f};
  if (texture) fitToTexture();
  else build();
}

void BendQuad::fitToTexture() {
  if (!texture) return;
  width = (uRight - uLeft) * float(texture->width);
  height = (vBottom - vTop) * float(texture->height);
  halfWidth = width * 0.5f;
  halfHeight = height * 0.5f;
  // Clamped to the pairs the buffer actually holds, so a `segments` raised after allocate cannot
  // write past the vertices.
  const int32_t n = std::min(segments, vertices.vertexCount / 2);
  for (int32_t k = 0; k < n; ++k) {
    const float t = n > 1 ? float(k) / float(n - 1) : 0.0f;
    Vertex& top = vertices.vertexData[2 * k];
    Vertex& bottom = vertices.vertexData[2 * k + 1];
    // u runs from uRight at pair 0 to uLeft at the last pair, matching x from +halfWidth to
    // -halfWidth, so the image is not mirrored; with 3 pairs t is 0, 0.5 and 1.
    top.u = bottom.u = uRight + (uLeft - uRight) * t;
    top.v = vTop;
    bottom.v = vBottom;
  }
  build();
}

void BendQuad::build() {
  const int32_t n = std::min(segments, vertices.vertexCount / 2);
  if (n < 1) return;
  const bool bent = isBent();
  // An arc length equal to the width keeps the curled strip as long as the flat one: width 100 at
  // bend pi/2 gives a radius of about 63.7. A negative bend gives a negative radius and curls the
  // other way.
  if (bent) radius = width / bend;
  for (int32_t k = 0; k < n; ++k) {
    const float t = n > 1 ? float(k) / float(n - 1) : 0.0f;
    Vertex& top = vertices.vertexData[2 * k];
    Vertex& bottom = vertices.vertexData[2 * k + 1];
    if (!bent) {
      const float x = halfWidth + t * (-2.0f * halfWidth);
      top.x = bottom.x = x;
      top.y = halfHeight;
      bottom.y = -halfHeight;
    } else {
      // The angle runs from bend - pi/2 at pair 0 to -pi/2 at the last pair. There cos is 0 and
      // sin is -1, so the top lands at (-halfWidth, halfHeight) and the bottom at (-halfWidth,
      // -halfHeight), as in the flat strip.
      const float a = bend - t * bend - HALF_PI;
      const float c = std::cos(a), s = std::sin(a);
      top.x = (radius - halfHeight) * c - halfWidth;
      top.y = (radius - halfHeight) * s + radius;
      bottom.x = (radius + halfHeight) * c - halfWidth;
      bottom.y = (radius + halfHeight) * s + radius;
    }
    top.z = bottom.z = 0.0f;
  }
  vertices.upload();
}

// 2 width / pi is the circle's diameter at a half-turn bend (radius width / pi), plus half the
// height for the strip's thickness.
Vector3 BendQuad::getHalfSize() const { return {-halfWidth, 2.0f * width / PI + halfHeight, 0.0f}; }

Vector3 BendQuad::skinToLocal(const Vector3& p) const {
  if (!isBent() || halfWidth == 0.0f) return p;
  // This repeats build's mapping: x = -halfWidth gives angle -pi/2 and x = +halfWidth gives bend -
  // pi/2. The top edge (y = halfHeight) lands on the inner radius. The halfWidth test avoids a
  // division by zero.
  const float a = (p.x + halfWidth) / (2.0f * halfWidth) * bend - HALF_PI;
  const float r = radius - p.y;
  return {r * std::cos(a) - halfWidth, r * std::sin(a) + radius, 0.0f};
}

Vector3 BendQuad::localToSkin(const Vector3& p) const {
  if (!isBent()) return p;
  const float dx = p.x + halfWidth, dy = p.y - radius;
  const float d = std::sqrt(dx * dx + dy * dy);
  const float angle = std::atan2(dy, dx);
  // With a negative bend the radius is negative, so the point sits across the centre: atan2
  // reports the angle shifted by a half-turn and the distance equals -r, hence this branch's
  // offsets and d + radius.
  if (bend < 0.0f)
    return {((angle - HALF_PI) / bend) * 2.0f * halfWidth - halfWidth, d + radius, p.z};
  return {((angle + HALF_PI) / bend) * 2.0f * halfWidth - halfWidth, radius - d, p.z};
}
