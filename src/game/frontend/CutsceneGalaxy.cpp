/*
 * Adds the galaxy scene's timed events to the star map. The constructor looks up the theme music.
 * Each tickContents fires the two narrations, the pointer bubble, the cover and the exit in the
 * frame that crosses their times, and then ticks the base.
 */
#include "game/frontend/CutsceneGalaxy.h"

#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/SoundStream.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/SpeechBubble.h"

namespace {
constexpr int32_t TEXT_GALAXY = 478;
constexpr int32_t TEXT_SOLAR_SYSTEM = 479;
constexpr int32_t TEXT_POINTER = 480;
constexpr double NARRATION_TIME = 3.0;
constexpr double POINTER_TIME = 6.0;
constexpr float POINTER_SHIFT = -15.0f;
}  // namespace

CutsceneGalaxy::CutsceneGalaxy() {
  // `music` stays unset without an engine or resource manager, and is null when the found resource
  // is not a SoundStream.
  if (kez && kez->resourceManager) music = dynamic_cast<SoundStream*>(kez->resourceManager->find("musicTheme", true));
}

void CutsceneGalaxy::tickContents(double time, double dt) {
  if (crossed(time, dt, NARRATE_GALAXY)) narrateText(TEXT_GALAXY, NARRATION_TIME);
  if (crossed(time, dt, NARRATE_SOLAR_SYSTEM)) narrateText(TEXT_SOLAR_SYSTEM, NARRATION_TIME);
  if (crossed(time, dt, POINT_OUT)) {
    // A scaled fraction of 1 is the route's end; the bubble sits 15 units to its left.
    const Vector3 end = route.evaluateScaled(1.0f, nullptr);
    auto* bubble = new SpeechBubble(1);
    bubble->setPosition(end.x + POINTER_SHIFT, end.y, end.z);
    bubble->layout(menuText(TEXT_POINTER), POINTER_TIME);
    bubbleLayer->append(bubble);
    playMenuSound("pop");
  }
  if (crossed(time, dt, COVER)) cover();
  if (crossed(time, dt, EXIT)) bFinished = 1;
  ContextCutscene::tickContents(time, dt);
}
