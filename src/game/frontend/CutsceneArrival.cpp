/*
 * Scripts the arrival cutscene by time. The constructor lays out the scene. Each tick then eases
 * the hero during the fly-in, fires every one-off event whose time this frame crosses, and ends
 * with the base cutscene tick.
 */
#include "game/frontend/CutsceneArrival.h"

#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezMath.h"
#include "engine/ResourceManager.h"
#include "engine/SoundStream.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Sun.h"

namespace {
constexpr float ARRIVAL_SUN_SCALE = 0.25f;
constexpr double PAN = 8.0;

struct Narration {
  double at;
  int32_t textId;
  double duration;
};
constexpr Narration ARRIVAL_NARRATIONS[] = {{13.0, 431, 3.0}, {17.0, 432, 4.0}, {22.0, 433, 3.0}};
}  // namespace

CutsceneArrival::CutsceneArrival() {
  // Looked up only when the engine and its resource manager exist; otherwise this constructor does
  // not touch `music`.
  if (kez && kez->resourceManager) music = dynamic_cast<SoundStream*>(kez->resourceManager->find("musicTheme", true));
  const int32_t hw = halfWidth(), hh = halfHeight();
  bubbleLayer->append(new Starfield(false));

  sun = new Sun();
  sun->setPosition(float(-2 * hw), 0.0f, 0.0f);
  sun->setScaleXY(ARRIVAL_SUN_SCALE);
  bubbleLayer->append(sun);

  planet = new Renderable();
  planet->setImage(EffectKit::frame("saturn:0"));
  planet->setPosition(-1.5f * float(hw), -0.15f * float(hh), 0.0f);
  append(planet);

  hero = new Spaceship360();
  hero->heading = EffectKit::PI;
  hero->setPosition(float(3 * hw), 0.0f, 0.0f);
  speaker = hero;
  bubbleLayer->append(hero);
}

void CutsceneArrival::tickContents(double time, double dt) {
  const float hw = float(halfWidth());
  // Over the 4 s from FLY_IN to STOP, the fraction (time - 1) x 0.25 runs from 0 to 1, easing the
  // hero from 1.2 HW to 0.5 HW. At 3 s it is 0.5, halfway. Before 1 s he stays where the
  // constructor put him.
  if (time >= FLY_IN && time < STOP) {
    Vector3 at;
    interpolateVector(at, Vector3(1.2f * hw, 0.0f, 0.0f), Vector3(0.5f * hw, 0.0f, 0.0f),
                      float((time - FLY_IN) * 0.25), INTERPOLATE_SINE_INOUT);
    hero->setPosition(at.x, at.y, at.z);
  }
  // At STOP the engine drops to idle and the camera pans 1.5 HW left over 8 s.
  if (crossed(time, dt, STOP)) {
    hero->thrust.setTarget(THRUST_IDLE, 0.0f);
    addCameraMove(-1.5f * hw, 0.0f, 0.0f, PAN, INTERPOLATE_SINE_INOUT);
  }
  // Lines start at 13, 17 and 22 s.
  for (const Narration& n : ARRIVAL_NARRATIONS)
    if (crossed(time, dt, n.at)) narrateText(n.textId, n.duration);
  if (crossed(time, dt, COVER)) {
    cover();
    if (kez && kez->audio) kez->audio->fadeOutMusic(MUSIC_FADE);
  }
  // The scene ends 2 s after the cover.
  if (crossed(time, dt, EXIT)) bFinished = 1;
  ContextCutscene::tickContents(time, dt);
}
