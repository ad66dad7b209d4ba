/*
 * Runs the warp-chase scene. The constructor lays out the two-point route, the scene objects and
 * the camera's rise. Each tick bobs the starship, moves the hero along the route inside his climb
 * window, and fires the one-shot events whose times it crossed. Crew lines come from the CREW
 * table and are each spoken through sayAt; the base class's tick always runs last.
 */
#include "game/frontend/CutsceneWarpChase.h"

#include <cmath>

#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/KezMath.h"
#include "game/core/GameObject.h"
#include "game/widgets/FrontendServices.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/SpeechBubble.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/EffectKit.h"

namespace {
constexpr double RISE = 10.0;  // the camera's, from far below
constexpr float START_DEPTH = -24.0f;  // in half views below the origin
// At 0.1 per second the climb's 10 s window, 0.001 to 10.001 s, takes the route parameter from 0
// to 1.
constexpr double CLIMB_RATE = 0.1;  // of the route per second
constexpr float SHIP_X = 0.3f;  // the starship's centre, in half view widths

// One crew line: the text and where it is spoken, relative to the starship.
struct Line {
  double at;
  int32_t textId;
  float x, y;
};
// Each line lasts LINE_TIME (3 s) and the next starts at least 3 s later; the sign of x also
// decides, in sayAt, whether the bubble is mirrored.
constexpr Line CREW[] = {
    {10.001, 459, -50.0f, 45.0f}, {14.001, 460, -50.0f, 45.0f}, {17.001, 461, 10.0f, 40.0f},
    {20.001, 462, -50.0f, 45.0f}, {23.001, 463, 80.0f, -10.0f}, {26.001, 464, -50.0f, 45.0f},
    {29.001, 465, 10.0f, 40.0f},  {32.001, 466, -50.0f, 45.0f},
};
constexpr double LINE_TIME = 3.0;
}  // namespace

CutsceneWarpChase::CutsceneWarpChase() {
  const float hw = float(halfWidth()), hh = float(halfHeight());
  // The route starts left of and far below the origin, at (-0.9 HW, -15.75 HH), and ends 2 HH
  // above it.
  route.addPoint(-0.9f * hw, -15.75f * hh, 0.0f, 200.0f, 200.0f, 0.0f);
  route.addPoint(0.0f, 2.0f * hh, 0.0f, 200.0f, 200.0f, 0.0f);

  bubbleLayer->append(new Starfield(false));
  hero = new Spaceship360();
  hero->thrust.setTarget(HERO_THRUST, 0.0f);
  speaker = hero;
  bubbleLayer->append(hero);
  starship = new Renderable();
  starship->setImage(EffectKit::frame("enterprise:0"));
  bubbleLayer->append(starship);
  setCamera(0.0f, START_DEPTH * hh);
  addCameraMove(0.0f, 0.0f, 0.0f, RISE, INTERPOLATE_QUAD_OUT);
}

void CutsceneWarpChase::sayAt(const std::string& text, double duration, const Vector3& at) {
  auto* bubble = new SpeechBubble(0);
  // Adding the starship's x turns the crew's ship-relative x into a scene x; y is used as given,
  // without the starship's bob.
  bubble->setPosition(at.x + SHIP_X * float(halfWidth()), at.y, at.z);
  if (at.x < 0.0f) bubble->setScale(-1.0f, 1.0f, 1.0f);
  bubble->layout(text, duration);
  bubbleLayer->append(bubble);
  playMenuSound("speechBeep");
}

void CutsceneWarpChase::tickContents(double time, double dt) {
  // The starship is re-placed every tick: cos(time) swings its y by up to BOB (4 units) around the
  // centre line, one full swing every 2π seconds.
  starship->setPosition(SHIP_X * float(halfWidth()), BOB * float(std::cos(time)), 0.0f);
  // Up to and with its last instant.
  if (time >= CLIMB && time <= CLIMB_END) {
    float heading = 0.0f;
    // For example, at 5.001 s the parameter is 5.0 × 0.1 = 0.5, half way; at CLIMB_END it is 1.0,
    // the route's end. The heading is written through the pointer.
    const Vector3 at = route.evaluateScaled(float((time - CLIMB) * CLIMB_RATE), &heading);
    hero->setPosition(at.x, at.y, at.z);
    hero->heading = heading;
  }
  if (crossed(time, dt, ENGINE)) GameObject::playSoundFlat(EffectKit::sound("hyperspaceEngine"));
  for (const Line& line : CREW)
    if (crossed(time, dt, line.at)) sayAt(menuText(line.textId), LINE_TIME, Vector3(line.x, line.y, 0.0f));
  if (crossed(time, dt, COVER)) {
    // The kez and audio checks let the cover happen even with no audio system.
    cover();
    if (kez && kez->audio) kez->audio->fadeOutMusic(MUSIC_FADE);
  }
  // The scene ends two seconds after the cover.
  if (crossed(time, dt, EXIT)) bFinished = 1;
  // Runs after this tick's positions and events are set.
  ContextCutscene::tickContents(time, dt);
}
