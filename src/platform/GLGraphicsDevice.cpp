/*
 * Implements the graphics device on fixed-function OpenGL, drawing into an offscreen framebuffer
 * the size of the back buffer that present blits into the window with proportional bars. Triangle
 * lists and strips under an affine world matrix are gathered, pre-transformed to world space, into
 * one batch drawn with a view-only model-view matrix. Any change of state, texture, view or
 * projection, any texture upload or deletion, and any draw that cannot be batched flushes the
 * batch first. The file-scope activeDevice lets textures do that flushing. Stage-0 filtering and
 * addressing are applied per texture at bind time.
 */
#include "platform/GLGraphicsDevice.h"
#include "platform/ZeroedPixels.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace {
// Gives every texture and vertex buffer a distinct id. The bound-texture and pointer-source caches
// compare these ids, which are not reused as addresses can be, and 0 means none.
uint32_t nextObjectId = 1;

// Row-vector product a * b.
Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
  // With row vectors, v * multiply(a, b) applies a first, so multiply(world, view) goes from model
  // space through world space to view space.
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// Unknown factors fall back to GL_ONE.
GLenum blendFactor(uint32_t b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

// Any other comparison value draws as GL_ALWAYS.
GLenum compareFunc(uint32_t c) {
  switch (c) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum stageSource(uint32_t arg) {
  // Only the low four bits choose the source; higher bits of the argument are ignored.
  switch (arg & 0x0F) {
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR: return GL_CONSTANT;
    case D3DTA_CURRENT: return GL_PREVIOUS;  // stage 0: the diffuse colour
    default: return GL_PRIMARY_COLOR;
  }
}

GLenum wrapMode(uint32_t a) {
  // Everything other than mirror and clamp, including wrap, repeats.
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

struct UploadFormat {
  GLint internal;
  GLenum format, type;
};

// The packed reversed types with GL_BGRA read each pixel as one native word holding alpha or
// unused bits at the top, then red, green and blue. Formats not listed upload as 32-bit ARGB.
UploadFormat uploadFormat(D3DX_SURFACEFORMAT f) {
  switch (f) {
    case D3DX_SF_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case D3DX_SF_R5G6B5: return {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DX_SF_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case D3DX_SF_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
  }
}

// Destructors check this so that no GL calls are made once the context is gone.
bool haveContext() { return SDL_GL_GetCurrentContext() != nullptr; }

// The device whose batch must be drawn before a texture changes or goes away.
GLGraphicsDevice* activeDevice = nullptr;
void flushActiveBatch() {
  if (activeDevice) activeDevice->flushBatch();
}

// A GL texture with a memory copy that lock hands out and unlock uploads. The
// sampler settings of stage 0 are applied to it when it is drawn.
class GLTexture : public DeviceTexture {
 public:
  // The pixel copy is zero-filled at width * height * bytes per pixel. Uploading at once gives the
  // GL object storage before the first lock.
  GLTexture(int32_t w, int32_t h, D3DX_SURFACEFORMAT f)
      : pixels_(size_t(w) * size_t(h) * (PixelFormat::of(f).rgbBitCount / 8)) {
    width_ = w;
    height_ = h;
    format_ = f;
    id_ = nextObjectId++;
    glGenTextures(1, &name);
    upload();
  }
  ~GLTexture() override;
  bool lock(LockedRect& out) override {
    out.format = PixelFormat::of(format_);
    out.bits = pixels_.data();
    out.width = width_;
    out.height = height_;
    // Tightly packed rows; upload reads them with an unpack alignment of 1. For example, a
    // 100-pixel 16-bit row is 200 bytes.
    out.pitch = width_ * int32_t(out.format.rgbBitCount / 8);
    return true;
  }
  void unlock() override {
    upload();
  }
  // The pixels did not change, so there is nothing to upload.
  void unlockUnchanged() override {}

  GLuint name = 0;
  uint32_t applied[4] = {0, 0, 0, 0};  // mag, min, u, v as last set on the GL object

 private:
  void upload() {
    // Uploading binds this texture: what was gathered is drawn first, and the
    // device then binds its stage texture again before its next draw.
    flushActiveBatch();
    if (activeDevice) activeDevice->forgetTextureBinding();
    UploadFormat u = uploadFormat(format_);
    glBindTexture(GL_TEXTURE_2D, name);
    // Needed because packed rows need not be a multiple of four bytes, as with an odd width in a
    // 16-bit format.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!allocated_) {
      // One level only: with the maximum level at 0 the texture is complete without mipmaps.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      glTexImage2D(GL_TEXTURE_2D, 0, u.internal, width_, height_, 0, u.format, u.type, pixels_.data());
      allocated_ = true;
    } else {
      // Same size and format: replace the pixels without reallocating.
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, u.format, u.type, pixels_.data());
    }
  }
  bool allocated_ = false;
  ZeroedPixels pixels_;
};

GLTexture::~GLTexture() {
  // Draw what was gathered with it, and never bind it again.
  flushActiveBatch();
  // Clearing stage 0 through setTexture leaves the device no pointer to the texture being
  // destroyed.
  if (activeDevice && activeDevice->getTexture() == this) activeDevice->setTexture(0, nullptr);
  if (haveContext()) glDeleteTextures(1, &name);
}

// Vertices live in a memory copy that lock hands out and unlock sends whole to a GL buffer of the
// same size. The batch path reads the memory copy through data() and never the GL buffer.
class GLVertexBuffer : public DeviceVertexBuffer {
 public:
  explicit GLVertexBuffer(int32_t count) : memory_(size_t(count)) {
    count_ = count;
    id_ = nextObjectId++;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    // The store is reserved without contents; nothing meaningful is in it until the first unlock.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex) * memory_.size()), nullptr, GL_DYNAMIC_DRAW);
  }
  ~GLVertexBuffer() override {
    if (haveContext()) glDeleteBuffers(1, &name);
  }
  bool lock(Vertex*& out) override {
    out = memory_.data();
    return true;
  }
  void unlock() override {
    glBindBuffer(GL_ARRAY_BUFFER, name);
    // A fresh store each time: the driver need not wait for draws of the old contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(Vertex) * memory_.size()), memory_.data(), GL_DYNAMIC_DRAW);
  }
  const Vertex* data() const { return memory_.data(); }
  GLuint name = 0;

 private:
  std::vector<Vertex> memory_;
};
}  // namespace

GLGraphicsDevice::GLGraphicsDevice(SDL_Window* window, int32_t width, int32_t height, int32_t bpp)
    : window_(window) {
  bbWidth_ = width;
  bbHeight_ = height;
  // A bpp of 16 selects R5G6B5; any other value selects X8R8G8B8.
  bbFormat_ = PixelFormat::of(bpp == 16 ? D3DX_SF_R5G6B5 : D3DX_SF_X8R8G8B8);
}

GLGraphicsDevice* GLGraphicsDevice::create(SDL_Window* window, int32_t width, int32_t height, int32_t bpp,
                                           std::string& error) {
  // init issues GL calls, so a context must already be current. On failure the half-built device
  // is deleted and only the error remains.
  if (!haveContext()) {
    error = "no current GL context";
    return nullptr;
  }
  if (width <= 0 || height <= 0) {
    error = "empty back buffer";
    return nullptr;
  }
  auto* d = new GLGraphicsDevice(window, width, height, bpp);
  if (!d->init(error)) {
    delete d;
    return nullptr;
  }
  return d;
}

bool GLGraphicsDevice::init(std::string& error) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // The major version is read from the first character of the version string; for example, "2.1
  // Mesa" gives 2, which then needs the framebuffer-object extension.
  int major = version ? version[0] - '0' : 0;
  if (major < 3 && !SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object")) {
    error = "framebuffer objects are not supported";
    return false;
  }
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (bbWidth_ > maxSize || bbHeight_ > maxSize) {
    error = "back buffer too large";
    return false;
  }
  // Drains errors left by earlier GL calls, so the check after setup sees only errors from this
  // setup.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenFramebuffers(1, &framebuffer_);
  glGenRenderbuffers(1, &colourBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
  // Only a colour attachment, with no depth or stencil buffer, which matches depth testing being
  // switched off below.
  glRenderbufferStorage(GL_RENDERBUFFER, bbFormat_.rgbBitCount == 16 ? GL_RGB565 : GL_RGB8, bbWidth_, bbHeight_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the back buffer cannot be rendered to";
    return false;
  }
  // A 1x1 white texture is bound when no texture is set. The combiner's texture source then yields
  // white, and modulating by it leaves the diffuse colour unchanged.
  const uint32_t white = 0xFFFFFFFF;
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  // All three client arrays stay enabled, so every draw path must set all three pointers.
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  // Pushes every cached render state to GL once. setRenderState skips unchanged values, so GL must
  // already match the cache.
  for (uint32_t s = 0; s < RENDERSTATE_COUNT; ++s) applyRenderState(D3DRENDERSTATETYPE(s));
  applyTextureEnv();
  setViewport(0, 0, bbWidth_, bbHeight_, 0.0f, 1.0f);
  if (glGetError() != GL_NO_ERROR) {
    error = "the drawing states cannot be set";
    return false;
  }
  // Set only after a successful setup; a second device created later takes its place.
  activeDevice = this;
  return true;
}

GLGraphicsDevice::~GLGraphicsDevice() {
  if (activeDevice == this) activeDevice = nullptr;
  // Triangles still in the batch are discarded, not drawn.
  batch_.clear();
  if (!haveContext()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (colourBuffer_) glDeleteRenderbuffers(1, &colourBuffer_);
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GLGraphicsDevice::setRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  // Out-of-range states and unchanged values are ignored. Flushing before the store makes batched
  // triangles draw under the state they were gathered with.
  if (state >= RENDERSTATE_COUNT || renderStates_[state] == value) return;
  flushBatch();
  GraphicsDevice::setRenderState(state, value);
  applyRenderState(state);
}

void GLGraphicsDevice::applyRenderState(D3DRENDERSTATETYPE state) {
  uint32_t v = renderStates_[state];
  switch (state) {
    case D3DRENDERSTATE_LIGHTING:
      // Vertices carry no normals: the engine never lights, so GL lighting stays off.
      break;
    case D3DRENDERSTATE_DITHERENABLE:
      v ? glEnable(GL_DITHER) : glDisable(GL_DITHER);
      break;
    case D3DRENDERSTATE_ALPHABLENDENABLE:
      v ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
      break;
    case D3DRENDERSTATE_SRCBLEND:
    case D3DRENDERSTATE_DESTBLEND:
      // glBlendFunc sets both factors together, so a change to either state re-reads both.
      glBlendFunc(blendFactor(renderStates_[D3DRENDERSTATE_SRCBLEND]),
                  blendFactor(renderStates_[D3DRENDERSTATE_DESTBLEND]));
      break;
    case D3DRENDERSTATE_ALPHATESTENABLE:
      v ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
      break;
    case D3DRENDERSTATE_ALPHAREF:
    case D3DRENDERSTATE_ALPHAFUNC:
      // Only the low byte of the reference counts, scaled to 0..1; for example, 128 gives about
      // 0.502.
      glAlphaFunc(compareFunc(renderStates_[D3DRENDERSTATE_ALPHAFUNC]),
                  float(renderStates_[D3DRENDERSTATE_ALPHAREF] & 0xFF) / 255.0f);
      break;
    case D3DRENDERSTATE_CULLMODE:
      // Both models name the winding as the viewer sees it; front faces are
      // clockwise, and the mode names the winding that is dropped.
      glFrontFace(GL_CW);
      if (v == D3DCULL_CW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
      } else if (v == D3DCULL_CCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
      } else {
        // Any other mode, including none, draws both windings.
        glDisable(GL_CULL_FACE);
      }
      break;
    case D3DRENDERSTATE_TEXTUREFACTOR: {
      // The ARGB word is split into RGBA floats; for example, 0x80FF0000 gives red 1, green 0,
      // blue 0 and alpha about 0.502.
      const float c[4] = {float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
                          float(v & 0xFF) / 255.0f, float(v >> 24) / 255.0f};
      glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
      break;
    }
    default:
      break;
  }
}

void GLGraphicsDevice::setTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
  // Only stage 0 is kept; states for other stages are neither stored nor applied. States up to
  // ALPHAARG2 in enum order feed the combiner. Filter and address states wait for bindTexture.
  if (stage != 0 || type >= TEXTURESTAGESTATE_COUNT || stageStates_[type] == value) return;
  flushBatch();
  GraphicsDevice::setTextureStageState(stage, type, value);
  if (type <= D3DTSS_ALPHAARG2) applyTextureEnv();
}

void GLGraphicsDevice::applyTextureEnv() {
  // One combiner setting per channel group: operation and its two sources.
  struct Group {
    GLenum combine, src0, src1, operand0, operand1, scale;
    D3DTEXTURESTAGESTATETYPE op, arg1, arg2;
    GLenum operandKind;
  };
  const Group groups[2] = {
      {GL_COMBINE_RGB, GL_SRC0_RGB, GL_SRC1_RGB, GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_RGB_SCALE, D3DTSS_COLOROP,
       D3DTSS_COLORARG1, D3DTSS_COLORARG2, GL_SRC_COLOR},
      {GL_COMBINE_ALPHA, GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_ALPHA_SCALE,
       D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, GL_SRC_ALPHA},
  };
  for (const Group& g : groups) {
    uint32_t op = stageStates_[g.op];
    GLenum a1 = stageSource(stageStates_[g.arg1]), a2 = stageSource(stageStates_[g.arg2]);
    GLenum mode = GL_MODULATE;
    float scale = 1.0f;
    // DISABLE replaces with the vertex colour, SELECTARG1 and SELECTARG2 replace with that
    // argument, MODULATE2X modulates and doubles, and ADD adds. Every other operation modulates
    // the two arguments.
    switch (op) {
      case D3DTOP_DISABLE:
        mode = GL_REPLACE;
        a1 = GL_PRIMARY_COLOR;
        break;
      case D3DTOP_SELECTARG1:
        mode = GL_REPLACE;
        break;
      case D3DTOP_SELECTARG2:
        mode = GL_REPLACE;
        a1 = a2;
        break;
      case D3DTOP_MODULATE2X:
        scale = 2.0f;
        break;
      case D3DTOP_ADD:
        mode = GL_ADD;
        break;
      default:
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, g.combine, GLint(mode));
    glTexEnvi(GL_TEXTURE_ENV, g.src0, GLint(a1));
    glTexEnvi(GL_TEXTURE_ENV, g.src1, GLint(a2));
    glTexEnvi(GL_TEXTURE_ENV, g.operand0, GLint(g.operandKind));
    glTexEnvi(GL_TEXTURE_ENV, g.operand1, GLint(g.operandKind));
    glTexEnvf(GL_TEXTURE_ENV, g.scale, scale);
  }
}

void GLGraphicsDevice::setTexture(uint32_t stage, DeviceTexture* texture) {
  // Only a change of the stage-0 texture flushes. Binding happens later, in bindTexture at draw
  // time.
  if (stage == 0 && texture != texture_) flushBatch();
  GraphicsDevice::setTexture(stage, texture);
}

void GLGraphicsDevice::setTransform(D3DTRANSFORMSTATETYPE type, const Matrix4& m) {
  // Batched triangles already carry their world transform.
  if (type != D3DTRANSFORMSTATE_WORLD) flushBatch();
  GraphicsDevice::setTransform(type, m);
  if (type == D3DTRANSFORMSTATE_PROJECTION) projectionDirty_ = true;
  else modelViewDirty_ = true;
}

void GLGraphicsDevice::applyMatrices() {
  if (projectionDirty_) {
    // Depth [0, 1] -> [-1, 1]: z' = 2z - w, appended to the projection.
    Matrix4 z = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, -1, 1}}};
    Matrix4 p = multiply(transforms_[D3DTRANSFORMSTATE_PROJECTION], z);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&p.m[0][0]);
    projectionDirty_ = false;
  }
  if (modelViewDirty_) {
    Matrix4 mv = multiply(transforms_[D3DTRANSFORMSTATE_WORLD], transforms_[D3DTRANSFORMSTATE_VIEW]);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&mv.m[0][0]);
    modelViewDirty_ = false;
  }
}

long GLGraphicsDevice::setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) {
  flushBatch();
  long r = GraphicsDevice::setViewport(x, y, width, height, minZ, maxZ);
  // A viewport that the base rejects leaves the GL viewport as it was.
  if (r != D3D_OK) return r;
  // Viewport rows count from the top; GL's from the bottom.
  glViewport(x, bbHeight_ - (y + height), width, height);
  glDepthRange(minZ, maxZ);
  return D3D_OK;
}

DeviceTexture* GLGraphicsDevice::createTexture(int32_t width, int32_t height, D3DX_SURFACEFORMAT format) {
  if (width <= 0 || height <= 0) return nullptr;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // Rounds up to a power of two but stops at the maximum size; for example, 300 becomes 512, or
  // 256 when the maximum is 256.
  auto grant = [&](int32_t n) {
    int32_t p = 1;
    while (p < n && p < maxSize) p *= 2;
    return p;
  };
  // A format that does not survive a round trip through PixelFormat is stored as A8R8G8B8.
  if (PixelFormat::of(format).toSurfaceFormat() != format) format = D3DX_SF_A8R8G8B8;
  return new GLTexture(grant(width), grant(height), format);
}

DeviceVertexBuffer* GLGraphicsDevice::createVertexBuffer(int32_t count, uint32_t) {
  if (count <= 0) return nullptr;
  return new GLVertexBuffer(count);
}

void GLGraphicsDevice::clear(const int32_t* rect, uint32_t flags, uint32_t colour, float, uint32_t) {
  // Only the colour target is cleared; the depth and stencil arguments are ignored, and nothing is
  // cleared while fillPixels is off.
  if (!(flags & D3DCLEAR_TARGET) || !fillPixels) return;
  flushBatch();
  if (rect) {
    int32_t x0 = std::clamp(rect[0], 0, bbWidth_), y0 = std::clamp(rect[1], 0, bbHeight_);
    int32_t x1 = std::clamp(rect[2], x0, bbWidth_), y1 = std::clamp(rect[3], y0, bbHeight_);
    glEnable(GL_SCISSOR_TEST);
    // Top-origin edges are turned into GL's bottom origin; for example, rect (10, 20, 110, 70) on
    // a 600-high buffer gives scissor (10, 530, 100, 50).
    glScissor(x0, bbHeight_ - y1, x1 - x0, y1 - y0);
  }
  glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
               float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (rect) glDisable(GL_SCISSOR_TEST);
}

long GLGraphicsDevice::beginScene() { return D3D_OK; }

long GLGraphicsDevice::endScene() {
  flushBatch();
  glFlush();
  return D3D_OK;
}

long GLGraphicsDevice::drawPrimitiveVB(D3DPRIMITIVETYPE type, DeviceVertexBuffer* vb, int32_t first, int32_t count,
                                       uint32_t) {
  // Range checks run before the counters; the counters still grow while fillPixels is off, so the
  // statistics count skipped draws.
  if (!vb || first < 0 || count <= 0 || first + count > vb->vertexCount()) return DDERR_INVALIDPARAMS;
  GLenum mode;
  switch (type) {
    case D3DPT_POINTLIST: mode = GL_POINTS; break;
    case D3DPT_LINELIST: mode = GL_LINES; break;
    case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; break;
    case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; break;
    case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; break;
    case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; break;
    default: return DDERR_INVALIDPARAMS;
  }
  ++drawCalls;
  verticesDrawn += uint32_t(count);
  if (!fillPixels) return D3D_OK;
  const Matrix4& w = transforms_[D3DTRANSFORMSTATE_WORLD];
  // A last column of (0, 0, 0, 1) keeps w at 1, so positions can be transformed on the CPU and the
  // world matrix dropped from the GPU path.
  bool affine = w.m[0][3] == 0.0f && w.m[1][3] == 0.0f && w.m[2][3] == 0.0f && w.m[3][3] == 1.0f;
  if ((type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLELIST) && affine) {
    // Into the batch as separate triangles, in world space.
    const Vertex* src = static_cast<GLVertexBuffer*>(vb)->data() + first;
    auto put = [&](const Vertex& v) {
      Vertex o = v;
      o.x = v.x * w.m[0][0] + v.y * w.m[1][0] + v.z * w.m[2][0] + w.m[3][0];
      o.y = v.x * w.m[0][1] + v.y * w.m[1][1] + v.z * w.m[2][1] + w.m[3][1];
      o.z = v.x * w.m[0][2] + v.y * w.m[1][2] + v.z * w.m[2][2] + w.m[3][2];
      batch_.push_back(o);
    };
    if (type == D3DPT_TRIANGLELIST) {
      // Vertices past the last whole group of three are dropped.
      for (int32_t i = 0; i + 2 < count; i += 3) {
        put(src[i]);
        put(src[i + 1]);
        put(src[i + 2]);
      }
    } else {
      // Strip triangle i is (i, i+1, i+2), with the first two swapped on odd i
      // so every triangle keeps the strip's winding.
      for (int32_t i = 0; i + 2 < count; ++i) {
        // For example, i = 1 puts vertices 2, 1, 3.
        put(src[i + (i & 1)]);
        put(src[i + 1 - (i & 1)]);
        put(src[i + 2]);
      }
    }
    // Caps the batch at 65536 vertices before it is drawn.
    if (batch_.size() >= 65536) flushBatch();
    return D3D_OK;
  }
  // Flushing first keeps the draw order between batched and direct triangles.
  flushBatch();
  drawDirect(mode, vb, first, count);
  return D3D_OK;
}

void GLGraphicsDevice::bindTexture() {
  auto* t = static_cast<GLTexture*>(texture_);
  // A null texture maps to id 0 and binds the white texture.
  uint32_t id = t ? t->id() : 0;
  if (id != boundTexture_) {
    glBindTexture(GL_TEXTURE_2D, t ? t->name : whiteTexture_);
    boundTexture_ = id;
  }
  if (!t) return;
  // Filtering and addressing belong to the stage here but to the texture in GL.
  const uint32_t want[4] = {stageStates_[D3DTSS_MAGFILTER], stageStates_[D3DTSS_MINFILTER],
                            stageStates_[D3DTSS_ADDRESSU], stageStates_[D3DTSS_ADDRESSV]};
  // GL keeps these settings per texture object, so each texture records what it last received.
  // Parameters are written only when stage 0 asks for something else.
  if (std::memcmp(want, t->applied, sizeof want) != 0) {
    // Any value other than linear filters by nearest, and minification never uses mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, want[0] == D3DTFG_LINEAR ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, want[1] == D3DTFN_LINEAR ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrapMode(want[2])));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrapMode(want[3])));
    std::memcpy(t->applied, want, sizeof want);
  }
}

void GLGraphicsDevice::drawDirect(unsigned mode, DeviceVertexBuffer* vb, int32_t first, int32_t count) {
  applyMatrices();
  bindTexture();
  auto* glvb = static_cast<GLVertexBuffer*>(vb);
  // Pointers are set again only when the source buffer changes. flushBatch sets the source to
  // UINT32_MAX, which forces a reset after a batch draw.
  if (pointerSource_ != glvb->id()) {
    glBindBuffer(GL_ARRAY_BUFFER, glvb->name);
    // With a buffer bound, these pointers are byte offsets into that buffer.
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex),
                   reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, u)));
    pointerSource_ = glvb->id();
  }
  glDrawArrays(mode, first, count);
}

void GLGraphicsDevice::flushBatch() {
  if (batch_.empty()) return;
  // The model-view matrix is loaded here directly, so only the projection needs applyMatrices.
  // Marking model-view dirty makes the next direct draw reload world times view.
  if (projectionDirty_) applyMatrices();
  // The batch is in world space: the model-view matrix is the view alone.
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&transforms_[D3DTRANSFORMSTATE_VIEW].m[0][0]);
  modelViewDirty_ = true;
  bindTexture();
  // Unbinding the array buffer makes the pointers below address batch_ in client memory.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &batch_[0].x);
  glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), &batch_[0].color);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &batch_[0].u);
  pointerSource_ = UINT32_MAX;
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
  batch_.clear();
}

bool GLGraphicsDevice::lockBackBuffer(LockedRect& out) {
  flushBatch();
  // Reads the whole back buffer bottom-up, then flips its rows into readBack_ so row 0 is the top.
  // The returned bits stay valid until the next lock resizes that storage.
  const int bytes = int(bbFormat_.rgbBitCount / 8);
  const size_t pitch = size_t(bbWidth_) * size_t(bytes);
  std::vector<uint8_t> bottomUp(pitch * size_t(bbHeight_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (bytes == 2)
    glReadPixels(0, 0, bbWidth_, bbHeight_, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, bottomUp.data());
  else
    glReadPixels(0, 0, bbWidth_, bbHeight_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
  if (glGetError() != GL_NO_ERROR) return false;
  readBack_.resize(bottomUp.size());
  for (int32_t y = 0; y < bbHeight_; ++y)
    std::memcpy(&readBack_[size_t(y) * pitch], &bottomUp[size_t(bbHeight_ - 1 - y) * pitch], pitch);
  out.bits = readBack_.data();
  out.pitch = int32_t(pitch);
  out.width = bbWidth_;
  out.height = bbHeight_;
  out.format = bbFormat_;
  return true;
}

void GLGraphicsDevice::presentRect(int32_t out[4]) const {
  int w = bbWidth_, h = bbHeight_;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  // Keep the picture's proportions: bars at the sides or at the top and bottom.
  int64_t sw = w, sh = h;
  // 64-bit products keep the comparison from overflowing. For example, a 1920x1080 drawable and a
  // 640x480 buffer give 921600 > 691200, so the width becomes 1440 and the rect is (240, 0, 1440,
  // 1080).
  if (sw * bbHeight_ > sh * bbWidth_) sw = sh * bbWidth_ / bbHeight_;
  else sh = sw * bbHeight_ / bbWidth_;
  out[0] = int32_t((w - sw) / 2);
  out[1] = int32_t((h - sh) / 2);
  out[2] = int32_t(sw);
  out[3] = int32_t(sh);
}

long GLGraphicsDevice::present(bool vsync) {
  flushBatch();
  // Without a window, or while fillPixels is off, nothing is shown.
  if (!window_ || !fillPixels) return D3D_OK;
  int want = vsync ? 1 : 0;
  // The swap interval is changed only when the wanted value differs from the last one set.
  if (want != swapInterval_) {
    SDL_GL_SetSwapInterval(want);
    swapInterval_ = want;
  }
  int32_t r[4];
  presentRect(r);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The drawable is cleared to black only when the picture leaves bars.
  if (r[2] != w || r[3] != h) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // A picture at 1:1 scale is copied with nearest filtering; a scaled one is filtered linearly.
  bool same = r[2] == bbWidth_ && r[3] == bbHeight_;
  glBlitFramebuffer(0, 0, bbWidth_, bbHeight_, r[0], h - (r[1] + r[3]), r[0] + r[2], h - r[1], GL_COLOR_BUFFER_BIT,
                    same ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(window_);
  // Binds the back buffer for both reading and drawing again, so later drawing goes offscreen.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  return D3D_OK;
}

DeviceCaps GLGraphicsDevice::getCaps() const {
  DeviceCaps c;
  auto str = [](GLenum e) {
    const char* s = reinterpret_cast<const char*>(glGetString(e));
    return std::string(s ? s : "");
  };
  c.vendor = str(GL_VENDOR);
  c.renderer = str(GL_RENDERER);
  c.version = str(GL_VERSION);
  GLint v = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
  c.maxTextureSize = uint32_t(v);
  v = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &v);
  c.maxTextureUnits = uint32_t(v);
  v = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &v);
  c.maxLights = uint32_t(v);
  v = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &v);
  c.maxClipPlanes = uint32_t(v);
  c.maxAnisotropy = 1.0f;
  if (SDL_GL_ExtensionSupported("GL_EXT_texture_filter_anisotropic"))
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &c.maxAnisotropy);
  // Memory figures come only from these vendor extensions. Without them both figures stay at
  // DeviceCaps' defaults, and the second extension reports only free memory, which fills both.
  if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info")) {
    GLint kb = 0;
    glGetIntegerv(0x9047, &kb);  // dedicated video memory
    c.videoMemoryTotalKB = uint32_t(kb);
    glGetIntegerv(0x9049, &kb);  // currently available
    c.videoMemoryFreeKB = uint32_t(kb);
  } else if (SDL_GL_ExtensionSupported("GL_ATI_meminfo")) {
    GLint info[4] = {0, 0, 0, 0};
    glGetIntegerv(0x87FC, info);  // texture free memory
    c.videoMemoryFreeKB = uint32_t(info[0]);
    c.videoMemoryTotalKB = uint32_t(info[0]);
  }
  // The major version is read from the first character of the version string, as in init.
  int major = c.version.empty() ? 0 : c.version[0] - '0';
  c.nonPowerOfTwo = major >= 2 || SDL_GL_ExtensionSupported("GL_ARB_texture_non_power_of_two");
  c.mirroredRepeat = major >= 2 || SDL_GL_ExtensionSupported("GL_ARB_texture_mirrored_repeat");
  c.blendColor = major >= 2;
  GLint stencilBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  c.stencil = stencilBits > 0;
  // Discards any errors the queries raised, so later error checks see only their own.
  while (glGetError() != GL_NO_ERROR) {
  }
  return c;
}
