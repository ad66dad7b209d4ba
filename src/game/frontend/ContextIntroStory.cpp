/*
 * Plays the opening as events keyed to the screen's time. Each tick compares this frame's time
 * with the previous one, so every event fires exactly once, appending fading labels, the logo, and
 * a credits roll filled with the story. It then covers the screen and finishes. The children's
 * tick runs after the events.
 */
#include "game/frontend/ContextIntroStory.h"

#include "engine/ContextManager.h"
#include "engine/FontQuad.h"
#include "engine/SpiralEffect.h"
#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/frontend/ContextCreditsRoll.h"
#include "game/frontend/FrontendCommon.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/Logo.h"
#include "game/widgets/TextLabel.h"

namespace {

constexpr int32_t PRESENTS_TEXT = 358;
constexpr int32_t LEGAL_TEXT = 295;
constexpr int32_t EPISODE_TEXT = 361;
// The story's rows after the heading, text ids; 0 is a blank row.
constexpr int32_t STORY_ROWS[] = {0,   362, 363, 364, 365, 366, 0,   367, 368, 369, 370, 371, 0,   372, 373,
                                  374, 375, 376, 377, 0,   378, 379, 380, 381, 0,   382, 383, 384, 385, 386};

}  // namespace

ContextIntroStory::ContextIntroStory() {
  bDeleteWhenFinished = 1;
  bSkippable = 1;
  bShowMousePointer = 0;
  background = global->menuBackground;
}

void ContextIntroStory::onEnter(bool) {
  // Level and target both at 1 make the first frame fully covered.
  if (SpiralEffect* effect = transition()) effect->level = effect->target = 1.0f;
}

void ContextIntroStory::tickContents(double time, double dt) {
  const double before = previousTime;
  previousTime = time;
  // True only in the frame that crosses the time: previous 1.98, now 2.01 fires the 2 s event, and
  // the next frame, with before 2.01, does not.
  auto reached = [&](double at) { return time >= at && before < at; };

  if (reached(PRESENTS_TIME)) {
    auto* presents = new TextLabel(0.0f, 0.0f, 0.0f, menuText(PRESENTS_TEXT), menuFont("fontMedium"), 0xFFFFFFFF);
    presents->textFlags = FontQuad::CENTER_X | FontQuad::CENTER_Y;
    presents->shadow = 0;
    presents->duration = 3.0;
    presents->fadeIn = 0.5;
    presents->fadeOut = 0.5;
    append(presents);
  }
  if (reached(LOGO_TIME)) {
    auto* logo = new Logo(true);
    logo->duration = 10.0;
    logo->fadeIn = 1.0;
    logo->fadeOut = 1.0;
    append(logo);
    auto* legal = new TextLabel(0.0f, float(10 - viewHeight() / 2), 0.0f, menuText(LEGAL_TEXT),
                                menuFont("fontSmall"), 0xC0FFFFFF);
    legal->textFlags = FontQuad::CENTER_X | FontQuad::BOTTOM;
    legal->shadow = 0;
    legal->duration = 4.0;
    legal->fadeIn = 1.0;
    legal->fadeOut = 0.5;
    append(legal);
  }
  if (reached(STORY_TIME)) {
    roll = new ContextCreditsRoll();
    roll->addHeading(menuText(EPISODE_TEXT));
    // A 0 id gives a blank row with no name.
    for (int32_t id : STORY_ROWS) roll->addNames("", id ? menuText(id) : "");
    append(roll);
  }
  if (reached(COVER_TIME))
    if (SpiralEffect* effect = transition()) effect->target = 1.0f;
  // Strictly greater, so the screen ends in the first frame after 90 s, not at 90 exactly.
  if (time > END_TIME) bFinished = 1;

  Context::tickContents(time, dt);
}
