// The profiles image (the body of Qmxdemo.pro once its signature checked):
// any 2312 bytes (shorter inputs are padded with zeros) are repaired into
// profiles the screens can show, and reading the result again repairs nothing
// and changes no byte.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "game/records/Configuration.h"
#include "game/records/ProfileManager.h"

namespace {
using fuzzsupport::check;
Configuration* configuration = nullptr;
ProfileManager* profiles = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::useFreshUserDataFolder();
  configuration = new Configuration();
  profiles = new ProfileManager(*configuration);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t image[ProfileManager::IMAGE_SIZE] = {};
  std::memcpy(image, data, size < sizeof image ? size : sizeof image);
  ProfileManager& m = *profiles;
  m.readImage(image);
  m.repairs.takePending();
  check(m.currentIndex >= 0 && m.currentIndex < ProfileManager::PROFILE_COUNT);
  check(m.lastHallOfFameRank >= -1 && m.lastHallOfFameRank < Configuration::HALL_OF_FAME_SIZE);
  check(m.countProfiles() <= ProfileManager::PROFILE_COUNT);
  for (const ProfileData& p : m.profiles) {
    check(std::memchr(p.name, 0, sizeof p.name) != nullptr);
    check(p.skillLevel >= 0 && p.skillLevel <= 2 && p.savedLives >= 0 && p.savedWeaponLevel >= 0);
    for (uint8_t f : p.unlocked) check(f <= 1);
    check(p.hasSavegame[0] <= 1 && p.hasSavegame[1] <= 1);
  }
  // What the game does with a loaded table: enter a score for the current profile.
  m.addHallOfFameEntry(int(size % 100000) * 10, 3, 1, size & 1);
  uint8_t first[ProfileManager::IMAGE_SIZE], second[ProfileManager::IMAGE_SIZE];
  m.writeImage(first);
  m.readImage(first);
  check(m.repairs.takePending().empty());
  m.writeImage(second);
  check(std::memcmp(first, second, sizeof first) == 0);
  return 0;
}
