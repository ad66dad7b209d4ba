// The whole program on the harness, from a fresh user folder, through the
// network wizard to its end against the web stand-in, driven by an input
// script; what matters is what the configuration record holds afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/ContextManager.h"
#include "engine/Kez.h"
#include "game/records/Configuration.h"
#include "game/core/Global.h"
#include "game/frontend/ContextMainMenu.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/widgets/HTTPfile.h"
#include "game/frontend/MenuScreens.h"
#include "support/GameHarness.h"
#include "support/WebStandIn.h"

namespace {

// Next (and Finish) stand at (300, -250) on every page; the map's point
// (128, 64) is longitude pi/2, latitude pi/4.
std::string wizardScript(const std::string& outcomeLine) {
  return "pointer 300 -250\n"
         "frames 2\n"
         "click\n"
         "wait 60 > " + outcomeLine + "\n"
         "frames 2\n"
         "key F9\n"
         "frames 2\n"
         "click\n"
         "wait 60 > Average frames per second:\n"
         "frames 2\n"
         "click\n"
         "frames 4\n"
         "click\n"
         "frames 4\n"
         "pointer 128 64\n"
         "frames 2\n"
         "click\n"
         "frames 3\n"
         "key F9\n"
         "pointer 300 -250\n"
         "frames 2\n"
         "click\n"
         "frames 4\n";
}

float f32At(const std::string& b, size_t at) {
  float v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

Context* topScreen() { return global->contextManager->getTop(); }

struct RunCase {
  const char* label;
  WebStandIn::Reply reply;
  double timeout;
  std::vector<std::string> lines;  // in this order in the log (after "> ")
  std::string address;             // the 16 bytes at 800, hex
};

class NetWizardRunOnLanPort : public ::testing::TestWithParam<RunCase> {};

TEST_P(NetWizardRunOnLanPort, TheWizardRunsToItsEndAndTheRecordKeepsTheOutcome) {
  const RunCase& c = GetParam();
  ScopedEnv noProxy("no_proxy", "127.0.0.1");
  WebStandIn web;
  web.setReply(c.reply);
  ScopedEnv webServer("QMXDEMO_WEB_SERVER", web.host().c_str());
  GameHarness::Options options;
  options.extraSettings = "defaultLanguage=0\r\n";
  // The wizard's give-up time runs on the real clock: frames that fill
  // nothing pass it by before a held answer counts as too late.
  options.pixelsInEveryFrame = true;
  GameHarness game(options);
  game.start();
  ASSERT_TRUE(game.runToMainMenu());
  // The way in: what the game-type menu's "In-house multiplayer" and Next
  // do while the network set-up is not done.
  ASSERT_EQ(global->configuration.networkConfigured, 0);
  auto* wizard = static_cast<ContextNetWizard*>(newContextNetWizard());
  wizard->totalTimeout = c.timeout;
  global->contextManager->push(wizard);
  game.runFrames(2);

  const std::string script = game.userFile("wizard.txt");
  std::ofstream(script) << wizardScript(c.lines.back());
  ASSERT_EQ(game.runScript(script, 30000), InputScript::State::Finished);
  web.release();  // a held answer comes only now, after the client gave up
  EXPECT_EQ(topScreen(), global->mainMenu);

  const std::vector<WebStandIn::Request> requests = web.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/qmx/nettest.php");
  const std::string log = game.logText();
  size_t at = 0;
  for (const std::string& line : c.lines) {
    at = log.find("MessageViewer::addMessage(): > " + line, at);
    EXPECT_NE(at, std::string::npos) << line;
    if (at == std::string::npos) break;
  }

  game.close();
  const std::string record = readWholeFile(game.userFile("Qmxdemo.hst"));
  ASSERT_EQ(record.size(), Configuration::IMAGE_SIZE);
  EXPECT_EQ(uint8_t(record[799]), 1);
  std::string hex;
  for (size_t i = 800; i < 816; ++i) hex += Kez::format("%02x", unsigned(uint8_t(record[i])));
  EXPECT_EQ(hex, c.address);
  const float q = std::cos(std::numbers::pi_v<float> / 4.0f);
  EXPECT_NEAR(f32At(record, 836), q, 1e-4f);
  EXPECT_NEAR(f32At(record, 840), q, 1e-4f);
  EXPECT_NEAR(f32At(record, 844), 0.0f, 1e-4f);
}

const std::string CLEARED = "00000000000000000000000000000000";

INSTANTIATE_TEST_SUITE_P(
    Outcomes, NetWizardRunOnLanPort,
    ::testing::Values(
        // Family 2, port 27900 in network order, 127.0.0.1, eight zeros.
        RunCase{"success", {200, "127.0.0.1:27900"}, HTTPfile::DEFAULT_TOTAL_TIMEOUT,
                {"Starting...", "Connection test was successful.", "Done."},
                "02006cfc7f0000010000000000000000"},
        RunCase{"not found", {404, "No test here"}, HTTPfile::DEFAULT_TOTAL_TIMEOUT,
                {"Starting...", "Failed with status code: 404", "Please check your internet connection and try again.",
                 "You can continue, but some network features will be unavailable."},
                CLEARED},
        RunCase{"too late", {200, "127.0.0.1:27900", 0.0, false, false, true}, 1.0,
                {"Starting...", "Operation timed out", "Please check your internet connection and try again.",
                 "You can continue, but some network features will be unavailable."},
                CLEARED}),
    [](const ::testing::TestParamInfo<RunCase>& info) {
      std::string name = info.param.label;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

}  // namespace
