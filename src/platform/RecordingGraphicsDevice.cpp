/*
 * A graphics device that draws nothing, backed by plain memory: textures and vertex buffers are
 * heap blocks handed out with ids from one shared counter, state setters pass through to
 * GraphicsDevice before `record` writes a line, and only clear touches the back buffer's bytes.
 * drawPrimitiveVB checks its range, counts, and may copy the drawn vertices into `draws`. getCaps
 * states the same limits that createTexture applies: sizes are powers of two no larger than 2048.
 */
#include "platform/RecordingGraphicsDevice.h"
#include "platform/ZeroedPixels.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// The smallest power of two not below `n`, capped at 2048: 300 gives 512, 3000 gives 2048, and 1
// gives 1.
int32_t grantSize(int32_t n) {
  int32_t p = 1;
  while (p < n && p < 2048) p *= 2;
  return p;
}

class MemoryTexture : public DeviceTexture {
 public:
  MemoryTexture(int32_t w, int32_t h, D3DX_SURFACEFORMAT f, uint32_t id)
      : pixels_(size_t(w) * size_t(h) * (PixelFormat::of(f).rgbBitCount / 8)) {
    width_ = w;
    height_ = h;
    format_ = f;
    id_ = id;
  }
  bool lock(LockedRect& out) override {
    out.format = PixelFormat::of(format_);
    out.bits = pixels_.data();
    out.width = width_;
    out.height = height_;
    // Rows are packed with no padding, so the pitch is the width times the bytes per pixel.
    out.pitch = width_ * int32_t(out.format.rgbBitCount / 8);
    return true;
  }
  void unlock() override {}

 private:
  ZeroedPixels pixels_;
};

class MemoryVertexBuffer : public DeviceVertexBuffer {
 public:
  MemoryVertexBuffer(int32_t count, uint32_t id) : vertices_(size_t(count)) {
    count_ = count;
    id_ = id;
  }
  bool lock(Vertex*& out) override {
    out = vertices_.data();
    return true;
  }
  void unlock() override {}

 private:
  std::vector<Vertex> vertices_;
};
}  // namespace

RecordingGraphicsDevice::RecordingGraphicsDevice(int32_t width, int32_t height, int32_t bpp) {
  // A zero or negative size still gets a 1x1 buffer. Any bpp other than 16 gives 32-bit X8R8G8B8.
  bbWidth_ = std::max(width, 1);
  bbHeight_ = std::max(height, 1);
  bbFormat_ = PixelFormat::of(bpp == 16 ? D3DX_SF_R5G6B5 : D3DX_SF_X8R8G8B8);
  backBuffer_.assign(size_t(bbWidth_) * size_t(bbHeight_) * (bbFormat_.rgbBitCount / 8), 0);
}

void RecordingGraphicsDevice::record(const char* fmt, ...) {
  if (!recordCalls) return;
  char buffer[256];
  va_list args;
  va_start(args, fmt);
  // Lines longer than 255 characters are cut short.
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  calls.emplace_back(buffer);
}

void RecordingGraphicsDevice::setRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  // The base device keeps the state even when recordStates is off.
  GraphicsDevice::setRenderState(state, value);
  if (recordStates) record("setRenderState %s %u", renderStateName(state), value);
}

void RecordingGraphicsDevice::setTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
  GraphicsDevice::setTextureStageState(stage, type, value);
  if (recordStates) record("setTextureStageState %u %s %u", stage, textureStageStateName(type), value);
}

void RecordingGraphicsDevice::setTransform(D3DTRANSFORMSTATETYPE type, const Matrix4& m) {
  GraphicsDevice::setTransform(type, m);
  if (recordStates)
    record("setTransform %s [%g %g %g %g]", transformStateName(type), double(m.m[3][0]), double(m.m[3][1]),
                double(m.m[3][2]), double(m.m[0][0]));
}

void RecordingGraphicsDevice::setTexture(uint32_t stage, DeviceTexture* texture) {
  GraphicsDevice::setTexture(stage, texture);
  if (recordStates) record("setTexture %u %s%u", stage, texture ? "tex" : "null", texture ? texture->id() : 0);
}

long RecordingGraphicsDevice::setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ,
                                          float maxZ) {
  // Viewports and the calls below are written even when recordStates is off; only recordCalls
  // stops them.
  record("setViewport %d %d %d %d", x, y, width, height);
  return GraphicsDevice::setViewport(x, y, width, height, minZ, maxZ);
}

DeviceTexture* RecordingGraphicsDevice::createTexture(int32_t width, int32_t height, D3DX_SURFACEFORMAT format) {
  if (width <= 0 || height <= 0) return nullptr;
  // A format that PixelFormat does not map back to itself becomes A8R8G8B8.
  if (PixelFormat::of(format).toSurfaceFormat() != format) format = D3DX_SF_A8R8G8B8;
  // The granted size replaces the asked one: 300x100 becomes 512x128, and the recorded line shows
  // 512x128.
  auto* t = new MemoryTexture(grantSize(width), grantSize(height), format, nextId_++);
  record("createTexture tex%u %dx%d", t->id(), t->width(), t->height());
  return t;
}

DeviceVertexBuffer* RecordingGraphicsDevice::createVertexBuffer(int32_t count, uint32_t caps) {
  if (count <= 0) return nullptr;
  auto* vb = new MemoryVertexBuffer(count, nextId_++);
  record("createVertexBuffer vb%u %d 0x%x", vb->id(), count, caps);
  return vb;
}

void RecordingGraphicsDevice::clear(const int32_t* rect, uint32_t flags, uint32_t colour, float, uint32_t) {
  record("clear %u 0x%08x", flags, colour);
  if (!(flags & D3DCLEAR_TARGET)) return;
  int32_t x0 = 0, y0 = 0, x1 = bbWidth_, y1 = bbHeight_;
  if (rect) {
    // The rect is x0, y0, x1, y1. Clamping x1 and y1 to at least x0 and y0 makes an inverted rect
    // empty rather than negative.
    x0 = std::clamp(rect[0], 0, bbWidth_);
    y0 = std::clamp(rect[1], 0, bbHeight_);
    x1 = std::clamp(rect[2], x0, bbWidth_);
    y1 = std::clamp(rect[3], y0, bbHeight_);
  }
  int bytes = int(bbFormat_.rgbBitCount / 8);
  // The colour in the back buffer's layout (8-bit channels cut to the mask widths).
  uint32_t raw = 0;
  const uint32_t masks[3] = {bbFormat_.rBitMask, bbFormat_.gBitMask, bbFormat_.bBitMask};
  const int shifts[3] = {16, 8, 0};
  for (int c = 0; c < 3; ++c) {
    uint32_t m = masks[c];
    if (!m) continue;
    int lo = __builtin_ctz(m), width = 32 - __builtin_clz(m) - lo;
    // Each 8-bit channel keeps its top `width` bits. In R5G6B5, 0xFF8040 gives red 0x1F<<11, green
    // 0x20<<5 and blue 0x08, so raw is 0xFC08. No alpha is written, so X8R8G8B8 keeps a zero top
    // byte.
    raw |= (((colour >> shifts[c]) & 0xFF) >> (8 - width)) << lo;
  }
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      std::memcpy(&backBuffer_[(size_t(y) * size_t(bbWidth_) + size_t(x)) * size_t(bytes)], &raw, size_t(bytes));
}

long RecordingGraphicsDevice::beginScene() {
  record("beginScene");
  return D3D_OK;
}

long RecordingGraphicsDevice::endScene() {
  record("endScene");
  return D3D_OK;
}

long RecordingGraphicsDevice::drawPrimitiveVB(D3DPRIMITIVETYPE type, DeviceVertexBuffer* vb, int32_t first,
                                              int32_t count, uint32_t) {
  // Invalid ranges fail before anything is counted or recorded.
  if (!vb || first < 0 || count <= 0 || first + count > vb->vertexCount()) return DDERR_INVALIDPARAMS;
  ++drawCalls;
  verticesDrawn += uint32_t(count);
  record("drawPrimitiveVB %s vb%u %d %d", primitiveTypeName(type), vb->id(), first, count);
  Vertex* data = nullptr;
  // The copy holds only the drawn range, taken while the buffer is locked, with the texture and
  // world transform current at the draw.
  if (keepDraws && vb->lock(data)) {
    draws.push_back({type, vb, texture_, transforms_[D3DTRANSFORMSTATE_WORLD],
                     std::vector<Vertex>(data + first, data + first + count)});
    vb->unlock();
  }
  return D3D_OK;
}

bool RecordingGraphicsDevice::lockBackBuffer(LockedRect& out) {
  out.bits = backBuffer_.data();
  out.width = bbWidth_;
  out.height = bbHeight_;
  out.format = bbFormat_;
  // The pitch has no padding, matching the layout that clear writes.
  out.pitch = bbWidth_ * int32_t(bbFormat_.rgbBitCount / 8);
  return true;
}

long RecordingGraphicsDevice::present(bool vsync) {
  record("present %d", vsync ? 1 : 0);
  return D3D_OK;
}

DeviceCaps RecordingGraphicsDevice::getCaps() const {
  DeviceCaps c;
  c.vendor = "none";
  c.renderer = "recording device";
  c.version = "0";
  c.maxTextureSize = 2048;
  c.maxTextureUnits = 1;
  c.maxLights = 8;
  c.maxClipPlanes = 6;
  c.maxAnisotropy = 1;
  // nonPowerOfTwo is false because createTexture rounds every size up to a power of two.
  c.nonPowerOfTwo = false;
  c.mirroredRepeat = true;
  return c;
}
