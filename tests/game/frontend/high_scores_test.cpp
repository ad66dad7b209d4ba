// The hall of fame and the score upload on the harness, against the web
// stand-in. The hall of fame's buttons: world-wide scores at (-256, 175),
// Upload scores at (0, 175), Reset scores at (256, 175), OK at (0, -250); the
// upload page's Cancel at (-300, -250) and Next at (300, -250).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/UploadTestKit.h"
#include "game/frontend/ContextHighScores.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/frontend/ContextScoreUpload.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuButtonWebLink.h"
#include "game/frontend/MenuScreens.h"

namespace {

const std::vector<std::string> UPLOAD_INTRO = {"Your data will now be uploaded", "to the Quarnel website.",
                     "Please connect to the internet before proceeding."};

// Remembers the times its ticks are given.
class ProbedHighScores : public ContextHighScores {
 public:
  void tickContents(double time, double dt) override {
    lastTime = time;
    lastDt = dt;
    ContextHighScores::tickContents(time, dt);
  }
  double lastTime = 0.0, lastDt = 0.0;
};

class HighScoresTest : public UploadPageTest {
 protected:
  HighScoreEntry& entry(int i) { return record().hallOfFame[i]; }
  void setEntry(int i, const char* name, int32_t score, int32_t stage) {
    std::memset(entry(i).name, 0, HighScoreEntry::NAME_SIZE);
    std::memcpy(entry(i).name, name, std::min(std::strlen(name), HighScoreEntry::NAME_SIZE));
    entry(i).score = score;
    entry(i).stage = stage;
  }
  // Pushes the upload page as the hall of fame would, with the network set up.
  ContextScoreUpload* openUpload() { return openPage(new ContextScoreUpload()); }
  bool waitForOutcome(ContextScoreUpload* page, size_t lineCount) { return waitForLines(page->log, lineCount); }
  // Pixels of the row around y whose green stands out over red and blue
  // (the highlight), and the mean red of those pixels.
  static int greenPixels(const Picture& p, int y, double* meanRed = nullptr) {
    int n = 0;
    double red = 0;
    for (int dy = -12; dy <= 12; ++dy)
      for (int x = -260; x <= 260; ++x) {
        const uint32_t c = p.at(x, y + dy);
        const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
        if (g > 100 && g > r + 25 && g > b + 25) {
          ++n;
          red += r;
        }
      }
    if (meanRed) *meanRed = n ? red / n : 0.0;
    return n;
  }
  // Runs frames until the next one will draw a highlight that `wanted`
  // accepts, then saves that frame's picture.
  std::string shotWhen(ProbedHighScores* screen, const std::string& name, bool (*wanted)(uint32_t)) {
    for (int i = 0; i < 200 && !wanted(ContextHighScores::highlightAt(screen->lastTime + screen->lastDt)); ++i)
      game.runFrames(1);
    std::string path = shotNext(name);
    game.runFrames(1);
    return path;
  }
};

TEST_F(HighScoresTest, RowTextsAreCutToTheirFieldAndTheHighlightNeedsARowIndex) {
  setEntry(0, "", 123456, 3);
  setEntry(1, "Winner", 1000000, ContextHighScores::STAGE_WON);
  // Sixteen letters and no terminator: the name ends with its field.
  std::memcpy(entry(2).name, "ABCDEFGHIJKLMNOP", 16);
  entry(2).score = 7;
  entry(2).stage = 120;
  struct Row {
    int i;
    const char *name, *stage, *score;
  } rows[] = {{0, "...", "3", "123,456"}, {1, "Winner", "WIN", "1,000,000"}, {2, "ABCDEFGHIJKLMNOP", "120", "7"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.i);
    EXPECT_EQ(ContextHighScores::nameText(r.i), r.name);
    EXPECT_EQ(ContextHighScores::stageText(r.i), r.stage);
    EXPECT_EQ(ContextHighScores::scoreText(r.i), r.score);
  }
  for (int32_t rank : {-1, 10, 11, -7, 0x7FFFFFFF}) {
    global->profiles.lastHallOfFameRank = rank;
    EXPECT_EQ(ContextHighScores::highlightedRow(), -1) << rank;
  }
  for (int32_t rank : {0, 9}) {
    global->profiles.lastHallOfFameRank = rank;
    EXPECT_EQ(ContextHighScores::highlightedRow(), rank);
  }
  // The highlight's ends and middle.
  EXPECT_EQ(ContextHighScores::highlightAt(0.0), 0xFFA0FF40u);
  EXPECT_EQ(ContextHighScores::highlightAt(3.14159265358979 / 32.0), ContextHighScores::HIGHLIGHT_TO);
  EXPECT_EQ(ContextHighScores::highlightAt(3.0 * 3.14159265358979 / 32.0), ContextHighScores::HIGHLIGHT_FROM);
}

TEST_F(HighScoresTest, TheNewestRowPulsesBetweenTwoGreensUntilTheScoresAreReset) {
  setEntry(0, "", 250000, 4);
  setEntry(1, "Ace", 200000, ContextHighScores::STAGE_WON);
  setEntry(2, "Newest", 150000, 2);
  global->profiles.lastHallOfFameRank = 2;
  auto* hall = open(new ProbedHighScores());
  game.runFrames(3);

  auto nearFrom = [](uint32_t c) { return ((c >> 16) & 0xFF) < 0x88; };
  auto nearTo = [](uint32_t c) { return ((c >> 16) & 0xFF) > 0xB8; };
  Picture first(shotWhen(hall, "hall-of-fame-1.bmp", nearFrom));
  Picture second(shotWhen(hall, "hall-of-fame-2.bmp", nearTo));
  ASSERT_TRUE(first.ok && second.ok);
  // Row i's text stands at y = 110 - 30 i.
  double red1 = 0, red2 = 0;
  EXPECT_GT(greenPixels(first, 50, &red1), 30);
  EXPECT_GT(greenPixels(second, 50, &red2), 30);
  EXPECT_GT(red2 - red1, 30.0) << "the two moments show the same green";
  for (int row : {0, 1, 3}) {
    EXPECT_EQ(greenPixels(first, 110 - 30 * row), 0) << row;
    // The other rows are written: their scores, below the row's line.
    EXPECT_GT(litAround(first, 210, 110 - 30 * row - 8, 40, 8), 20) << row;
  }
  // "..." for the empty name, "WIN" for the won game.
  EXPECT_GT(litAround(first, -240, 110 - 8, 12, 8), 5);
  EXPECT_GT(litAround(first, -20, 80 - 8, 20, 8), 20);

  const size_t beeps = game.soundsStarted().size();
  clickAt(256, 175);
  EXPECT_EQ(top(), hall);
  ASSERT_GT(game.soundsStarted().size(), beeps);
  bool beeped = false;
  for (size_t i = beeps; i < game.soundsStarted().size(); ++i) beeped |= game.soundsStarted()[i].name == "messageBeep";
  EXPECT_TRUE(beeped);
  EXPECT_EQ(global->profiles.lastHallOfFameRank, -1);
  for (int i = 0; i < Configuration::HALL_OF_FAME_SIZE; ++i) {
    EXPECT_EQ(entry(i).name[0], 0);
    EXPECT_EQ(entry(i).score, 100000 - 10000 * i);
    EXPECT_EQ(entry(i).stage, 10 - i);
  }
  const std::string resetPath = shotNext("hall-of-fame-reset.bmp");
  game.runFrames(1);
  Picture reset(resetPath);
  ASSERT_TRUE(reset.ok);
  for (int row = 0; row < 10; ++row) EXPECT_EQ(greenPixels(reset, 110 - 30 * row), 0) << row;

  // OK closes it.
  clickAt(0, -250);
  EXPECT_EQ(top(), screen);
}

TEST_F(HighScoresTest, UploadOpensTheWizardUntilTheNetworkIsSetUp) {
  record().networkConfigured = 0;
  // As the main menu and the solo game's end open it.
  auto* hall = dynamic_cast<ContextHighScores*>(open(newContextHighScores()));
  ASSERT_NE(hall, nullptr);
  game.runFrames(2);
  clickAt(0, 175);
  EXPECT_NE(dynamic_cast<ContextNetWizard*>(top()), nullptr);
  top()->bFinished = 1;
  game.runFrames(2);
  ASSERT_EQ(top(), hall);

  record().networkConfigured = 1;
  clickAt(0, 175);
  EXPECT_NE(dynamic_cast<ContextScoreUpload*>(top()), nullptr);
  EXPECT_TRUE(web.requests().empty());
}

TEST_F(HighScoresTest, WorldWideScoresLeaveTheProgramForTheTablesOnTheWebHost) {
  auto* screen = new ContextHighScores();
  EXPECT_EQ(screen->worldWideButton->url, "http://" + web.host() + "/qmx/highscoretable.php");
  delete screen;
}

TEST_F(HighScoresTest, NextPostsTheRecordAsHeldAndShowsTheAnswerOnce) {
  WebStandIn::Reply reply{200, "Thank you.\r\nYour best: 250,000\r\n"};
  reply.gated = true;
  web.setReply(reply);
  record().networkConfigured = 1;
  setEntry(0, "Seeded", 987654, 7);
  ContextScoreUpload* page = openUpload();
  EXPECT_EQ(page->log->lines, UPLOAD_INTRO);
  EXPECT_FALSE(page->nextButton->disabled);

  // Two quick presses start one upload.
  clickAt(300, -250);
  clickAt(300, -250);
  ASSERT_NE(page->upload, nullptr);
  EXPECT_TRUE(page->nextButton->disabled);
  EXPECT_EQ(page->log->lines, plus(UPLOAD_INTRO, {"Starting..."}));
  ASSERT_TRUE(web.waitForRequests(1, 10.0));
  web.release();
  ASSERT_TRUE(waitForOutcome(page, 8));
  const Lines done = plus(UPLOAD_INTRO, {"Starting...", "Connected.", "Thank you.", "Your best: 250,000", "Done."});
  EXPECT_EQ(page->log->lines, done);
  game.runFrames(5);
  EXPECT_EQ(page->log->lines, done);
  EXPECT_FALSE(page->nextButton->disabled);
  EXPECT_EQ(page->nextButton->caption, "Finish");
  shotNext("score-upload-done.bmp");
  game.runFrames(1);

  ASSERT_EQ(web.requests().size(), 1u);
  const WebStandIn::Request request = web.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/qmx/highscoreupload.php");
  EXPECT_EQ(request.body.size(), 1140u);
  const std::string head = "\r\n-----------------------------7d33992b80330\r\n"
                           "Content-Disposition: form-data; name=\"HSTfile\"; filename=\"Qmxdemo.hst\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n";
  ASSERT_EQ(request.body.compare(0, head.size(), head), 0);
  uint8_t image[Configuration::IMAGE_SIZE];
  record().writeImage(image);
  EXPECT_EQ(request.body.substr(head.size(), Configuration::IMAGE_SIZE),
            std::string(reinterpret_cast<const char*>(image), sizeof image));
  EXPECT_EQ(request.body.substr(head.size() + 88, 6), "Seeded");

  // Finish closes the page.
  clickAt(300, -250);
  EXPECT_NE(top(), page);
}

TEST_F(HighScoresTest, AFailedUploadShowsWhyOnceAndOnlyCancelLeaves) {
  web.setReply({500, "Internal trouble\r\n"});
  ContextScoreUpload* page = openUpload();
  clickAt(300, -250);
  ASSERT_TRUE(waitForOutcome(page, 7));
  const Lines failed = plus(UPLOAD_INTRO, {"Starting...", "Failed with status code: 500",
                                    "Please check your internet connection and try again.", "Failed."});
  EXPECT_EQ(page->log->lines, failed);
  game.runFrames(5);
  EXPECT_EQ(page->log->lines, failed);
  EXPECT_TRUE(page->nextButton->disabled);
  clickAt(300, -250);
  EXPECT_EQ(top(), page);
  clickAt(-300, -250);
  EXPECT_NE(top(), page);
}

TEST_F(HighScoresTest, LeavingWhileTheRequestRunsIsSafe) {
  WebStandIn::Reply reply{200, "late"};
  reply.gated = true;
  web.setReply(reply);
  ContextScoreUpload* page = openUpload();
  clickAt(300, -250);
  ASSERT_TRUE(web.waitForRequests(1, 10.0));
  EXPECT_EQ(HTTPfile::runningRequests(), 1);
  clickAt(-300, -250);
  EXPECT_NE(top(), page);
  game.runFrames(3);
  // The answer comes after the page went; the worker ends on its own.
  web.release();
}

}  // namespace
