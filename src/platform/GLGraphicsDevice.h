#pragma once
#include <SDL.h>

#include <vector>

#include "platform/GraphicsDevice.h"

// The device on OpenGL fixed function. It needs the window's GL context to be
// current (PlatformWindow::createGLContext) and renders into a back buffer of
// its own (a framebuffer object of the requested size and depth), which
// `present` scales into the window: so the picture has the configured size in a
// window, on a full desktop, and offscreen alike.
//
// Mapping of the fixed-function model onto GL:
// - matrices have row vectors and are stored row by row, which is exactly the
//   memory that glLoadMatrixf reads: they are loaded unchanged (the model-view
//   matrix is world * view, the same product order);
// - the projection maps depth to [0, 1]; GL wants [-1, 1], so z' = 2z - w is
//   appended to every projection that is loaded;
// - GL samples at pixel centres (x + 0.5): a quad whose edges lie on whole
//   pixels maps texels 1:1 without any half-pixel offset;
// - ARGB words are the bytes B, G, R, A: GL_BGRA uploads and reads;
// - WRAP/MIRROR/CLAMP are GL_REPEAT/GL_MIRRORED_REPEAT/GL_CLAMP_TO_EDGE;
// - with no texture set, a 1 x 1 white texture is bound, so the stage's texture
//   argument reads as opaque white;
// - there is no depth buffer and depth testing stays off;
// - the back buffer is read with glReadPixels, bottom row first, and turned
//   top row first;
// - consecutive triangle draws with unchanged states are gathered into one
//   draw call: their vertices are moved by the world transform on the CPU, so
//   the engine's one-draw-per-sprite pattern costs one GL call per batch. Any
//   state, texture, view or projection change, clear, read-back or present
//   draws the batch first, so the picture is the same as drawing one by one.
class GLGraphicsDevice : public GraphicsDevice {
 public:
  // Null (with `error`) when the context lacks what the device needs.
  static GLGraphicsDevice* create(SDL_Window* window, int32_t width, int32_t height, int32_t bpp,
                                  std::string& error);
  ~GLGraphicsDevice() override;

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

  // Draws what the batch holds (see drawPrimitiveVB).
  void flushBatch();
  // Something else was bound to GL's texture target (a texture's upload): the
  // stage texture is bound again before the next draw.
  void forgetTextureBinding() { boundTexture_ = UINT32_MAX; }

  // Where the back buffer lands in the window's drawable (x, y, width, height,
  // y from the top), for mapping window coordinates to back-buffer pixels.
  void presentRect(int32_t out[4]) const;

  // While false, clears and draws are checked and counted as usual but change
  // no pixel, and present shows nothing new: a frame nobody looks at then
  // costs no fill, the most of a frame's work for a software rasteriser.
  bool fillPixels = true;

 private:
  GLGraphicsDevice(SDL_Window* window, int32_t width, int32_t height, int32_t bpp);
  bool init(std::string& error);
  void applyRenderState(D3DRENDERSTATETYPE state);
  void applyTextureEnv();
  void applyMatrices();
  void bindTexture();
  void drawDirect(unsigned mode, DeviceVertexBuffer* vb, int32_t first, int32_t count);

  SDL_Window* window_;
  unsigned framebuffer_ = 0, colourBuffer_ = 0, whiteTexture_ = 0;
  uint32_t pointerSource_ = UINT32_MAX;  // id of the vertex buffer the array pointers read
  uint32_t boundTexture_ = UINT32_MAX;   // id of the texture bound (0 = the white one)
  std::vector<Vertex> batch_;            // triangles already in world space, drawn with the view alone
  bool modelViewDirty_ = true, projectionDirty_ = true;
  int swapInterval_ = -1;
  std::vector<uint8_t> readBack_;
};
