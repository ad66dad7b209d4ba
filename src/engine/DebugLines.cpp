/*
 * Collects coloured points and draws them as a strip or as pairs. Each draw builds a vertex buffer
 * sized to the points, uploads it, and renders with the identity world transform.
 */
#include "engine/DebugLines.h"

#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/VertexBuffer.h"

void DebugLines::add(const Vector3& p, uint32_t colour) { points.push_back({p.x, p.y, p.z, colour, 0.0f, 0.0f}); }

void DebugLines::line(const Vector3& a, uint32_t ca, const Vector3& b, uint32_t cb) {
  add(a, ca);
  add(b, cb);
}

void DebugLines::drawStrip() const { draw(D3DPT_LINESTRIP); }
void DebugLines::drawList() const { draw(D3DPT_LINELIST); }

void DebugLines::draw(D3DPRIMITIVETYPE type) const {
  KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  // A line needs two points, so fewer draw nothing.
  if (!g || !g->dxDevice || points.size() < 2) return;
  GraphicsDevice& d = *g->dxDevice;
  VertexBuffer buffer(int32_t(points.size()));
  for (size_t i = 0; i < points.size(); ++i) buffer.vertexData[i] = points[i];
  buffer.upload();
  // In the alpha-mask pass the texture stage states are left as they are.
  if (!g->bAlphaMaskPass) {
    // Untextured drawing samples a white texture: modulating keeps the vertex colours.
    d.setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d.setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  }
  d.setTransform(D3DTRANSFORMSTATE_WORLD, matrixIdentity());
  buffer.render(nullptr, type, 0, int32_t(points.size()));
}
