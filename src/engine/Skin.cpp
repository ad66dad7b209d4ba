/*
 * Gives a plain skin its origin shift, its rectangle hit test, keypad anchors, an empty draw, and
 * a one-off draw through a stack Renderable.
 */
#include "engine/Skin.h"

#include "engine/Kez.h"
#include "engine/Renderable.h"

KEZ_IMPLEMENT_CLASS(Skin, "Skin", KezBase);

Skin::Skin() = default;

Skin::~Skin() = default;

void Skin::applyOrigin(Matrix4& m) const {
  if (origin.x == 0.0f && origin.y == 0.0f) return;
  // Translating by -origin moves the origin point of the mesh to (0, 0), where the later
  // translation to position puts it.
  m = matrixMultiply(m, matrixTranslation(-origin.x, -origin.y, -origin.z));
}

bool Skin::containsPoint(const Vector3& p) const {
  float hw = width / 2.0f, hh = height / 2.0f;
  // The range is half-open on the high side: a width of 10 accepts x from -5 up to but not
  // including 5.
  return -hw <= p.x && p.x < hw && -hh <= p.y && p.y < hh;
}

Vector3 Skin::getHalfSize() const { return {width / 2.0f, height / 2.0f, 0.0f}; }

void Skin::draw(Renderable*) {}

Vector3 Skin::skinToLocal(const Vector3& p) const { return p; }

Vector3 Skin::localToSkin(const Vector3& p) const { return p; }

void Skin::setAnchor(int32_t code) {
  float hw = width / 2.0f, hh = height / 2.0f;
  switch (code) {
    case 0:
    case 5: origin = {0.0f, 0.0f, 0.0f}; break;
    // For a 100 by 50 skin, code 1 gives origin (-50, -25), so the bottom-left corner lands at the
    // Renderable's position.
    case 1: origin = {-hw, -hh, 0.0f}; break;
    case 2: origin = {0.0f, -hh, 0.0f}; break;
    case 3: origin = {hw, -hh, 0.0f}; break;
    case 4: origin = {-hw, 0.0f, 0.0f}; break;
    case 6: origin = {hw, 0.0f, 0.0f}; break;
    case 7: origin = {-hw, hh, 0.0f}; break;
    case 8: origin = {0.0f, hh, 0.0f}; break;
    case 9: origin = {hw, hh, 0.0f}; break;
    default: break;
  }
}

void Skin::drawAt(float x, float y, float z, uint32_t colour) {
  Renderable r;
  r.bSkipVisibility = 1;
  r.colour = colour;
  const Vector3 position(x, y, z);
  r.setTransform(this, &position, nullptr, nullptr);
  r.draw();
}

void Skin::drawDebugOutline(int32_t first, int32_t count) {
  if (kez && (kez->debugLevel & 8)) vertices.render(nullptr, D3DPT_LINESTRIP, first, count);
}

// A null Renderable draws in opaque white.
uint32_t Skin::colourOf(const Renderable* renderable) { return renderable ? renderable->colour : 0xFFFFFFFFu; }
