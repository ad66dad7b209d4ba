// The one table of message keys: every key is a registered remote-call name,
// each is handed out once, and the spare ones follow the used ones.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/RuntimeClassManager.h"
#include "game/weapons/MessageKeys.h"

TEST(MessageKeys, EveryKeyIsARegisteredMessageNameHandedOutOnce) {
  RuntimeClassManager* registry = RuntimeClassManager::getInstance();
  registry->finalize();
  const char* used[] = {
      MessageKeys::BULLET_HIT,
      MessageKeys::BULLET_HIT_AT,
      MessageKeys::BULLET_ARC_LAUNCH,
      MessageKeys::BULLET_ARC_SET_ACTIVE,
      MessageKeys::BULLET_ARC_SET_TARGET,
      MessageKeys::BULLET_ARC_HIT_AT,
      MessageKeys::BULLET_DEFAULT_LAUNCH,
      MessageKeys::BULLET_DEFAULT_HIT_AT,
      MessageKeys::BULLET_FORK_LAUNCH,
      MessageKeys::BULLET_NEUTRON_LAUNCH,
      MessageKeys::BULLET_NEUTRON_HIT_AT,
      MessageKeys::BULLET_LASER_LAUNCH,
      MessageKeys::BULLET_LASER_SHOW_PULSE,
      MessageKeys::BULLET_GATLING_BASE_LAUNCH,
      MessageKeys::BULLET_GATLING_BASE_SET_CUT_DISTANCE,
      MessageKeys::BULLET_THICK_LASER_HIT_AT,
      MessageKeys::BULLET_TAPER_BEAM_LAUNCH,
      MessageKeys::BULLET_ZIG_ZAG_LAUNCH,
      MessageKeys::BULLET_PURPLE_BOLT_LAUNCH,
  };
  std::set<std::string> seen;
  std::string previous;
  auto check = [&](const char* key) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(seen.insert(key).second);
    const ClassInfo* info = nullptr;
    for (const ClassInfo* c : registry->classArray)
      if (c->name == key) info = c;
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->parentClass, nullptr);
    EXPECT_EQ(info->parentClass->name, "RPC");
    // Handed out in byte order: the used keys first, then the spare ones.
    EXPECT_LT(previous, std::string(key));
    previous = key;
  };
  for (const char* key : used) check(key);
  for (const char* key : MessageKeys::SPARE_KEYS) check(key);
  EXPECT_EQ(seen.size(), 38u);
}
