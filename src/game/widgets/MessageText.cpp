/*
 * Animates one glyph of a letter-by-letter message from its own time in state. The constructor
 * moves base to the glyph's horizontal centre and starts at scale 0. Each tick then sets a scale
 * and a position that keep that centre fixed. It deletes itself once delay + duration has passed,
 * even without a glyph.
 */
#include "game/widgets/MessageText.h"

#include <algorithm>
#include <cmath>

#include "engine/Skin.h"

namespace {
constexpr double GROW = 0.25;  // seconds to grow, and to fade
constexpr double OVERSHOOT_ANGLE = 2.3561945;
constexpr double OVERSHOOT = 1.414;
}  // namespace

MessageText::MessageText(Skin* glyph, const Vector3& position, float letterHeight, double delay, double duration)
    : delay(delay), duration(duration), letterHeight(letterHeight) {
  bSkipVisibility = 1;
  image = glyph;
  base = position;
  // base.x now holds the glyph's centre; tick subtracts half the scaled width from it again.
  base.x += (glyph ? glyph->width : 0.0f) / 2.0f;
  // Nothing shows before the first tick.
  setScale(0.0f, 0.0f, 1.0f);
}

void MessageText::tick(double time, double dt) {
  KezBase::tick(time, dt);
  const double t = timeInState;
  const double end = delay + duration;
  if (t > end) {
    deleteMe = 1;
    return;
  }
  // A letter without a glyph (a space) only times out.
  if (!image) return;
  float s = 1.0f;
  if (t < delay + GROW) {
    const double p = std::clamp((t - delay) / GROW, 0.0, 1.0);
    // Over 0.25 s the sine rises to a peak of 1.414 at p ≈ 0.67 and ends at sin(3π/4) · 1.414 ≈
    // 1.0. Before the delay, p is 0, so the scale is 0.
    s = float(std::sin(p * OVERSHOOT_ANGLE) * OVERSHOOT);
  } else {
    const double q = std::clamp((t - (end - GROW)) / GROW, 0.0, 1.0);
    // Alpha is 255 · (1 − q²), so the fade starts slowly: halfway through, q = 0.5 and alpha is
    // 191.
    colour = (colour & 0x00FFFFFFu) | (uint32_t(255.0 * (1.0 - q * q)) << 24);
  }
  setScale(s, s, 1.0f);
  setPosition(base.x - image->width * s / 2.0f, base.y + letterHeight * s, base.z);
}
