/*
 * Opens the story with the hero flying slowly right for a minute under a matching camera glide,
 * past the Sun, the Earth and a space burger. Two eggs fly in and one splats; a flare follows,
 * lines are narrated and spoken, and finally the hero turns about and flies back. The eggs are
 * created, moved and then flagged for deletion with their pointers nulled, and every window tests
 * those pointers first.
 */
#include "game/frontend/CutsceneStoryStart.h"

#include <cmath>

#include "engine/CameraBlend.h"
#include "engine/Renderable.h"
#include "game/core/InterpolatedValue.h"
#include "game/frontend/SpaceBurger.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/EggSplat.h"
#include "game/weapons/FlareSmall.h"
#include "game/weapons/Sun.h"

namespace {
constexpr float STORY_START_HERO_Y = -50.0f;
// The hero's flight to the right stops this far short of 2 HW.
constexpr float FLIGHT_SHORT = 75.0f;
constexpr float HERO_THRUST_RATE = 0.5f;
// The Earth stands this much nearer the camera than the plane of the scene.
constexpr float EARTH_NEARER = 100.0f;
constexpr float BURGER_X = 2.25f;
constexpr float SPLAT_SCALE = 1.25f;

}  // namespace

CutsceneStoryStart::CutsceneStoryStart() {
  const int32_t hw = halfWidth(), hh = halfHeight();
  bubbleLayer->append(new Starfield(false));
  hero = new Spaceship360();
  hero->thrust.speed = HERO_THRUST_RATE;
  speaker = hero;
  bubbleLayer->append(hero);
  bubbleLayer->append(new Sun());
  // Nearer the camera by 100 units, the planet stands on the view's lower
  // edge when its height is scaled by the nearer depth.
  const float c = getCameraBlend()->position.z;
  earth = new Renderable();
  earth->setImage(EffectKit::frame("earth:0"));
  earth->setPosition(0.0f, -float(hh) * (c + EARTH_NEARER) / c, -EARTH_NEARER);
  bubbleLayer->append(earth);
  auto* burger = new SpaceBurger();
  burger->setPosition(BURGER_X * float(hw), 0.0f, 0.0f);
  bubbleLayer->append(burger);
  // The view starts two half widths left; the 60 s glide from 0.1 s takes it to two half widths
  // right, matching the hero's 60 s flight.
  setCamera(float(-2 * hw), 0.0f);
}

void CutsceneStoryStart::tickContents(double time, double dt) {
  const int32_t hw = halfWidth(), hh = halfHeight();
  const float t = float(time);
  const Vector3 flightStart(0.0f, STORY_START_HERO_Y, 0.0f), flightEnd(float(2 * hw) - FLIGHT_SHORT, STORY_START_HERO_Y, 0.0f);
  // The slow flight to the right places him until his return begins; left
  // running after the return it would put him back on the right at 97 s.
  if (time < RETURN) {
    // (t - 0.1) / 60 reaches 1 at 60.1 s, 75 units short of two half widths.
    const Vector3 at = ease(flightStart, flightEnd, (t - 0.1f) / 60.0f, INTERPOLATE_SINE_OUT);
    hero->setPosition(at.x, at.y, at.z);
  }
  if (crossed(time, dt, 55.0)) hero->thrust.setTarget(0.25f, 0.0f);
  if (crossed(time, dt, 0.1)) addCameraMove(float(2 * hw), 0.0f, 0.0f, 60.0, INTERPOLATE_LINEAR);
  if (crossed(time, dt, 1.1)) narrateText(481, 3.0);
  if (crossed(time, dt, 5.1)) narrateText(482, 4.0);
  if (crossed(time, dt, 10.1)) narrateText(483, 4.0);
  if (crossed(time, dt, EGGS_IN)) {
    // Both eggs are created at once from the same frame and are positioned in the window below.
    for (Renderable** egg : {&egg1, &egg2}) {
      *egg = new Renderable();
      (*egg)->setImage(EffectKit::frame("introEgg:0"));
      bubbleLayer->append(*egg);
    }
  }
  if (time >= EGGS_IN && time < SPLAT && egg1 && egg2) {
    // u goes from 0 to 1 over the five seconds after the eggs appear. Both eggs start at the top
    // centre; egg1 heads for the far left, and egg2 heads for one half width left at mid height.
    const float u = (t - float(EGGS_IN)) * 0.2f;
    const Vector3 top(0.0f, float(hh), 0.0f);
    const Vector3 one = ease(top, Vector3(float(-2 * hw), float(hh / 2), 0.0f), u, INTERPOLATE_LINEAR);
    egg1->setPosition(one.x, one.y, one.z);
    // egg1 grows as u², to half size. egg2 grows linearly to full size and spins the other way,
    // faster over time, from 3 to 8 rad/s.
    egg1->setScale(0.5f * u * u, 0.5f * u * u, 1.0f);
    egg1->setAngle(2.0f * t);
    const Vector3 two = ease(top, Vector3(float(-hw), 0.0f, 0.0f), u, INTERPOLATE_LINEAR);
    egg2->setPosition(two.x, two.y, two.z);
    egg2->setScale(u, u, 1.0f);
    egg2->setAngle(egg2->getAngle() - (5.0f * u + 3.0f) * float(dt));
  }
  // Only egg2 leaves a splat, at its last position. Both eggs are flagged for deletion and nulled,
  // so the window above stops at once.
  if (crossed(time, dt, SPLAT) && egg1 && egg2) {
    const Vector3 at2 = egg2->position;
    bubbleLayer->append(new EggSplat(at2.x, at2.y, at2.z, SPLAT_SCALE));
    egg1->deleteMe = egg2->deleteMe = 1;
    egg1 = egg2 = nullptr;
  }
  if (crossed(time, dt, 44.0)) narrateText(484, 3.0);
  if (crossed(time, dt, 52.0)) narrateText(485, 5.0);
  if (crossed(time, dt, 60.0)) sayText(486, 5.0, true);
  if (crossed(time, dt, 65.0)) narrateText(487, 3.0);
  if (crossed(time, dt, 66.0)) addCameraMove(float(hw / 2), 0.0f, 0.0f, 3.0, INTERPOLATE_SINE_INOUT);
  if (crossed(time, dt, FLARE)) bubbleLayer->append(new FlareSmall(-100.0f, 100.0f, 0.0f));
  if (crossed(time, dt, 70.0)) addCameraMove(float(2 * hw), 0.0f, 0.0f, 3.0, INTERPOLATE_SINE_INOUT);
  if (crossed(time, dt, 73.0)) narrateText(488, 3.0);
  if (crossed(time, dt, 77.0)) narrateText(489, 3.0);
  if (crossed(time, dt, 81.0)) narrateText(490, 3.0);
  if (crossed(time, dt, 84.0)) sayText(491, 3.0, true);
  if (crossed(time, dt, 87.0)) narrateText(492, 3.0);
  if (crossed(time, dt, 90.0)) sayText(493, 3.0, true);
  // He turns about, from facing right to facing left.
  if (time >= 91.0 && time < 92.0) hero->heading = PI * InterpolatedValue::interpolate(5, 0.0f, 1.0f, t - 91.0f);
  if (crossed(time, dt, RETURN)) hero->thrust.setTarget(1.0f, 0.0f);
  if (time >= RETURN && time < 97.0) {
    // (t - 92) 0.2 reaches 1 at 97 s, where the window ends. For example, at 94.5 s he is halfway
    // back, accelerating with sine-in.
    const Vector3 back = ease(flightEnd, flightStart, (t - 92.0f) * 0.2f, INTERPOLATE_SINE_IN);
    hero->setPosition(back.x, back.y, back.z);
  }
  if (crossed(time, dt, COVER)) cover();
  if (crossed(time, dt, EXIT)) bFinished = 1;
  ContextCutscene::tickContents(time, dt);
}
