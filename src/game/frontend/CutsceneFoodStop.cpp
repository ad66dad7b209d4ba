#include "game/frontend/CutsceneFoodStop.h"
#include "game/frontend/FrontendCommon.h"

#include "game/core/GameObject.h"
#include "game/weapons/EffectKit.h"

namespace {
using Step = CutsceneSignRoute::Step;
constexpr int32_t SKID_SOUND = Step::OWN;

// Speech is the hero's, mirrored to his left.
constexpr Step FOOD_STOP_STEPS[] = {
    {2.0, Step::PROGRESS, 0.2f, 1.0f / 3.0f, 0, 0.0},  // to the sign
    {4.0, Step::THRUST, THRUST_IDLE, 0.0f, 0, 0.0},
    {8.0, Step::PROGRESS, 0.5f, 0.2f, 0, 0.0},  // out to the right
    {8.0, Step::THRUST, THRUST_FULL, 0.0f, 0, 0.0},
    {11.0, Step::NARRATE, 0.0f, 0.0f, 467, 3.0},
    {CutsceneFoodStop::SKID, SKID_SOUND, 0.0f, 0.0f, 0, 0.0},
    {15.0, Step::NARRATE, 0.0f, 0.0f, 468, 3.0},
    {15.0, Step::PROGRESS, 0.75f, 0.0f, 0, 0.0},  // back to the sign
    {19.0, Step::THRUST, THRUST_IDLE, 0.0f, 0, 0.0},
    {20.0, Step::SAY, 0.0f, 0.0f, 469, 3.0},
    {24.0, Step::NARRATE, 0.0f, 0.0f, 470, 3.0},
    {28.0, Step::SAY, 0.0f, 0.0f, 471, 3.0},
    {31.0, Step::NARRATE, 0.0f, 0.0f, 472, 3.0},
    {35.0, Step::NARRATE, 0.0f, 0.0f, 473, 3.0},
    {39.0, Step::NARRATE, 0.0f, 0.0f, 474, 4.0},
    {44.0, Step::NARRATE, 0.0f, 0.0f, 475, 3.0},
    {48.0, Step::SAY, 0.0f, 0.0f, 476, 2.0},
    {50.0, Step::SAY, 0.0f, 0.0f, 477, 3.0},
    {53.0, Step::PROGRESS, 1.0f, 0.0f, 0, 0.0},  // out through the top
    {53.0, Step::THRUST, THRUST_FULL, 0.0f, 0, 0.0},
};
}  // namespace

CutsceneFoodStop::CutsceneFoodStop() : CutsceneSignRoute("roadSignFood:0", FOOD_STOP_STEPS, COVER, EXIT) {
  const float hw = float(halfWidth()), hh = float(halfHeight());
  route.addPoint(-0.3f * hw, -1.3f * hh, 0.0f, 0.0f, 200.0f, 0.0f);
  route.addPoint(-0.1f * hw, 0.1f * hh, 0.0f, 100.0f, 100.0f, 0.0f);
  // The turn out of view: one place, opposite tangents.
  route.addPoint(1.3f * hw, 0.5f * hh, 0.0f, 200.0f, 0.0f, 0.0f);
  route.addPoint(1.3f * hw, 0.5f * hh, 0.0f, -200.0f, 0.0f, 0.0f);
  route.addPoint(0.25f * hw, 0.5f * hh, 0.0f, -100.0f, 100.0f, 0.0f);
  route.addPoint(0.0f, 1.5f * hh, 0.0f, 0.0f, 50.0f, 0.0f);
}

// The skid, heard from the right edge of the view, where he turns.
void CutsceneFoodStop::ownStep(const Step&) {
  GameObject::playSound(EffectKit::sound("skid"), Vector3(float(halfWidth()), 0.0f, 0.0f));
}
