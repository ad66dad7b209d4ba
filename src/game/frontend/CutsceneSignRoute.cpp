/*
 * Drives a hero along a Bézier route past a bobbing sign from a data table of timed steps given by
 * each concrete scene. Each tick moves progress, places and turns the hero, then dispatches the
 * steps that fall in the frame.
 */
#include "game/frontend/CutsceneSignRoute.h"

#include <cmath>

#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/EffectKit.h"

CutsceneSignRoute::CutsceneSignRoute(const char* signFrame, std::span<const Step> timeline, double coverAt,
                                     double exitAt)
    : timeline(timeline), coverAt(coverAt), exitAt(exitAt) {
  // Progress starts at the route's start, so the hero stands there until a PROGRESS step moves
  // him.
  progress.setValue(0.0f);
  bubbleLayer->append(new Starfield(false));
  hero = new Spaceship360();
  speaker = hero;
  bubbleLayer->append(hero);
  sign = new Renderable();
  sign->setImage(EffectKit::frame(signFrame));
  bubbleLayer->append(sign);
}

void CutsceneSignRoute::tickContents(double time, double dt) {
  sign->setPosition(0.0f, BOB * float(std::cos(time)), 0.0f);
  progress.tick(time, dt);
  float heading = 0.0f;
  // The hero's heading is written by the route evaluation at the same fraction, so he faces along
  // the path.
  const Vector3 at = route.evaluateScaled(progress.value, &heading);
  hero->setPosition(at.x, at.y, at.z);
  hero->heading = heading;
  for (const Step& step : timeline) {
    if (!crossed(time, dt, step.at)) continue;
    switch (step.act) {
      case Step::PROGRESS: progress.setTarget(step.value, step.rate); break;
      case Step::THRUST: hero->thrust.setTarget(step.value, 0.0f); break;
      case Step::SAY: sayText(step.textId, step.duration, true); break;
      case Step::NARRATE: narrateText(step.textId, step.duration); break;
      // Any act other than the first four, OWN or higher, goes to the subclass's hook, which by
      // default does nothing.
      default: ownStep(step); break;
    }
  }
  if (crossed(time, dt, coverAt)) {
    cover();
    if (kez && kez->audio) kez->audio->fadeOutMusic(MUSIC_FADE);
  }
  if (crossed(time, dt, exitAt)) bFinished = 1;
  ContextCutscene::tickContents(time, dt);
}
