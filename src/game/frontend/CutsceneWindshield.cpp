/*
 * Runs the windshield scene. The constructor builds only the starfield and the ship. Each tick
 * drives the camera, the SceneMotions of the ship and asteroid, and the one-shot events in time
 * order. The falling rock is held in `asteroid` from 6.001 s until impact() replaces it with three
 * fragments, a burst of fire and a camera push. The LATER table then feeds speech, narration,
 * rumbles and a pan, and swarm() fills the right side with rocks before the cover and the end.
 */
#include "game/frontend/CutsceneWindshield.h"

#include <algorithm>
#include <cmath>

#include "engine/CameraBlend.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezMath.h"
#include "game/widgets/FrontendServices.h"
#include "game/frontend/IntroAsteroid.h"
#include "game/frontend/SceneMotion.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ExplosionEmitter.h"

namespace {
// The fall starts when the asteroid is made, at 6.001 s, and ends at IMPACT, 8.001 s, where
// impact() takes over the rock.
constexpr SceneMotion FALL = {6.001, 8.001, 9, 2, 8, 0, 0.5, INTERPOLATE_LINEAR};
// The drift starts just as COAST ends, at 8.001 s, so the ship is carried on right after the hit.
constexpr SceneMotion DRIFT = {8.001, 10.001, 8, 0, 9, 0, 0.5, INTERPOLATE_QUAD_OUT};

// What a LATER row does: Say speaks its text from the ship, Narrate shows it as narration, Rumble
// shakes the camera and Pan moves it. Rumble and Pan ignore textId and duration.
enum class WindshieldAct { Say, Narrate, Rumble, Pan };
struct WindshieldRow {
  double at;
  WindshieldAct act;
  int32_t textId;
  double duration;
};
// The events after the drift, in time order (the swarm, the cover and the
// end are the tick's own).
constexpr WindshieldRow LATER[] = {
    {10.001, WindshieldAct::Say, 559, 2.0},     {12.001, WindshieldAct::Say, 560, 5.0},     {17.001, WindshieldAct::Say, 561, 3.0},
    {19.001, WindshieldAct::Rumble, 0, 0.0},    {20.001, WindshieldAct::Narrate, 562, 3.0}, {23.001, WindshieldAct::Say, 563, 2.0},
    {25.001, WindshieldAct::Narrate, 564, 3.0}, {29.001, WindshieldAct::Narrate, 565, 3.0}, {30.001, WindshieldAct::Pan, 0, 0.0},
};
// A rumble with the narrator's warning.
constexpr double WARNING = 35.001;
constexpr int32_t WARNING_TEXT = 566;
constexpr double WARNING_TIME = 3.0;

// A fragment flying off the impact: direction (in turns of pi) and scale.
struct Fragment {
  float angle, scale;
};
// The angles 1.125π, 1.375π and 1.625π lie 45° apart and all have a negative sine, so every piece
// flies downward from the hit.
constexpr Fragment FRAGMENTS[] = {{1.125f, 0.35f}, {1.375f, 0.55f}, {1.625f, 0.30f}};
// In units per second; every fragment gets the same speed.
constexpr float FRAGMENT_SPEED = 100.0f;
}  // namespace

// There is no camera move here; the tick queues the first one at 0.001 s. The ship is also the
// speaker for sayText.
CutsceneWindshield::CutsceneWindshield() {
  bubbleLayer->append(new Starfield(false));
  ship = new Spaceship360();
  ship->heading = 0.0f;
  speaker = ship;
  bubbleLayer->append(ship);
}

void CutsceneWindshield::rumble() {
  // Does nothing when there is no camera blend.
  if (CameraBlend* blend = getCameraBlend()) blend->shake(0.05, 1.0);
}

void CutsceneWindshield::impact() {
  const int32_t hw = halfWidth();
  // Where the asteroid fell; its motion's end should it not be there.
  const Vector3 hit = asteroid ? asteroid->position : Vector3(float(8 * hw), 0.0f, 0.0f);
  for (const Fragment& f : FRAGMENTS) {
    // For example, angle 1.375 gives a ≈ 4.32 rad and, at speed 100, a velocity of about (-38,
    // -92).
    const float a = f.angle * PI;
    auto* piece = new IntroAsteroid(hit, Vector3(FRAGMENT_SPEED * std::cos(a), FRAGMENT_SPEED * std::sin(a), 0.0f));
    piece->setAngle(a);
    piece->setScaleXY(f.scale);
    bubbleLayer->append(piece);
  }
  // The rock is marked for removal and the pointer cleared, so later ticks pass null to FALL.run
  // instead of the removed rock.
  if (asteroid) asteroid->deleteMe = 1;
  asteroid = nullptr;
  const Vector3& at = ship->position;
  // The fire burst is centred on the ship, not on the hit point.
  bubbleLayer->append(
      new ExplosionEmitter(5, at.x, at.y, at.z, 10.0f, 50.0f, 0.0f, 2.0f * PI, 1.0, 2.0, 1.5f, 3.0f, 0xFFFFFFFF));
  playMenuSound("bonk");
  playMenuSound("rock1");
  // The camera goes on to 9 HW over 2 s while the ship drifts.
  addCameraMove(float(9 * hw), 0.0f, 0.0f, 2.0, INTERPOLATE_QUAD_OUT);
  ship->thrust.setTarget(THRUST_IDLE, 0.0f);
}

void CutsceneWindshield::swarm() {
  const float hw = float(halfWidth()), hh = float(halfHeight());
  for (int32_t i = 0; i < SWARM_SIZE; ++i) {
    // f grows by 0.02 per rock and reaches 1 at i = 50, so the last 25 rocks share the widest
    // band, the top speed and the largest size.
    const float f = std::min(float(i) * 0.02f, 1.0f);
    const float r1 = EffectKit::random();
    const float r2 = EffectKit::random();
    const float r3 = EffectKit::random();
    const float lo = 2.5f * hw * f;
    const float hi = 0.5f * hw + 5.5f * hw * f;
    // x lies from 11.1 HW + lo to 11.1 HW + hi. The first rock (f = 0) spans 11.1 to 11.6 HW; a
    // rock with f = 1 spans 13.6 to 17.1 HW. y is spread over ±1 HH.
    const Vector3 at(11.1f * hw + lo + (hi - lo) * r2, -hh + 2.0f * hh * r1, 0.0f);
    // Speeds run from 100 to 300 units per second, leftward, with later rocks faster.
    auto* rock = new IntroAsteroid(at, Vector3(-100.0f - 200.0f * f, 0.0f, 0.0f));
    // Turned to an angle between 0.75π and 1.25π.
    rock->setAngle(0.75f * PI + 0.5f * PI * r3);
    // Scale runs from 0.25 for the first rock to 1.5 from the 50th on.
    rock->setScaleXY(0.25f + 1.25f * f);
    bubbleLayer->append(rock);
  }
}

void CutsceneWindshield::tickContents(double time, double dt) {
  const float hw = float(halfWidth());
  // The camera moves at 0.001 s and 4.001 s each last 4 s, so they chain to 8 HW while CRUISE and
  // COAST carry the ship.
  if (crossed(time, dt, 0.001)) addCameraMove(4.0f * hw, 0.0f, 0.0f, 4.0, INTERPOLATE_LINEAR);
  CRUISE.run(ship, time);
  if (crossed(time, dt, 4.001)) addCameraMove(8.0f * hw, 0.0f, 0.0f, 4.0, INTERPOLATE_LINEAR);
  COAST.run(ship, time);
  // A rock is made only while none is held.
  if (crossed(time, dt, 6.001) && !asteroid) {
    asteroid = new IntroAsteroid(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    asteroid->setAngle(PI);
    bubbleLayer->append(asteroid);
  }
  FALL.run(asteroid, time);
  if (crossed(time, dt, IMPACT)) impact();
  DRIFT.run(ship, time);

  // Every row is tested each tick, so several rows crossed within one long tick all fire, in table
  // order.
  for (const WindshieldRow& row : LATER) {
    if (!crossed(time, dt, row.at)) continue;
    switch (row.act) {
      case WindshieldAct::Say: sayText(row.textId, row.duration, false); break;
      case WindshieldAct::Narrate: narrateText(row.textId, row.duration); break;
      case WindshieldAct::Rumble: rumble(); break;
      case WindshieldAct::Pan: addCameraMove(10.0f * hw, 0.0f, 0.0f, 4.0, INTERPOLATE_SINE_INOUT); break;
    }
  }
  if (crossed(time, dt, SWARM)) {
    swarm();
    // Same target as the Pan row at 30.001 s: 10 HW.
    addCameraMove(10.0f * hw, 0.0f, 0.0f, 4.0, INTERPOLATE_SINE_INOUT);
  }
  if (crossed(time, dt, WARNING)) {
    rumble();
    narrateText(WARNING_TEXT, WARNING_TIME);
  }
  if (crossed(time, dt, COVER)) {
    cover();
    if (kez && kez->audio) kez->audio->fadeOutMusic(MUSIC_FADE);
  }
  if (crossed(time, dt, EXIT)) bFinished = 1;
  ContextCutscene::tickContents(time, dt);
}
