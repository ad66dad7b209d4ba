#include "engine/VertexBuffer.h"

#include <cstring>

#include "engine/ErrorManager.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/Texture.h"

KEZ_IMPLEMENT_CLASS(VertexBuffer, "VertexBuffer", KezBase);

namespace {
KezGraphics* graphics() { return kez ? kez->pKezGraphics : nullptr; }
}  // namespace

VertexBuffer::VertexBuffer(int32_t count) { allocate(count); }

VertexBuffer::~VertexBuffer() {
  release();
  delete[] vertexData;
  vertexData = nullptr;
}

void VertexBuffer::allocate(int32_t count) {
  release();
  delete[] vertexData;
  vertexData = nullptr;
  vertexCount = count;
  if (count <= 0) return;
  vertexData = new Vertex[size_t(count)];
  createDXobject();
}

void VertexBuffer::createDXobject() {
  release();
  KezGraphics* g = graphics();
  // Without a graphics device (tools, early start-up) only the array exists.
  if (!g || !g->dxDevice || vertexCount <= 0) return;
  // The software and plain hardware devices draw from system memory; the
  // transform-and-light device lets the driver place the buffer.
  const GUID* d = g->deviceGuid;
  bool systemMemory = d == &IID_IDirect3DMMXDevice || d == &IID_IDirect3DHALDevice || d == &IID_IDirect3DRGBDevice;
  uint32_t caps = D3DVBCAPS_WRITEONLY | (systemMemory ? D3DVBCAPS_SYSTEMMEMORY : 0);
  dxVBuffer = g->dxDevice->createVertexBuffer(vertexCount, caps);
  if (!dxVBuffer)
    ErrorManager::callFailed(ErrorManager::hresultToString(DDERR_GENERIC),
                             "kez->pKezGraphics->dxD3D->CreateVertexBuffer(&vbdesc, &dxVBuffer, 0 )",
                             "VertexBuffer::createDXobject", "engine\\VertexBuffer", __LINE__);
}

void VertexBuffer::upload() {
  if (vertexCount <= 0 || !dxVBuffer) return;
  Vertex* target = nullptr;
  if (!dxVBuffer->lock(target)) return;
  std::memcpy(target, vertexData, sizeof(Vertex) * size_t(vertexCount));
  dxVBuffer->unlock();
  kez->frameCounters[Kez::FC_VBUFFER_WRITES] += 1;
}

void VertexBuffer::render(Texture* texture, D3DPRIMITIVETYPE primitiveType, int32_t first, int32_t count) {
  KezGraphics* g = graphics();
  if (vertexCount <= 0 || !dxVBuffer || !g || !g->dxDevice) return;
  // Never past the vertices the buffer has.
  if (first < 0 || first >= vertexCount) return;
  int32_t n = count < 0 || count > vertexCount - first ? vertexCount - first : count;
  if (n == 0) return;
  kez->frameCounters[Kez::FC_VERTICES] += n;
  GraphicsDevice& d = *g->dxDevice;
  bool opaqueTexture = false;
  if (!texture) {
    d.setTexture(0, nullptr);
  } else {
    texture->select();
    if (!texture->hasAlpha) {
      opaqueTexture = true;
      d.setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    }
  }
  if (!g->bAlphaMaskPass && g->bTFACTORSupport) d.setRenderState(D3DRENDERSTATE_TEXTUREFACTOR, vertexData[0].color);
  d.drawPrimitiveVB(primitiveType, dxVBuffer, first, n, 0);
  if (opaqueTexture) d.setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, g->bAlphaBlend);
}

// With the texture factor the stage reads the colour from the factor, which
// render sets from vertex 0: only vertex 0 changes. Without it the stage reads
// the vertex colours: a new colour is written into every vertex and uploaded,
// and setting the same colour again costs nothing.
void VertexBuffer::setColor(uint32_t colour) {
  if (vertexCount <= 0) return;
  KezGraphics* g = graphics();
  if (g && g->bTFACTORSupport) {
    vertexData[0].color = colour;
    return;
  }
  if (vertexData[0].color == colour) return;
  for (int32_t i = 0; i < vertexCount; ++i) vertexData[i].color = colour;
  upload();
}

void VertexBuffer::release() {
  delete dxVBuffer;
  dxVBuffer = nullptr;
}

void VertexBuffer::restore() {
  if (vertexCount <= 0) return;
  createDXobject();
  upload();
}
