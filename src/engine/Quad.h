#pragma once
#include <cstdint>

#include "engine/Skin.h"
#include "engine/Texture.h"

// The common skin: one rectangle of a texture, given in texture coordinates or
// in texels, or the texture tiled at one texel per unit. Four vertices in the
// order top-left, top-right, bottom-left, bottom-right (a triangle strip).
//
// The creator sets `texture`, then calls fitToTexture or setPixelRect. The quad
// never deletes its texture.
class Quad : public Skin {
  KEZ_DECLARE_CLASS(Quad)
 public:
  Quad();
  ~Quad() override = default;

  // Stores the size, writes the four vertices and uploads them.
  void build(float w, float h);
  // build((uRight - uLeft) x W, |vTop - vBottom| x H) with W x H the texture's
  // logical size; the width takes no absolute value. Needs a texture.
  virtual void fitToTexture();
  // Stores the texel rectangle (right and bottom exclusive), turns it into
  // texture coordinates and fits, so the quad measures (right - left) by
  // (bottom - top) units. Needs a texture.
  void setPixelRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  Texture* getTexture() const { return texture; }
  const PixelRect* getRectCoords() const { return &rectCoords; }

  void draw(Renderable* renderable) override;

  uint8_t bTiled = 0;
  Vector3 tileOffset;
  Texture* texture = nullptr;
  float uLeft = 0.0f;
  float vTop = 0.0f;
  float uRight = 1.0f;
  float vBottom = 1.0f;
  PixelRect rectCoords;
};
