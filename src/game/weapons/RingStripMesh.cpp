#include "game/weapons/RingStripMesh.h"

#include <algorithm>
#include <cmath>

#include "game/weapons/EffectKit.h"

RingStripMesh::RingStripMesh(int32_t segmentCount) : segmentCount(std::max(segmentCount, 1)) {
  vertices.allocate(2 * this->segmentCount + 2);
  for (int32_t i = 0; i < vertices.vertexCount; ++i)
    vertices.vertexData[i] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f};
}

void RingStripMesh::build(float r1, float r2) {
  const int32_t n = segmentCount;
  Vertex* v = vertices.vertexData;
  for (int32_t k = 0; k < n; ++k) {
    const float a = float(k) / float(n) * EffectKit::TWO_PI;
    const float c = std::cos(a), s = std::sin(a);
    v[2 * k].x = c * r1;
    v[2 * k].y = s * r1;
    v[2 * k].z = 0.0f;
    v[2 * k + 1].x = c * r2;
    v[2 * k + 1].y = s * r2;
    v[2 * k + 1].z = 0.0f;
  }
  for (int32_t i = 0; i < 2; ++i) {
    v[2 * n + i].x = v[i].x;
    v[2 * n + i].y = v[i].y;
    v[2 * n + i].z = v[i].z;
  }
  width = height = 2.0f * std::max(r1, r2);
  vertices.upload();
}

void RingStripMesh::setColours(Skin* frame, float uRepeat) {
  if (auto* quad = dynamic_cast<Quad*>(frame); quad && quad->getTexture()) {
    texture = quad->getTexture();
    uLeft = quad->uLeft;
    vTop = quad->vTop;
    uRight = quad->uRight;
    vBottom = quad->vBottom;
    fitToTexture();
  }
  const int32_t n = segmentCount;
  // The device repeats a texture only as a whole. A frame that is a part of
  // its texture (textures are held at a fixed size) is repeated back and forth
  // within its own rectangle instead, so the ring never samples past it.
  // Half a texel in from each edge, so filtering never reaches the texels
  // beside the frame.
  const bool wholeWidth = uLeft == 0.0f && uRight == 1.0f;
  const float inset = texture && texture->width > 0 ? 0.5f / float(texture->width) : 0.0f;
  const float from = uLeft + inset, to = uRight - inset;
  for (int32_t k = 0; k <= n; ++k) {
    Vertex& first = vertices.vertexData[2 * k];
    Vertex& second = vertices.vertexData[2 * k + 1];
    const float u = float(k) / float(n) * uRepeat;
    if (wholeWidth) {
      first.u = second.u = u;
    } else {
      const float folded = std::fabs(u - 2.0f * std::floor(u * 0.5f + 0.5f));  // 0 .. 1 .. 0 every 2
      first.u = second.u = from + (to - from) * folded;
    }
    first.v = vTop;
    second.v = vBottom;
    first.color = second.color = 0xFFFFFFFF;
  }
  build(0.0f, 0.0f);
}
