/*
 * Plays the hungry-hero scene from the scene time. tickContents fires each event once, in the
 * frame that crosses its moment, and between moments it eases the hero's position, scale and
 * heading by hand. The black hole and its hum start at HOLE_OPENS. The hero is created only at
 * HERO_OUT, so every later step on him first checks for null. humChannel is the sound the scene
 * holds, and the destructor stops it.
 */
#include "game/frontend/CutsceneHungryHero.h"

#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/BlackHole.h"

namespace {
constexpr float HUM_PITCH = 0.5f;
constexpr double HUM_SWELL = 1.0;

// dynamic_cast yields null when the found resource is not a Sound.
Sound* hum() { return dynamic_cast<Sound*>(kez->resourceManager->find("plasmaMiss", true)); }

}  // namespace

CutsceneHungryHero::CutsceneHungryHero() : humChannel(hum()) { bubbleLayer->append(new Starfield(false)); }

CutsceneHungryHero::~CutsceneHungryHero() { humChannel.stop(); }

void CutsceneHungryHero::tickContents(double time, double dt) {
  const int32_t hw = halfWidth();
  const float t = float(time);
  // `right` and `farRight` lie two and four half widths to the right of `centre`.
  const Vector3 centre, right(float(2 * hw), 0.0f, 0.0f), farRight(float(4 * hw), 0.0f, 0.0f);
  if (crossed(time, dt, HOLE_OPENS)) {
    blackHole = new BlackHole(0.0f, 0.0f, 0.0f);
    bubbleLayer->append(blackHole);
    humChannel.setFrequency(HUM_PITCH, false);
    // Volume is set to 0 before play, so the hum swells up from silence over HUM_SWELL seconds at
    // half pitch.
    humChannel.setVolume(0.0f);
    humChannel.slideVolume(HUM_SWELL, 1.0f);
    humChannel.play();
  }
  if (crossed(time, dt, HERO_OUT)) {
    hero = new Spaceship360();
    hero->heading = PI;
    hero->thrust.setValue(0.25f);
    speaker = hero;
    bubbleLayer->append(hero);
    // The camera's five seconds match the hero's growth from 6 s to 11 s, so both end at `right`
    // together.
    addCameraMove(float(2 * hw), 0.0f, 0.0f, 5.0, INTERPOLATE_SINE_INOUT);
  }
  // Ten turns while he grows out of the hole, ending facing right.
  if (time >= HERO_OUT && time < HOLE_CLOSES && hero) {
    // At 8.5 s, f is 0.5: scale 1 - 0.25 = 0.75 and heading -10π, five turns still to go; at f = 1
    // the heading is 0, facing right.
    const float f = 0.2f * (t - float(HERO_OUT));
    const Vector3 at = ease(centre, right, f, INTERPOLATE_QUAD_OUT);
    hero->setPosition(at.x, at.y, at.z);
    hero->setScaleXY(1.0f - (1.0f - f) * (1.0f - f));
    hero->heading = 20.0f * PI * f - 20.0f * PI;
  }
  if (crossed(time, dt, HOLE_CLOSES)) {
    // The hole is flagged for removal and the pointer dropped, so nothing touches it afterward.
    if (blackHole) blackHole->deleteMe = 1;
    blackHole = nullptr;
    // Silence ends the playback.
    humChannel.slideVolume(HUM_SWELL, 0.0f);
    narrateText(513, 3.0);
  }
  if (crossed(time, dt, 15.0)) narrateText(514, 3.0);
  if (crossed(time, dt, 19.0)) sayText(515, 2.0, false);
  if (crossed(time, dt, 22.0)) narrateText(516, 2.0);
  if (crossed(time, dt, 25.0)) narrateText(517, 3.0);
  if (crossed(time, dt, 29.0)) narrateText(518, 4.0);
  if (crossed(time, dt, 34.0)) narrateText(519, 4.0);
  if (crossed(time, dt, 39.0)) sayText(520, 2.0, false);
  if (crossed(time, dt, 41.0)) sayText(521, 2.0, false);
  if (crossed(time, dt, 43.0)) sayText(522, 2.0, false);
  if (hero) {
    if (crossed(time, dt, 45.0)) hero->thrust.setTarget(1.0f, 0.0f);
    if (time >= 45.0 && time < 48.0) {
      // Over the 3 s from 45 s to 48 s he speeds out from `right` to `farRight`.
      const Vector3 at = ease(right, farRight, (t - 45.0f) / 3.0f, INTERPOLATE_QUAD_IN);
      hero->setPosition(at.x, at.y, at.z);
    }
  }
  if (crossed(time, dt, 47.0)) narrateText(523, 3.0);
  if (hero) {
    // A heading of PI turns him to face left for the trip back.
    if (crossed(time, dt, 51.0)) hero->heading = PI;
    if (time >= 51.0 && time < 53.0) {
      // 0.5·(t - 51) covers the 2 s from 51 s to 53 s, bringing him from `farRight` back to
      // `centre`.
      const Vector3 at = ease(farRight, centre, 0.5f * (t - 51.0f), INTERPOLATE_QUAD_IN);
      hero->setPosition(at.x, at.y, at.z);
    }
  }
  if (crossed(time, dt, COVER)) {
    cover();
    if (kez && kez->audio) kez->audio->fadeOutMusic(MUSIC_FADE);
  }
  if (crossed(time, dt, EXIT)) bFinished = 1;
  ContextCutscene::tickContents(time, dt);
}
