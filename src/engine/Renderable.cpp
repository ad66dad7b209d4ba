/*
 * Holds an object's transform parts (localMatrix, the skin's origin, scale, rotation, postScale,
 * position, postMatrix), its skin and its bounding circle. Every setter goes through
 * onTransformChanged, which rebuilds worldMatrix in calcXform and then the circle in calcBounds.
 * render culls that circle against the current camera's view, sets the world matrix and lets the
 * skin draw. Hit tests use either the circle or the skin's own shape, reached through the inverse
 * matrix.
 */
#include "engine/Renderable.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Skin.h"
#include "engine/VertexBuffer.h"

KEZ_IMPLEMENT_CLASS(Renderable, "Renderable", KezBase);

namespace {

const char* const FILE_NAME = "engine\\Renderable";

// kez may be absent, and then every graphics step below is skipped.
KezGraphics* graphics() { return kez ? kez->pKezGraphics : nullptr; }

void countFrameEvent(Kez::FrameCounter counter) {
  if (kez) kez->frameCounters[counter] += 1;
}

// Exact comparison only decides whether a scaling product can be skipped.
bool isUnit(const Vector3& v) { return v.x == 1.0f && v.y == 1.0f && v.z == 1.0f; }

// The camera of the screen being ticked or drawn, if any.
const Camera* viewCamera() { return kez && kez->currentContext ? kez->currentContext->camera : nullptr; }

// One debug outline: `n` points as a line list (consecutive points pair into
// dashes), untextured, with the world transform set to the identity.
void drawLineList(const Vertex* points, int32_t n) {
  KezGraphics* g = graphics();
  if (!g || !g->dxDevice) return;
  VertexBuffer lines(n);
  for (int32_t i = 0; i < n; ++i) lines.vertexData[i] = points[i];
  lines.upload();
  g->dxDevice->setTransform(D3DTRANSFORMSTATE_WORLD, matrixIdentity());
  lines.render(nullptr, D3DPT_LINELIST, 0, n);
}

}  // namespace

Renderable::Renderable() = default;

Renderable::~Renderable() {
  // The image is deleted only when bOwnsImage is set.
  if (bOwnsImage && image) delete image;
  image = nullptr;
}

void Renderable::setColourStates() {
  KezGraphics* g = graphics();
  // During the alpha mask pass the texture stage states are left untouched.
  if (!g || !g->dxDevice || g->bAlphaMaskPass) return;
  GraphicsDevice& d = *g->dxDevice;
  // For example, colour 0x80FFFFFF selects SELECTARG1 for colour, since its RGB is white, and
  // MODULATE for alpha, since its alpha is not 0xFF.
  d.setTextureStageState(0, D3DTSS_COLOROP, (colour & 0x00FFFFFF) == 0x00FFFFFF ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
  d.setTextureStageState(0, D3DTSS_ALPHAOP, (colour >> 24) == 0xFF ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
}

void Renderable::applyTransform(Matrix4& m) {
  if (!isUnit(scale)) m = matrixMultiply(m, matrixScaling(scale.x, scale.y, scale.z));
  if (rotation.x != 0.0f || rotation.y != 0.0f || rotation.z != 0.0f)
    m = matrixMultiply(m, matrixRotationYawPitchRoll(rotation.y, rotation.x, rotation.z));
  if (!isUnit(postScale)) m = matrixMultiply(m, matrixScaling(postScale.x, postScale.y, postScale.z));
  // The position is added straight into the translation row, after the scale, rotation and
  // post-scale products.
  m.m[3][0] += position.x;
  m.m[3][1] += position.y;
  m.m[3][2] += position.z;
}

void Renderable::calcXform() {
  // The order is local matrix, skin origin, own transform, then postMatrix.
  worldMatrix = localMatrix;
  if (image) image->applyOrigin(worldMatrix);
  applyTransform(worldMatrix);
  worldMatrix = matrixMultiply(worldMatrix, postMatrix);
  // The inverse is kept only with bHasInvXform; a singular matrix, such as one from a zero scale,
  // reports a failure here.
  if (bHasInvXform && !matrixInverse(invWorldMatrix, worldMatrix))
    ErrorManager::fail("Renderable::calcXform", FILE_NAME, __LINE__, "Matrix inversion failed.");
}

void Renderable::calcBounds() {
  if (bSkipVisibility) return;
  boundsCentre = local2world(Vector3(0, 0, 0));
  if (!image) return;
  Vector3 corner;
  // Without an image the function has already returned, so radius keeps its previous value;
  // otherwise it is the distance from the centre to the transformed half-size corner.
  transformCoord(corner, image->getHalfSize(), worldMatrix);
  radius = vec3Length(corner - boundsCentre);
}

void Renderable::updateVisibility() {
  if (bSkipVisibility) {
    bVisible = 1;
    return;
  }
  // Without a screen camera there is no view to cull against.
  const Camera* camera = viewCamera();
  if (!camera) {
    bVisible = 1;
    return;
  }
  ViewRect r = camera->getViewRect(boundsCentre.z);
  float x = boundsCentre.x, y = boundsCentre.y;
  // y grows upward (top is above bottom). For example, with r.right = 400, a centre at x = 450 and
  // radius 60 gives x - radius = 390, which is not past the right edge, so the object stays
  // visible.
  bool outside = x + radius < r.left || x - radius > r.right || y - radius > r.top || y + radius < r.bottom;
  bVisible = outside ? 0 : 1;
}

bool Renderable::containsPoint(Vector3 p) {
  if (!image) return false;
  return image->containsPoint(world2local(p));
}

bool Renderable::isPointInsideBounds(Vector3 p) {
  if (bSkipVisibility)
    ErrorManager::assertFailed("!bSkipVisibility", "Renderable::isPointInsideBounds", FILE_NAME, __LINE__);
  Vector3 d = p - boundsCentre;
  // The test is strict and ignores radiusFactor: a point exactly on the circle counts as outside.
  return vec3Dot(d, d) < radius * radius;
}

bool Renderable::collide(Renderable* other) {
  if (bSkipVisibility || other->bSkipVisibility)
    ErrorManager::assertFailed("!bSkipVisibility && !other->bSkipVisibility", "Renderable::collide", FILE_NAME,
                               __LINE__);
  countFrameEvent(Kez::FC_COLLISION_TESTS);
  // For example, radius 10 with factor 0.5 and radius 20 with factor 1 give reach 25, and centres
  // 25 apart collide because the test is <=.
  float reach = radius * radiusFactor + other->radius * other->radiusFactor;
  Vector3 d = other->boundsCentre - boundsCentre;
  return vec3Dot(d, d) <= reach * reach;
}

Vector3 Renderable::local2world(Vector3 p) {
  if (!image) return p;
  Vector3 out;
  return transformCoord(out, image->skinToLocal(p), worldMatrix);
}

Vector3 Renderable::world2local(Vector3 p) {
  // invWorldMatrix is only computed when bHasInvXform is set.
  if (!bHasInvXform) ErrorManager::assertFailed("bHasInvXform", "Renderable::world2local", FILE_NAME, __LINE__);
  if (!image) return p;
  Vector3 local;
  transformCoord(local, p, invWorldMatrix);
  return image->localToSkin(local);
}

void Renderable::onTransformChanged() {
  countFrameEvent(Kez::FC_VISUAL_UPDATES);
  calcXform();
  calcBounds();
}

void Renderable::setImage(Skin* newImage) {
  // The same image skips recalculation; the old image is neither deleted nor does bOwnsImage
  // change.
  if (newImage == image) return;
  image = newImage;
  onTransformChanged();
}

Skin* Renderable::getImage() { return image; }

void Renderable::deleteImage() {
  if (!image) return;
  // The image is deleted whatever bOwnsImage says, and the bounds and matrix are not recomputed.
  delete image;
  image = nullptr;
}

void Renderable::setPosition(float x, float y, float z) {
  position = Vector3(x, y, z);
  onTransformChanged();
}

// These getters return pointers into the object; writing through them bypasses onTransformChanged
// until the next setter.
Vector3* Renderable::getPosition() { return &position; }

void Renderable::setRotation(float x, float y, float z) {
  rotation = Vector3(x, y, z);
  onTransformChanged();
}

Vector3* Renderable::getRotation() { return &rotation; }

void Renderable::setAngle(float angle) {
  rotation.z = angle;
  onTransformChanged();
}

float Renderable::getAngle() { return rotation.z; }

void Renderable::setScale(float x, float y, float z) {
  scale = Vector3(x, y, z);
  onTransformChanged();
}

Vector3* Renderable::getScale() { return &scale; }

void Renderable::setScaleXY(float s) {
  // z keeps its value.
  scale.x = scale.y = s;
  onTransformChanged();
}

void Renderable::setPostScale(float x, float y, float z) {
  postScale = Vector3(x, y, z);
  onTransformChanged();
}

Vector3* Renderable::getPostScale() { return &postScale; }

void Renderable::setPostScaleXY(float s) {
  postScale.x = postScale.y = s;
  onTransformChanged();
}

void Renderable::setLocalMatrix(const Matrix4& m) {
  localMatrix = m;
  onTransformChanged();
}

void Renderable::setPostMatrix(const Matrix4& m) {
  postMatrix = m;
  onTransformChanged();
}

void Renderable::setTransform(Skin* newImage, const Vector3* newPosition, const Vector3* newRotation,
                              const Vector3* newScale) {
  // A null argument keeps the current value; unlike setImage, the recalculation runs even when
  // nothing changes.
  if (newImage) image = newImage;
  if (newPosition) position = *newPosition;
  if (newRotation) rotation = *newRotation;
  if (newScale) scale = *newScale;
  onTransformChanged();
}

void Renderable::render() {
  // A hidden object is not counted as visited.
  if (bHidden) return;
  updateVisibility();
  countFrameEvent(Kez::FC_RENDERABLES_VISITED);
  if (!bVisible) return;
  countFrameEvent(Kez::FC_RENDERABLES_DRAWN);
  setColourStates();
  KezGraphics* g = graphics();
  // The world matrix is set before the skin draws, so the skin's vertices stay in its local space.
  if (g && g->dxDevice) g->dxDevice->setTransform(D3DTRANSFORMSTATE_WORLD, worldMatrix);
  if (image) image->draw(this);
  if (!bSkipVisibility && kez && (kez->debugLevel & 0x30)) drawDebugOutlines();
}

// Bit 0x10: the collision circle (radius x radiusFactor) in red; bit 0x20: the
// bounds circle in the object's colour and a cross at its position. Both at
// half the object's alpha.
void Renderable::drawDebugOutlines() {
  // For example, alpha 0xFF gives 0x7F000000.
  const uint32_t halfAlpha = ((colour >> 24) >> 1) << 24;
  Vertex points[68];
  auto circle = [&](int32_t first, float r, uint32_t c) {
    for (int32_t k = 0; k < 64; ++k) {
      // 64 steps of 0.098125 radians add up to about 6.28, close to one full turn; the line list
      // joins pairs of points, so the circle is dashed, and first = 1 shifts the dashes by one
      // step.
      float a = float(first + k) * 0.098125f;
      points[k] = {boundsCentre.x + r * std::cos(a), boundsCentre.y + r * std::sin(a), position.z, c, 0.0f, 0.0f};
    }
  };
  if (kez->debugLevel & 0x10) {
    circle(1, radius * radiusFactor, halfAlpha | 0x00FF0000);
    drawLineList(points, 64);
  }
  if (kez->debugLevel & 0x20) {
    circle(0, radius, halfAlpha | (colour & 0x00FFFFFF));
    const float x = position.x, y = position.y, z = position.z;
    // The cross is two 6-unit dashes, points 64 to 65 and 66 to 67, drawn in the same call as the
    // bounds circle.
    points[64] = {x - 3, y - 3, z, 0x80FFFFFF, 0.0f, 0.0f};
    points[65] = {x + 3, y + 3, z, 0x80FFFFFF, 0.0f, 0.0f};
    points[66] = {x - 3, y + 3, z, 0x80FFFFFF, 0.0f, 0.0f};
    points[67] = {x + 3, y - 3, z, 0x80FFFFFF, 0.0f, 0.0f};
    drawLineList(points, 68);
  }
}
