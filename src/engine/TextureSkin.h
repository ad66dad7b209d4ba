#pragma once
#include <cstdint>
#include <vector>

#include "engine/Quad.h"
#include "engine/Skin.h"

// A mosaic: one image that the texture loader had to cut into several
// textures, shown as one skin made of a grid of tiles. Each tile is a Quad on
// its own texture (owned by that texture); tile k = row x columns + column, row
// 0 at the top. All tiles' vertices live in this skin's one vertex buffer, tile
// k at vertices 4k to 4k + 3, and each tile is one draw call.
//
// It answers with the class record of Skin and has no factory of its own.
class TextureSkin : public Skin {
 public:
  TextureSkin() = default;
  ~TextureSkin() override = default;

  // Sizes the grid, the tile array and the vertex buffer (4 vertices a tile).
  void setGrid(int32_t columnCount, int32_t rowCount);
  // Lays the tiles out from their sizes and texture coordinates: the width is
  // the sum of the first row's widths, the height that of the first column's
  // heights; each row advances by the height of its last tile. Uploads.
  void build();
  void draw(Renderable* renderable) override;

  int32_t columns = 0;
  int32_t rows = 0;
  int32_t tileCount = 0;
  std::vector<Quad*> tiles;
};
