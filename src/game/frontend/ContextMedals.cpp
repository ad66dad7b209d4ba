/*
 * Builds the career medals screen: a title, one MenuMedals widget per PLACES entry showing the
 * current profile's count for that entry's medal at its offset, and a Back button at the left of
 * the bottom row. Hotkeys are assigned last, once every child has been appended.
 */
#include "game/frontend/ContextMedals.h"
#include "game/frontend/FrontendCommon.h"

#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/TextLabel.h"
#include "game/widgets/MenuMedals.h"

namespace {
constexpr int32_t MEDALS_TITLE_TEXT = 237;
}  // namespace

// The array index is the placement order and the first field picks the medal, so entry 0 shows
// medal 10 at x 120, y 75. Each medal from 0 to 12 appears exactly once.
const ContextMedals::Place ContextMedals::PLACES[ProfileData::MEDAL_COUNT] = {
    {10, 120, 75},   {11, -120, 75},  {12, 0, 120},   {0, -320, -100}, {1, -250, -100}, {2, 0, -60},  {3, 280, -160},
    {4, -260, 50},   {5, 275, 30},    {6, 270, 200},  {7, -260, 200},  {8, 130, -115},  {9, -130, -115},
};

ContextMedals::ContextMedals() {
  bDeleteWhenFinished = 1;
  background = global->menuBackground;
  append(newMenuTitle(MEDALS_TITLE_TEXT));
  const ProfileData& profile = global->profiles.getCurrentProfile();
  for (int i = 0; i < ProfileData::MEDAL_COUNT; ++i) {
    const Place& place = PLACES[i];
    // A count below 0 (a damaged profiles file) shows as never won.
    medals[i] = new MenuMedals(place.medal, place.x, place.y, 0.0f, profile.medals[place.medal]);
    append(medals[i]);
  }
  auto* back = new MenuButtonBack(bottomRowX(-1), bottomRowY(), 0.0f, menuText(TEXT_BACK), "");
  back->setValue(128);
  append(back);
  assignMenuHotkeys(this);
}
