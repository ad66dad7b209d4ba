// gamedrive: runs parts of a game without a player, server and client in one
// process on a driven clock, and prints what each role has.
//   gamedrive motion SCRIPT    movement drivers and movements (see MotionScript.h)
// Exit status: 0 when every command ran, 1 when one failed, 2 for a wrong
// command line.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "HeadlessGame.h"
#include "MotionScript.h"

namespace {
int usage() {
  std::fprintf(stderr, "usage: gamedrive motion SCRIPT\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "motion") != 0) return usage();
  std::ifstream script(argv[2]);
  if (!script) {
    std::fprintf(stderr, "gamedrive: cannot read '%s'\n", argv[2]);
    return 1;
  }
  HeadlessGame game;
  if (!game.start()) {
    std::fprintf(stderr, "gamedrive: %s\n", game.lastError().c_str());
    return 1;
  }
  MotionScript motion(game);
  if (!motion.run(script)) {
    std::fprintf(stderr, "gamedrive: %s: %s\n", argv[2], motion.error().c_str());
    return 1;
  }
  return 0;
}
