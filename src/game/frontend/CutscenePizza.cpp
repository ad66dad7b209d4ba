/*
 * Plays the pizza cutscene off to the right of the view, driven entirely by scene time in
 * tickContents. The constructor lays down a starfield, the enemy star, its station and an empty
 * `group`, and starts a 20 s camera glide. Each tick places the station and the saucer, then fires
 * timed lines, sounds and star poses. Thin beams go into `group` from the star towards a focal
 * point, and blast() adds the wide beam and the effects. `group` is emptied half a second after
 * the blast, and `saucer` is nulled with it so no later step touches the deleted saucer;
 * `beamChannel` is shared by every beam and stopped both there and in the destructor.
 */
#include "game/frontend/CutscenePizza.h"

#include <cmath>
#include <iterator>

#include "engine/CameraBlend.h"
#include "engine/GameServices.h"
#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezMath.h"
#include "engine/Sound.h"
#include "game/core/GameObject.h"
#include "game/frontend/CutsceneBeamFight.h"
#include "game/widgets/FrontendServices.h"
#include "game/frontend/IntroSaucer.h"
#include "game/frontend/IntroStar.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/EffectKit.h"
#include "game/weapons/ExplosionEmitter.h"
#include "game/weapons/SmokeEmitter.h"
#include "game/weapons/Sparks.h"

namespace {
constexpr float TWO_PI = EffectKit::TWO_PI;
constexpr double CAMERA_GLIDE = 20.0;
constexpr float ENGINE_UP = 1.5f;  // the fleeing saucer's engine, times its own pitch
// Camera shake amplitude and its duration in seconds, as passed to CameraBlend::shake in blast().
constexpr double SHAKE = 0.05, SHAKE_TIME = 1.5;
constexpr uint32_t UNTINTED = 0xFFFFFFFF;

}  // namespace

// The hum channel comes from the beam fight, so both scenes share one beam sound. The star sits at
// 4.5 half widths and the camera ends at 4 half widths, so the star is framed just right of centre
// after the glide.
CutscenePizza::CutscenePizza() : beamChannel(CutsceneBeamFight::beamHum()) {
  const float hw = float(halfWidth());
  bubbleLayer->append(new Starfield(false));
  star = new IntroStar(0);
  star->setPosition(4.5f * hw, 0.0f, 0.0f);
  bubbleLayer->append(star);
  station = new Renderable();
  station->setScale(-1.0f, 1.0f, 1.0f);
  station->setImage(EffectKit::frame("underConstruction:0"));
  bubbleLayer->append(station);
  group = new KezBase();
  bubbleLayer->append(group);
  addCameraMove(4.0f * hw, 0.0f, 0.0f, CAMERA_GLIDE, INTERPOLATE_QUAD_OUT);
}

CutscenePizza::~CutscenePizza() { beamChannel.stop(); }

void CutscenePizza::saucerSays(int32_t textId, double duration) {
  if (!saucer) return;
  // Speaks for the one line only: the saucer dies with `group`.
  Renderable* const lead = speaker;
  // sayText places its bubble at `speaker`, so the saucer stands in for this one call and the lead
  // is restored right after. With no saucer (before 20 s or after 47.8 s) the line is dropped.
  speaker = saucer;
  sayText(textId, duration, true);
  speaker = lead;
}

void CutscenePizza::blast() {
  const float hw = float(halfWidth());
  const Vector3 focus(FOCUS_X * hw, FOCUS_Y, 0.0f);
  // The wide beam ends where the flight was to end, wherever the saucer is.
  CutsceneBeamFight::fireBeam(group, focus, Vector3(CAUGHT_X * hw, SAUCER_Y, 0.0f), CutsceneBeamFight::WIDE,
                              beamChannel, CutsceneBeamFight::WIDE_FACTOR);
  // The effects go where the saucer is at the blast, or at the caught point if it is already gone.
  const Vector3 at = saucer ? saucer->position : Vector3(CAUGHT_X * hw, SAUCER_Y, 0.0f);
  // Smoke and sparks only appear at detail level 1 or higher; the explosion, bang and shake always
  // happen.
  if (getDetailLevelOption() >= 1) {
    bubbleLayer->append(
        new SmokeEmitter(15, at.x, at.y, at.z, 50.0f, 150.0f, 0.0f, TWO_PI, 0.33, 0.5, 2.0f, 4.0f, UNTINTED));
    bubbleLayer->append(new Sparks(20, at.x, at.y, at.z, 150.0f, 300.0f, 0.0f, TWO_PI, 0, 0.5, 2.0f));
  }
  bubbleLayer->append(
      new ExplosionEmitter(10, at.x, at.y, at.z, 10.0f, 100.0f, 0.0f, TWO_PI, 0.4, 0.6, 3.0f, 4.0f, UNTINTED));
  playMenuSound("explosionPlayer");
  if (CameraBlend* blend = getCameraBlend()) blend->shake(SHAKE, SHAKE_TIME);
}

void CutscenePizza::tickContents(double time, double dt) {
  const int32_t hh = halfHeight();
  const float hw = float(halfWidth()), t = float(time);
  // The station bobs 4 units around three quarters of a half height below the middle, one cycle
  // every 2π s.
  station->setPosition(4.1f * hw, -0.75f * float(hh) + 4.0f * std::cos(t), 0.0f);

  if (crossed(time, dt, 2.0)) narrateText(532, 3.0);
  if (crossed(time, dt, 6.0)) narrateText(533, 3.0);
  if (crossed(time, dt, ARRIVAL)) {
    saucer = new IntroSaucer();
    group->append(saucer);
    // The engine sounds from the view's left edge.
    GameObject::playSound(EffectKit::sound("saucerEngine"), Vector3(-hw, 0.0f, 0.0f), 0.0f, 0.0f);
  }
  // Both flights also run in a frame exactly at their ends.
  if (saucer && time >= ARRIVAL && time <= AT_THE_DOOR) {
    // The fraction 0.2 (t - 20) reaches 1 at 25 s, exactly AT_THE_DOOR. At 22.5 s it is 0.5, and
    // quad-out has already carried the saucer more than halfway to 4.1 half widths.
    const Vector3 at = ease(Vector3(2.75f * hw, SAUCER_Y, 0.0f), Vector3(4.1f * hw, SAUCER_Y, 0.0f),
                            0.2f * (t - float(ARRIVAL)), INTERPOLATE_QUAD_OUT);
    saucer->setPosition(at.x, at.y, at.z);
  }
  if (crossed(time, dt, AT_THE_DOOR)) playMenuSound("doorBell");
  if (crossed(time, dt, 27.0)) saucerSays(534, 3.0);
  if (crossed(time, dt, 30.0)) star->partOffset.setTarget(Vector3(-30.0f, 55.0f, 0.0f));
  if (crossed(time, dt, 31.0)) star->partOffset.setTarget(Vector3(-46.0f, -75.0f, 0.0f));
  if (crossed(time, dt, 34.0)) saucerSays(535, 5.0);
  if (crossed(time, dt, 40.0)) star->partTint.setTarget(1.0f, 0.0f);
  if (crossed(time, dt, 41.0)) playMenuSound("veskBeamCharge");
  const Vector3 focus(FOCUS_X * hw, FOCUS_Y, 0.0f);
  // Beam i fires at FIRST_BEAM plus its own delay. Its x offset is negated because the star faces
  // left here, and every beam converges on the same focal point.
  for (size_t i = 0; i < std::size(CutsceneBeamFight::THIN_BEAMS); ++i) {
    // The beam fight's beams as the star, facing left here, fires them.
    const CutsceneBeamFight::ThinBeam& b = CutsceneBeamFight::THIN_BEAMS[i];
    if (!crossed(time, dt, FIRST_BEAM + b.after)) continue;
    CutsceneBeamFight::fireBeam(group, star->position + Vector3(-b.dx, b.dy, 0.0f), focus, 1.0f, beamChannel,
                                b.factor);
    // The first beam starts the hum and the saucer's protest; the fourth raises the fleeing
    // saucer's engine to 1.5 times its pitch.
    if (i == 0) {
      beamChannel.play();
      saucerSays(536, 3.0);
    }
    if (i == 3) EffectKit::sound("saucerEngine")->playAtFrequency(ENGINE_UP, false);
  }
  // 0.5 (t - 45.3) reaches 1 at exactly 47.3 s, the blast. Quad-in makes the saucer accelerate as
  // it flees towards the caught point.
  if (saucer && time >= FLIGHT && time <= BLAST) {
    const Vector3 at = ease(Vector3(4.1f * hw, SAUCER_Y, 0.0f), Vector3(CAUGHT_X * hw, SAUCER_Y, 0.0f),
                            0.5f * (t - float(FLIGHT)), INTERPOLATE_QUAD_IN);
    saucer->setPosition(at.x, at.y, at.z);
  }
  if (crossed(time, dt, BLAST)) blast();
  // The saucer is nulled together with the emptying, so saucerSays and both flight windows skip it
  // from here on.
  if (crossed(time, dt, GROUP_GONE)) {
    group->deleteChildren();
    saucer = nullptr;
    beamChannel.stop();
  }
  if (crossed(time, dt, 49.8)) star->partTint.setTarget(0.0f, 0.0f);
  if (crossed(time, dt, 51.8)) narrateText(537, 3.0);
  if (crossed(time, dt, COVER)) {
    cover();
    if (kez && kez->audio) kez->audio->fadeOutMusic(MUSIC_FADE);
  }
  if (crossed(time, dt, EXIT)) bFinished = 1;
  // The base tick runs last, after all of this scene's timed steps for the frame.
  ContextCutscene::tickContents(time, dt);
}
