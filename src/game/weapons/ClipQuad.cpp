/*
 * Copies a source quad's texture and rectangle, then rebuilds its four vertices so that chosen
 * lengths are cut from each end. The cut moves the texture coordinates along with the positions.
 */
#include "game/weapons/ClipQuad.h"

#include "engine/KezMath.h"

void ClipQuad::setSource(Quad* newSource) {
  source = newSource;
  if (!source || !source->texture) return;
  texture = source->texture;
  // Fits once the texture is set, and again once the source's rectangle is copied.
  fitToTexture();
  uLeft = source->uLeft;
  vTop = source->vTop;
  uRight = source->uRight;
  vBottom = source->vBottom;
  rectCoords = source->rectCoords;
  fitToTexture();
  setAnchor(6);
}

void ClipQuad::setFraction(float tail, float head) {
  // Without vertex data on either quad there is nothing to copy or cut.
  if (!source || !source->vertices.vertexData || !vertices.vertexData) return;
  const float len = source->width;
  const Vertex* s = source->vertices.vertexData;
  // Vertices: top-left, top-right, bottom-left, bottom-right; the tail is the
  // left side, the head the right.
  for (int i = 0; i < 4; ++i) vertices.vertexData[i] = s[i];
  for (int row = 0; row < 2; ++row) {
    const Vertex& left = s[2 * row];
    const Vertex& right = s[2 * row + 1];
    Vertex& tailSide = vertices.vertexData[2 * row];
    Vertex& headSide = vertices.vertexData[2 * row + 1];
    // With len 100, x running 0 to 100, tail 25 and head 10, the tail edge moves to 25 and the
    // head edge to 90.
    tailSide.x = remapClamped(left.x, right.x, 0.0f, len, tail);
    tailSide.u = remapClamped(left.u, right.u, 0.0f, len, tail);
    headSide.x = remapClamped(right.x, left.x, 0.0f, len, head);
    headSide.u = remapClamped(right.u, left.u, 0.0f, len, head);
  }
  // Pushes the edited vertices back to the vertex buffer.
  vertices.upload();
}
