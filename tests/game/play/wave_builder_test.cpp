// The controller's way to the wave scripts: the waves' layer installs its
// builder when the program loads, and a program without one stops with a
// clear error at the first wave instead of running on without enemies.
#include <gtest/gtest.h>

#include "game/play/WaveBuilder.h"

TEST(WaveBuilder, TheWaveScriptsAreInstalledWhenTheProgramLoads) {
  ASSERT_NE(WaveBuilder::installed, nullptr);
  EXPECT_EQ(&WaveBuilder::get(), WaveBuilder::installed);
}

TEST(WaveBuilderDeathTest, AskingWithNoneInstalledIsFatal) {
  EXPECT_EXIT(
      {
        WaveBuilder::installed = nullptr;
        WaveBuilder::get();
      },
      ::testing::ExitedWithCode(255), "Error: No wave scripts are installed\\.");
}
