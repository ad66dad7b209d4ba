/*
 * Shows the profile list over the screen below and edits it in place through Global's profile
 * manager, saving the user files after each change. Each tick first sets whether Add and Delete
 * are allowed from the profile count. It then handles at most one button click, then a mouse press
 * over a name row. rowAt and renderContents share the same 30-unit row layout, so a drawn name and
 * its clickable band line up.
 */
#include "game/frontend/ContextPlayers.h"

#include <cstring>

#include "engine/ContextManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "game/core/Global.h"
#include "game/frontend/ContextNewPlayer.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuToggle.h"

namespace {

constexpr int32_t PLAYERS_TITLE_TEXT = 201;
constexpr int32_t ADD_TEXT = 204;
constexpr int32_t DELETE_TEXT = 205;
constexpr int32_t DONE_TEXT = 7;
constexpr float ROW_HEIGHT = 30.0f;
constexpr float ROW_LEFT = -150.0f;
constexpr float ROW_RIGHT = 150.0f;
constexpr char SELECTION_MARKER[] = "\x01";

MenuButton* newButton(float x, int32_t textId) {
  auto* button = new MenuButton(x, -128.0f, 0.0f, menuText(textId), "");
  button->setValue(128);
  return button;
}

}  // namespace

ContextPlayers::ContextPlayers() {
  bDeleteWhenFinished = 1;
  static_cast<Sound*>(kez->resourceManager->find("pop", true))->playRandomPitch(0.0f, 0.5f);
  append(new MenuToggle(0.0f, 0.0f, 0.0f, menuText(PLAYERS_TITLE_TEXT), 512.0f, 384.0f, true));
  addButton = newButton(-136.0f, ADD_TEXT);
  deleteButton = newButton(0.0f, DELETE_TEXT);
  doneButton = newButton(136.0f, DONE_TEXT);
  append(addButton);
  append(deleteButton);
  append(doneButton);
}

// Example: y = 100 lies in row 1's band (90, 120] and gives 1; y = 151 is above row 0's top and
// gives -1, as do x = 150 and any band at or beyond rows.
int32_t ContextPlayers::rowAt(float x, float y, int32_t rows) {
  if (x < ROW_LEFT || x >= ROW_RIGHT) return -1;
  for (int32_t i = 0; i < rows; ++i)
    if (float(4 - i) * ROW_HEIGHT < y && y <= float(5 - i) * ROW_HEIGHT) return i;
  return -1;
}

std::string ContextPlayers::shownName(int32_t index) {
  const ProfileData& p = global->profiles.getProfile(index);
  // strnlen caps the length at NAME_SIZE - 1, so a name that fills its field without a terminator
  // still stops inside it.
  return std::string(p.name, strnlen(p.name, ProfileData::NAME_SIZE - 1));
}

void ContextPlayers::tickContents(double time, double dt) {
  ProfileManager& profiles = global->profiles;
  // Set before the children tick, so the buttons see this frame's profile count.
  addButton->disabled = profiles.countProfiles() >= MAX_PROFILES_TO_ADD ? 1 : 0;
  deleteButton->disabled = profiles.countProfiles() < 2 ? 1 : 0;
  Context::tickContents(time, dt);

  if (addButton->wasClicked()) {
    global->contextManager->push(new ContextNewPlayer());
    // Add closes this list; the name entry, drawn over whatever lies below it, takes its place.
    bFinished = 1;
  } else if (deleteButton->wasClicked()) {
    // Removes whichever profile is current, with no confirmation.
    profiles.deleteProfile(profiles.currentIndex);
    global->saveUserFiles();
  } else if (doneButton->wasClicked()) {
    bFinished = 1;
  }

  if (menuMousePressed()) {
    const int32_t row = rowAt(mouseWorld.x, mouseWorld.y, profiles.countProfiles());
    if (row >= 0) {
      profiles.setCurrentIndex(row);
      global->saveUserFiles();
    }
  }
}

void ContextPlayers::renderContents() {
  if (auto* below = dynamic_cast<Context*>(prev)) below->renderContext();
  Context::renderContents();
  const ProfileManager& profiles = global->profiles;
  FontQuad* font = menuFont("fontMedium");
  for (int32_t i = 0; i < profiles.countProfiles(); ++i) {
    // Row i is centred at (4.5 - i) x 30, the middle of its rowAt band: row 0 at 135, row 1 at
    // 105.
    const float y = (float(4 - i) + 0.5f) * ROW_HEIGHT;
    const bool current = i == profiles.currentIndex;
    font->drawTextAt(ROW_LEFT, y, 0.0f, current ? 0xFFFFFFFF : MENU_IDLE_COLOUR, FontQuad::CENTER_Y,
                     shownName(i).c_str());
    // The marker sits at x -160, just left of the names, which start at -150.
    if (current)
      font->drawTextAt(-160.0f, y, 0.0f, 0xFFFFFFFF, FontQuad::CENTER_X | FontQuad::CENTER_Y, SELECTION_MARKER);
  }
}
