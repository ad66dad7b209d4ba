/*
 * Builds a pulse flash once: a textured band quad the Laser owns, plus two child flares, one at
 * the muzzle and one at length along angle. Each tick scrolls the band's u coordinates and
 * rescales the flares with a random flicker. It also fades the alpha to zero, which marks the
 * flash for deletion.
 */
#include "game/weapons/Laser.h"

#include <algorithm>
#include <cmath>

#include "engine/KezMath.h"
#include "engine/Quad.h"
#include "engine/Texture.h"
#include "game/weapons/EffectKit.h"

Laser::Laser(float x, float y, float z, float length, float angle, int32_t level)
    : Laser("laser", "flareSmall:2", x, y, z, length, angle, level) {}

Laser::Laser(const char* sheetName, const char* flareName, float x, float y, float z, float length, float angle,
             int32_t level)
    : widthScale(float(level + 1) * 0.5f) {
  const Vector3 at(x, y, z);
  setTransform(nullptr, &at, nullptr, nullptr);
  build(sheetName, flareName, length, angle, level);
}

Laser::~Laser() = default;

Quad* Laser::band() const { return static_cast<Quad*>(image); }

void Laser::build(const char* sheetName, const char* flareName, float length, float angle, int32_t level) {
  auto* quad = new Quad();
  Texture* sheet = EffectKit::sheet(sheetName);
  const Quad* frame = nullptr;
  if (sheet && !sheet->skins.empty())
    frame = dynamic_cast<const Quad*>(sheet->skins[size_t(std::clamp<int32_t>(level, 0, int32_t(sheet->skins.size()) - 1))]);
  float frameHeight = 0.0f;
  if (frame && frame->texture && frame->texture->width > 0) {
    // The band enters the frame at a random place along it and repeats the
    // texture at its natural size (the sheet wraps horizontally).
    const float r = EffectKit::random();
    quad->texture = frame->texture;
    quad->uLeft = frame->uLeft + (frame->uRight - frame->uLeft) * r;
    // uRight runs past the frame by length / texture width, so a 256-unit band on a 128-wide
    // texture spans two repeats.
    quad->uRight = quad->uLeft + length / float(frame->texture->width);
    quad->vTop = frame->vTop;
    quad->vBottom = frame->vBottom;
    // Without a usable frame, frameHeight stays 0 and the band is built flat.
    frameHeight = frame->height;
  }
  quad->build(length, frameHeight);
  quad->setAnchor(4);
  setImage(quad);
  bOwnsImage = 1;
  setAngle(angle);

  Skin* flare = EffectKit::frame(flareName);
  muzzleFlare = new Renderable();
  muzzleFlare->setTransform(flare, &position, nullptr, nullptr);
  const Vector3 end(position.x + std::cos(angle) * length, position.y + std::sin(angle) * length, position.z);
  endFlare = new Renderable();
  endFlare->setTransform(flare, &end, nullptr, nullptr);
  addChild(muzzleFlare);
  addChild(endFlare);
}

void Laser::tick(double time, double dt) {
  const float age = float(timeInState);
  if (Quad* q = band(); q && q->vertices.vertexData) {
    const float flow = float(dt) * 0.5f * widthScale;
    for (int i = 0; i < 4; ++i) q->vertices.vertexData[i].u -= flow;
    q->vertices.upload();
  }
  const float r = EffectKit::random();
  // The muzzle flare shrinks from widthScale + 0.8 at age 0 to 0 at LIFE, times a flicker between
  // 0.75 and 1.25.
  muzzleFlare->setScaleXY(remapClamped(widthScale + 0.8f, 0.0f, 0.0f, float(LIFE), age) * (0.75f + 0.5f * r));
  const float r2 = EffectKit::random();
  endFlare->setScaleXY(remapClamped(2.0f * widthScale, 0.0f, 0.0f, float(LIFE), age) * (0.75f + 0.5f * r2));
  const float p = std::min(std::max(5.0f * age, 0.0f), 1.0f);
  // p reaches 1 at age 0.2, so alpha falls from 255 to 0. For example, age 0.1 gives p 0.5 and
  // alpha 191.
  const uint32_t alpha = uint32_t(255.0f - 255.0f * p * p);
  colour = (alpha << 24) | (colour & 0x00FFFFFFu);
  if (alpha == 0) deleteMe = 1;
  Renderable::tick(time, dt);
}

void Laser::render() {
  Renderable::render();
  KezBase::render();
}
