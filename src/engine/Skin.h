#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "engine/KezMath.h"
#include "engine/VertexBuffer.h"

class Renderable;

// The image a Renderable shows: a mesh of textured vertices in one vertex
// buffer, with a size and an origin. The Renderable supplies the transform and
// the colour; the skin supplies the geometry, its shape test and the draw calls.
//
// Every mesh is built centred on (0, 0): x from -width/2 to +width/2, y from
// -height/2 (bottom) to +height/2 (top), z = 0, y growing upwards. The origin is
// the point of the mesh placed at the Renderable's position.
//
// Sprite frames are skins made by the texture loader and shared by every
// Renderable that shows them; an object that builds a skin of its own lets its
// Renderable own it.
class Skin : public KezBase {
  KEZ_DECLARE_CLASS(Skin)
 public:
  Skin();
  ~Skin() override;
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;

  // M = M x translation(-origin) when origin.x or origin.y is not 0 (an origin
  // with only a z part is not applied).
  virtual void applyOrigin(Matrix4& m) const;
  // The shape test in mesh coordinates (centred on (0, 0)): -w/2 <= x < w/2 and
  // -h/2 <= y < h/2; z is ignored.
  virtual bool containsPoint(const Vector3& p) const;
  // (width/2, height/2, 0).
  virtual Vector3 getHalfSize() const;
  // Issues the draw calls with the Renderable's colour; the world transform is
  // already set. A plain Skin draws nothing.
  virtual void draw(Renderable* renderable);
  // Point transforms between the skin's space and the Renderable's local space;
  // the identity in every skin of the engine.
  virtual Vector3 skinToLocal(const Vector3& p) const;
  virtual Vector3 localToSkin(const Vector3& p) const;

  // Sets `origin` from the current size by a numeric-keypad code: 1 bottom-left,
  // 2 bottom middle, 3 bottom-right, 4 left middle, 0 and 5 centre, 6 right
  // middle, 7 top-left, 8 top middle, 9 top-right. Other codes change nothing.
  // A later resize does not move the origin.
  void setAnchor(int32_t code);
  // Draws the skin once at a position with a colour, through a temporary
  // Renderable that skips the visibility test: no rotation, unit scales, no
  // bounds, no debug outline.
  void drawAt(float x, float y, float z, uint32_t colour);

  Vector3 origin;
  VertexBuffer vertices;
  float width = 0.0f;
  float height = 0.0f;

 protected:
  // The colour a Renderable passes to its image.
  static uint32_t colourOf(const Renderable* renderable);
  // The outline of `count` vertices from `first` as an untextured line strip,
  // when the engine's debug level asks for skin outlines (bit 8).
  void drawDebugOutline(int32_t first, int32_t count);
};
