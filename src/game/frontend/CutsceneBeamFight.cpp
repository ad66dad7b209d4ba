/*
 * Scripts the beam fight by time. The constructor builds a starfield, the star, the station, a pan
 * at zero size and the hero. Each tick bobs the station, fires every event whose time the frame
 * crosses, moves the hero, pan and wide beam within fixed spans, then runs the base tick. One
 * sound channel, bound to the beam hum, serves every beam: each firing retunes it, the first thin
 * beam starts it, and it stops at BEAMS_GONE or on destruction. `pan` and `bigBeam` are nulled
 * once marked for deletion and are tested before each use.
 */
#include "game/frontend/CutsceneBeamFight.h"

#include <cmath>
#include <iterator>

#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "engine/SoundStream.h"
#include "game/widgets/FrontendServices.h"
#include "game/frontend/IntroFryingPan.h"
#include "game/frontend/IntroStar.h"
#include "game/frontend/Spaceship360.h"
#include "game/widgets/Starfield.h"
#include "game/frontend/TaperBeam.h"
#include "game/frontend/FrontendCommon.h"
#include "game/weapons/BlackHole.h"
#include "game/weapons/EffectKit.h"

// Every beam meets here, on the hero's line at y = 70.
const Vector3 CutsceneBeamFight::FOCUS(0.0f, 70.0f, 0.0f);

namespace {
constexpr float BEAM_FIGHT_HERO_Y = 70.0f;

}  // namespace

// Looked up on each call; the cast gives null when the resource is not a Sound.
Sound* CutsceneBeamFight::beamHum() {
  return dynamic_cast<Sound*>(kez->resourceManager->find("veskBeamSound", true));
}

// Appends a beam from `from` to `to` and retunes the hum to `factor`, without starting it. The
// beam is returned so a caller can move its ends later.
TaperBeam* CutsceneBeamFight::fireBeam(KezBase* holder, const Vector3& from, const Vector3& to, float widthFactor,
                                       SoundChannel& hum, float factor) {
  auto* beam = new TaperBeam();
  beam->widthFactor = widthFactor;
  beam->setEnds(from, to);
  holder->append(beam);
  hum.setFrequency(factor, false);
  return beam;
}

CutsceneBeamFight::CutsceneBeamFight() : beamChannel(beamHum()) {
  const int32_t hw = halfWidth();
  music = dynamic_cast<SoundStream*>(kez->resourceManager->find("musicVesk", true));
  bubbleLayer->append(new Starfield(false));
  star = new IntroStar(0);
  star->setPosition(-0.5f * float(hw), 0.0f, 0.0f);
  star->setScale(-1.0f, 1.0f, 1.0f);
  bubbleLayer->append(star);
  station = new Renderable();
  station->setImage(EffectKit::frame("underConstruction:0"));
  bubbleLayer->append(station);
  pan = new IntroFryingPan();
  bubbleLayer->append(pan);
  pan->setAngle(PI / 2.0f);
  // Zero scale hides the pan until PAN_OUT grows it.
  pan->setScale(0.0f, 0.0f, 1.0f);
  hero = new Spaceship360();
  hero->heading = PI;
  hero->setPosition(0.5f * float(hw), BEAM_FIGHT_HERO_Y, 0.0f);
  hero->thrust.setValue(0.25f);
  speaker = hero;
  bubbleLayer->append(hero);
}

// Stops the hum if the scene is destroyed while a beam is sounding.
CutsceneBeamFight::~CutsceneBeamFight() { beamChannel.stop(); }

void CutsceneBeamFight::tickContents(double time, double dt) {
  const int32_t hw = halfWidth(), hh = halfHeight();
  const float t = float(time);
  // The station bobs 4 units about -HH/2, following cos of the scene time.
  station->setPosition(-0.1f * float(hw), float(-(hh / 2)) + 4.0f * std::cos(t), 0.0f);
  if (crossed(time, dt, 1.0)) star->partOffset.setTarget(Vector3(-30.0f, 55.0f, 0.0f));
  if (crossed(time, dt, 3.0)) sayText(500, 3.0, false);
  if (crossed(time, dt, 7.0)) sayText(501, 3.0, false);
  if (crossed(time, dt, 11.0)) {
    star->partTint.setTarget(1.0f, 0.0f);
    narrateText(502, 3.0);
  }
  if (crossed(time, dt, 14.0)) playMenuSound("veskBeamCharge");
  // Each thin beam fires at FIRST_BEAM plus its delay, from an offset of the star's position to
  // FOCUS. The first also starts the hum; the fifth also brings narration 503.
  for (size_t i = 0; i < std::size(THIN_BEAMS); ++i) {
    const ThinBeam& b = THIN_BEAMS[i];
    if (!crossed(time, dt, FIRST_BEAM + b.after)) continue;
    fireBeam(bubbleLayer, star->position + Vector3(b.dx, b.dy, 0.0f), FOCUS, 1.0f, beamChannel, b.factor);
    if (i == 0) beamChannel.play();
    if (i == 4) narrateText(503, 2.0);
  }
  if (crossed(time, dt, PAN_OUT)) playMenuSound("loseClothing");
  // The pan grows out of the ship to 75 units in front of it; a long frame
  // may pass this span once, early, and leave the pan that small.
  if (time >= PAN_OUT && time < PAN_OUT_END && pan) {
    // f grows by 2 per second and is used both as the ease fraction and as the scale. A quarter
    // second in, f = 0.5: the pan is half size and partway along its 75 units.
    const float f = 2.0f * (t - float(PAN_OUT));
    const Vector3 at = hero->position + ease(Vector3(), Vector3(-75.0f, 0.0f, 0.0f), f, INTERPOLATE_QUAD_OUT);
    pan->setPosition(at.x, at.y, at.z);
    pan->setScale(f, f, 1.0f);
  }
  // Kept in `bigBeam` so the spans below can drag its far end along with the pan.
  if (crossed(time, dt, WIDE_BEAM) && pan)
    bigBeam = fireBeam(bubbleLayer, FOCUS, pan->position, WIDE, beamChannel, WIDE_FACTOR);
  if (crossed(time, dt, 24.3)) addCameraMove(1.5f * float(hw), 0.0f, 0.0f, 5.0, INTERPOLATE_SINE_INOUT);
  // From 24.3 s, f grows by 0.2 per second and eases the hero from HW/2 to HW, while the pan
  // closes from 75 to 15 units ahead of him. At 26.8 s f = 0.5.
  if (time >= 24.3 && time < BLACK_HOLE) {
    const float f = 0.2f * (t - 24.3f);
    const Vector3 at = ease(Vector3(0.5f * float(hw), BEAM_FIGHT_HERO_Y, 0.0f), Vector3(float(hw), BEAM_FIGHT_HERO_Y, 0.0f), f,
                            INTERPOLATE_QUAD_IN);
    hero->setPosition(at.x, at.y, at.z);
    if (pan) {
      const Vector3 p = at + ease(Vector3(-75.0f, 0.0f, 0.0f), Vector3(-15.0f, 0.0f, 0.0f), f, INTERPOLATE_LINEAR);
      pan->setPosition(p.x, p.y, p.z);
      if (bigBeam) bigBeam->setEnds(FOCUS, p);
    }
  }
  if (crossed(time, dt, 25.3)) narrateText(504, 3.0);
  if (crossed(time, dt, BLACK_HOLE)) {
    // Behind the ship.
    bubbleLayer->insertBefore(new BlackHole(float(2 * hw), BEAM_FIGHT_HERO_Y, 0.0f), hero);
    narrateText(505, 3.0);
  }
  // The hero then glides linearly from HW to 2 HW, with the pan held 15 units ahead and the wide
  // beam following it.
  if (time >= BLACK_HOLE && time < 34.3) {
    const float f = 0.2f * (t - float(BLACK_HOLE));
    const Vector3 at = ease(Vector3(float(hw), BEAM_FIGHT_HERO_Y, 0.0f), Vector3(float(2 * hw), BEAM_FIGHT_HERO_Y, 0.0f), f,
                            INTERPOLATE_LINEAR);
    hero->setPosition(at.x, at.y, at.z);
    if (pan) {
      const Vector3 p = at + Vector3(-15.0f, 0.0f, 0.0f);
      pan->setPosition(p.x, p.y, p.z);
      if (bigBeam) bigBeam->setEnds(FOCUS, p);
    }
  }
  if (crossed(time, dt, 33.3)) narrateText(506, 3.0);
  // Nulling after marking makes every later `if (pan)` and `if (bigBeam)` skip.
  if (crossed(time, dt, BEAMS_GONE)) {
    if (pan) pan->deleteMe = 1;
    if (bigBeam) bigBeam->deleteMe = 1;
    pan = nullptr;
    bigBeam = nullptr;
    beamChannel.stop();
  }
  if (crossed(time, dt, SPIN)) narrateText(507, 3.0);
  if (time >= SPIN && time < SPIN_END) {
    // u grows by one every 3 s; as it goes from 0 to 1 the hero turns 7 PI (three and a half
    // turns) and shrinks from full size to nothing, e.g. half size at u = 0.5.
    const float u = (t - float(SPIN)) / 3.0f;
    hero->heading = PI + 7.0f * PI * u;
    hero->setScale(1.0f - u, 1.0f - u, hero->scale.z);
  }
  if (crossed(time, dt, COVER)) {
    cover();
    if (kez && kez->audio) kez->audio->fadeOutMusic(MUSIC_FADE);
  }
  // The scene is flagged finished once EXIT is crossed, after the base tick of this frame still
  // runs.
  if (crossed(time, dt, EXIT)) bFinished = 1;
  ContextCutscene::tickContents(time, dt);
}
