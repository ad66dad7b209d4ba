#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class HeadlessGame;
class MovementDriver;
class NetRole;

// `gamedrive motion SCRIPT`: movement drivers and their movements made by the
// server of a headless game, configured by their remote calls, run on both
// roles. One command per line; `#` starts a comment:
//
//   driver NAME X Y                          a driver at (X, Y), angle 0, weight 0
//   bezier NAME rate|speed V X Y TX TY ...   a Bezier movement, one point and tangent per four numbers
//   target NAME rate|speed V X Y             a straight movement to (X, Y)
//   orbit NAME rate|speed V CX CY SWEEP cw|ccw   a turn about (CX, CY)
//   spin NAME HEADING SPEED                  a spin from HEADING at SPEED radians per second
//   loop NAME 0|1                            replay the finished movements or not
//   run SECONDS                              frames of 0.015 s of game time
//
// `rate` makes V progress per second, `speed` world units per second. After
// each `run` every driver is printed, the server's first, then the client's,
// in the order they were made: "S|C NAME X Y ANGLE QUEUED" (world position
// and angle with three decimals, the movements left in the queue).
class MotionScript {
 public:
  explicit MotionScript(HeadlessGame& game) : game_(game) {}

  // Runs every line; false at the first one that fails (see error()).
  bool run(std::istream& in);
  // One line; false with error() set when it is not a valid command.
  bool command(const std::string& line);
  // "line N: what went wrong".
  const std::string& error() const { return error_; }

 private:
  struct Named {
    std::string name;
    int32_t id;
  };
  bool fail(const std::string& why);
  MovementDriver* driverOn(NetRole* role, const std::string& name);
  void print();

  HeadlessGame& game_;
  std::vector<Named> drivers_;
  int line_ = 0;
  std::string error_;
};
