/*
 * Keeps a strip of vertex pairs that setShape lays out and uploads. copyAppearanceTo takes a
 * source's texture rectangle and then restores the pairs' v and colour, which a plain quad's fit
 * overwrites. The constructor only allocates the vertices and seeds their u, v and colour;
 * positions wait for setShape.
 */
#include "game/weapons/TaperQuad.h"

#include <algorithm>
#include <cmath>

#include "game/weapons/WeaponsShared.h"

TaperQuad::TaperQuad() {
  // Two vertices per segment, which is 16 for the default 8 segments.
  vertices.allocate(2 * SEGMENTS);
  for (int32_t k = 0; k < SEGMENTS; ++k) {
    vertices.vertexData[2 * k] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFF, uRight, vTop};
    vertices.vertexData[2 * k + 1] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFF, uRight, vBottom};
  }
}

void TaperQuad::copyAppearanceTo(Quad* target, const Quad* source) {
  if (!target || !source || !source->texture) return;
  target->texture = source->texture;
  target->fitToTexture();
  target->uLeft = source->uLeft;
  target->vTop = source->vTop;
  target->uRight = source->uRight;
  target->vBottom = source->vBottom;
  // fitToTexture runs both before and after the rectangle is copied; the second run sees the
  // source's rectangle.
  target->fitToTexture();
  // A plain quad's fit writes its first four vertices as a rectangle; the
  // pairs take the edges of the rectangle again.
  const int32_t pairs = target->vertices.vertexCount / 2;
  for (int32_t k = 0; k < pairs; ++k) {
    Vertex& top = target->vertices.vertexData[2 * k];
    Vertex& bottom = target->vertices.vertexData[2 * k + 1];
    top.v = target->vTop;
    bottom.v = target->vBottom;
    top.color = bottom.color = 0xFFFFFFFF;
  }
}

void TaperQuad::setShape(float length, float endWidth, float middleWidth) {
  width = length;
  height = std::max(endWidth, middleWidth);
  // segments may differ from the allocation, but the loop never goes past the pairs that exist.
  const int32_t n = std::min(segments, vertices.vertexCount / 2);
  const bool tiled = bTiled && texture && texture->width > 0;
  for (int32_t k = 0; k < n; ++k) {
    // A single pair sits at t = 0. With 8 pairs, for example, pair 3 has t = 3/7.
    const float t = n > 1 ? float(k) / float(n - 1) : 0.0f;
    const float x = length / 2.0f - t * length;
    // Example: endWidth 4 and middleWidth 12 give a half-height of 2 at both ends and 6 at t =
    // 0.5.
    const float h = endWidth / 2.0f + std::sin(t * PI) * (middleWidth / 2.0f - endWidth / 2.0f);
    // Untiled, u runs from uRight at pair 0 (x = +length/2) to uLeft at the last pair. Tiled, u is
    // the distance from the tile offset, measured in texture widths.
    const float u = tiled ? (x - tileOffset.x) / float(texture->width) : uRight + (uLeft - uRight) * t;
    Vertex& top = vertices.vertexData[2 * k];
    Vertex& bottom = vertices.vertexData[2 * k + 1];
    top.x = bottom.x = x;
    top.y = h;
    bottom.y = -h;
    top.z = bottom.z = 0.0f;
    top.u = bottom.u = u;
  }
  vertices.upload();
}
