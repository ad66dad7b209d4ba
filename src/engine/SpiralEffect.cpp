/*
 * Animates and draws the spiral that fades between screens. tick eases `level` toward `target`.
 * Each render with a non-zero level rebuilds one arm's three triangle strips for that level,
 * uploads them and draws the arm twice, half a turn apart. The three vertex buffers are made on
 * the first visible render and reused after that, and nothing is drawn without a graphics device.
 */
#include "engine/SpiralEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezMath.h"
#include "engine/VertexBuffer.h"

namespace {
constexpr float PI = 3.14159265358979323846f;
KezGraphics* graphics() { return kez ? kez->pKezGraphics : nullptr; }
}  // namespace

SpiralEffect::SpiralEffect() { bSkipVisibility = 1; }

SpiralEffect::~SpiralEffect() = default;

void SpiralEffect::tick(double, double dt) {
  // The level moves dt units per second and stops exactly on the target instead of overshooting:
  // from 0.9 toward 1 with dt 0.25 it ends at 1, not 1.15.
  if (level < target) {
    level += float(dt);
    if (level > target) level = target;
  } else if (level > target) {
    level -= float(dt);
    if (level < target) level = target;
  }
}

void SpiralEffect::buildArm(Vertex* a, Vertex* b, Vertex* c) const {
  KezGraphics* g = graphics();
  // Without graphics the half view is 400 by 300, so buildArm still gives the layout of an 800×600
  // view.
  const int32_t halfW = g ? g->fovWidth / 2 : 400, halfH = g ? g->fovHeight / 2 : 300;
  // The distance from the centre to a corner.
  const float R = std::sqrt(float(halfW) * float(halfW) + float(halfH) * float(halfH));
  // wind reaches 1 at level 0.5, and thicken starts at 0.5, so the arm first winds in and then
  // widens.
  const float wind = std::clamp(2.0f * level, 0.0f, 1.0f);
  const float thicken = std::clamp(2.0f * (level - 0.5f), 0.0f, 1.0f);
  const float K = 150.0f * level;
  auto at = [](float r, float theta, uint32_t colour) {
    return Vertex{r * std::cos(theta), r * std::sin(theta), 0.0f, colour, 0.0f, 0.0f};
  };
  // Each of the 128 steps along the arm adds one vertex pair to each strip, which makes the 256
  // vertices of a strip.
  for (int i = 0; i < 128; ++i) {
    const float s = float(i) / 127.0f;
    const float theta = 4.0f * PI * (1.0f - wind * s);
    // theta runs from 4π (radius R) down to 4π(1 − wind), and the width U tapers from K to
    // K·thicken at the inner end. At level 0.25 (K 37.5, wind 0.5, thicken 0) the outer end spans
    // R − 18.75 to R + 18.75 and the arm ends in a point at radius R/2.
    const float U = K * (1.0f + (thicken - 1.0f) * s);
    const float r1 = theta * R / (4.0f * PI) + U * float(127 - i) / 254.0f;
    const float r0 = std::max(r1 - U, 0.0f);
    a[2 * i] = at(r1, theta, 0xFF000000);
    a[2 * i + 1] = at(r0, theta, 0xFF000000);
    // Each edge strip goes from opaque just inside the band to fully transparent a quarter of the
    // band's width beyond it, which gives the soft edge.
    b[2 * i] = at(r0 + 1.25f * (r1 - r0), theta, 0x00000000);
    b[2 * i + 1] = at(r1 - 1.0f, theta, 0xFF000000);
    c[2 * i] = at(r0 + 1.0f, theta, 0xFF000000);
    c[2 * i + 1] = at(r0 - 0.25f * (r1 - r0), theta, 0x00000000);
  }
}

void SpiralEffect::render() {
  KezGraphics* g = graphics();
  if (level == 0.0f || !g || !g->dxDevice) return;
  if (!band) {
    band.reset(new VertexBuffer(VERTICES));
    outerEdge.reset(new VertexBuffer(VERTICES));
    innerEdge.reset(new VertexBuffer(VERTICES));
  }
  // The vertices are rebuilt every frame because the shape depends on the current level.
  buildArm(band->vertexData, outerEdge->vertexData, innerEdge->vertexData);
  band->upload();
  outerEdge->upload();
  innerEdge->upload();
  // Two arms opposite each other.
  drawArm(PI / 4.0f);
  drawArm(5.0f * PI / 4.0f);
}

void SpiralEffect::drawArm(float angle) {
  KezGraphics* g = graphics();
  GraphicsDevice& d = *g->dxDevice;
  // The angle is set before Renderable::render, so the world transform that call sets carries this
  // arm's rotation.
  setAngle(angle);
  Renderable::render();  // the world transform; there is no image
  // The arms' colours and soft edges are in their vertices: the stage takes
  // them from there, whatever the object's own colour says.
  if (!g->bAlphaMaskPass) {
    d.setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d.setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  }
  // The band is drawn with blending off, so it is solid. Blending is then restored to the device
  // setting for the edge strips, whose transparent vertices show only when blending is on.
  d.setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  band->render(nullptr, D3DPT_TRIANGLESTRIP, 0, VERTICES);
  d.setRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, g->bAlphaBlend);
  // Soft edges only at detail 1 or more, on a device whose alpha operation works.
  if (getDetailLevelOption() >= 1 && !g->bBrokenAlphaOp) {
    outerEdge->render(nullptr, D3DPT_TRIANGLESTRIP, 0, VERTICES);
    innerEdge->render(nullptr, D3DPT_TRIANGLESTRIP, 0, VERTICES);
  }
}
