/*
 * The constructor builds the tape-ring mesh and adds a text-label child that fades on its own
 * timing. Each tick turns the ring, sets the strip's alpha from the elapsed time, and asks for
 * deletion once the duration has passed.
 */
#include "game/weapons/WarningStrip.h"

#include <cmath>

#include "engine/GameServices.h"
#include "engine/Skin.h"
#include "game/widgets/TextLabel.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/RingStripMesh.h"

float WarningStrip::tapeRepeat(float radius) {
  // Example: radius 100 gives a circumference of 628.3, or 2.454 repeats; times 4 is 9.8,
  // truncated to 9, so 2.25.
  return std::trunc(radius * EffectKit::TWO_PI / 256.0f * 4.0f) * 0.25f;
}

WarningStrip::WarningStrip(float x, float y, float z, float radius, uint32_t colour, std::string text)
    : mesh(new RingStripMesh(getDetailLevelOption() != 0 ? 64 : 32)) {
  Skin* tape = EffectKit::frame("warningStrip:0");
  mesh->setColours(tape, tapeRepeat(radius));
  const float band = tape ? tape->height : 0.0f;
  // Without a tape frame the band is 0 and both edges of the ring sit at `radius`.
  mesh->build(radius + band / 2.0f, radius - band / 2.0f);
  bOwnsImage = 1;
  this->colour = colour;
  const Vector3 at(x, y, z);
  setTransform(mesh, &at, nullptr, nullptr);

  label = new TextLabel(x, y, z, text, EffectKit::font("fontSmallOutline"), colour);
  label->colour = colour;
  label->textFlags |= 4;  // centred vertically as well
  label->shadow = 0;
  label->duration = DURATION;
  label->fadeIn = FADE;
  label->fadeOut = FADE;
  append(label);
}

void WarningStrip::tick(double time, double dt) {
  KezBase::tick(time, dt);
  // The turn stays within one turn, however long it is ticked.
  setRotation(0.0f, 0.0f, std::fmod(rotation.z + float(dt) * 0.125f, EffectKit::TWO_PI));
  int32_t alpha = 255;
  // Halfway through the fade-in the alpha is about 127; between the two fades it stays at 255.
  if (elapsed < FADE)
    alpha = int32_t(remapClamped(0.0f, 255.0f, 0.0f, float(FADE), float(elapsed)));
  else if (duration - elapsed < FADE)
    alpha = int32_t(remapClamped(255.0f, 0.0f, float(duration - FADE), float(duration), float(elapsed)));
  // Only the top byte changes, so the RGB given at construction is kept.
  colour = (colour & 0x00FFFFFF) | (uint32_t(alpha) << 24);
  // elapsed advances after the alpha is set, so the first tick draws with alpha 0.
  elapsed += dt;
  if (elapsed > duration) deleteMe = 1;
}

void WarningStrip::render() {
  Renderable::render();
  KezBase::render();
}
