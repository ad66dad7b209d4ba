#include "game/core/ProgressBar.h"

#include "engine/ErrorManager.h"
#include "engine/Quad.h"
#include "engine/Texture.h"

namespace {

// The texture rectangle of a sheet's frame: frames of a single texture are quads.
const Quad& frameQuad(const Texture* texture, int32_t frame) {
  KEZ_ASSERT(texture && frame >= 0 && frame < int32_t(texture->skins.size()));
  const Quad* q = dynamic_cast<const Quad*>(texture->skins[size_t(frame)]);
  KEZ_ASSERT(q);
  return *q;
}

}  // namespace

ProgressBar::ProgressBar(Texture* texture, int32_t backgroundFrame, int32_t fillFrame)
    : texture(texture), fillFrame(fillFrame) {
  // Without a sheet (a world run without an engine) the bar only keeps its value.
  if (!texture) return;
  const Quad& fillSkin = frameQuad(texture, fillFrame);
  if (backgroundFrame >= 0) {
    KEZ_ASSERT(backgroundFrame < int32_t(texture->skins.size()));
    Skin* background = texture->skins[size_t(backgroundFrame)];
    if (background != image) {
      image = background;
      onTransformChanged();
    }
  }
  fillQuad = new Quad();
  fillQuad->texture = texture;
  fillQuad->fitToTexture();
  fillQuad->setAnchor(4);
  fill.image = fillQuad;
  fill.bOwnsImage = 1;
  fill.setPosition(-fillSkin.width / 2.0f, 0.0f, 0.0f);
  setValue(0.0f);
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::setValue(float x) {
  value = x;
  if (!texture) return;
  // Written so that NaN, which fails every comparison, shows as an empty bar.
  float f = x > 0.0f ? x : 0.0f;
  if (f > 1.0f) f = 1.0f;
  const Quad& frame = frameQuad(texture, fillFrame);
  fillQuad->uLeft = frame.uLeft;
  fillQuad->vTop = frame.vTop;
  fillQuad->uRight = frame.uLeft + (frame.uRight - frame.uLeft) * f;
  fillQuad->vBottom = frame.vBottom;
  fillQuad->fitToTexture();
  fillQuad->setAnchor(4);
  onTransformChanged();
}

void ProgressBar::onTransformChanged() {
  Renderable::onTransformChanged();
  fill.setPostMatrix(worldMatrix);
}

void ProgressBar::render() {
  if (bHidden || !texture) return;
  Renderable::render();
  fill.colour = colour;
  fill.render();
}
