/*
 * Turns one source quad into a nine-slice panel. setBorders converts border widths into the
 * texture coordinates of the inner cut lines and ends in fitToSource. build then lays four x and
 * four y lines around the centre into 24 vertices, and draw sends one strip per band. Any size
 * other than the source's needs a build after setBorders.
 */
#include "engine/BoxSkin.h"

#include <cmath>

#include "engine/ErrorManager.h"
#include "engine/Texture.h"

BoxSkin::BoxSkin(Quad* sourceQuad) : source(sourceQuad) { vertices.allocate(24); }

void BoxSkin::setBorders(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  KEZ_ASSERT(source && source->getTexture());
  borders[0] = left;
  borders[1] = top;
  borders[2] = right;
  borders[3] = bottom;
  const PixelRect& r = *source->getRectCoords();
  const PixelRect cut{r.left + left, r.top + top, r.right - right, r.bottom - bottom};
  UVRect inner = source->getTexture()->getUVRect(cut);
  innerUV[0] = inner.left;
  innerUV[1] = inner.top;
  innerUV[2] = inner.right;
  innerUV[3] = inner.bottom;
  fitToSource();
}

void BoxSkin::build(float w, float h) {
  KEZ_ASSERT(source);
  if (h <= 0.0f) h = source->height;
  width = w;
  height = h;
  // The panel is centred on the origin with y growing upwards; w = 100 with left 8 and right 12
  // gives x lines -50, -42, 38, 50.
  const float l = -w / 2.0f, r = w / 2.0f, t = h / 2.0f, b = -h / 2.0f;
  const float xs[4] = {l, l + float(borders[0]), r - float(borders[2]), r};
  const float us[4] = {source->uLeft, innerUV[0], innerUV[2], source->uRight};
  const float ys[4] = {t, t - float(borders[1]), b + float(borders[3]), b};
  const float vs[4] = {source->vTop, innerUV[1], innerUV[3], source->vBottom};
  // Band `band` spans rows band and band + 1: per column, the upper vertex then the lower one.
  for (int band = 0; band < 3; ++band)
    for (int column = 0; column < 4; ++column)
      for (int side = 0; side < 2; ++side) {
        int row = band + side;
        // For band 1, column 2, lower vertex, the index is 8 + 4 + 1 = 13.
        Vertex& v = vertices.vertexData[8 * band + 2 * column + side];
        v = {xs[column], ys[row], 0.0f, 0xFFFFFFFF, us[column], vs[row]};
      }
  vertices.upload();
}

void BoxSkin::fitToSource() {
  KEZ_ASSERT(source && source->getTexture());
  const Texture* t = source->getTexture();
  build((source->uRight - source->uLeft) * float(t->width),
        std::fabs(source->vTop - source->vBottom) * float(t->height));
}

void BoxSkin::draw(Renderable* renderable) {
  vertices.setColor(colourOf(renderable));
  Texture* texture = source->getTexture();
  // With no top or bottom border the outer bands have zero height, so only band 1 is drawn.
  const int firstBand = borders[1] == 0 && borders[3] == 0 ? 1 : 0;
  const int lastBand = firstBand == 1 ? 1 : 2;
  for (int band = firstBand; band <= lastBand; ++band) {
    vertices.render(texture, D3DPT_TRIANGLESTRIP, 8 * band, 8);
    drawDebugOutline(8 * band, 8);
  }
}
