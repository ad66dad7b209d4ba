// The resource index: exact keys, optional lookups, duplicates refused, nothing owned.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Kez.h"
#include "engine/ResourceManager.h"
#include "support/TempDir.h"

namespace {
// The index never looks inside a resource, so distinct addresses stand in for them.
KezBase* fake(uintptr_t n) { return reinterpret_cast<KezBase*>(n * 16); }
}  // namespace

TEST(ResourceManager, FindsExactKeysOnly) {
  ResourceManager rm;
  rm.addResource("spaceship:0", fake(1));
  rm.addResource("pop", fake(2));
  rm.addResource("explosion", fake(2));  // one resource under two keys
  EXPECT_EQ(rm.count, 3);
  EXPECT_EQ(rm.find("spaceship:0", true), fake(1));
  EXPECT_EQ(rm.find("pop"), fake(2));
  EXPECT_EQ(rm.find("explosion"), fake(2));
  EXPECT_EQ(rm.find("Spaceship:0", false), nullptr);
  EXPECT_EQ(rm.find("spaceship", false), nullptr);
}

TEST(ResourceManagerDeathTest, MissingRequiredKeyAndDuplicateKeyAreFatal) {
  ResourceManager rm;
  rm.addResource("pop", fake(1));
  EXPECT_EXIT(rm.find("POP", true), ::testing::ExitedWithCode(255),
              "Error: Could not find resource 'POP'.\n Function: ResourceManager::find");
  EXPECT_EXIT(rm.addResource("pop", fake(1)), ::testing::ExitedWithCode(255),
              "Error: Assertion failed.\n Statement: !map.Lookup\\(key,\\(void\\*&\\)result\\)\n Function: "
              "ResourceManager::addResource");
}

namespace {
// In a child: the engine's index logs its size when it is destroyed.
[[noreturn]] void destroyAndCheckLog(const std::string& dir) {
  std::filesystem::current_path(dir);
  new Kez();
  kez->resourceManager->addResource("a", fake(1));
  kez->resourceManager->addResource("b", fake(2));
  delete kez;
  std::string log = readWholeFile(dir + "/Qmxdemo.log");
  std::exit(log.find("ResourceManager::~ResourceManager(): Destroying 2 resources.") != std::string::npos ? 0 : 1);
}
}  // namespace

TEST(ResourceManagerDeathTest, DestructionLogsTheCount) {
  TempDir dir;
  ScopedEnv portable("U3_APP_DATA_PATH", dir.path().c_str());
  EXPECT_EXIT(destroyAndCheckLog(dir.path()), ::testing::ExitedWithCode(0), "");
}
