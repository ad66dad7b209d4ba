/*
 * Builds the lost-again scene on CutsceneSignRoute. LOST_AGAIN_STEPS is the timed script that the
 * base class plays. The constructor lays down the nine-point zig-zag route. ownStep handles the
 * two step kinds numbered from Step::OWN; PROGRESS, THRUST, SAY and NARRATE rows need nothing
 * here.
 */
#include "game/frontend/CutsceneLostAgain.h"
#include "game/frontend/FrontendCommon.h"

#include "game/widgets/FrontendServices.h"

namespace {
using Step = CutsceneSignRoute::Step;
constexpr float SLOW = 0.2f;         // five seconds a move
constexpr float FAST = 1.0f / 3.0f;  // three
// The jump lands at JUMP_FROM, then glides to the step's value; the high
// narration is told from line HIGH_LINE.
constexpr int32_t JUMP_AHEAD = Step::OWN;
constexpr int32_t NARRATE_HIGH = Step::OWN + 1;
// Where the jump lands on the route, as a fraction of it.
constexpr float JUMP_FROM = 0.85f;
// The narration line index used for the high narration at 52 s.
constexpr int32_t HIGH_LINE = 2;

// Speech is the hero's, mirrored to his left.
constexpr Step LOST_AGAIN_STEPS[] = {
    {2.0, Step::PROGRESS, 0.25f, SLOW, 0, 0.0},
    {8.0, Step::PROGRESS, 0.5f, SLOW, 0, 0.0},
    {14.0, Step::PROGRESS, 0.57f, FAST, 0, 0.0},
    {16.0, Step::THRUST, THRUST_IDLE, 0.0f, 0, 0.0},
    {19.0, Step::THRUST, THRUST_FULL, 0.0f, 0, 0.0},
    {19.0, Step::PROGRESS, 0.65f, FAST, 0, 0.0},
    {CutsceneLostAgain::JUMP, JUMP_AHEAD, 0.9f, FAST, 0, 0.0},
    {24.0, Step::THRUST, THRUST_IDLE, 0.0f, 0, 0.0},
    {25.0, Step::NARRATE, 0.0f, 0.0f, 524, 3.0},
    {28.0, Step::SAY, 0.0f, 0.0f, 525, 3.0},
    {31.0, Step::SAY, 0.0f, 0.0f, 526, 6.0},
    {37.0, Step::NARRATE, 0.0f, 0.0f, 527, 3.0},
    {41.0, Step::NARRATE, 0.0f, 0.0f, 528, 3.0},
    {45.0, Step::NARRATE, 0.0f, 0.0f, 529, 3.0},
    {48.0, Step::THRUST, THRUST_FULL, 0.0f, 0, 0.0},
    {48.0, Step::PROGRESS, 1.0f, FAST, 0, 0.0},  // out through the top
    {52.0, NARRATE_HIGH, 0.0f, 0.0f, 530, 4.0},
    // On the automatic line, under the one before.
    {53.0, Step::NARRATE, 0.0f, 0.0f, 531, 3.0},
};
}  // namespace

CutsceneLostAgain::CutsceneLostAgain() : CutsceneSignRoute("confusingSign:0", LOST_AGAIN_STEPS, COVER, EXIT) {
  const float hw = float(halfWidth()), hh = float(halfHeight());
  // An x of ±1.3 half widths puts a point beyond the side of the view, where the hero wanders out
  // and turns back.
  route.addPoint(-1.3f * hw, -0.5f * hh, 0.0f, 100.0f, 100.0f, 0.0f);
  route.addPoint(1.3f * hw, hh, 0.0f, 100.0f, 100.0f, 0.0f);
  route.addPoint(1.3f * hw, 0.5f * hh, 0.0f, -200.0f, 0.0f, 0.0f);
  route.addPoint(-1.3f * hw, 0.0f, 0.0f, -200.0f, 0.0f, 0.0f);
  // The fifth and sixth points share an x and have opposite tangents, giving a sharp turn off the
  // left side.
  route.addPoint(-1.3f * hw, 0.5f * hh, 0.0f, 300.0f, 0.0f, 0.0f);
  route.addPoint(-1.3f * hw, 0.25f * hh, 0.0f, -300.0f, 0.0f, 0.0f);
  route.addPoint(1.3f * hw, -0.75f * hh, 0.0f, -100.0f, 100.0f, 0.0f);
  route.addPoint(0.5f * hw, -0.25f * hh, 0.0f, -100.0f, 100.0f, 0.0f);
  route.addPoint(0.0f, 1.3f * hh, 0.0f, 0.0f, 200.0f, 0.0f);
}

void CutsceneLostAgain::ownStep(const Step& step) {
  if (step.act == JUMP_AHEAD) {
    // At 22 s `progress` is still gliding from 0.57 toward 0.65; it snaps to 0.85 and then glides
    // on to 0.9 at a third per second.
    progress.setValue(JUMP_FROM);
    progress.setTarget(step.value, step.rate);
  } else if (step.act == NARRATE_HIGH) {
    narrate(menuText(step.textId), step.duration, HIGH_LINE, step.textId);
  }
}
