#pragma once
#include <cstdint>

#include "engine/Context.h"

class MenuButton;
class MenuNumber;
class MenuValue;

// The network wizard's third page: how the computer reaches the internet,
// which bounds the players a game hosted here may take, and the player's
// country. Next goes on to the country map.
class ContextNetConfig : public Context {
 public:
  static constexpr int32_t CONNECTION_TYPES = 4;
  // Maximum players by connection type: Dial-up (56k), ISDN, Cable/ADSL, T1/LAN.
  static constexpr int32_t MAX_PLAYERS[CONNECTION_TYPES] = {2, 2, 3, 4};
  static constexpr int32_t MIN_PLAYERS = 2;

  // Builds the page and applies the stored connection type once, so opening
  // the page resets the maximum players to the type's value.
  ContextNetConfig();

  void tickContents(double time, double dt) override;

  // The configuration's maximum players and the widget's upper limit become
  // the table value of the connection type (held to 0-3 first).
  void applyConnectionType();

  MenuButton* nextButton = nullptr;
  MenuValue* connectionWidget = nullptr;
  MenuNumber* maxPlayersWidget = nullptr;
};
