#include "game/frontend/CutsceneMemories.h"
#include "game/frontend/FrontendCommon.h"

namespace {
using Step = CutsceneSignRoute::Step;
constexpr float REST = 0.55f;
constexpr float GLIDE_RATE = 0.2f;  // 5 s to the rest, and on to the end

// Speech is the hero's, mirrored to his left.
constexpr Step MEMORIES_STEPS[] = {
    {2.0, Step::PROGRESS, REST, GLIDE_RATE, 0, 0.0},  // glides to the rest
    {6.0, Step::THRUST, THRUST_IDLE, 0.0f, 0, 0.0},
    {8.0, Step::SAY, 0.0f, 0.0f, 434, 3.0},
    {12.0, Step::SAY, 0.0f, 0.0f, 435, 3.0},
    {15.0, Step::NARRATE, 0.0f, 0.0f, 436, 3.0},
    {19.0, Step::NARRATE, 0.0f, 0.0f, 437, 3.0},
    {22.0, Step::SAY, 0.0f, 0.0f, 438, 2.0},
    {24.0, Step::SAY, 0.0f, 0.0f, 439, 4.0},
    {28.0, Step::SAY, 0.0f, 0.0f, 440, 3.0},
    {31.0, Step::SAY, 0.0f, 0.0f, 441, 2.0},
    {33.0, Step::PROGRESS, 1.0f, 0.0f, 0, 0.0},  // leaves along the rest of the route
    {33.0, Step::THRUST, THRUST_FULL, 0.0f, 0, 0.0},
};
}  // namespace

CutsceneMemories::CutsceneMemories() : CutsceneSignRoute("billboard:0", MEMORIES_STEPS, COVER, EXIT) {
  const float hw = float(halfWidth()), hh = float(halfHeight());
  route.addPoint(-1.3f * hw, -0.5f * hh, 0.0f, 100.0f, 100.0f, 0.0f);
  route.addPoint(0.0f, 0.25f * hh, 0.0f, 200.0f, 0.0f, 0.0f);
  route.addPoint(0.85f * hw, 0.0f, 0.0f, 0.0f, -100.0f, 0.0f);
  route.addPoint(0.0f, -0.6f * hh, 0.0f, -200.0f, 0.0f, 0.0f);
  route.addPoint(-0.5f * hw, 0.5f * hh, 0.0f, 0.0f, 200.0f, 0.0f);
  route.addPoint(-0.5f * hw, 2.0f * hh, 0.0f, 0.0f, 200.0f, 0.0f);
}
