#pragma once
#include <cstdint>

#include "engine/Quad.h"

// A sprite bent along a circular arc: a triangle strip of `segments` vertex
// pairs (pair k: vertex 2k the top edge, 2k + 1 the bottom edge), laid from
// +halfWidth (pair 0) to -halfWidth (the last pair). Unbent it is the plain
// rectangle; bent by `bend` radians the quad curls about its -x end, whose
// last pair stays at (-halfWidth, +-halfHeight), along a circle of radius
// width / bend centred at (-halfWidth, radius). The point transforms carry
// points between the straight frame (the skin's) and the bent one (the
// drawable's), so things attached to the image follow the bend.
class BendQuad : public Quad {
 public:
  // A bend smaller than this counts as none.
  static constexpr float MIN_BEND = 0.001f;

  BendQuad();

  // |b| below MIN_BEND stores 0; the strip is rebuilt only when the stored
  // bend changes.
  void setBend(float b);
  // The source's texture and texture rectangle, fitted to the texture.
  void copyAppearance(const Quad* source);
  // A strip of 2 `segments` vertices (z 0, opaque white), then fitted to the
  // texture (without one, only rebuilt).
  void allocate();
  // Lays the pairs out straight or along the arc and uploads them.
  void build();

  // Size from the texture rectangle, texture coordinates spread over the
  // pairs (u from right at pair 0 to left at the last), then build.
  void fitToTexture() override;
  // (-halfWidth, 2 width / pi + halfHeight, 0): reaches the whole bent shape.
  Vector3 getHalfSize() const override;
  // Straight frame to bent frame, and back.
  Vector3 skinToLocal(const Vector3& p) const override;
  Vector3 localToSkin(const Vector3& p) const override;

  int32_t segments = 2;
  float bend = 0.0f;
  float radius = 0.0f;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;

 private:
  bool isBent() const;
};
