/*
 * Builds the "Career Unlockables" screen: a title, Back, and one Off/On row per feature. Each row
 * is bound to the current profile's `enabled` switch for that feature, so a change lands straight
 * in the profile and this screen has no save step.
 */
#include "game/frontend/ContextUnlockables.h"
#include "game/frontend/FrontendCommon.h"

#include "game/core/Global.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButtonBack.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/MenuValue.h"
#include "game/widgets/TextLabel.h"

namespace {
constexpr int32_t TEXT_OFF = 9;  // "Off", then "On"
constexpr int32_t UNLOCKABLES_TEXT_TITLE = 241;
constexpr int32_t TEXT_FIRST_CAPTION = 242;  // caption and description of each feature, in order
}  // namespace

ContextUnlockables::ContextUnlockables() {
  bDeleteWhenFinished = 1;
  background = global->menuBackground;
  append(newMenuTitle(UNLOCKABLES_TEXT_TITLE));
  auto* back = new MenuButtonBack(bottomRowX(-1), bottomRowY(), 0.0f, menuText(TEXT_BACK), "");
  back->setValue(128);
  append(back);
  ProfileData& profile = global->profiles.getCurrentProfile();
  for (int i = 0; i < ROW_COUNT; ++i) {
    // Row i uses caption 242 + 2i and description 243 + 2i, at y = 150 - 50i, from 150 down to
    // -150. Its value runs from 0 to 1, with labels starting at TEXT_OFF.
    auto* row = new MenuValue(64.0f, float(150 - 50 * i), 0.0f, menuText(TEXT_FIRST_CAPTION + 2 * i),
                              menuText(TEXT_FIRST_CAPTION + 2 * i + 1), &profile.enabled[i], 0, 1, TEXT_OFF);
    row->setValue(128);
    // The lock is read only here, so a feature unlocked while the screen is open stays disabled
    // until the screen is rebuilt.
    row->disabled = profile.unlocked[i] == 0 ? 1 : 0;
    row->disabledText = menuText(TEXT_LOCKED);
    append(row);
    rows[i] = row;
  }
  assignMenuHotkeys(this);
}
