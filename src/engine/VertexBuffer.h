#pragma once
#include <cstdint>

#include "engine/KezBase.h"
#include "platform/GraphicsDevice.h"

class Texture;

// One mesh of the engine's vertex format, held twice: `vertexData`, the array
// its owner writes, and `dxVBuffer`, the device copy that is drawn. `upload`
// copies the array into the device copy. On focus loss the device copy is
// released, on regain it is made and filled again from the array, so owners
// never rebuild geometry after a device loss.
class VertexBuffer : public KezBase {
  KEZ_DECLARE_CLASS(VertexBuffer)
 public:
  explicit VertexBuffer(int32_t count = 0);
  ~VertexBuffer() override;

  // New size: both copies are dropped; with count > 0 a new (unwritten) array
  // and device copy are made.
  void allocate(int32_t count);
  void createDXobject();
  void upload();
  using KezBase::render;  // drawing the children stays available
  // Draws `count` vertices from `first` (negative: to the end); a null texture
  // draws untextured. A range outside the buffer is cut to the vertices it has.
  void render(Texture* texture, D3DPRIMITIVETYPE primitiveType, int32_t first, int32_t count);
  // The mesh colour, kept in vertex 0 (see the .cpp).
  void setColor(uint32_t colour);
  void release();
  void restore();

  void onApplicationFocusLost() override { release(); }
  void onApplicationFocusGained() override { restore(); }

  Vertex* vertexData = nullptr;
  int32_t vertexCount = 0;
  DeviceVertexBuffer* dxVBuffer = nullptr;
};
