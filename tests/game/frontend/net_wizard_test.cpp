#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "support/MenuTestKit.h"
#include "engine/KezGraphics.h"
#include "game/core/ProgressBar.h"
#include "game/widgets/ContextMenuBackground.h"
#include "game/frontend/ContextCountryMap.h"
#include "game/frontend/ContextNetConfig.h"
#include "game/frontend/ContextNetSpeedTest.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/widgets/HTTPfile.h"
#include "game/widgets/MenuButton.h"
#include "game/frontend/MenuButtonOpenNetWizard.h"
#include "game/widgets/MenuNumber.h"
#include "game/widgets/MenuValue.h"
#include "game/widgets/MessageViewer.h"
#include "game/widgets/WorldMap.h"
#include "game/net/NetAddress.h"
#include "game/weapons/ExplosionEmitter.h"
#include "platform/UdpSocket.h"
#include "support/WebStandIn.h"

namespace {

using Lines = std::vector<std::string>;

// The status lines the wizard shows on opening; later expectations extend them with `plus`.
const Lines WIZARD_INTRO = {"This wizard will help you set up your network.", "",
                     "Your internet connection will now be tested.", "If your firewall asks,",
                     "please allow access to the internet."};

// `a` is taken by value, so the caller's vector is untouched; for example plus({"x"}, {"y"}) gives
// {"x", "y"}.
Lines plus(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The screens of the wizard on the harness, against the web stand-in. The
// bottom row of every page: Cancel at (-300, -250), Next or Finish at
// (300, -250).
class WizardTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    loadStandInResources({"percentageBar", "worldmap", "pushpin", "crosshair", "starfield", "explosion"});
    // The backdrop of the pages, as after start-up (the program deletes it).
    if (!global->menuBackground) global->menuBackground = new ContextMenuBackground();
  }
  // The base teardown runs first. Then runningRequests is polled every 5 ms for up to 20 s, so a
  // gated or timed-out request still in flight gets time to end before the check.
  void TearDown() override {
    MenuTest::TearDown();
    // No test leaves a worker behind.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (HTTPfile::runningRequests() != 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(HTTPfile::runningRequests(), 0);
  }

  // Points at (x, y), clicks, and lets the click arrive.
  void clickAt(float x, float y) {
    // Two frames on each side of the click, so a check made right after clickAt sees the page's
    // reaction to it.
    pointAt(x, y);
    game.runFrames(2);
    clickNext();
    game.runFrames(2);
  }
  // Tests compare this with the page they pushed, or with the harness's base `screen`, to see
  // which page is showing.
  Context* top() { return game.screens()->getTop(); }
  // The global record that the pages read and write; tests set fields here before a page is built.
  Configuration& record() { return global->configuration; }

  ScopedEnv noProxy{"no_proxy", "127.0.0.1"};
  // Declared before `webServer`, so it is built first; `webServer` reads its host during
  // construction.
  WebStandIn web;
  ScopedEnv webServer{"QMXDEMO_WEB_SERVER", web.host().c_str()};
};

// The wizard's pages bind the local-network port on the first Next.
class NetWizardOnLanPort : public WizardTest {
 protected:
  // `totalTimeout` is set before the push, so the request started on the first Next uses it.
  ContextNetWizard* openWizard(double totalTimeout = HTTPfile::DEFAULT_TOTAL_TIMEOUT) {
    auto* wizard = new ContextNetWizard();
    wizard->totalTimeout = totalTimeout;
    game.screens()->push(wizard);
    game.runFrames(2);
    return wizard;
  }
  // Frames pass until the request's outcome is shown (Next enabled again).
  bool waitForOutcome(ContextNetWizard* wizard) {
    // Runs at most 20000 frames, each sleeping 1 ms so the request's worker thread gets real time.
    // Returns false if Next never becomes enabled again.
    return game.runUntil(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return !wizard->nextButton->disabled;
        },
        20000);
  }
};

TEST_F(NetWizardOnLanPort, TheFirstNextRunsTheTestOnTheDesktopAndOnlyTheSecondGoesOn) {
  // Held back until released, so the running test can be seen.
  WebStandIn::Reply reply{200, "127.0.0.1:27900\r\n"};
  // A gated reply is held until web.release(), which keeps the request running while its state is
  // checked.
  reply.gated = true;
  web.setReply(reply);
  // The preconditions that make the wizard choose the desktop: full screen on, and the wizard
  // never completed.
  ASSERT_EQ(record().fullScreen, 1);
  ASSERT_EQ(record().networkConfigured, 0);
  ContextNetWizard* wizard = openWizard();
  EXPECT_EQ(wizard->statusViewer->lines, WIZARD_INTRO);
  EXPECT_EQ(wizard->bRunOnDesktop, 1);
  EXPECT_TRUE(wizard->savedFullScreen);
  // The picture is taken on the next frame, hence the frame run after it.
  shotNext("wizard.bmp");
  game.runFrames(1);

  // The first Next starts the request instead of leaving the page.
  clickAt(300, -250);
  ASSERT_EQ(top(), wizard);
  ASSERT_NE(wizard->upload, nullptr);
  EXPECT_TRUE(wizard->nextButton->disabled);
  EXPECT_EQ(wizard->statusViewer->lines, plus(WIZARD_INTRO, {"Starting..."}));
  // The game left full screen for the test.
  EXPECT_EQ(record().fullScreen, 0);
  EXPECT_EQ(kez->pKezGraphics->bFullScreen, 0);
  // Frames go by while the request runs; Next stays disabled.
  game.runFrames(5);
  EXPECT_TRUE(wizard->nextButton->disabled);
  EXPECT_EQ(top(), wizard);
  web.release();
  ASSERT_TRUE(waitForOutcome(wizard));
  EXPECT_EQ(top(), wizard);
  EXPECT_EQ(wizard->statusViewer->lines,
            plus(WIZARD_INTRO, {"Starting...", "Connection test was successful.", "Done."}));
  // The trailing "\r\n" of the reply is not part of the stored address.
  EXPECT_EQ(record().masterServer.toString(), "127.0.0.1:27900");
  EXPECT_EQ(record().fullScreen, 0);
  shotNext("wizard-done.bmp");
  game.runFrames(1);

  // One POST, the two plain fields.
  ASSERT_EQ(web.requests().size(), 1u);
  const WebStandIn::Request request = web.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/qmx/nettest.php");
  // A 256-byte multipart body holding just the two fields found below.
  EXPECT_EQ(request.body.size(), 256u);
  EXPECT_NE(request.body.find("name=\"gameName\"\r\n\r\nQmxdemo\r\n"), std::string::npos);
  EXPECT_NE(request.body.find("name=\"gameVersion\"\r\n\r\n3.51\r\n"), std::string::npos);

  // The second Next restores the display and opens the speed test above the
  // finished wizard.
  clickAt(300, -250);
  EXPECT_NE(dynamic_cast<ContextNetSpeedTest*>(top()), nullptr);
  EXPECT_EQ(record().fullScreen, 1);
  EXPECT_EQ(kez->pKezGraphics->bFullScreen, 1);
  // Leaving the wizard sends no further request.
  EXPECT_EQ(web.requests().size(), 1u);
}

TEST_F(NetWizardOnLanPort, ACompletedWizardRunsTheTestInFullScreen) {
  // A completed wizard leaves bRunOnDesktop at 0, so the click below keeps full screen on.
  record().networkConfigured = 1;
  web.setReply({200, "127.0.0.1:27900"});
  ContextNetWizard* wizard = openWizard();
  EXPECT_EQ(wizard->bRunOnDesktop, 0);
  clickAt(300, -250);
  EXPECT_EQ(record().fullScreen, 1);
  ASSERT_TRUE(waitForOutcome(wizard));
}

TEST_F(NetWizardOnLanPort, OnlyAnAnswerHoldingAnAddressIsASuccessAnyOtherIsShownAsAFailure) {
  const Lines failure = {"Please check your internet connection and try again.",
                         "You can continue, but some network features will be unavailable."};
  struct Case {
    const char* label;
    std::string body;
    Lines shown;          // after "Starting..."
    std::string address;  // in the record afterwards
    std::string logged;   // what the log says of the address
    const char* picture = nullptr;
  };
  // Each body is paired with the lines expected after "Starting...", the stored address and the
  // log text. Failures show the body's own lines before the two advice lines.
  const std::vector<Case> cases = {
      {"an address with blanks and line ends around it", "  10.0.0.7:28000 \r\n",
       {"Connection test was successful.", "Done."}, "10.0.0.7:28000", "Master server address set to 10.0.0.7:28000."},
      {"an address with leading zeros", "\r\n\r\n010.1.1.1:0080\n",
       {"Connection test was successful.", "Done."}, "10.1.1.1:80", "Master server address set to 10.1.1.1:80."},
      {"an empty body", "", failure, "0.0.0.0:0", "Master server address cleared: the answer holds no address."},
      {"text lines", "<html>\r\nNo service</html>\r\n", plus({"<html>", "No service</html>"}, failure), "0.0.0.0:0",
       "Master server address cleared: the answer holds no address.", "wizard-no-address.bmp"},
      {"an address followed by text", "127.0.0.1:27900\r\nWelcome\r\n", plus({"127.0.0.1:27900", "Welcome"}, failure),
       "0.0.0.0:0", "Master server address cleared: the answer holds no address."},
      {"a port with letters", "1.2.3.4:5x", plus({"1.2.3.4:5x"}, failure), "0.0.0.0:0",
       "Master server address cleared: the answer holds no address."},
      {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12),
       plus({"\x89PNG", "\x1a", std::string("\0\0\xff\xfe", 4)}, failure), "0.0.0.0:0",
       "Master server address cleared: the answer holds no address.", "wizard-binary-answer.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // An address from an earlier run: every answer either replaces or clears it.
    record().masterServer = NetAddress(htonl(0x01020304), 99);
    web.setReply({200, c.body});
    // Only the log written after this point is searched, so earlier cases cannot match.
    const size_t logStart = game.logText().size();
    ContextNetWizard* wizard = openWizard();
    clickAt(300, -250);
    ASSERT_TRUE(waitForOutcome(wizard));
    // A long answer pushes the first lines out of the page; what follows
    // "Starting..." stays.
    const Lines& lines = wizard->statusViewer->lines;
    const auto starting = std::find(lines.begin(), lines.end(), "Starting...");
    ASSERT_NE(starting, lines.end());
    // An empty body adds no lines of its own, so only the two failure lines follow "Starting...".
    EXPECT_EQ(Lines(starting + 1, lines.end()), c.shown);
    EXPECT_EQ(record().masterServer.toString(), c.address);
    const std::string log = game.logText().substr(logStart);
    EXPECT_NE(log.find("Testing the connection: POST to host " + web.host() + ", path /qmx/nettest.php."),
              std::string::npos);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    if (c.picture) {
      shotNext(c.picture);
      game.runFrames(1);
    }
    // Next goes on to the speed test whatever the outcome.
    clickAt(300, -250);
    EXPECT_NE(dynamic_cast<ContextNetSpeedTest*>(top()), nullptr);
    clickAt(-300, -250);  // Cancel closes the speed test and the finished wizard below it
    ASSERT_EQ(top(), screen);
  }
}

TEST_F(NetWizardOnLanPort, AFailedTestClearsTheAddressAndLetsThePlayerGoOn) {
  struct Case {
    const char* label;
    WebStandIn::Reply reply;
    double timeout;
    std::string firstLine;  // the failure text, or a part of it
  };
  const std::vector<Case> cases = {
      {"404", {404, "Not here"}, HTTPfile::DEFAULT_TOTAL_TIMEOUT, "Failed with status code: 404"},
      {"an answer after the time-out", {200, "127.0.0.1:27900", 0.0, false, false, true}, 1.0, "timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    record().masterServer = NetAddress(htonl(0x7F000001), 27900);
    web.setReply(c.reply);
    const size_t logStart = game.logText().size();
    ContextNetWizard* wizard = openWizard(c.timeout);
    clickAt(300, -250);
    ASSERT_TRUE(waitForOutcome(wizard));
    web.release();  // the answer comes after the client gave up
    const Lines& lines = wizard->statusViewer->lines;
    // Nine lines: the five intro lines, "Starting...", the failure text at index 6, then the two
    // advice lines.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_NE(lines[6].find(c.firstLine), std::string::npos) << lines[6];
    EXPECT_EQ(Lines(lines.begin() + 7, lines.end()),
              (Lines{"Please check your internet connection and try again.",
                     "You can continue, but some network features will be unavailable."}));
    EXPECT_EQ(record().masterServer.toString(), "0.0.0.0:0");
    EXPECT_NE(game.logText().find("Master server address cleared: the test failed.", logStart), std::string::npos);
    // Only the time-out case takes a picture.
    if (c.timeout < HTTPfile::DEFAULT_TOTAL_TIMEOUT) shotNext("wizard-failed.bmp");
    game.runFrames(1);
    // Next goes on all the same.
    clickAt(300, -250);
    EXPECT_NE(dynamic_cast<ContextNetSpeedTest*>(top()), nullptr);
    clickAt(-300, -250);  // Cancel closes the speed test and the finished wizard below it
    ASSERT_EQ(top(), screen);
  }
}

TEST_F(NetWizardOnLanPort, CancelWhileTheTestRunsRestoresFullScreenAndLeavesTheWorkerItsState) {
  WebStandIn::Reply held{200, "127.0.0.1:27900"};
  held.gated = true;  // answers only once released
  web.setReply(held);
  ContextNetWizard* wizard = openWizard();
  clickAt(300, -250);
  ASSERT_TRUE(web.waitForRequests(1, 5.0));
  ASSERT_EQ(record().fullScreen, 0);
  EXPECT_EQ(HTTPfile::runningRequests(), 1);
  (void)wizard;
  // Cancel while the request runs closes the wizard and brings full screen back.
  clickAt(-300, -250);
  ASSERT_EQ(top(), screen);
  EXPECT_EQ(record().fullScreen, 1);
  EXPECT_EQ(kez->pKezGraphics->bFullScreen, 1);
  // The worker ends with the answer into the state it still holds (checked
  // by the fixture's end and, for memory, by the sanitizer build).
  web.release();
}

TEST_F(NetWizardOnLanPort, TheProgramEndingWhileTheTestRunsLeavesTheWorkerItsState) {
  WebStandIn::Reply held{200, "127.0.0.1:27900"};
  held.gated = true;  // answers only once released
  web.setReply(held);
  openWizard();
  clickAt(300, -250);
  ASSERT_TRUE(web.waitForRequests(1, 5.0));
  EXPECT_EQ(HTTPfile::runningRequests(), 1);
  // The window closed: Global goes, with it the screens and the request.
  game.close();
  EXPECT_EQ(global, nullptr);
  web.release();
}

TEST_F(NetWizardOnLanPort, APortHeldByAnotherProgramIsAWarningAndTheTestGoesOn) {
  UdpSocket holder;
  ASSERT_TRUE(holder.open());
  // Holds the wizard's local-network port beforehand. If another program already has it, the case
  // cannot be made, so the test is skipped.
  if (!holder.bind(Ipv4Endpoint{0, uint16_t(ContextNetWizard::LAN_PORT)}))
    GTEST_SKIP() << "port 23006 is in use outside the tests";
  web.setReply({200, "127.0.0.1:27900"});
  ContextNetWizard* wizard = openWizard();
  clickAt(300, -250);
  ASSERT_TRUE(waitForOutcome(wizard));
  // A bind failure is logged as a warning, and the connection test still reaches "Done." with the
  // address stored.
  EXPECT_NE(game.logText().find("Warning: could not bind UDP port 23006"), std::string::npos);
  EXPECT_EQ(wizard->statusViewer->lines.back(), "Done.");
  EXPECT_EQ(record().masterServer.toString(), "127.0.0.1:27900");
}

TEST_F(WizardTest, TheWizardButtonOpensTheConnectionTest) {
  screen->append(new MenuButtonOpenNetWizard(0, 0, 0, "Network Wizard...", ""));
  // The button opens the wizard without a click sound; Escape then closes it before any request is
  // sent.
  clickAt(0, 0);
  auto* wizard = dynamic_cast<ContextNetWizard*>(top());
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(clickSounds(), 0);
  pressNext(InputCodes::DIK_ESCAPE);
  game.runFrames(2);
  EXPECT_EQ(top(), screen);
  EXPECT_TRUE(web.requests().empty());
}

// Trimmed blanks and line ends are accepted, and so are leading zeros up to three digits in an
// octet (010 gives 10) or four in the port (0080 gives 80). Four-digit octets, six-digit ports,
// port 0, ports above 65535, octets above 255, signs and extra parts are refused.
TEST(MasterServerAddress, OnlyAnExactAddressIsTaken) {
  struct Case {
    const char* reply;
    const char* address;  // null: refused
  };
  const Case cases[] = {
      {"127.0.0.1:27900", "127.0.0.1:27900"},
      {"0.0.0.0:1", "0.0.0.0:1"},
      {"255.255.255.255:65535", "255.255.255.255:65535"},
      {" \t1.2.3.4:5\r\n", "1.2.3.4:5"},
      {"\r\n\r\n010.1.1.1:0080\n", "10.1.1.1:80"},
      {"1.2.3.4:5x", nullptr},
      {"300.1.1.1:80", nullptr},
      {"1.2.3.4:0", nullptr},
      {"1.2.3.4:65536", nullptr},
      {"1.2.3.4:5 6", nullptr},
      {"1.2.3:4", nullptr},
      {"1.2.3.4.5:6", nullptr},
      {"-1.2.3.4:5", nullptr},
      {"1.2.3.+4:5", nullptr},
      {"1.2.3.4:", nullptr},
      {"1.2.3.4", nullptr},
      {"1.2.3.0004:5", nullptr},
      {"1.2.3.4:000005", nullptr},
      {"1.2.3.4:99999999999", nullptr},
      {"a.b.c.d:1", nullptr},
      {"", nullptr},
      {"   ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    NetAddress out(htonl(0x05060708), 9);
    EXPECT_EQ(ContextNetWizard::parseMasterServer(c.reply, out), c.address != nullptr);
    EXPECT_EQ(out.toString(), c.address ? c.address : "5.6.7.8:9");
  }
}

// ---- speed test ----

class SpeedTestPeriod : public ::testing::TestWithParam<double> {};

TEST_P(SpeedTestPeriod, TheMeanOfTheFrameRatesPassesFromTwentyOn) {
  GameHarness::Options options;
  options.framePeriod = GetParam();
  GameHarness game(options);
  game.start();
  loadMenuResources();
  loadStandInResources({"percentageBar", "explosion"});
  auto* test = new ContextNetSpeedTest();
  // The measured load: fifty explosion particles, the first child, so that
  // they are drawn under the widgets.
  auto* load = dynamic_cast<ExplosionEmitter*>(test->firstKezChild());
  ASSERT_NE(load, nullptr);
  int particles = 0;
  for (KezBase* p = load->firstKezChild(); p; p = p->nextKezSibling()) particles += 1;
  EXPECT_EQ(particles, 50);
  game.screens()->push(test);
  game.runFrames(2);
  EXPECT_EQ(test->state, ContextNetSpeedTest::MEASURING);
  EXPECT_TRUE(test->nextButton->disabled);
  EXPECT_EQ(test->statusViewer->lines, (Lines{"Your computer speed is now being measured.", "Please wait..."}));
  // After two frames the bar is already over 0.9.
  const float half = test->progressBar->value;
  EXPECT_GT(half, 0.9f);
  // At most 1000 frames; for a period of 1/19 s the three seconds take about 57 of them.
  ASSERT_TRUE(game.runUntil([&] { return test->state == ContextNetSpeedTest::FINISHED; }, 1000));
  EXPECT_TRUE(test->progressBar->bHidden);
  const double fps = 1.0 / GetParam();
  // The mean is rounded to one decimal before the comparison. A period of 0.05 gives 20.0, which
  // passes; 1/19 gives 19.0, which fails; 0.015 gives 66.7.
  const bool pass = std::round(fps * 10.0) / 10.0 >= 20.0;
  const Lines& lines = test->statusViewer->lines;
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], Kez::format("Average frames per second: %.1lf", fps));
  if (pass) {
    EXPECT_EQ(Lines(lines.begin() + 3, lines.end()), Lines{"Success."});
    EXPECT_FALSE(test->nextButton->disabled);
  } else {
    EXPECT_EQ(Lines(lines.begin() + 3, lines.end()),
              (Lines{"Your computer isn't fast enough to support network games.",
                     "Your need at least 20 frames per second.", "Failed."}));
    EXPECT_TRUE(test->nextButton->disabled);
  }
  // Every frame of the three seconds counted once.
  EXPECT_NEAR(test->frameCount, 3.0 / GetParam(), 2.0);
  game.screens()->remove(test);
  delete test;
}

// 66.7, exactly 20 and 19 frames per second.
INSTANTIATE_TEST_SUITE_P(Periods, SpeedTestPeriod, ::testing::Values(0.015, 0.05, 1.0 / 19.0));

TEST_F(WizardTest, AFrameOfNoDurationAddsNothingToTheSpeedTest) {
  auto* test = new ContextNetSpeedTest();
  game.screens()->push(test);
  game.runFrames(3);
  const float sum = test->fpsSum;
  const int32_t count = test->frameCount;
  ASSERT_GT(count, 0);
  // A tick with dt 0 must be skipped: it adds no rate to the sum and no frame to the count, and
  // the sum stays finite.
  test->tickContents(test->time, 0.0);
  EXPECT_EQ(test->fpsSum, sum);
  EXPECT_EQ(test->frameCount, count);
  EXPECT_TRUE(std::isfinite(test->fpsSum));
  shotNext("speedtest.bmp");
  game.runFrames(1);
  // Cancel closes the speed test page.
  clickAt(-300, -250);
  EXPECT_EQ(top(), screen);
}

// ---- network configuration ----

TEST_F(WizardTest, TheConfigurationPageResetsMaximumPlayersFromTheConnectionType) {
  struct Case {
    int32_t storedType, storedPlayers;
    int32_t type, players;
  };
  // A stored type is clamped to 0..3 (7 becomes 3, -5 becomes 0). Maximum players is reset from
  // the type: 0 gives 2, 1 gives 2, 2 gives 3, 3 gives 4. Whatever was stored before is ignored.
  const Case cases[] = {{0, 4, 0, 2}, {1, 3, 1, 2}, {2, 2, 2, 3}, {3, 2, 3, 4}, {7, 2, 3, 4}, {-5, 4, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedType);
    record().connectionType = c.storedType;
    record().maxPlayers = c.storedPlayers;
    auto* page = new ContextNetConfig();
    game.screens()->push(page);
    game.runFrames(2);
    EXPECT_EQ(record().connectionType, c.type);
    EXPECT_EQ(record().maxPlayers, c.players);
    EXPECT_EQ(page->maxPlayersWidget->maximum, c.players);
    // The right arrow of the players can never pass the type's value; the
    // left one lowers it, not below 2.
    clickAt(104, 50);
    EXPECT_EQ(record().maxPlayers, c.players);
    clickAt(-104, 50);
    // For example 4 goes to 3, while 2 stays at 2.
    EXPECT_EQ(record().maxPlayers, std::max(c.players - 1, 2));
    clickAt(-300, -250);
    ASSERT_EQ(top(), screen);
  }
}

TEST_F(WizardTest, ChangingTheConnectionTypeSetsMaximumPlayersAgainAndNextOpensTheMap) {
  record().connectionType = 3;
  auto* page = new ContextNetConfig();
  game.screens()->push(page);
  game.runFrames(2);
  // Type 3 sets the players to 4 when the page opens, so one left click gives 3.
  clickAt(-104, 50);  // players 4 -> 3
  ASSERT_EQ(record().maxPlayers, 3);
  clickAt(-104, 100);  // T1/LAN -> Cable/ADSL
  EXPECT_EQ(record().connectionType, 2);
  EXPECT_EQ(record().maxPlayers, 3);
  clickAt(-104, 100);  // -> ISDN
  EXPECT_EQ(record().connectionType, 1);
  // Going down to ISDN resets both the players and the widget's maximum to that type's value, 2.
  EXPECT_EQ(record().maxPlayers, 2);
  EXPECT_EQ(page->maxPlayersWidget->maximum, 2);
  shotNext("netconfig.bmp");
  game.runFrames(1);
  // Next on the configuration page opens the country map, and Cancel there brings back the base
  // screen.
  clickAt(300, -250);
  EXPECT_NE(dynamic_cast<ContextCountryMap*>(top()), nullptr);
  clickAt(-300, -250);
  EXPECT_EQ(top(), screen);
}

// ---- country map ----

TEST_F(WizardTest, AMapClickPlacesTheLocationAndOnlyFinishMarksTheWizardDone) {
  auto* page = new ContextCountryMap();
  game.screens()->push(page);
  // The pointer starts over the middle of the map, so the crosshair shows from the first frames.
  pointAt(0, 0);
  game.runFrames(3);
  // A new record: the pin in the middle, Finish disabled.
  EXPECT_TRUE(page->finishButton->disabled);
  EXPECT_NEAR(page->worldMap->pin->position.x, 0.0f, 1e-4f);
  EXPECT_NEAR(page->worldMap->pin->position.y, 0.0f, 1e-4f);
  // Over the map only the crosshair shows.
  EXPECT_EQ(page->bShowMousePointer, 0);
  EXPECT_EQ(page->crosshair->bHidden, 0);

  // Clicks outside the map change nothing; the pointer shows there.
  for (auto [x, y] : {std::pair{0.0f, 140.0f}, std::pair{-270.0f, 0.0f}, std::pair{200.0f, -170.0f}}) {
    // Each of these points lies outside the map.
    clickAt(x, y);
    EXPECT_EQ(page->bShowMousePointer, 1);
    EXPECT_EQ(page->crosshair->bHidden, 1);
    // The z stays at -1, which the map page treats as no location chosen (see the last test).
    EXPECT_EQ(record().mapPosition.z, -1.0f);
    EXPECT_TRUE(page->finishButton->disabled);
  }
  // With Finish disabled, the click leaves the map page on top.
  clickAt(300, -250);
  EXPECT_EQ(top(), page);

  // Three quarters across and halfway up: longitude pi/2, latitude pi/4.
  clickAt(128, 64);
  // Both x and y come out as cos(pi/4), about 0.7071, and z as 0: a vector of unit length.
  const float c = std::cos(std::numbers::pi_v<float> / 4.0f);
  EXPECT_NEAR(record().mapPosition.x, c, 1e-4f);
  EXPECT_NEAR(record().mapPosition.y, c, 1e-4f);
  EXPECT_NEAR(record().mapPosition.z, 0.0f, 1e-4f);
  EXPECT_NEAR(page->worldMap->pin->position.x, 128.0f, 0.01f);
  EXPECT_NEAR(page->worldMap->pin->position.y, 64.0f, 0.01f);
  // The Finish button is re-enabled on a later frame, hence the frame before the check.
  game.runFrames(1);
  EXPECT_FALSE(page->finishButton->disabled);
  shotNext("countrymap.bmp");
  game.runFrames(1);
  // Choosing a location alone does not mark the wizard as configured; only Finish does.
  EXPECT_EQ(record().networkConfigured, 0);
  clickAt(300, -250);
  EXPECT_EQ(top(), screen);
  EXPECT_EQ(record().networkConfigured, 1);
}

TEST_F(WizardTest, CancelOnTheMapKeepsTheLocationAndLeavesTheFlag) {
  auto* page = new ContextCountryMap();
  game.screens()->push(page);
  game.runFrames(2);
  clickAt(-128, -64);
  const Vector3 chosen = record().mapPosition;
  // The chosen point is not the unset value with z at -1.
  EXPECT_LT(-chosen.z, 0.9999f);
  clickAt(-300, -250);
  EXPECT_EQ(top(), screen);
  EXPECT_EQ(record().networkConfigured, 0);
  // Cancel keeps the chosen location but leaves networkConfigured at 0.
  EXPECT_EQ(record().mapPosition.x, chosen.x);
  EXPECT_EQ(record().mapPosition.y, chosen.y);
}

TEST_F(WizardTest, ALocationNotFiniteOrNotOfUnitLengthCountsAsUnset) {
  const float nan = std::nanf("");
  struct Case {
    Vector3 stored;
    bool unset;
  };
  // Only finite vectors of unit length count as set. Even (0, 0, -1) counts as unset, although its
  // length is 1.
  const Case cases[] = {
      {Vector3(0.0f, 0.0f, -1.0f), true},  {Vector3(nan, 0.0f, -1.0f), true},
      {Vector3(0.0f, 0.0f, -5.0f), true},  {Vector3(0.0f, 0.0f, 0.0f), true},
      {Vector3(0.0f, 5.0f, 0.0f), true},   {Vector3(0.0f, INFINITY, 0.0f), true},
      {Vector3(0.0f, 1.0f, 0.0f), false},  {Vector3(1.0f, 0.0f, 0.0f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored.x << " " << c.stored.y << " " << c.stored.z);
    record().mapPosition = c.stored;
    auto* page = new ContextCountryMap();
    game.screens()->push(page);
    game.runFrames(2);
    EXPECT_EQ(page->finishButton->disabled, c.unset ? 1 : 0);
    // The pin's position stays finite even when the stored vector holds NaN or infinity.
    EXPECT_TRUE(std::isfinite(page->worldMap->pin->position.x) && std::isfinite(page->worldMap->pin->position.y));
    if (c.unset) {
      EXPECT_NEAR(page->worldMap->pin->position.x, 0.0f, 1e-4f);
    }
    clickAt(-300, -250);
    ASSERT_EQ(top(), screen);
  }
}

}  // namespace
