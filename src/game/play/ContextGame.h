#pragma once
#include <cstdint>
#include <string>

#include "engine/Context.h"
#include "game/core/ProgressBar.h"
#include "game/widgets/MessageDisplay.h"

class FontQuad;
class GameDisplaySource;
class PlayerInfo;

// The heads-up display of a running game, drawn over the world: the local
// player's panel with the animated score and the weapon heat gauge, the
// counter panel (lives, missiles, weapon level, food), the boss bar on the
// last wave of a planet, the stack of bonus notices, the scoreboard of every
// player in network games, five message slots for the sequencer's
// announcements and, in debug mode, three lines of the game's progress.
//
// Everything shown is read from the local player's PlayerInfo and ship, the
// root and the active network role, and through a GameDisplaySource from the
// sequencer and the weapon. The server's own copy stays silent. In a game of
// two players at one computer the second client's display (its role's
// bSecondLocalPlayer set) shows its panels mirrored at the right edge, and
// only the first display draws the boss bar and the message slots.
//
// Registered; the factory makes a complete display. It needs the fonts and
// the sprite sheets "hud" and "progressBoss".
class ContextGame : public Context {
  KEZ_DECLARE_CLASS(ContextGame)
 public:
  // The notices on show at once, and the space between them.
  static constexpr int MAX_NOTICES_SHOWN = 5;
  static constexpr float NOTICE_SPACING = 30.0f;
  // Seconds the oldest notice stays before the list scrolls, and units per second.
  static constexpr double NOTICE_HOLD = 1.0;
  static constexpr double NOTICE_SCROLL_RATE = 30.0;
  // Seconds the shown score takes to reach a new score.
  static constexpr double SCORE_EASING = 1.25;
  // Scoreboard columns, and the seconds each shows.
  enum Column { COLUMN_SCORE, COLUMN_LIVES, COLUMN_PING };
  // Heat charges above which the beep is armed, and below which it sounds.
  static constexpr float OVERHEAT_REARM = 0.3f;
  static constexpr float OVERHEAT_BEEP = 0.15f;

  ContextGame();
  ~ContextGame() override;

  void tickContents(double time, double dt) override;
  void renderContents() override;

  // The message slot of a messenger number (1, 2, 3, 8 or 9), or null for
  // any other number: the caller logs and drops the message.
  MessageDisplay* messenger(int32_t number);
  // The display of the role that runs (its game controller's), or null.
  static ContextGame* current();
  // The value shown for the score (never more than the real score).
  int64_t shownScoreValue(int32_t realScore) const;
  // A player's name as the scoreboard shows it: cut to its first half and
  // "..." when wider than the name column; the cut falls between symbols,
  // never inside an escape.
  static std::string scoreboardName(FontQuad* font, const std::string& name);

  MessageDisplay message1;
  MessageDisplay message2;
  MessageDisplay message3;
  MessageDisplay message8;
  MessageDisplay message9;
  // The bonus notices (HUD), oldest first.
  KezBase bonusList;
  int32_t scoreboardColumn = COLUMN_SCORE;
  // The animated score, eased in double precision (a float cannot hold
  // every score) along the quadratic curve from its start to its target.
  double shownScore = 0.0;
  double shownScoreStart = 0.0;
  double shownScoreTarget = 0.0;
  double shownScoreProgress = 0.0;
  float bonusScroll = 0.0f;
  ProgressBar heatGauge;
  ProgressBar bossBar;
  uint8_t overheatArmed = 1;
  // Where the display reads the sequencer's and the weapon's values; not owned.
  GameDisplaySource* source;

 private:
  // The local player, or null (also on the server, whose display is silent).
  PlayerInfo* localPlayer() const;
  void placeNotices(double time, double dt, float side);
  void easeScore(int32_t score, double dt);
  void drawScoreboard(PlayerInfo* first, int32_t count);
  void drawDebugLines();
};
