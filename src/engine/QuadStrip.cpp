/*
 * Lays out a band of pointCount cross-sections with two vertices each, running from the right end
 * (k = 0) to the left, and interpolates half-width and u linearly along it. copyAppearance first
 * sets the texture, its coordinates, v and colour; build then writes positions and u and uploads.
 */
#include "engine/QuadStrip.h"

#include <algorithm>

#include "engine/ErrorManager.h"

QuadStrip::QuadStrip() {
  vertices.allocate(2 * pointCount);
  // Defined contents before the first copyAppearance.
  for (int32_t i = 0; i < vertices.vertexCount; ++i)
    vertices.vertexData[i] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f};
}

void QuadStrip::copyAppearance(const Quad* sourceQuad) {
  texture = sourceQuad->getTexture();
  // fitToTexture runs Quad's build, which rewrites the first four vertices in the quad's layout;
  // the loop below and the later build overwrite every one of those fields. A source without a
  // texture fails the assertion here.
  fitToTexture();
  uLeft = sourceQuad->uLeft;
  vTop = sourceQuad->vTop;
  uRight = sourceQuad->uRight;
  vBottom = sourceQuad->vBottom;
  fitToTexture();
  for (int32_t k = 0; k < pointCount; ++k) {
    Vertex& upper = vertices.vertexData[2 * k];
    Vertex& lower = vertices.vertexData[2 * k + 1];
    upper.v = vTop;
    lower.v = vBottom;
    upper.color = lower.color = 0xFFFFFFFF;
  }
}

void QuadStrip::build(float length, float startWidth, float endWidth) {
  // Tiling reads the texture's size.
  if (bTiled) KEZ_ASSERT(texture);
  width = length;
  // The bounding height is the wider end.
  height = std::max(startWidth, endWidth);
  const int32_t n = pointCount;
  for (int32_t k = 0; k < n; ++k) {
    // With n = 8, k = 0 gives t = 0 and x = length / 2 (the right end), and k = 7 gives t = 1 and
    // x = -length / 2. pointCount must be at least 2, because with 1 this is 0 / 0.
    const float t = float(k) / float(n - 1);
    const float x = length / 2.0f - length * t;
    // At t = 0 this is endWidth / 2 and at t = 1 it is startWidth / 2: for startWidth 10 and
    // endWidth 2, k = 7 gives half = 5.
    const float half = endWidth / 2.0f + (startWidth / 2.0f - endWidth / 2.0f) * t;
    // Without tiling, u runs from uRight at the right end to uLeft at the left end, matching the
    // quad's orientation.
    const float u = bTiled ? (x - tileOffset.x) / float(texture->width) : uRight + (uLeft - uRight) * t;
    Vertex& upper = vertices.vertexData[2 * k];
    Vertex& lower = vertices.vertexData[2 * k + 1];
    upper.x = lower.x = x;
    upper.y = half;
    lower.y = -half;
    upper.z = lower.z = 0.0f;
    upper.u = lower.u = u;
  }
  vertices.upload();
}
