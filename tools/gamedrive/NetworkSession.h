#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/net/NetAddress.h"

class HeadlessGame;
class NetRole;

// `gamedrive host` and `gamedrive join`: one end of a local-network game
// (game type 2) on a real UDP socket, headless, with the current folder's
// data and the game's log, paced by the wall clock so that separate
// processes play together.
//
//   host --bind ADDR:PORT [--port-file FILE] [--max-players N] [--name NAME] [--seconds S]
//        [--end-after-leaves L] [--instant-kill] [--game-over]
//   join --server ADDR:PORT --name NAME [--bind ADDR] [--seconds S] [--accept-within W]
//        [--input KEY@FROM-TO,...] [--skip-story]
//
// A host listens (port 0 picks one, written to FILE) for up to N players (1
// to 4, default 4); with --name its own player joins through a client in the
// same process; with L, the host ends early once L joins from other machines
// have come and every one of them has left again. A join asks the server until it is accepted, for at most W
// seconds (default S: a busy machine may need longer); KEY (left,
// right, up, down, fire, missile or escape) is held from FROM to TO seconds
// after the acceptance. With --skip-story the join skips every scene of
// the story breaks as a player would: fire is pressed for one frame and let
// go the next (even when --input holds it) for as long as a scene is on its
// screen. Both run S seconds (default 10) from listening or
// being accepted; SIGINT or SIGTERM ends the run sooner, with the same last
// lines.
//
// After every network tick of each role: "ROLE tick N objects K ids H" (ROLE
// S for the server, C for a client; K registered objects; H the 16 hex digits
// of FNV-1a 64 over the lines "ID CLASSNAME\n" of every registered object by
// ascending id), then "ROLE ship NAME X Y STATE" per ship (the position as the
// server computes it, two decimals; the timed state) and "ROLE weapon NAME
// TYPE LEVEL" (the type of the ship's weapon, 7 for none, and its level as
// this role holds it). At the end "ROLE final
// objects K ids H" per role. After each wave start "ROLE wave STAGE K H" as
// `gamedrive solo` prints it; with --instant-kill the host destroys each
// enemy as it comes into play, as if player 1 had shot it; with --game-over,
// once a player from another machine plays (no story break showing) every
// player loses the last life and the game goes to its game over. Exit status 0 after a normal run, 1 when a join
// was never accepted or lost its server (with a line saying when), 2 for a
// wrong command line.
class NetworkSession {
 public:
  // Reads the command's options (argv after "host" or "join"); false with
  // error() set when they are not valid.
  bool parse(bool host, const std::vector<std::string>& args);
  // Runs the session; the exit status.
  int run();
  const std::string& error() const { return error_; }

  // The trace lines of one role after a network tick.
  static void printTick(HeadlessGame& game, NetRole* role);
  static void printFinal(HeadlessGame& game, NetRole* role);

 private:
  struct HeldKey {
    int code;
    double from, to;
  };
  bool fail(const std::string& why);
  bool parseInput(const std::string& list);
  // Whether a client of the game shows a scene of a story break.
  static bool storyShowing(HeadlessGame& game);
  int runHost(HeadlessGame& game);
  int runJoin(HeadlessGame& game);
  // Frames paced by the wall clock until `seconds` of game time have passed
  // or `done` answers true; with keys, they are held by the schedule from
  // `keysFrom` on.
  // Runs frames in real time for `seconds`, or until `done` says so.
  void runFor(HeadlessGame& game, double seconds, double keysFrom, const std::function<bool()>& done = nullptr);

  bool host_ = true;
  NetAddress bind_;
  NetAddress server_;
  std::string portFile_;
  std::string name_;
  int maxPlayers_ = 4;
  int endAfterLeaves_ = 0;
  bool instantKill_ = false;
  bool gameOver_ = false;
  double seconds_ = 10.0;
  // How long a join asks before it gives up; below 0, as long as the run.
  double acceptWithin_ = -1.0;
  std::vector<HeldKey> keys_;
  bool skipStory_ = false;
  // Fire was held by the skipping in the frame before.
  bool tappedFire_ = false;
  std::string error_;
};
