#pragma once
// Helpers of the fuzz targets that run whole games (headless roles on a
// driven clock): the same draws at the start of every game, and a game made
// afresh now and then.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "FuzzSupport.h"

#include "engine/KezRand.h"
#include "game/core/Global.h"

namespace fuzzgame {

// The start of such a target: the game's application object reads and writes
// the player's files, in a fresh folder of the target's own; the game runs
// with its engine and the build's stand-in data, as on a player's machine,
// since a message may make any kind of object, screens among them; with
// QMX_WRITE_SEEDS naming a folder, `writeSeeds` fills it and the program ends.
inline void prepare(void (*writeSeeds)(const char* folder)) {
  fuzzsupport::useFreshUserDataFolder();
  const char* seeds = std::getenv("QMX_WRITE_SEEDS");
  const std::string seedFolder = seeds ? std::filesystem::absolute(seeds).string() : std::string();
  if (::chdir(QMX_FUZZ_DATA_DIR) != 0) std::abort();
  if (seeds) {
    writeSeeds(seedFolder.c_str());
    std::exit(0);
  }
}

// Every game starts from the same draws of the C generator, so its objects
// get the same network ids and the seed inputs keep naming them. The
// application object (whose player's files draw numbers as they load) is
// made once, before the draws start again.
inline void sameDraws(uint32_t seed) {
  if (!global) global = new Global();
  kezSrand(seed);
}

// The game that the inputs run in: a fresh one after `limit` inputs, so what
// earlier inputs did does not pile up.
template <class Game>
Game& recycled(int limit) {
  static std::unique_ptr<Game> game;
  static int uses = 0;
  if (!game || ++uses > limit) {
    game.reset();
    game = std::make_unique<Game>();
    uses = 0;
  }
  return *game;
}

}  // namespace fuzzgame
