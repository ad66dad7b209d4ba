#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The fixed-function 3D device the engine draws through: render states, one
// texture stage, world/view/projection transforms, vertex buffers, clear, scene
// brackets, present and a read-back of the back buffer. The names of states,
// operations and flags are those of the classic fixed-function interface the
// engine was written against; their numbers are our own.
//
// Two back ends implement it: GLGraphicsDevice (OpenGL fixed function, the real
// one) and RecordingGraphicsDevice (no GL; keeps the states and records every
// call, for tests and headless code).
//
// All colours are 32-bit ARGB words 0xAARRGGBB. Matrices are 4 x 4 floats with
// row vectors (a point is transformed as [x y z 1] * M, translation in m[3]).

struct Matrix4 {
  float m[4][4];
};

// The engine's one vertex: 24 bytes, position, diffuse colour (ARGB), texture
// coordinates of stage 0. In-memory layout only; never written to files.
struct Vertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(Vertex) == 24, "the vertex format is 24 bytes");
constexpr uint32_t D3DFVF_XYZ = 0x002;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t VERTEX_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x142

enum D3DPRIMITIVETYPE : uint32_t {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

enum D3DRENDERSTATETYPE : uint32_t {
  D3DRENDERSTATE_LIGHTING,
  D3DRENDERSTATE_DITHERENABLE,
  D3DRENDERSTATE_ALPHABLENDENABLE,
  D3DRENDERSTATE_SRCBLEND,
  D3DRENDERSTATE_DESTBLEND,
  D3DRENDERSTATE_ALPHATESTENABLE,
  D3DRENDERSTATE_ALPHAREF,
  D3DRENDERSTATE_ALPHAFUNC,
  D3DRENDERSTATE_CULLMODE,
  D3DRENDERSTATE_TEXTUREFACTOR,
  RENDERSTATE_COUNT
};

enum D3DTEXTURESTAGESTATETYPE : uint32_t {
  D3DTSS_COLOROP,
  D3DTSS_COLORARG1,
  D3DTSS_COLORARG2,
  D3DTSS_ALPHAOP,
  D3DTSS_ALPHAARG1,
  D3DTSS_ALPHAARG2,
  D3DTSS_ADDRESSU,
  D3DTSS_ADDRESSV,
  D3DTSS_MAGFILTER,
  D3DTSS_MINFILTER,
  TEXTURESTAGESTATE_COUNT
};

enum D3DTRANSFORMSTATETYPE : uint32_t {
  D3DTRANSFORMSTATE_WORLD,
  D3DTRANSFORMSTATE_VIEW,
  D3DTRANSFORMSTATE_PROJECTION,
  TRANSFORMSTATE_COUNT
};

enum D3DBLEND : uint32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE,
  D3DBLEND_SRCCOLOR,
  D3DBLEND_INVSRCCOLOR,
  D3DBLEND_SRCALPHA,
  D3DBLEND_INVSRCALPHA,
  D3DBLEND_DESTALPHA,
  D3DBLEND_INVDESTALPHA,
  D3DBLEND_DESTCOLOR,
  D3DBLEND_INVDESTCOLOR,
};

enum D3DCMPFUNC : uint32_t {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS,
  D3DCMP_EQUAL,
  D3DCMP_LESSEQUAL,
  D3DCMP_GREATER,
  D3DCMP_NOTEQUAL,
  D3DCMP_GREATEREQUAL,
  D3DCMP_ALWAYS,
};

enum D3DCULL : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW, D3DCULL_CCW };

enum D3DTEXTUREOP : uint32_t {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1,
  D3DTOP_SELECTARG2,
  D3DTOP_MODULATE,
  D3DTOP_MODULATE2X,
  D3DTOP_ADD,
};

// Texture stage arguments.
constexpr uint32_t D3DTA_DIFFUSE = 0;
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTA_TFACTOR = 3;

enum D3DTEXTUREADDRESS : uint32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP };
enum D3DTEXTUREMAGFILTER : uint32_t { D3DTFG_POINT = 1, D3DTFG_LINEAR };
enum D3DTEXTUREMINFILTER : uint32_t { D3DTFN_POINT = 1, D3DTFN_LINEAR };

constexpr uint32_t D3DCLEAR_TARGET = 1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 2;
constexpr uint32_t D3DCLEAR_STENCIL = 4;

// Vertex buffer capabilities (recorded; the GL back end lets the driver place buffers).
constexpr uint32_t D3DVBCAPS_SYSTEMMEMORY = 0x00000800;
constexpr uint32_t D3DVBCAPS_WRITEONLY = 0x00010000;

// Surface formats by their utility-library names (the values those names had).
enum D3DX_SURFACEFORMAT : uint32_t {
  D3DX_SF_UNKNOWN = 0,
  D3DX_SF_R8G8B8 = 1,
  D3DX_SF_A8R8G8B8 = 2,
  D3DX_SF_X8R8G8B8 = 3,
  D3DX_SF_R5G6B5 = 4,
  D3DX_SF_R5G5B5 = 5,
  D3DX_SF_PALETTE4 = 6,
  D3DX_SF_PALETTE8 = 7,
  D3DX_SF_A1R5G5B5 = 8,
  D3DX_SF_X4R4G4B4 = 9,
  D3DX_SF_A4R4G4B4 = 10,
  D3DX_SF_L8 = 11,
  D3DX_SF_A8L8 = 12,
  D3DX_SF_U8V8 = 13,
  D3DX_SF_U5V5L6 = 14,
  D3DX_SF_U8V8L8 = 15,
  D3DX_SF_UYVY = 16,
  D3DX_SF_YUY2 = 17,
  D3DX_SF_DXT1 = 18,
  D3DX_SF_DXT3 = 19,
  D3DX_SF_DXT5 = 20,
  D3DX_SF_R3G3B2 = 21,
  D3DX_SF_A8 = 22,
  D3DX_SF_Z16S0 = 256,
  D3DX_SF_Z32S0 = 257,
  D3DX_SF_Z15S1 = 258,
  D3DX_SF_Z24S8 = 259,
  D3DX_SF_S1Z15 = 260,
  D3DX_SF_S8Z24 = 261,
};

// A pixel layout: bits per pixel and the four channel masks.
struct PixelFormat {
  uint32_t rgbBitCount = 32;
  uint32_t rBitMask = 0x00FF0000;
  uint32_t gBitMask = 0x0000FF00;
  uint32_t bBitMask = 0x000000FF;
  uint32_t aBitMask = 0xFF000000;

  // The layout of one of the formats the device offers; 32-bit ARGB for others.
  static PixelFormat of(D3DX_SURFACEFORMAT format);
  // The format whose layout this is (D3DX_SF_UNKNOWN when none matches).
  D3DX_SURFACEFORMAT toSurfaceFormat() const;
};

// Memory of a locked surface: `pitch` bytes from one row to the next, top row first.
struct LockedRect {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  int32_t width = 0;
  int32_t height = 0;
  PixelFormat format;
};

// Result codes of device operations.
constexpr long D3D_OK = 0;
constexpr long DDERR_GENERIC = long(int32_t(0x80004005));
constexpr long DDERR_SURFACELOST = long(int32_t(0x887601C2));
constexpr long DDERR_INVALIDPARAMS = long(int32_t(0x80070057));

// A texture surface of the device. Its pixels are written through lock/unlock;
// it belongs to the drawing context, not to one device object, so it survives
// the device being released and created again.
class DeviceTexture {
 public:
  virtual ~DeviceTexture() = default;
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  D3DX_SURFACEFORMAT format() const { return format_; }
  // Whole surface, pixels in `format()`. False when the surface cannot be locked.
  virtual bool lock(LockedRect& out) = 0;
  virtual void unlock() = 0;
  // Ends a lock through which the pixels were only read: nothing changed, so a
  // device that keeps a copy elsewhere need not send the pixels again.
  virtual void unlockUnchanged() { unlock(); }
  // A number that names the texture in recorded call lists.
  uint32_t id() const { return id_; }

 protected:
  int32_t width_ = 0, height_ = 0;
  D3DX_SURFACEFORMAT format_ = D3DX_SF_A8R8G8B8;
  uint32_t id_ = 0;
};

// A device copy of a vertex array of the engine's vertex format.
class DeviceVertexBuffer {
 public:
  virtual ~DeviceVertexBuffer() = default;
  int32_t vertexCount() const { return count_; }
  // The whole buffer for writing (contents undefined: it is discarded). False on failure.
  virtual bool lock(Vertex*& out) = 0;
  virtual void unlock() = 0;
  uint32_t id() const { return id_; }

 protected:
  int32_t count_ = 0;
  uint32_t id_ = 0;
};

// What the device can do, read from the drawing library (0 where it does not tell).
struct DeviceCaps {
  std::string vendor, renderer, version;
  uint32_t maxTextureSize = 0;
  uint32_t maxTextureUnits = 0;
  uint32_t maxLights = 0;
  uint32_t maxClipPlanes = 0;
  float maxAnisotropy = 0;
  uint32_t videoMemoryTotalKB = 0;
  uint32_t videoMemoryFreeKB = 0;
  bool nonPowerOfTwo = false;
  bool mirroredRepeat = false;
  bool blendColor = false;
  bool stencil = false;
};

class GraphicsDevice {
 public:
  GraphicsDevice();
  virtual ~GraphicsDevice() = default;
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  // ---- states (the base keeps the values; back ends apply them) ----
  virtual void setRenderState(D3DRENDERSTATETYPE state, uint32_t value);
  uint32_t getRenderState(D3DRENDERSTATETYPE state) const { return renderStates_[state]; }
  // Only stage 0 exists; other stages are accepted and ignored.
  virtual void setTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value);
  uint32_t getTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const;
  virtual void setTransform(D3DTRANSFORMSTATETYPE type, const Matrix4& m);
  const Matrix4& getTransform(D3DTRANSFORMSTATETYPE type) const { return transforms_[type]; }
  // Null draws untextured (texture colour and alpha read as opaque white).
  virtual void setTexture(uint32_t stage, DeviceTexture* texture);
  DeviceTexture* getTexture() const { return texture_; }
  // Pixels of the render target, with depth range [minZ, maxZ].
  virtual long setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ);

  // ---- objects ----
  // Grants a size and format the device supports (reported back through the
  // object); null when nothing can be created.
  virtual DeviceTexture* createTexture(int32_t width, int32_t height, D3DX_SURFACEFORMAT format) = 0;
  virtual DeviceVertexBuffer* createVertexBuffer(int32_t count, uint32_t caps) = 0;

  // ---- drawing ----
  // `flags` D3DCLEAR_*; only the target is cleared (there is no depth buffer).
  // `rect` (left, top, right, bottom in pixels) limits the clear; null = whole target.
  virtual void clear(const int32_t* rect, uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;
  virtual long beginScene() = 0;
  virtual long endScene() = 0;
  virtual long drawPrimitiveVB(D3DPRIMITIVETYPE type, DeviceVertexBuffer* vb, int32_t first, int32_t count,
                               uint32_t flags) = 0;
  // D3D_OK when the current states can be drawn in one pass.
  virtual long validateDevice(uint32_t* passes);

  // ---- the back buffer ----
  int32_t backBufferWidth() const { return bbWidth_; }
  int32_t backBufferHeight() const { return bbHeight_; }
  const PixelFormat& backBufferFormat() const { return bbFormat_; }
  // Copies the back buffer into memory owned by the device (top row first, in
  // backBufferFormat()) and describes it in `out`. False when it cannot be read.
  virtual bool lockBackBuffer(LockedRect& out) = 0;
  virtual void unlockBackBuffer() = 0;
  // Shows the finished frame; `vsync` waits for the vertical retrace.
  // DDERR_SURFACELOST when the display was lost.
  virtual long present(bool vsync) = 0;

  virtual DeviceCaps getCaps() const = 0;

  // Counters for tests and statistics.
  uint32_t drawCalls = 0;
  uint32_t verticesDrawn = 0;

 protected:
  uint32_t renderStates_[RENDERSTATE_COUNT];
  uint32_t stageStates_[TEXTURESTAGESTATE_COUNT];
  Matrix4 transforms_[TRANSFORMSTATE_COUNT];
  DeviceTexture* texture_ = nullptr;
  int32_t viewport_[4] = {0, 0, 0, 0};
  float viewportZ_[2] = {0.0f, 1.0f};
  int32_t bbWidth_ = 0, bbHeight_ = 0;
  PixelFormat bbFormat_;
};

// Names for call lists and logs.
const char* renderStateName(D3DRENDERSTATETYPE state);
const char* textureStageStateName(D3DTEXTURESTAGESTATETYPE type);
const char* transformStateName(D3DTRANSFORMSTATETYPE type);
const char* primitiveTypeName(D3DPRIMITIVETYPE type);
