// gamedrive: runs parts of a game without a player and prints what each role has.
//   gamedrive motion SCRIPT    movement drivers and movements, server and
//                              client in one process on a driven clock (see MotionScript.h)
//   gamedrive host ...         one end of a local-network game on a real
//   gamedrive join ...         socket (see NetworkSession.h)
//   gamedrive solo ...         a local game from its start on a driven clock
//                              (see SoloSession.h)
//   gamedrive --help           the usage, on stdout
// Exit status: 0 when the run went as asked, 1 when it failed (a command of
// the script, a join never accepted or cut off, a solo run stopped before
// its end), 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "MotionScript.h"
#include "NetworkSession.h"
#include "SoloSession.h"

namespace {
// The usage on `to`; `status` returned.
int usage(std::FILE* to = stderr, int status = 2) {
  std::fprintf(to,
               "usage: gamedrive motion SCRIPT\n"
               "       gamedrive host --bind ADDR:PORT [--port-file FILE] [--max-players N] [--name NAME] "
               "[--seconds S] [--end-after-leaves L] [--instant-kill] [--game-over]\n"
               "       gamedrive join --server ADDR:PORT --name NAME [--bind ADDR] [--seconds S] "
               "[--accept-within W] [--input KEY@FROM-TO,...] [--skip-story]\n"
               "       gamedrive solo [--players 1|2] [--name NAME] [--skill N] [--from-stage N] "
               "[--until-stage N] [--instant-kill] [--hold]\n");
  return status;
}

int motion(const char* path) {
  std::ifstream script(path);
  if (!script) {
    std::fprintf(stderr, "gamedrive: cannot read '%s'\n", path);
    return 1;
  }
  HeadlessGame game;
  if (!game.start()) {
    std::fprintf(stderr, "gamedrive: %s\n", game.lastError().c_str());
    return 1;
  }
  MotionScript run(game);
  if (!run.run(script)) {
    std::fprintf(stderr, "gamedrive: %s: %s\n", path, run.error().c_str());
    return 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "--help") return argc == 2 ? usage(stdout, 0) : usage();
  if (command == "motion") return argc == 3 ? motion(argv[2]) : usage();
  if (command == "solo") {
    SoloSession solo;
    if (!solo.parse(std::vector<std::string>(argv + 2, argv + argc))) {
      std::fprintf(stderr, "gamedrive: %s\n", solo.error().c_str());
      return usage();
    }
    return solo.run();
  }
  if (command != "host" && command != "join") return usage();
  NetworkSession session;
  if (!session.parse(command == "host", std::vector<std::string>(argv + 2, argv + argc))) {
    std::fprintf(stderr, "gamedrive: %s\n", session.error().c_str());
    return usage();
  }
  return session.run();
}
