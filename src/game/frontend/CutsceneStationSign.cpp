/*
 * Plays one station-and-sign scene described entirely by its `Layout`. The constructor builds the
 * props and starts the pan; each tick bobs the sign, runs the layout's narrations, and covers and
 * ends the scene at the layout's times.
 */
#include "game/frontend/CutsceneStationSign.h"

#include <cmath>

#include "engine/Kez.h"
#include "engine/KezAudio.h"
#include "engine/ResourceManager.h"
#include "engine/SoundStream.h"
#include "game/frontend/IntroStar.h"
#include "game/widgets/Starfield.h"
#include "game/weapons/EffectKit.h"

CutsceneStationSign::CutsceneStationSign(const Layout& l) : layout(l) {
  // Music is looked up only when the layout names it and the resource manager exists; otherwise
  // `music` stays unset.
  if (layout.music && kez && kez->resourceManager)
    music = dynamic_cast<SoundStream*>(kez->resourceManager->find(layout.music, true));
  bubbleLayer->append(new Starfield(false));

  // stationX is a whole number of half widths, multiplied before the conversion to float.
  const float stationX = float(layout.stationX * halfWidth());
  station = new IntroStar(layout.stage);
  station->setPosition(stationX, 0.0f, 0.0f);
  station->partOffset.setTarget(Vector3(-30.0f, 55.0f, 0.0f));
  bubbleLayer->append(station);

  sign = new Renderable();
  if (layout.signMirrored) sign->setScale(-1.0f, 1.0f, 1.0f);
  sign->setImage(EffectKit::frame(layout.signImage));
  bubbleLayer->append(sign);

  addCameraMove(stationX, 0.0f, 0.0f, layout.panDuration, PAN_CURVE);
}

void CutsceneStationSign::tickContents(double time, double dt) {
  // The sign bobs 4 units around 0.6 half heights below the middle, one cycle every 2π s.
  const float signY = SIGN_BOB * float(std::cos(time)) - SIGN_DROP * float(halfHeight());
  sign->setPosition(layout.signX * float(halfWidth()), signY, 0.0f);

  // Every narration is tested each tick, so each fires in the tick whose step crosses its time.
  for (const Narration& n : layout.narrations)
    if (crossed(time, dt, n.at)) narrateText(n.textId, n.duration);
  if (crossed(time, dt, layout.cover)) {
    cover();
    if (kez && kez->audio) kez->audio->fadeOutMusic(MUSIC_FADE);
  }
  if (crossed(time, dt, layout.exit)) bFinished = 1;
  ContextCutscene::tickContents(time, dt);
}
