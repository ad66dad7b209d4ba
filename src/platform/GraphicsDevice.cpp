/*
 * Keeps the state half of the device. The base constructor seeds the fixed-function defaults, and
 * the setters store values in arrays indexed by the enums after a range check, for back ends to
 * read back and apply. PixelFormat maps surface formats to channel masks and back, and the name
 * functions turn enum values into strings for call lists and logs.
 */
#include "platform/GraphicsDevice.h"

#include <cstring>

namespace {
Matrix4 identity() {
  Matrix4 m;
  // Zeroing all sixteen floats first leaves only the diagonal to set, giving the identity matrix.
  std::memset(&m, 0, sizeof m);
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}
}  // namespace

GraphicsDevice::GraphicsDevice() {
  // The states a freshly created fixed-function device starts with.
  renderStates_[D3DRENDERSTATE_LIGHTING] = 1;
  renderStates_[D3DRENDERSTATE_DITHERENABLE] = 0;
  renderStates_[D3DRENDERSTATE_ALPHABLENDENABLE] = 0;
  renderStates_[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
  renderStates_[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
  renderStates_[D3DRENDERSTATE_ALPHATESTENABLE] = 0;
  renderStates_[D3DRENDERSTATE_ALPHAREF] = 0;
  renderStates_[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
  renderStates_[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
  renderStates_[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFF;
  stageStates_[D3DTSS_COLOROP] = D3DTOP_MODULATE;
  stageStates_[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
  stageStates_[D3DTSS_COLORARG2] = D3DTA_CURRENT;
  stageStates_[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  stageStates_[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  stageStates_[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  stageStates_[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
  stageStates_[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
  stageStates_[D3DTSS_MAGFILTER] = D3DTFG_POINT;
  stageStates_[D3DTSS_MINFILTER] = D3DTFN_POINT;
  // With every transform the identity, [x y z 1] passes through world, view and projection
  // unchanged until one is set.
  for (auto& t : transforms_) t = identity();
}

void GraphicsDevice::setRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  // Out-of-range states are dropped silently and the stored value stays as it was.
  if (state < RENDERSTATE_COUNT) renderStates_[state] = value;
}

void GraphicsDevice::setTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
  // Only stage 0 is stored; the getter below answers 0 for any other stage.
  if (stage == 0 && type < TEXTURESTAGESTATE_COUNT) stageStates_[type] = value;
}

uint32_t GraphicsDevice::getTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const {
  return stage == 0 && type < TEXTURESTAGESTATE_COUNT ? stageStates_[type] : 0;
}

void GraphicsDevice::setTransform(D3DTRANSFORMSTATETYPE type, const Matrix4& m) {
  if (type < TRANSFORMSTATE_COUNT) transforms_[type] = m;
}

void GraphicsDevice::setTexture(uint32_t stage, DeviceTexture* texture) {
  if (stage == 0) texture_ = texture;
}

long GraphicsDevice::setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) {
  // A zero or negative size is rejected and the previous viewport is kept; x, y and the depth
  // range are stored unchecked.
  if (width <= 0 || height <= 0) return DDERR_INVALIDPARAMS;
  viewport_[0] = x;
  viewport_[1] = y;
  viewport_[2] = width;
  viewport_[3] = height;
  viewportZ_[0] = minZ;
  viewportZ_[1] = maxZ;
  return D3D_OK;
}

long GraphicsDevice::validateDevice(uint32_t* passes) {
  // One pass is always reported, and only COLOROP is checked: DISABLE (1) through ADD (6) pass,
  // while 0 or 7 give DDERR_GENERIC.
  if (passes) *passes = 1;
  uint32_t op = stageStates_[D3DTSS_COLOROP];
  return op >= D3DTOP_DISABLE && op <= D3DTOP_ADD ? D3D_OK : DDERR_GENERIC;
}

PixelFormat PixelFormat::of(D3DX_SURFACEFORMAT format) {
  PixelFormat f;
  switch (format) {
    case D3DX_SF_X8R8G8B8:
      // Keeps the 32-bit defaults and only drops the alpha mask; A8R8G8B8 and every unlisted
      // format take the default case and keep full ARGB.
      f.aBitMask = 0;
      break;
    case D3DX_SF_R5G6B5:
      // Brace order follows the fields: bit count, then the red, green, blue and alpha masks.
      f = {16, 0xF800, 0x07E0, 0x001F, 0};
      break;
    case D3DX_SF_A1R5G5B5:
      f = {16, 0x7C00, 0x03E0, 0x001F, 0x8000};
      break;
    case D3DX_SF_A4R4G4B4:
      f = {16, 0x0F00, 0x00F0, 0x000F, 0xF000};
      break;
    default:
      break;
  }
  return f;
}

D3DX_SURFACEFORMAT PixelFormat::toSurfaceFormat() const {
  const D3DX_SURFACEFORMAT known[] = {D3DX_SF_A8R8G8B8, D3DX_SF_X8R8G8B8, D3DX_SF_R5G6B5, D3DX_SF_A1R5G5B5,
                                      D3DX_SF_A4R4G4B4};
  for (D3DX_SURFACEFORMAT k : known) {
    PixelFormat p = of(k);
    // All five fields must match. For example, 16 bits with masks 0x7C00, 0x03E0, 0x001F and no
    // alpha matches no listed format and yields D3DX_SF_UNKNOWN.
    if (p.rgbBitCount == rgbBitCount && p.rBitMask == rBitMask && p.gBitMask == gBitMask &&
        p.bBitMask == bBitMask && p.aBitMask == aBitMask)
      return k;
  }
  return D3DX_SF_UNKNOWN;
}

const char* renderStateName(D3DRENDERSTATETYPE state) {
  // The entries must stay in enum order, since the state value indexes the array directly.
  static const char* const names[] = {"LIGHTING",        "DITHERENABLE", "ALPHABLENDENABLE", "SRCBLEND",
                                      "DESTBLEND",       "ALPHATESTENABLE", "ALPHAREF",      "ALPHAFUNC",
                                      "CULLMODE",        "TEXTUREFACTOR"};
  return state < RENDERSTATE_COUNT ? names[state] : "?";
}

const char* textureStageStateName(D3DTEXTURESTAGESTATETYPE type) {
  static const char* const names[] = {"COLOROP",  "COLORARG1", "COLORARG2", "ALPHAOP",   "ALPHAARG1",
                                      "ALPHAARG2", "ADDRESSU", "ADDRESSV",  "MAGFILTER", "MINFILTER"};
  return type < TEXTURESTAGESTATE_COUNT ? names[type] : "?";
}

const char* transformStateName(D3DTRANSFORMSTATETYPE type) {
  static const char* const names[] = {"WORLD", "VIEW", "PROJECTION"};
  return type < TRANSFORMSTATE_COUNT ? names[type] : "?";
}

const char* primitiveTypeName(D3DPRIMITIVETYPE type) {
  // Entry 0 is "?" because primitive types start at 1, so the type indexes the array without an
  // offset.
  static const char* const names[] = {"?", "POINTLIST", "LINELIST", "LINESTRIP", "TRIANGLELIST", "TRIANGLESTRIP",
                                      "TRIANGLEFAN"};
  return type <= D3DPT_TRIANGLEFAN ? names[type] : "?";
}
