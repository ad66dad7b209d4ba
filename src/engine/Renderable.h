#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "engine/KezMath.h"

class Skin;

// The engine's drawable: one image (a Skin) shown with a colour at a position,
// rotation and two scales, between a free local matrix (applied first) and a
// free post matrix (applied last). It keeps the composed world matrix, its
// inverse when asked to, and a bounding sphere; all three are recomputed only
// when a transform setter runs. Each frame it tests its sphere against the
// current screen's view, sets the stage colour operations for its colour and
// lets its image draw. Every sprite, effect, widget and world object derives
// from it.
//
// A point of the image passes, in order, through the local matrix, the image's
// origin shift, scale, rotation (roll about z, then pitch about x, then yaw
// about y), post-scale, the translation to `position` and the post matrix.
class Renderable : public KezBase {
  KEZ_DECLARE_CLASS(Renderable)
 public:
  Renderable();
  ~Renderable() override;

  // The drawing: the visibility test, the colour states, the world transform
  // and the image. Never draws the children.
  void render() override;
  void draw() { render(); }

  // Stage 0 takes the texture alone where `colour` is full (RGB 0xFFFFFF,
  // alpha 0xFF) and modulates it otherwise; nothing in the coverage pass.
  virtual void setColourStates();
  // m = m x scaling(scale) x rotation x scaling(postScale), then `position`
  // added to the translation row; exact unit scales and zero rotations are skipped.
  virtual void applyTransform(Matrix4& m);
  virtual void calcXform();
  virtual void calcBounds();
  virtual void updateVisibility();
  // The image's own shape test at a world point (needs the inverse matrix).
  virtual bool containsPoint(Vector3 p);
  // Strictly inside the bounding sphere.
  virtual bool isPointInsideBounds(Vector3 p);
  // The spheres, each with its radius times its radiusFactor, overlap or touch.
  virtual bool collide(Renderable* other);
  virtual Vector3 local2world(Vector3 p);
  virtual Vector3 world2local(Vector3 p);
  // Counts a visual update, then recomputes the matrices and the bounds. The
  // hook through which a derived class learns that it moved.
  virtual void onTransformChanged();
  virtual void setImage(Skin* newImage);
  virtual Skin* getImage();
  // Deletes the image whoever owns it; the transform is not recomputed.
  virtual void deleteImage();
  virtual void setPosition(float x, float y, float z);
  virtual Vector3* getPosition();
  virtual void setRotation(float x, float y, float z);
  virtual Vector3* getRotation();
  virtual void setAngle(float angle);
  virtual float getAngle();
  virtual void setScale(float x, float y, float z);
  virtual Vector3* getScale();
  virtual void setScaleXY(float s);
  virtual void setPostScale(float x, float y, float z);
  virtual Vector3* getPostScale();
  virtual void setPostScaleXY(float s);
  virtual void setLocalMatrix(const Matrix4& m);
  virtual void setPostMatrix(const Matrix4& m);

  // Stores what is given (a null pointer keeps the current value), then one
  // onTransformChanged.
  void setTransform(Skin* newImage, const Vector3* newPosition, const Vector3* newRotation,
                    const Vector3* newScale);

  uint32_t colour = 0xFFFFFFFF;
  Skin* image = nullptr;
  Vector3 position;
  Vector3 rotation;
  Vector3 scale{1.0f, 1.0f, 1.0f};
  Vector3 postScale{1.0f, 1.0f, 1.0f};
  Matrix4 localMatrix = matrixIdentity();
  Matrix4 postMatrix = matrixIdentity();
  uint8_t bHasInvXform = 0;
  Matrix4 worldMatrix = matrixIdentity();
  Matrix4 invWorldMatrix = matrixIdentity();
  Vector3 boundsCentre;
  float radius = 0.0f;
  float radiusFactor = 1.0f;
  uint8_t bHidden = 0;
  uint8_t bOwnsImage = 0;

 private:
  void drawDebugOutlines();
};
