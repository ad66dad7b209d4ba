/*
 * Moves the ship along a four-point Bézier path by an eased `progress` value and adds an eased
 * `turn` to the path's heading. Every other event is a row of a time table, fired when the frame
 * crosses its time. Each tick spins the asteroid, ticks both values, places the ship, then runs
 * the rows. A target set by a row is therefore first seen by the ship on the following tick.
 */
#include "game/frontend/CutsceneAsteroidNap.h"

#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "game/core/GameObject.h"
#include "game/widgets/FrontendServices.h"
#include "game/frontend/Spaceship360.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/EffectKit.h"

namespace {
constexpr float QUARTER_TURN = EffectKit::PI / 4.0f;

enum class NapAct { Progress, Skid, Turn, Thrust, Settle, Say, Narrate };
struct NapRow {
  double at;
  NapAct act;
  float value;  // a target, a thrust, or the skid's frequency offset
  float rate;   // of a target
  int32_t textId;
  double duration;
};
// Rows are run in this order, so rows sharing a time (3.5, 7.5, 17.5 s) all fire in one frame.
// Progress heads for 0.3 at 2 s, 0.65 at 7.5 s and 1.0, the path's end, at 17.5 s.
constexpr NapRow ROWS[] = {
    {2.0, NapAct::Progress, 0.3f, 0.5f, 0, 0.0},
    {3.5, NapAct::Skid, 0.0f, 0.0f, 0, 0.0},
    {3.5, NapAct::Thrust, THRUST_IDLE, 0.0f, 0, 0.0},
    {5.0, NapAct::Turn, QUARTER_TURN, 4.0f, 0, 0.0},
    {5.5, NapAct::Turn, -QUARTER_TURN, 2.0f, 0, 0.0},
    {6.5, NapAct::Turn, 0.0f, 4.0f, 0, 0.0},
    {7.5, NapAct::Settle, 0.0f, 0.0f, 0, 0.0},
    {7.5, NapAct::Thrust, THRUST_FULL, 0.0f, 0, 0.0},
    {7.5, NapAct::Progress, 0.65f, 1.0f, 0, 0.0},
    {8.0, NapAct::Thrust, THRUST_IDLE, 0.0f, 0, 0.0},
    {10.5, NapAct::Say, 0.0f, 0.0f, 567, 3.0},
    {13.5, NapAct::Narrate, 0.0f, 0.0f, 568, 1.0},
    {15.5, NapAct::Narrate, 0.0f, 0.0f, 569, 1.0},
    {17.5, NapAct::Skid, -0.5f, 0.0f, 0, 0.0},
    {17.5, NapAct::Thrust, THRUST_FULL, 0.0f, 0, 0.0},
    {17.5, NapAct::Progress, 1.0f, 0.75f, 0, 0.0},
    {19.5, NapAct::Narrate, 0.0f, 0.0f, 570, 2.0},
};
}  // namespace

CutsceneAsteroidNap::CutsceneAsteroidNap() {
  const float hw = float(halfWidth()), hh = float(halfHeight());
  // The points run from below the view (-0.75 HW, -1.3 HH) through a swing right, to the
  // asteroid's place at -0.1 HW, then out past the top right at (HW, 1.3 HH).
  path.addPoint(-0.75f * hw, -1.3f * hh, 0.0f, 0.0f, 200.0f, 0.0f);
  path.addPoint(0.25f * hw, 0.0f, 0.0f, 300.0f, 300.0f, 0.0f);
  path.addPoint(-0.1f * hw, 0.0f, 0.0f, 400.0f, 0.0f, 0.0f);
  path.addPoint(hw, 1.3f * hh, 0.0f, 200.0f, 200.0f, 0.0f);
  // Both start at 0, so the first frame puts the ship at the path's start, facing along it.
  progress.setValue(0.0f);
  turn.setValue(0.0f);

  bubbleLayer->append(new Starfield(false));
  ship = new Spaceship360();
  speaker = ship;
  bubbleLayer->append(ship);
  asteroid = new Renderable();
  asteroid->setImage(EffectKit::frame("asteroid:40"));
  asteroid->setPosition(-0.1f * hw, 0.0f, 0.0f);
  asteroid->setScaleXY(1.5f);
  bubbleLayer->append(asteroid);
}

void CutsceneAsteroidNap::tickContents(double time, double dt) {
  // The spin ignores the script: 0.25 radians per second of frame time.
  asteroid->setAngle(asteroid->rotation.z + SPIN * float(dt));
  turn.tick(time, dt);
  progress.tick(time, dt);
  float heading = 0.0f;
  // Returns the point at that fraction of the path and writes the path's heading there into
  // `heading`.
  const Vector3 at = path.evaluateScaled(progress.value, &heading);
  ship->setPosition(at.x, at.y, at.z);
  // A non-zero `turn` makes him look away from his line of travel; the rows turn him 45 degrees
  // either way, then back to 0.
  ship->heading = heading + turn.value;

  for (const NapRow& row : ROWS) {
    if (!crossed(time, dt, row.at)) continue;
    switch (row.act) {
      case NapAct::Progress: progress.setTarget(row.value, row.rate); break;
      case NapAct::Turn: turn.setTarget(row.value, row.rate); break;
      case NapAct::Thrust: ship->thrust.setTarget(row.value, 0.0f); break;
      case NapAct::Skid:
        // The row's value goes into both of the last two arguments: 0 for the first skid, -0.5 for
        // the second.
        GameObject::playSound(EffectKit::sound("skid"), Vector3(float(halfWidth()), 0.0f, 0.0f), row.value,
                              row.value);
        break;
      case NapAct::Settle: playMenuSound("loseClothing"); break;
      case NapAct::Say: sayText(row.textId, row.duration, false); break;
      case NapAct::Narrate: narrateText(row.textId, row.duration); break;
    }
  }
  // Covers at 23.5 s; the music, left over from the chapter map, fades with it.
  if (crossed(time, dt, COVER)) {
    cover();
    if (kez && kez->audio) kez->audio->fadeOutMusic(MUSIC_FADE);
  }
  if (crossed(time, dt, EXIT)) bFinished = 1;
  ContextCutscene::tickContents(time, dt);
}
