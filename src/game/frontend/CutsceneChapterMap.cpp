/*
 * Sets up the star-map trip from the chapter just completed to the next. The constructor holds the
 * chapter in range and aims `progress` from that chapter's distance along the route to the next
 * chapter's. It then lays out the ladder, a marker for each chapter, the hero and the chapter
 * names. onStateChange steps through states 1 to 3, covering the screen and then finishing.
 * tickContents moves `progress` only in state 1, and every frame places the hero, his heading and
 * his thrust at that distance.
 */
#include "game/frontend/CutsceneChapterMap.h"

#include <cmath>

#include "engine/Kez.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/Ladder.h"
#include "game/frontend/Spaceship360.h"
#include "game/widgets/TextLabel.h"
#include "game/weapons/EffectKit.h"

namespace {
constexpr uint32_t MARKER_COLOUR = 0xFFFFFF00;
constexpr uint32_t NAME_COLOUR = 0xFF00FFFF;
constexpr float NAME_RISE = 10.0f;
constexpr float CHAPTER_MAP_HERO_SCALE = 0.75f;
constexpr float IDLE_THRUST = 0.25f;
constexpr float FULL_THRUST = 1.0f;
// Centred above the point.
constexpr int32_t NAME_FLAGS = 9;
}  // namespace

CutsceneChapterMap::CutsceneChapterMap(int32_t chapterDone, SoundStream* stream) : chapter(chapterDone) {
  music = stream;
  // The table holds the starts of chapters 0 to 12: a trip starts at most at 11.
  if (chapter < 0 || chapter > CHAPTERS - 1) {
    // chapterDistance[chapter + 1] is read below, so a chapter below 0 is held to 0 and one past
    // the end is held to CHAPTERS - 1.
    const int32_t held = chapter < 0 ? 0 : CHAPTERS - 1;
    KEZ_LOG("Chapter %d is not on the map; the map shows chapter %d.", int(chapter), int(held));
    chapter = held;
  }
  // The hero starts at the completed chapter's distance; the next chapter's distance becomes the
  // target, which `progress` only moves toward while tickContents ticks it in state 1.
  progress.setValue(chapterDistance[chapter]);
  progress.setTarget(chapterDistance[chapter + 1], 0.0f);

  ladder = new Ladder();
  bubbleLayer->append(ladder);
  // One marker for each chapter from 1 to CHAPTERS, placed at that chapter's distance along the
  // route and appended to bubbleLayer before the hero.
  for (int32_t k = 1; k <= CHAPTERS; ++k) {
    const Vector3 at = route.evaluate(chapterDistance[k], nullptr);
    auto* marker = new Renderable();
    marker->setImage(EffectKit::frame("mapMarker:0"));
    marker->colour = MARKER_COLOUR;
    marker->setPosition(at.x, at.y, at.z);
    bubbleLayer->append(marker);
  }
  hero = new Spaceship360();
  hero->setScaleXY(CHAPTER_MAP_HERO_SCALE);
  speaker = hero;
  bubbleLayer->append(hero);

  for (int32_t k = 1; k <= CHAPTERS; ++k) {
    // Names go over chapters 1 up to the one just done, and over the last; with chapter 3 done,
    // names 1, 2, 3 and CHAPTERS show.
    if (k > chapter && k != CHAPTERS) continue;
    const Vector3 at = route.evaluate(chapterDistance[k], nullptr);
    // Each name's position is cut to whole units and raised by NAME_RISE above its marker; its
    // text id is FIRST_NAME_TEXT + k.
    auto* name = new TextLabel(std::trunc(at.x), std::trunc(at.y) + NAME_RISE, at.z, menuText(FIRST_NAME_TEXT + k),
                               menuFont("fontSmallOutline"), NAME_COLOUR);
    name->shadow = 0;
    name->textFlags = NAME_FLAGS;
    append(name);
  }
  // State 1 lasts STILL seconds; onStateChange then schedules the rest.
  setState(1, STILL);
}

void CutsceneChapterMap::onStateChange() {
  // The next moments are measured from the scene's start, so that the
  // rounding of the frames does not add up from one state to the next.
  if (state == 1) {
    // If state 1 ends at 4.02 s, state 2 gets 9.98 s, so the cover still falls at 14 s.
    setState(2, COVER - time);
  } else if (state == 2) {
    cover();
    setState(3, EXIT - time);
  } else if (state == 3) {
    bFinished = 1;
  }
}

void CutsceneChapterMap::tickContents(double time, double dt) {
  // Outside state 1, `progress` stays where it stopped, and the hero is still placed there on
  // every frame.
  if (state == 1) progress.tick(time, dt);
  // Drawn up to the current distance every frame, so the ladder grows behind the hero.
  ladder->draw(route, progress.value);
  float heading = 0.0f;
  const Vector3 at = route.evaluate(progress.value, &heading);
  hero->setPosition(at.x, at.y, at.z);
  hero->heading = heading;
  // progress.t picks the thrust between IDLE_THRUST and FULL_THRUST along curve 8, clamped.
  hero->thrust.setValue(InterpolatedValue::interpolateClamped(8, IDLE_THRUST, FULL_THRUST, progress.t));
  ContextCutscene::tickContents(time, dt);
}
