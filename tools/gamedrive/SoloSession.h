#pragma once
#include <cstdint>
#include <string>
#include <vector>

class GameController;
class HeadlessGame;
class NetRole;

// `gamedrive solo`: a local game (game type 0; with two players type 1, the
// second client as the second local player) in one process on a driven clock:
// every frame advances the game by exactly 0.015 s, without waiting. The
// game's user data folder holds the profiles: the profile NAME (default
// "Tester") is created when missing and made current, with the skill level
// when one is given.
//
//   solo [--players 1|2] [--name NAME] [--skill N] [--from-stage N]
//        [--until-stage N] [--instant-kill] [--hold]
//
// --from-stage starts at that stage as a restored wave save would (the save
// is written to the profile first; one player only); --until-stage stops after the results of
// the wave that makes that stage (otherwise the run ends with the game);
// --instant-kill destroys each enemy as it comes into play, as if player 1
// had shot it down; --hold prints "held" when the run is over and then waits
// to be killed, without saving anything (what the player's files hold then,
// the game wrote as it went). The network layer's lines are printed as "log LINE".
// After each wave start every role prints "ROLE wave STAGE K H" (ROLE S, C or
// C2; K the objects registered in that wave start; H the 16 hex digits of
// FNV-1a 64 over their lines "ID CLASSNAME\n" by ascending id). The server
// prints "S state STAGE STATE" for each state its sequencer enters and
// "ROLE story TYPE" for each story break a role opens.
// Exit status 0 when the run reached --until-stage or the mission was won
// and ended; otherwise 1 with a line saying where the run
// stopped and why (game over, another quit reason, the time limit).
class SoloSession {
 public:
  // Reads the options (argv after "solo"); false with error() set when they
  // are not valid.
  bool parse(const std::vector<std::string>& args);
  int run();
  const std::string& error() const { return error_; }

  // The wave lines of every role of `game` from now on (until stopWaveLines).
  static void printWaveLines(HeadlessGame& game);
  static void stopWaveLines();

  // How far a run got, as the server's sequencer saw it.
  struct Progress {
    int stage = 0;
    int state = 0;
    bool missionWon = false;    // the mission-won state was entered
    bool reachedUntil = false;  // the results of --until-stage's wave came
    int quitReason = 0;         // the first role's quit reason, 0 for none
    double seconds = 0.0;       // game time played
  };
  // Empty when the run ended as asked (its --until-stage reached, or with no
  // such stage the mission won and ended); otherwise the line that says where
  // and why it stopped. `untilStage` is -1 when none was asked.
  static std::string stoppedEarly(const Progress& p, int untilStage);

 private:
  bool fail(const std::string& why);
  // The profile NAME, current, with the skill and the start's saved game.
  void prepareProfile();

  int players_ = 1;
  std::string name_ = "Tester";
  int skill_ = -1;
  int fromStage_ = -1;
  int untilStage_ = -1;
  bool instantKill_ = false;
  bool hold_ = false;
  std::string error_;
};
