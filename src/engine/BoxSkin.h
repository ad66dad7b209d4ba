#pragma once
#include <cstdint>

#include "engine/Quad.h"
#include "engine/Skin.h"

// A nine-slice panel: a frame cut from one source quad, laid out at any width
// and height. The corner cells keep their size in texels, the edge cells
// stretch in one direction only and the centre cell in both. Three horizontal
// bands of 8 vertices (24 in all), each drawn as one triangle strip.
//
// Creators call setBorders (which fits the panel to its source), then build at
// the size they need. It answers with the class record of Skin and has no
// factory of its own; the source quad is not owned.
class BoxSkin : public Skin {
 public:
  explicit BoxSkin(Quad* sourceQuad);
  ~BoxSkin() override = default;

  // Border widths in texels (left, top, right, bottom) and the texture
  // coordinates of the four inner cut lines; then fitToSource.
  void setBorders(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Lays the panel out w x h units; a height of 0 or less takes the source's height.
  void build(float w, float h);
  // build at the source quad's size in texels (the width without absolute value).
  virtual void fitToSource();
  // One to three strips with the source's texture and the Renderable's colour:
  // only the middle band when the top and bottom borders are both 0.
  void draw(Renderable* renderable) override;

  Quad* source = nullptr;
  // Left u, top v, right u, bottom v of the inner cut lines.
  float innerUV[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Left, top, right, bottom, in texels.
  int32_t borders[4] = {0, 0, 0, 0};
};
