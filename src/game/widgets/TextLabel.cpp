/*
 * Runs a text line through delay, fade in, hold and fade out by counting the dt it receives. It
 * rewrites the alpha of its own colour, and render draws the text with the font only inside that
 * window.
 */
#include "game/widgets/TextLabel.h"

#include "engine/FontQuad.h"
#include "game/widgets/FrontendServices.h"

TextLabel::TextLabel(float x, float y, float z, const std::string& text, FontQuad* font, uint32_t colour)
    : font(font), text(text) {
  this->colour = colour;
  setPosition(x, y, z);
}

void TextLabel::tick(double, double dt) {
  if (delay > 0.0) {
    delay -= dt;
    // The tick that ends the delay goes on and adds its whole dt to elapsed.
    if (delay > 0.0) return;
  }
  if (elapsed >= duration) {
    if (autoDelete) deleteMe = 1;
    return;
  }
  elapsed += dt;
  // The clamp makes the next tick see elapsed ≥ duration and delete the label.
  if (elapsed > duration) elapsed = duration;
  if (fadeIn <= 0.0 && fadeOut <= 0.0) return;
  int32_t alpha = 255;
  // With fadeIn 1 and elapsed 0.5, alpha is 127. With duration 3, fadeOut 1 and elapsed 2.5, the
  // fade-out gives 127 as well.
  if (elapsed < fadeIn) alpha = int32_t(elapsed / fadeIn * 255.0);
  else if (elapsed > duration - fadeOut) alpha = int32_t((duration - elapsed) / fadeOut * 255.0);
  colour = withAlpha(colour, alpha);
}

void TextLabel::render() {
  if (bHidden || delay > 0.0 || elapsed >= duration || !font) return;
  const uint32_t flags = uint32_t(textFlags);
  if (shadow) {
    // The shadow takes about a quarter of the text's alpha: 255 becomes 64.
    const uint32_t shadowAlpha = (colour >> 24) * 64 / 255;
    font->drawTextShadowed(this, flags, text.c_str(), 0.0f, -4.0f, 0.0f, shadowAlpha << 24);
  } else {
    font->drawTextEx(this, flags, text.c_str());
  }
}
