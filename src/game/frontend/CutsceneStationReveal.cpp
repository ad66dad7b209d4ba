/*
 * Pans left from the Sun to the enemy star and its station while the hero flies ahead. The music
 * is cut with a scratch and then replaced with the enemy theme. The star's part is posed at
 * narrated moments, and a boss grows out of the star and flies towards the hero until the screen
 * is covered.
 */
#include "game/frontend/CutsceneStationReveal.h"

#include <cmath>

#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/ResourceManager.h"
#include "engine/SoundStream.h"
#include "game/widgets/FrontendServices.h"
#include "game/frontend/IntroBoss.h"
#include "game/frontend/IntroStar.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/Sun.h"

namespace {
constexpr float REVEAL_SUN_SCALE = 2.0f;
constexpr float FLIGHT_Y = 70.0f;
// The ground music stops at once, nearly.
constexpr double SCRATCH_FADE = 0.1;
const Vector3 PART_UP(-30.0f, 55.0f, 0.0f);
const Vector3 PART_DOWN(-46.0f, -75.0f, 0.0f);
const Vector3 PART_OUT(55.0f, 57.0f, 0.0f);
// The boss leaves the star here and stops this far in front of the ship.
const Vector3 BOSS_FROM_STAR(113.0f, -16.0f, 0.0f);
const Vector3 BOSS_BEFORE_HERO(-50.0f, 0.0f, 0.0f);

}  // namespace

CutsceneStationReveal::CutsceneStationReveal() {
  const int32_t hw = halfWidth();
  bubbleLayer->append(new Starfield(false));
  star = new IntroStar(0);
  // The star is mirrored and placed 4.5 half widths to the left, the station 4.1 to the left, and
  // the view starts one half width left.
  star->setPosition(-4.5f * float(hw), 0.0f, 0.0f);
  star->setScale(-1.0f, 1.0f, 1.0f);
  bubbleLayer->append(star);
  station = new Renderable();
  station->setImage(EffectKit::frame("underConstruction:0"));
  bubbleLayer->append(station);
  hero = new Spaceship360();
  hero->heading = PI;
  speaker = hero;
  bubbleLayer->append(hero);
  auto* sun = new Sun();
  sun->setScaleXY(REVEAL_SUN_SCALE);
  bubbleLayer->append(sun);
  setCamera(float(-hw), 0.0f);
}

void CutsceneStationReveal::tickContents(double time, double dt) {
  const int32_t hw = halfWidth(), hh = halfHeight();
  const float t = float(time);
  // hh / 2 is integer division, so the station bobs 4 units around half the half height, rounded,
  // below the middle.
  station->setPosition(-4.1f * float(hw), float(-(hh / 2)) + 4.0f * std::cos(t), 0.0f);
  if (time >= 1.0 && time < 5.0) {
    // 0.25 (t - 1) runs from 0 at 1 s to 1 at 5 s, taking the hero from the middle to 3.5 half
    // widths left.
    const Vector3 at = ease(Vector3(0.0f, FLIGHT_Y, 0.0f), Vector3(-3.5f * float(hw), FLIGHT_Y, 0.0f),
                            0.25f * (t - 1.0f), INTERPOLATE_SINE_INOUT);
    hero->setPosition(at.x, at.y, at.z);
  }
  // At 3 s the camera glides over 6 s to 4 half widths left, ending at 9 s, and the hero throttles
  // down.
  if (crossed(time, dt, 3.0)) {
    addCameraMove(float(-4 * hw), 0.0f, 0.0f, 6.0, INTERPOLATE_SINE_INOUT);
    hero->thrust.setTarget(0.25f, 0.5f);
  }
  // The current music fades in 0.1 s under the scratch; the enemy theme replaces it 6 s later.
  if (crossed(time, dt, SCRATCH)) {
    if (kez && kez->audio) kez->audio->fadeOutMusic(SCRATCH_FADE);
    playMenuSound("needleScratch");
  }
  if (crossed(time, dt, ENEMY_MUSIC)) {
    sayText(494, 3.0, false);
    auto* vesk = dynamic_cast<SoundStream*>(kez->resourceManager->find("musicVesk", true));
    if (kez->audio) kez->audio->setMusic(vesk);
  }
  if (crossed(time, dt, 13.0)) star->partOffset.setTarget(PART_UP);
  if (crossed(time, dt, 15.0)) star->partOffset.setTarget(PART_DOWN);
  if (crossed(time, dt, 15.75)) star->partOffset.setTarget(PART_UP);
  if (crossed(time, dt, 17.75)) narrateText(495, 2.5);
  if (crossed(time, dt, 20.25)) {
    narrateText(496, 5.0);
    star->partOffset.setTarget(PART_OUT);
  }
  if (crossed(time, dt, 25.25)) {
    narrateText(497, 4.0);
    star->partOffset.setTarget(PART_UP);
  }
  if (crossed(time, dt, 30.25)) {
    narrateText(498, 3.0);
    star->partOffset.setTarget(PART_DOWN);
  }
  // The boss appears at zero size and tilted by π/8; its growth and flight start one second later.
  if (crossed(time, dt, BOSS_OUT)) {
    boss = new IntroBoss();
    boss->setAngle(-PI / 8.0f);
    boss->size = 0.0f;
    bubbleLayer->append(boss);
    star->partOffset.setTarget(PART_UP);
  }
  // Both ends are read from the star's and hero's current positions every tick. 0.1 (t - 35.25)
  // reaches 1 at 45.25 s, but the cover at 43.25 s comes at 0.8 of the way.
  if (time >= BOSS_FLIES && time < BOSS_ARRIVES && boss) {
    boss->anchor = ease(star->position + BOSS_FROM_STAR, hero->position + BOSS_BEFORE_HERO,
                        0.1f * (t - float(BOSS_FLIES)), INTERPOLATE_SINE_IN);
    float u = (t - float(BOSS_FLIES)) / 10.0f;
    u = u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u;
    // The size eases out quadratically: at u = 0.5 it is 0.75, and at the cover (u = 0.8) it is
    // 0.96.
    boss->size = 1.0f - (1.0f - u) * (1.0f - u);
  }
  if (crossed(time, dt, 38.25)) narrateText(499, 3.0);
  if (crossed(time, dt, COVER)) cover();
  if (crossed(time, dt, EXIT)) bFinished = 1;
  ContextCutscene::tickContents(time, dt);
}
