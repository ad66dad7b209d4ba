// The resource index: exact keys, optional lookups, duplicates refused, nothing owned.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezBase.h"
#include "engine/ResourceManager.h"
#include "support/TempDir.h"

namespace {
// The index never looks inside a resource; distinct addresses stand in where the
// resource itself does not matter.
KezBase* fake(uintptr_t n) { return reinterpret_cast<KezBase*>(n * 16); }
}  // namespace

TEST(ResourceManager, FindsExactKeysAndOwnsNothing) {
  KezBase root;
  auto* ship = new KezBase();
  auto* pop = new KezBase();
  root.addChild(ship);
  root.addChild(pop);
  {
    ResourceManager rm;
    EXPECT_EQ(rm.getClassInfo()->name, "ResourceManager");
    rm.addResource("spaceship:0", ship);
    rm.addResource("pop", pop);
    rm.addResource("explosion", pop);  // one resource under two keys
    EXPECT_EQ(rm.count, 3);
    EXPECT_EQ(rm.find("spaceship:0", true), ship);
    EXPECT_EQ(rm.find("pop"), pop);
    EXPECT_EQ(rm.find("explosion"), pop);
    EXPECT_EQ(rm.find("Spaceship:0", false), nullptr);
    EXPECT_EQ(rm.find("spaceship", false), nullptr);
  }
  // The resources belong to their root and outlive the index.
  EXPECT_EQ(root.count(), 2u);
  EXPECT_EQ(root.childAt(0), static_cast<BasicLink*>(ship));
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

// A key it does not hold goes to the on-demand loader once: what the loader
// registers under that key is found (and found again without asking), a key
// it does not register stays missing, and a lookup from inside the loader
// does not call it again.
TEST(ResourceManager, AMissingKeyAsksTheOnDemandLoaderOnce) {
  ResourceManager rm;
  std::vector<std::string> asked;
  rm.loadOnDemand = [&](const std::string& key) {
    asked.push_back(key);
    EXPECT_EQ(rm.find("inner", false), nullptr);
    if (key == "pop") {
      rm.addResource("pop", fake(1));
      return true;
    }
    if (key == "wrong") {
      rm.addResource("other", fake(2));
      return true;
    }
    return false;
  };
  EXPECT_EQ(rm.find("pop"), fake(1));
  EXPECT_EQ(rm.find("pop"), fake(1));
  EXPECT_EQ(rm.find("absent", false), nullptr);
  EXPECT_EQ(rm.find("wrong", false), nullptr);
  EXPECT_EQ(rm.find("other"), fake(2));
  EXPECT_EQ(asked, (std::vector<std::string>{"pop", "absent", "wrong"}));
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
