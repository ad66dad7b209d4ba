/*
 * Plays the comet scene from tables against the scene time. On each frame, tickContents fires the
 * camera pans, comet launch, spin start, talk rows, take-off, cover and exit whose moment this
 * frame's step crosses. It also runs the hero's SceneMotions CRUISE, COAST, SLOW_DOWN and
 * EXIT_RIGHT. The constructor only places a starfield and the hero, who is also the speaker. The
 * comets are made by launchComets at COMETS.
 */
#include "game/frontend/CutsceneComets.h"

#include "engine/Camera.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "game/core/InterpolatedValue.h"
#include "game/widgets/FrontendServices.h"
#include "game/frontend/IntroComet.h"
#include "game/frontend/SceneMotion.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/EffectKit.h"

namespace {
// The hero's moves after CRUISE and COAST; the camera's follow them (those
// first two in step).
constexpr SceneMotion SLOW_DOWN = {CutsceneComets::SPIN, CutsceneComets::SPIN_END, 8, 0, 10, 0, 0.25, INTERPOLATE_QUAD_OUT};
// Runs from TAKE_OFF at 82.001 s to 84.001 s, ending before the cover at 85.001 s.
constexpr SceneMotion EXIT_RIGHT = {CutsceneComets::TAKE_OFF, 84.001, 10, 0, 12, 0, 0.5, INTERPOLATE_QUAD_IN};

// A camera move at `at` to (x HW, 0) over four seconds.
struct Pan {
  double at;
  float x;
  int32_t curve;
};
// Each pan lasts PAN_TIME, so the second, at 4.001 s, starts just as the first, from 0.001 s,
// ends.
constexpr Pan PANS[] = {{0.001, 4, INTERPOLATE_LINEAR}, {4.001, 8, INTERPOLATE_LINEAR}, {CutsceneComets::SPIN, 10, INTERPOLATE_QUAD_OUT}};
constexpr double PAN_TIME = 4.0;

enum class CometAct { Say, Narrate };
// A Say row opens a speech bubble for the speaker; a Narrate row gives the narrator the text. Both
// last `duration` seconds.
struct CometRow {
  double at;
  CometAct act;
  int32_t textId;
  double duration;
};
// Each row fires once, in the frame whose step crosses its `at`.
constexpr CometRow TALK[] = {
    {13.001, CometAct::Say, 442, 3.0},     {17.001, CometAct::Narrate, 443, 3.0}, {21.001, CometAct::Narrate, 444, 3.0},
    {25.001, CometAct::Say, 445, 2.0},     {28.001, CometAct::Narrate, 446, 1.0}, {30.001, CometAct::Narrate, 447, 3.0},
    {34.001, CometAct::Say, 448, 2.0},     {37.001, CometAct::Narrate, 449, 4.0}, {41.001, CometAct::Narrate, 450, 4.0},
    {46.001, CometAct::Narrate, 451, 4.0}, {51.001, CometAct::Say, 452, 3.0},     {55.001, CometAct::Narrate, 453, 3.0},
    {61.001, CometAct::Narrate, 454, 4.0}, {66.001, CometAct::Say, 455, 2.0},     {69.001, CometAct::Narrate, 456, 4.0},
    {74.001, CometAct::Narrate, 457, 3.0}, {78.001, CometAct::Say, 458, 3.0},
};
}  // namespace

CutsceneComets::CutsceneComets() {
  bubbleLayer->append(new Starfield(false));
  hero = new Spaceship360();
  hero->heading = 0.0f;
  speaker = hero;
  bubbleLayer->append(hero);
}

void CutsceneComets::launchComets() {
  // Read once: the comets line up behind the edge the view has in this frame.
  const float left = camera ? camera->getViewRect(0.0f).left : 0.0f;
  // With a half width of 400, for example, the comets fly 600 units a second.
  const float speed = COMET_SPEED * float(halfWidth());
  for (int32_t i = 0; i < COMET_COUNT; ++i) {
    const float r = EffectKit::random();
    // Comet i starts 100·(i+1) left of the edge, so the first is 100 behind it and the fourth 400;
    // its height is 100 times the draw, less 50.
    auto* comet = new IntroComet(left - 100.0f * float(i + 1), 100.0f * r - 50.0f, 0.0f, 0.0f, speed);
    // Sizes run 0.5, 0.417, 0.333 and 0.25, the nearest largest.
    const float size = 0.5f - float(i) / 12.0f;
    comet->setScale(size, size, comet->scale.z);
    bubbleLayer->append(comet);
  }
  playMenuSound("cometWhoosh");
}

void CutsceneComets::tickContents(double time, double dt) {
  const float hw = float(halfWidth());
  for (const Pan& pan : PANS)
    if (crossed(time, dt, pan.at)) addCameraMove(pan.x * hw, 0.0f, 0.0f, PAN_TIME, pan.curve);
  CRUISE.run(hero, time);
  COAST.run(hero, time);
  if (crossed(time, dt, COMETS)) launchComets();
  // Thrust drops to idle as the spin starts; SLOW_DOWN then eases the ship over the same span.
  if (crossed(time, dt, SPIN)) hero->thrust.setTarget(THRUST_IDLE, 0.0f);
  SLOW_DOWN.run(hero, time);
  if (time >= SPIN && time < SPIN_END) {
    // Three clockwise turns, fast at first and slowing down with the ship.
    const float s = InterpolatedValue::interpolate(INTERPOLATE_SINE_INOUT, 0.0f, 1.0f, float((time - SPIN) * 0.25));
    hero->heading = -6.0f * PI * (1.0f - (1.0f - s) * (1.0f - s));
  }
  for (const CometRow& row : TALK) {
    if (!crossed(time, dt, row.at)) continue;
    if (row.act == CometAct::Say)
      sayText(row.textId, row.duration, false);
    else
      narrateText(row.textId, row.duration);
  }
  if (crossed(time, dt, TAKE_OFF)) {
    hero->thrust.setTarget(THRUST_FULL, 0.0f);
    // The spin ended at -6π; the heading is reset to 0, which faces the same way, before
    // EXIT_RIGHT.
    hero->heading = 0.0f;
  }
  EXIT_RIGHT.run(hero, time);
  if (crossed(time, dt, COVER)) {
    cover();
    // The music fade is skipped when there is no engine or no audio.
    if (kez && kez->audio) kez->audio->fadeOutMusic(MUSIC_FADE);
  }
  if (crossed(time, dt, EXIT)) bFinished = 1;
  // The base tick runs after the hero has been moved for this frame.
  ContextCutscene::tickContents(time, dt);
}
