#pragma once
#include <string>
#include <vector>

#include "platform/GraphicsDevice.h"

// A device without any drawing library: it keeps every state like a real device
// and writes each call that changes the picture into `calls`, one line per call
// ("setRenderState ALPHABLENDENABLE 1", "drawPrimitiveVB TRIANGLESTRIP vb2 0 4").
// Clears fill its memory back buffer; drawing leaves the pixels alone. Tests
// compare call lists; headless runs that never read them turn recordCalls off.
class RecordingGraphicsDevice : public GraphicsDevice {
 public:
  RecordingGraphicsDevice(int32_t width, int32_t height, int32_t bpp);
  ~RecordingGraphicsDevice() override = default;

  void setRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
  void setTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) override;
  void setTransform(D3DTRANSFORMSTATETYPE type, const Matrix4& m) override;
  void setTexture(uint32_t stage, DeviceTexture* texture) override;
  long setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) override;
  DeviceTexture* createTexture(int32_t width, int32_t height, D3DX_SURFACEFORMAT format) override;
  DeviceVertexBuffer* createVertexBuffer(int32_t count, uint32_t caps) override;
  void clear(const int32_t* rect, uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
  long beginScene() override;
  long endScene() override;
  long drawPrimitiveVB(D3DPRIMITIVETYPE type, DeviceVertexBuffer* vb, int32_t first, int32_t count,
                       uint32_t flags) override;
  bool lockBackBuffer(LockedRect& out) override;
  void unlockBackBuffer() override {}
  long present(bool vsync) override;
  DeviceCaps getCaps() const override;

  std::vector<std::string> calls;
  // When false, state changes are kept but not written to `calls`.
  bool recordStates = true;
  // When false, nothing is written to `calls`, for runs that never read them:
  // writing out every call was most of a drawn frame's cost in the
  // instrumented builds.
  bool recordCalls = true;

  // One draw call as it was drawn: what the buffer held in the drawn range,
  // under which world transform and texture. Kept in `draws` while keepDraws
  // is set, for tests that look at what a picture is made of (where a text's
  // glyphs went, the corners of a graph).
  struct Draw {
    D3DPRIMITIVETYPE type;
    const DeviceVertexBuffer* buffer;
    const DeviceTexture* texture;
    Matrix4 world;
    std::vector<Vertex> vertices;
  };
  bool keepDraws = false;
  std::vector<Draw> draws;

 private:
  // One line of `calls`, unless recordCalls is off (then nothing is formatted).
  void record(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  std::vector<uint8_t> backBuffer_;
  uint32_t nextId_ = 1;
};
