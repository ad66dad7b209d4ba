/*
 * Draws the station from three child renderables that share its world matrix. Each tick steps the
 * part's interpolated offset and tint, moving the part and blending its colour from white to
 * magenta.
 */
#include "game/frontend/IntroStar.h"

#include "engine/Kez.h"
#include "game/weapons/EffectKit.h"

namespace {
constexpr uint32_t WHITE = 0xFFFFFFFF;
constexpr uint32_t MAGENTA = 0xFFFF00FF;
}  // namespace

IntroStar::IntroStar(int32_t stage) {
  if (stage < 0) stage = 0;
  // For example, stage 7 becomes 3 and stage -1 becomes 0.
  if (stage > 3) stage = 3;
  partOffset.setValue(Vector3(46.0f, 24.0f, 0.0f));
  partTint.setValue(0.0f);
  base.setImage(EffectKit::frame("introVeskStar:0"));
  stageImage.setImage(EffectKit::frame(Kez::format("introVeskStar:%d", int(stage + 2))));
  part.setImage(EffectKit::frame("introVeskStar:1"));
  part.setPosition(46.0f, 24.0f, 0.0f);
  // Gives the children the station's starting world matrix.
  IntroStar::onTransformChanged();
}

void IntroStar::tick(double time, double dt) {
  partOffset.tick(time, dt);
  part.setPosition(partOffset.position.x, partOffset.position.y, partOffset.position.z);
  partTint.tick(time, dt);
  interpolateColor(part.colour, WHITE, MAGENTA, partTint.value);
}

void IntroStar::render() {
  base.render();
  part.render();
  stageImage.render();
}

void IntroStar::onTransformChanged() {
  Renderable::onTransformChanged();
  // Each child's post-matrix is the station's world matrix, so the part's position is read in the
  // station's own frame.
  for (Renderable* piece : {&base, &stageImage, &part}) piece->setPostMatrix(worldMatrix);
}
