/*
 * Lays a grid of tile quads out as one skin centred on the origin: setGrid sizes the arrays, the
 * tiles are then filled in, build computes the vertices and uploads them, and draw renders each
 * tile from its own texture.
 */
#include "engine/TextureSkin.h"

void TextureSkin::setGrid(int32_t columnCount, int32_t rowCount) {
  columns = columnCount > 0 ? columnCount : 0;
  rows = rowCount > 0 ? rowCount : 0;
  // Negative counts become 0, so the tile count is never negative.
  tileCount = columns * rows;
  tiles.assign(size_t(tileCount), nullptr);
  vertices.allocate(4 * tileCount);
}

void TextureSkin::build() {
  width = 0.0f;
  height = 0.0f;
  if (tileCount == 0) return;
  for (int32_t c = 0; c < columns; ++c) width += tiles[size_t(c)]->width;
  for (int32_t r = 0; r < rows; ++r) height += tiles[size_t(r * columns)]->height;
  // The mosaic is centred: a 512 x 256 total puts the top-left corner at (-256, 128).
  float y = height / 2.0f;
  for (int32_t r = 0; r < rows; ++r) {
    float x = -width / 2.0f;
    const Quad* t = nullptr;
    for (int32_t c = 0; c < columns; ++c) {
      int32_t k = r * columns + c;
      t = tiles[size_t(k)];
      Vertex* v = vertices.vertexData + 4 * k;
      v[0] = {x, y, 0.0f, 0xFFFFFFFF, t->uLeft, t->vTop};
      v[1] = {x + t->width, y, 0.0f, 0xFFFFFFFF, t->uRight, t->vTop};
      v[2] = {x, y - t->height, 0.0f, 0xFFFFFFFF, t->uLeft, t->vBottom};
      v[3] = {x + t->width, y - t->height, 0.0f, 0xFFFFFFFF, t->uRight, t->vBottom};
      x += t->width;
    }
    if (t) y -= t->height;
  }
  vertices.upload();
}

void TextureSkin::draw(Renderable* renderable) {
  // One colour is set for the whole buffer before any tile is drawn.
  vertices.setColor(colourOf(renderable));
  for (int32_t k = 0; k < tileCount; ++k) {
    vertices.render(tiles[size_t(k)]->texture, D3DPT_TRIANGLESTRIP, 4 * k, 4);
    drawDebugOutline(4 * k, 4);
  }
}
