/*
 * Fills the four vertices of a rectangle centred on the origin, taking u and v either from the
 * stored texture coordinates or from tiling. fitToTexture and setPixelRect work the size out from
 * the texture and pass it to build; draw applies the renderable's colour and renders the strip.
 */
#include "engine/Quad.h"

#include <cmath>

#include "engine/ErrorManager.h"

KEZ_IMPLEMENT_CLASS(Quad, "Quad", Skin);

Quad::Quad() { vertices.allocate(4); }

void Quad::build(float w, float h) {
  // Tiling reads the texture's size.
  if (bTiled) KEZ_ASSERT(texture);
  width = w;
  height = h;
  // y grows upward, so the top row sits at +h/2: for w = 64 and h = 32, x is ±32 and y is ±16.
  const float xs[4] = {-w / 2.0f, w / 2.0f, -w / 2.0f, w / 2.0f};
  const float ys[4] = {h / 2.0f, h / 2.0f, -h / 2.0f, -h / 2.0f};
  const float us[4] = {uLeft, uRight, uLeft, uRight};
  const float vs[4] = {vTop, vTop, vBottom, vBottom};
  for (int i = 0; i < 4; ++i) {
    Vertex& v = vertices.vertexData[i];
    v.x = xs[i];
    v.y = ys[i];
    v.z = 0.0f;
    v.color = 0xFFFFFFFF;
    if (bTiled) {
      // One texel per unit, repeating (the address mode wraps).
      v.u = (xs[i] - tileOffset.x) / float(texture->width);
      // v uses -y so that it grows downward. For example, with a texture 64 texels wide and
      // tileOffset.x = 0, the left edge x = -32 gives u = -0.5.
      v.v = (-ys[i] - tileOffset.y) / float(texture->height);
    } else {
      v.u = us[i];
      v.v = vs[i];
    }
  }
  vertices.upload();
}

void Quad::fitToTexture() {
  KEZ_ASSERT(texture);
  // For example, uRight - uLeft = 0.5 on a texture 128 wide gives a width of 64 units.
  build((uRight - uLeft) * float(texture->width), std::fabs(vTop - vBottom) * float(texture->height));
}

void Quad::setPixelRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  KEZ_ASSERT(texture);
  rectCoords = {left, top, right, bottom};
  UVRect uv = texture->getUVRect(rectCoords);
  uLeft = uv.left;
  vTop = uv.top;
  uRight = uv.right;
  vBottom = uv.bottom;
  fitToTexture();
}

void Quad::draw(Renderable* renderable) {
  vertices.setColor(colourOf(renderable));
  vertices.render(texture, D3DPT_TRIANGLESTRIP, 0, -1);
  drawDebugOutline(0, -1);
}
