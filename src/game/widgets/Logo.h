#pragma once
#include <cstdint>

#include "engine/Renderable.h"
#include "game/widgets/FadingSprite.h"

// The animated title logo of the main menu and of the end of the opening
// story: the title over its pulsing glow and, below it, a subtitle with its
// own glow that unfolds vertically between 2 and 3 seconds into the logo's
// life. It fades in and out by its fader's timing; owners set that timing,
// the position and the scale after construction. The four parts are members,
// ticked and drawn by the logo, and follow its transform. Not registered under
// a name of its own.
class Logo : public FadingSprite {
 public:
  explicit Logo(bool showSubtitle);
  ~Logo() override = default;

  // The fader, then the parts' colours (the glows pulse between half and full
  // strength with a period of pi seconds) and the subtitle's unfolding.
  void tick(double time, double dt) override;
  // Each glow under its text; the subtitle only when shown. Nothing while the
  // fader waits.
  void render() override;
  // The parts take the logo's world matrix as their post matrix.
  void onTransformChanged() override;

  uint8_t showSubtitle = 1;
  Renderable title;
  Renderable titleGlow;
  Renderable subtitle;
  Renderable subtitleGlow;

  static constexpr float SUBTITLE_Y = -130.0f;
};
