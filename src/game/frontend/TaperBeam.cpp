/*
 * Draws a tapered beam between two points. setEnds sizes the TaperQuad strip and places the beam
 * and both flares, tick scrolls the strip's texture and resizes the flares, and render draws the
 * strip and then the children.
 */
#include "game/frontend/TaperBeam.h"

#include <cmath>

#include "engine/Quad.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/TaperQuad.h"

namespace {
constexpr float END_WIDTH = 16.0f;
constexpr float MIDDLE_WIDTH = 32.0f;
constexpr float SCROLL_WRAP = 256.0f;
}  // namespace

TaperBeam::TaperBeam() {
  flareStart = new Renderable();
  flareStart->setImage(EffectKit::frame("flareSmall:3"));
  append(flareStart);
  flareEnd = new Renderable();
  flareEnd->setImage(EffectKit::frame("flareSmall:3"));
  append(flareEnd);
  quad = new TaperQuad();
  TaperQuad::copyAppearanceTo(quad, dynamic_cast<Quad*>(EffectKit::frame("taperBeamVesk:0")));
  quad->bTiled = 1;
  setImage(quad);
  bOwnsImage = 1;
}

void TaperBeam::setEnds(const Vector3& start, const Vector3& end) {
  length = vec3Length(end - start);
  // The widths read widthFactor at this call, so a later change to it takes effect only at the
  // next setEnds.
  endWidth = END_WIDTH * widthFactor;
  middleWidth = MIDDLE_WIDTH * widthFactor;
  quad->setShape(length, endWidth, middleWidth);
  const Vector3 middle = (start + end) * 0.5f;
  setPosition(middle.x, middle.y, middle.z);
  setAngle(std::atan2(end.y - start.y, end.x - start.x));
  flareStart->setPosition(start.x, start.y, start.z);
  flareEnd->setPosition(end.x, end.y, end.z);
}

void TaperBeam::tick(double, double dt) {
  // The offset wraps at 256: an offset of 250 advanced by 256 x 0.05 s reaches 262.8 and becomes
  // 6.8.
  quad->tileOffset.x = std::fmod(quad->tileOffset.x + scrollSpeed * float(dt), SCROLL_WRAP);
  quad->setShape(length, endWidth, middleWidth);
  for (Renderable* flare : {flareStart, flareEnd}) {
    const float r = EffectKit::random();
    // Each flare's scale is (0.75 + 0.5 r) times widthFactor, so an r of 0.5 gives exactly
    // widthFactor.
    flare->setScaleXY((0.75f + 0.5f * r) * widthFactor);
  }
}

void TaperBeam::render() {
  Renderable::render();
  KezBase::render();
}
