// The application's start: the start-up screens pushed so that they run in
// order (with the error report after a crash), and damaged player files told
// of once, before the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ContextManager.h"
#include "game/core/Global.h"
#include "game/frontend/ContextAutoConfigure.h"
#include "game/frontend/ContextDialog.h"
#include "game/frontend/ContextErrorReport.h"
#include "game/frontend/ContextIntro.h"
#include "game/frontend/ContextIntroStory.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/startup/Loader.h"
#include "game/widgets/TextLabel.h"
#include "platform/PlatformFile.h"
#include "support/GameHarness.h"

namespace {
// What a screen of the start-up is.
std::string screenName(Context* c) {
  if (dynamic_cast<Loader*>(c)) return "loading";
  if (dynamic_cast<ContextAutoConfigure*>(c)) return "self-test";
  if (dynamic_cast<ContextErrorReport*>(c)) return "error report";
  if (dynamic_cast<ContextIntro*>(c)) return "logo";
  if (dynamic_cast<ContextIntroStory*>(c)) return "story";
  if (dynamic_cast<ContextDialog*>(c)) return "message";
  if (c == global->mainMenu) return "main menu";
  return "other";
}
// A start in English: no language question waits.
GameHarness::Options inEnglish() {
  GameHarness::Options options;
  options.extraSettings = "defaultLanguage=0\r\n";
  return options;
}
}  // namespace

TEST(Startup, ScreensRunSelfTestErrorReportAfterACrashLogoStoryMainMenu) {
  for (bool crashed : {false, true}) {
    SCOPED_TRACE(crashed ? "after a crash" : "no crash");
    GameHarness game(inEnglish());
    if (crashed) std::ofstream(game.userFile("crash.Qmxdemo.log")) << "the log of a crashed run\n";
    game.start();
    global->profiles.createProfile("Tester");  // the main menu asks for no name
    ASSERT_TRUE(game.runUntil([] { return global->mainMenu != nullptr; }, 300));
    EXPECT_NE(game.logText().find("Global::initPostLoader(): Global initialization complete at t="), std::string::npos);
    std::vector<std::string> stack;  // from the top down
    for (BasicLink* l = game.screens()->lastChild; l; l = l->prev) stack.push_back(screenName(static_cast<Context*>(l)));
    std::vector<std::string> expected = {"self-test", "logo", "story", "main menu", "loading"};
    if (crashed) expected.insert(expected.begin() + 1, "error report");
    EXPECT_EQ(stack, expected);
    EXPECT_NE(global->menuBackground, nullptr);
    EXPECT_NE(global->menuForeground, nullptr);
    EXPECT_NE(global->confirmationScreen, nullptr);

    // Each start-up screen runs in turn (the logo and the story skipped by a
    // click as soon as they show) and the main menu stays.
    std::vector<std::string> shown;
    for (int i = 0; i < 24; ++i) {
      game.runFrames(1);
      std::string top = screenName(game.screens()->getTop());
      if (shown.empty() || shown.back() != top) {
        shown.push_back(top);
        if (top == "logo" || top == "story") game.mouseClick(game.frame(), 0);
      }
      // The error report waits for the player: it is left at once here.
      if (top == "error report") game.screens()->getTop()->bFinished = 1;
    }
    expected.pop_back();
    EXPECT_EQ(shown, expected);
  }
}

// The error report is built at the start but waits under the self-test: a
// program closed before it showed keeps the crash files for the next start.
TEST(Startup, ACrashLogSurvivesAStartClosedBeforeTheErrorReportShows) {
  GameHarness game(inEnglish());
  std::filesystem::create_directories(game.userFile(""));
  std::ofstream(game.userFile("crash.Qmxdemo.log")) << "the log of a crashed run\n";
  std::ofstream(game.userFile("crash.Qmxdemo.jpg")) << "its picture";
  game.start();
  ASSERT_TRUE(game.runUntil([] { return global->mainMenu != nullptr; }, 300));
  ASSERT_EQ(screenName(game.screens()->getTop()), "self-test");
  ASSERT_EQ(screenName(static_cast<Context*>(game.screens()->getTop()->prev)), "error report");
  game.close();
  EXPECT_EQ(readWholeFile(game.userFile("crash.Qmxdemo.log")), "the log of a crashed run\n");
  EXPECT_EQ(readWholeFile(game.userFile("crash.Qmxdemo.jpg")), "its picture");
  EXPECT_TRUE(crashReportExists());
}

// Damaged player files found while loading are told once in one message
// box, after the story and before the main menu; the kept files are named.
TEST(Startup, DamagedPlayerFilesAreToldInAMessageBeforeTheMainMenu) {
  GameHarness game(inEnglish());
  std::filesystem::create_directories(game.userFile(""));
  std::ofstream(game.userFile("Qmxdemo.pro")) << "not a profiles file";
  std::ofstream(game.userFile("Qmxdemo.hst")) << "Alice";
  game.start();
  ASSERT_TRUE(game.runUntil([] { return global->mainMenu != nullptr; }, 300));
  std::vector<std::string> stack;
  for (BasicLink* l = game.screens()->lastChild; l; l = l->prev) stack.push_back(screenName(static_cast<Context*>(l)));
  EXPECT_EQ(stack, (std::vector<std::string>{"self-test", "logo", "story", "message", "main menu", "loading"}));
  ContextDialog* box = nullptr;
  for (BasicLink* l = game.screens()->lastChild; l && !box; l = l->prev) box = dynamic_cast<ContextDialog*>(l);
  ASSERT_NE(box, nullptr);
  std::vector<std::string> lines;
  for (KezBase* k = box->firstKezChild(); k; k = k->nextKezSibling())
    if (auto* label = dynamic_cast<TextLabel*>(k)) lines.push_back(label->text);
  EXPECT_EQ(lines, (std::vector<std::string>{"The players could not be read", "and were started afresh.",
                                             "The damaged file is kept as Qmxdemo.pro.damaged",
                                             "in the user data folder.", "", "The options and hall of fame could not be read",
                                             "and were started afresh.",
                                             "The damaged file is kept as Qmxdemo.hst.damaged",
                                             "in the user data folder."}));
  EXPECT_TRUE(game.logHas("Configuration::load(): Qmxdemo.hst: The file is 5 bytes long, not 932. It is kept as " +
                          game.userFile("Qmxdemo.hst.damaged") + "; the options and hall of fame start afresh."));
  EXPECT_EQ(readWholeFile(game.userFile("Qmxdemo.hst.damaged")), "Alice");
  EXPECT_EQ(readWholeFile(game.userFile("Qmxdemo.pro.damaged")), "not a profiles file");
  for (const HighScoreEntry& e : global->configuration.hallOfFame) EXPECT_STRNE(e.name, "Alice");
}
