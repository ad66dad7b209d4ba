// The configuration record file (Qmxdemo.hst): any bytes, of any length, are
// taken over the record and repaired; what comes out holds only values the
// options allow, and reading it again repairs nothing and changes no byte.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "game/records/Configuration.h"

namespace {
using fuzzsupport::check;
Configuration* record = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::useFreshUserDataFolder();
  record = new Configuration();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Configuration& c = *record;
  c.readImage(data, size);
  c.repairs.takePending();
  check(c.detail >= 0 && c.detail <= 1 && c.screenResolution >= 0 && c.screenResolution <= 3);
  check(c.maxFps >= 25 && c.maxFps <= 400 && c.soundVolume >= 0 && c.soundVolume <= 24);
  check(c.fullScreen <= 1 && c.newPlayerFlag <= 1 && c.countryIndex >= 0 && c.countryIndex <= 239);
  for (int32_t k : c.keys) check(k >= 0 && k < Configuration::KEY_CODE_COUNT);
  check(std::isfinite(c.mapPosition.x) && std::isfinite(c.mapPosition.y) && std::isfinite(c.mapPosition.z));
  check(std::memchr(c.gameKeyword, 0, sizeof c.gameKeyword) && std::memchr(c.tag, 0, sizeof c.tag));
  for (const HighScoreEntry& e : c.hallOfFame)
    check(e.difficulty >= 0 && e.difficulty <= 2 && e.stage >= 0 && std::memchr(e.name, 0, sizeof e.name));
  for (int i = 1; i < Configuration::HALL_OF_FAME_SIZE; ++i) check(c.hallOfFame[i].score <= c.hallOfFame[i - 1].score);
  uint8_t first[Configuration::IMAGE_SIZE], second[Configuration::IMAGE_SIZE];
  c.writeImage(first);
  c.readImage(first, sizeof first);
  check(c.repairs.takePending().empty());
  c.writeImage(second);
  check(std::memcmp(first, second, sizeof first) == 0);
  return 0;
}
