/*
 * Drives four member sprites from one fading logo. tick copies the fader's colour to the two
 * texts, pulses the alpha of the two glows and stretches the subtitle. onTransformChanged gives
 * every part the logo's world matrix as its post matrix.
 */
#include "game/widgets/Logo.h"

#include <algorithm>
#include <cmath>

#include "game/widgets/FrontendServices.h"

Logo::Logo(bool showSubtitle) : showSubtitle(showSubtitle ? 1 : 0) {
  title.setImage(menuSprite("logo:1"));
  titleGlow.setImage(menuSprite("logo:0"));
  subtitle.setImage(menuSprite("logo:3"));
  subtitleGlow.setImage(menuSprite("logo:2"));
  subtitle.setPosition(0.0f, SUBTITLE_Y, 0.0f);
  subtitleGlow.setPosition(0.0f, SUBTITLE_Y, 0.0f);
  // Pushes the starting world matrix into the parts.
  Logo::onTransformChanged();
}

void Logo::tick(double time, double dt) {
  FadingSprite::tick(time, dt);
  for (Renderable* part : {&title, &titleGlow, &subtitle, &subtitleGlow}) part->tick(time, dt);
  title.colour = subtitle.colour = colour;
  const int32_t alpha = int32_t(colour >> 24);
  // At alpha 200 the glow swings between 150 and 200.
  const auto glow = int32_t(double(alpha) * (0.75 + 0.25 * std::sin(2.0 * time)));
  titleGlow.colour = subtitleGlow.colour = withAlpha(0xFFFFFFFF, glow);
  // At timeInState 2.5, k is 0.5 and the subtitle's height is 0.75.
  const double k = 1.0 - std::clamp(timeInState - 2.0, 0.0, 1.0);
  const auto height = float(1.0 - k * k);
  subtitle.setScale(1.0f, height, 1.0f);
  subtitleGlow.setScale(1.0f, height, 1.0f);
}

void Logo::render() {
  if (delay > 0.0) return;
  titleGlow.draw();
  title.draw();
  if (!showSubtitle) return;
  subtitleGlow.draw();
  subtitle.draw();
}

void Logo::onTransformChanged() {
  FadingSprite::onTransformChanged();
  for (Renderable* part : {&title, &titleGlow, &subtitle, &subtitleGlow}) part->setPostMatrix(worldMatrix);
}
