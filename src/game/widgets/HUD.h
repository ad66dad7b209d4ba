#pragma once
#include <cstdint>
#include <string>

#include "engine/KezMath.h"
#include "engine/Renderable.h"

// The notice of a bonus a player of this machine has just earned: the panel
// "hud:4" in the bonus's colour with its name at the screen-edge end and its
// value at the other, sliding in from beyond the screen edge to its anchor
// over 0.5 s with a quadratic ease-out. The in-game display owns the
// notices: it writes each anchor before it ticks the notice, stacks them,
// scrolls them away and deletes them. In the right-side view (the second
// player at one computer) the panel is mirrored and the texts swap their
// alignments, so the name always stands at the edge.
class HUD : public Renderable {
 public:
  HUD(std::string nameText, std::string valueText, uint32_t colour);

  // The time in state counts from the first tick; then the slide.
  void tick(double time, double dt) override;
  // The panel, then the two texts.
  void render() override;

  // +1 in the right-side view, else -1.
  static float side();

  Vector3 anchor;
  std::string nameText;
  std::string valueText;
};
