/*
 * Builds the greeting and hint labels below the top of the view. Every tick it rewrites the
 * greeting from the current profile's name, ticks the children, colours the greeting by hover, and
 * opens the player list on a press in its band. Each tick it also checks the current profile slot:
 * if the slot is empty it pushes the new-player screen and raises the configuration's flag; if the
 * slot is used it clears the flag.
 */
#include "game/frontend/MenuPlayerGreeting.h"

#include <cstring>

#include "engine/Context.h"
#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "game/core/Global.h"
#include "game/widgets/FrontendServices.h"
#include "game/frontend/MenuScreens.h"
#include "game/widgets/TextLabel.h"

namespace {
constexpr int32_t HINT_TEXT = 202;
constexpr int32_t GREETING_TEXT = 203;
}  // namespace

MenuPlayerGreeting::MenuPlayerGreeting() {
  // top is half the view height; the greeting sits 250 units below it and the hint 30 units lower.
  const float top = float(viewHeight() / 2);
  greetingLabel = new TextLabel(0.0f, top - 250.0f, 0.0f, "", menuFont("fontMedium"), MENU_IDLE_COLOUR);
  greetingLabel->shadow = 0;
  auto* hint = new TextLabel(0.0f, top - 280.0f, 0.0f, menuText(HINT_TEXT), menuFont("fontSmall"),
                             MENU_DISABLED_COLOUR);
  hint->shadow = 0;
  append(greetingLabel);
  append(hint);
}

void MenuPlayerGreeting::tick(double time, double dt) {
  ProfileManager& profiles = global->profiles;
  const ProfileData& profile = profiles.getCurrentProfile();
  // Up to its terminator or 15 bytes, whatever the file held; an argument of
  // the greeting, never a format.
  std::string playerName(profile.name, strnlen(profile.name, ProfileData::NAME_SIZE - 1));
  greetingLabel->text = Kez::format(menuText(GREETING_TEXT), playerName.c_str());
  // Runs after the text is set, so the labels tick with this tick's greeting.
  KezBase::tick(time, dt);

  const float gy = greetingLabel->position.y;
  const Vector3 mouse = menuMouse();
  // The band spans x from -100 to 100 and y from gy - 36 to gy. For example, with gy = 110 a mouse
  // at (0, 80) hovers and one at (0, 111) does not.
  const bool hovered = mouse.x >= -100.0f && mouse.x < 100.0f && mouse.y > gy - 36.0f && mouse.y <= gy;
  greetingLabel->colour = hovered ? MENU_HOVER_COLOUR : MENU_IDLE_COLOUR;
  if (hovered && menuMousePressed()) global->contextManager->push(newContextPlayers());

  // Checked on every tick this greeting runs, not just once.
  if (!profiles.isSlotUsed(profiles.currentIndex)) {
    global->configuration.newPlayerFlag = 1;
    global->contextManager->push(newContextNewPlayer());
  } else {
    global->configuration.newPlayerFlag = 0;
  }
}
