/*
 * Edits three configuration fields in place through widgets bound to their addresses: the
 * connection type, the maximum players and the country. The type sets the player limit, so the
 * constructor applies it once, and each tick applies it again after a click on the type widget.
 * Next finishes this page and pushes the country map.
 */
#include "game/frontend/ContextNetConfig.h"

#include "engine/ContextManager.h"
#include "game/core/Global.h"
#include "game/frontend/ContextCountryMap.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuCountry.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/MenuValue.h"
#include "game/frontend/WizardPages.h"
#include "game/frontend/FrontendCommon.h"

namespace {
constexpr int32_t NET_CONFIG_TEXT_TITLE = 164;
constexpr int32_t TEXT_CONNECTION = 165;   // and its help, 166
constexpr int32_t TEXT_MAX_PLAYERS = 167;  // and its help, 168
constexpr int32_t TEXT_FIRST_CONNECTION_TYPE = 37;
}  // namespace

ContextNetConfig::ContextNetConfig() {
  setUpWizardPage(this);
  Configuration& c = global->configuration;
  addPageTitle(this, menuText(NET_CONFIG_TEXT_TITLE));
  connectionWidget = new MenuValue(0.0f, 100.0f, 0.0f, menuText(TEXT_CONNECTION), menuText(TEXT_CONNECTION + 1),
                                   &c.connectionType, 0, CONNECTION_TYPES - 1, TEXT_FIRST_CONNECTION_TYPE);
  append(connectionWidget);
  // The widget is built with the largest limit in the table and then narrowed by
  // applyConnectionType. That call must come after this line because it writes through
  // maxPlayersWidget.
  maxPlayersWidget = new MenuNumber(0.0f, 50.0f, 0.0f, menuText(TEXT_MAX_PLAYERS), menuText(TEXT_MAX_PLAYERS + 1),
                                    &c.maxPlayers, MIN_PLAYERS, MAX_PLAYERS[CONNECTION_TYPES - 1], 1);
  append(maxPlayersWidget);
  applyConnectionType();
  append(new MenuCountry(128.0f, -50.0f, 0.0f, menuText(TEXT_COUNTRY), menuText(TEXT_COUNTRY + 1), &c.countryIndex));
  addCancelButton(this);
  nextButton = addNextButton(this, TEXT_NEXT);
  assignMenuHotkeys(this);
}

void ContextNetConfig::applyConnectionType() {
  Configuration& c = global->configuration;
  // A stored type outside 0 to 3, say 7, becomes 3 here, which is T1/LAN with 4 players.
  c.connectionType = clampToRange(c.connectionType, 0, CONNECTION_TYPES - 1);
  const int32_t most = MAX_PLAYERS[c.connectionType];
  c.maxPlayers = most;
  maxPlayersWidget->maximum = most;
}

void ContextNetConfig::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  // Only a click on the type widget resets the maximum; changing the players widget alone keeps
  // the number chosen there.
  if (connectionWidget->wasClicked()) applyConnectionType();
  if (nextButton->wasClicked()) {
    bFinished = 1;
    global->contextManager->push(new ContextCountryMap());
  }
}
