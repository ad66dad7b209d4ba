// The error report on the harness against the web stand-in: what it attaches,
// the wizard's hold on Next, and which crash files go when it is left.
// Cancel at (-300, -250), Network Wizard... at (0, -250), Next at (300, -250).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/UploadTestKit.h"
#include "engine/FileManager.h"
#include "platform/PlatformFile.h"
#include "game/frontend/ContextErrorReport.h"
#include "game/frontend/ContextNetWizard.h"
#include "game/widgets/MenuButton.h"

namespace {

const std::vector<std::string> REPORT_INTRO = {"An error report has been found on your computer.",
                                        "Please help us to improve the game",
                                        "by submitting your report automatically!"};
const std::vector<std::string> RUN_WIZARD = {"", "Before your error can be reported,",
                                             "you'll need to run the network wizard first."};

// Fixture for the report page. All three helpers resolve paths through
// ContextErrorReport::crashFilePath, so the tests write, check and compare the same paths the page
// itself reads and deletes.
class ErrorReportTest : public UploadPageTest {
 protected:
  static std::string path(ContextErrorReport::CrashFile f) { return ContextErrorReport::crashFilePath(f); }
  // Writes size copies of fill and truncates any earlier file of that name. A size over
  // MAX_ATTACHED_FILE makes a file the page refuses to attach. Each crash file gets its own fill,
  // so the upload check can tell whose bytes went into which form part.
  static void writeFile(ContextErrorReport::CrashFile f, size_t size, char fill) {
    std::ofstream(path(f), std::ios::binary) << std::string(size, fill);
  }
  // Checks through FileManager, as the game does, rather than through std::filesystem.
  static bool exists(ContextErrorReport::CrashFile f) { return FileManager::fileExistsOnDisk(path(f)); }
};

// game.userFile builds the expected paths from the harness's user folder, so the check holds
// wherever the harness puts that folder.
TEST_F(ErrorReportTest, TheCrashFilesHaveTheirNamesInTheirFolders) {
  EXPECT_EQ(path(ContextErrorReport::CRASH_LOG), game.userFile("crash.Qmxdemo.log"));
  EXPECT_EQ(path(ContextErrorReport::CRASH_SCREENSHOT), game.userFile("crash.Qmxdemo.jpg"));
  // The recording lies beside the network recordings: the current folder of
  // a portable installation.
  EXPECT_EQ(path(ContextErrorReport::CRASH_NET_TRAFFIC), "./crash.Qmxdemo.net");
}

// One upload case. The three sizes choose which crash files exist and which exceed the limit.
// fields, notices and uploading are what the page must post and show for that choice.
struct AttachCase {
  const char* label;
  size_t log, screenshot, recording;  // 0: no such file
  std::vector<std::string> fields;
  std::vector<std::string> notices;  // after the introduction, before Next
  std::string uploading;             // the line Next adds
};

class ErrorReportAttaches : public ErrorReportTest, public ::testing::WithParamInterface<AttachCase> {};

TEST_P(ErrorReportAttaches, NextPostsTheNameTheVersionAndEachCrashFileThereIs) {
  const AttachCase& c = GetParam();
  // The one upload is answered with status 200. The body's text then shows as its own status line
  // between Connected. and Done.
  web.setReply({200, "Report received.\r\n"});
  // With the network already configured, the page offers Next at once and makes no wizard button.
  // NextWaitsForACompletedWizard covers the other branch.
  record().networkConfigured = 1;
  using CF = ContextErrorReport::CrashFile;
  // The order is fixed: index i pairs with fills[i], and the form check below maps part names back
  // to indexes 0, 1 and 2 in this same order.
  const std::pair<CF, size_t> files[] = {{ContextErrorReport::CRASH_LOG, c.log},
                                          {ContextErrorReport::CRASH_SCREENSHOT, c.screenshot},
                                          {ContextErrorReport::CRASH_NET_TRAFFIC, c.recording}};
  const char fills[] = {'L', 'J', 'N'};
  // A size of 0 writes no file at all, so the page sees that crash file as absent, not as empty.
  for (int i = 0; i < 3; ++i)
    if (files[i].second) writeFile(files[i].first, files[i].second, fills[i]);

  auto* page = openPage(new ContextErrorReport());
  EXPECT_EQ(page->wizardButton, nullptr);
  EXPECT_FALSE(page->nextButton->disabled);
  // A file that cannot go is told before Next.
  EXPECT_EQ(page->statusViewer->lines, plus(REPORT_INTRO, c.notices));
  // Only the two cases with a refusal notice are photographed: ScreenshotAboveFourMiB and
  // LogAboveFourMiB.
  if (!c.notices.empty()) shotNext(std::string("error-report-") + c.label + ".bmp");
  game.runFrames(1);
  // Next starts the upload without blocking, hence the wait for status lines that follows.
  clickAt(300, -250);
  // The byte count is the sum of the attached sizes only, written with thousands separators. For
  // AllThree it is 1000 + 234 + 5 = 1,239 over 8 lines. For ScreenshotAboveFourMiB it is 10 +
  // 4,194,304 = 4,194,314, because the refused screenshot is left out while a recording of exactly
  // 4 MiB still goes.
  const std::vector<std::string> shown =
      plus(plus(REPORT_INTRO, c.notices), {c.uploading, "Please wait...", "Connected.", "Report received.", "Done"});
  // ASSERT ends the test if the status view never reaches the full count, instead of comparing a
  // half-finished list.
  ASSERT_TRUE(waitForLines(page->statusViewer, shown.size()));
  EXPECT_EQ(page->statusViewer->lines, shown);
  EXPECT_EQ(page->nextButton->caption, "Finish");

  ASSERT_EQ(web.requests().size(), 1u);
  const WebStandIn::Request request = web.requests()[0];
  EXPECT_EQ(request.target, "/qmx/crashreport.php");
  // parts splits the multipart body. Comparing names with c.fields fixes their order: gameName and
  // gameVersion first, then log, screenshot and recording, each refused one skipped.
  const std::vector<Part> form = parts(request.body);
  EXPECT_EQ(names(form), c.fields);
  // Guards the indexing of form[0] and form[1] below.
  ASSERT_GE(form.size(), 2u);
  EXPECT_EQ(form[0].content, "Qmxdemo");
  EXPECT_FALSE(form[0].hasFileName);
  EXPECT_EQ(form[1].content, "3.51");
  EXPECT_FALSE(form[1].hasFileName);
  for (size_t i = 2; i < form.size(); ++i) {
    const std::string& name = form[i].name;
    // Any name other than the first two maps to 2, the recording. That holds only because
    // names(form) was already checked against c.fields.
    const int f = name == "crashLog" ? 0 : name == "crashScreenshot" ? 1 : 2;
    EXPECT_EQ(form[i].fileName, std::string("crash.Qmxdemo.") + (f == 0 ? "log" : f == 1 ? "jpg" : "net"));
    // Size and fill must match exactly, so a truncated or mixed-up part fails here. For example,
    // crashScreenshot in AllThree must be 234 'J' bytes.
    EXPECT_EQ(form[i].content, std::string(files[f].second, fills[f])) << name;
  }

  // Finish leaves: the files go, and the log names one that was not sent.
  clickAt(300, -250);
  EXPECT_NE(top(), page);
  Lines unsent;
  // Every crash file must be gone after Finish, sent or not. Only files over MAX_ATTACHED_FILE get
  // a log line. So ScreenshotAboveFourMiB names the screenshot, but not the recording of exactly 4
  // MiB.
  for (const auto& f : files) {
    EXPECT_FALSE(exists(f.first)) << path(f.first);
    if (f.second > ContextErrorReport::MAX_ATTACHED_FILE)
      unsent.push_back("ContextErrorReport::onExit(): " + path(f.first) + " could not be sent; it is deleted.");
  }
  // The expected lines follow the order of files, log first.
  EXPECT_EQ(logLinesWith(" is deleted."), unsent);
  EXPECT_FALSE(crashReportExists());
}

// The last argument names each instance by its label, so a failing case shows up as, for example,
// Files/ErrorReportAttaches.NextPosts...../LogOnly.
INSTANTIATE_TEST_SUITE_P(
    Files, ErrorReportAttaches,
    ::testing::Values(
        AttachCase{"LogOnly", 120, 0, 0, {"gameName", "gameVersion", "crashLog"}, {}, "Uploading error data (120 bytes)."},
        AttachCase{"AllThree",
                   1000,
                   234,
                   5,
                   {"gameName", "gameVersion", "crashLog", "crashScreenshot", "crashNetTraffic"},
                   {},
                   "Uploading error data (1,239 bytes)."},
        AttachCase{"ScreenshotAboveFourMiB",
                   10,
                   4 * 1024 * 1024 + 1,
                   4 * 1024 * 1024,
                   {"gameName", "gameVersion", "crashLog", "crashNetTraffic"},
                   {"crash.Qmxdemo.jpg cannot be read or is larger than 4 MiB; it is not sent."},
                   "Uploading error data (4,194,314 bytes)."},
        AttachCase{"LogAboveFourMiB",
                   4 * 1024 * 1024 + 1,
                   30,
                   0,
                   {"gameName", "gameVersion", "crashScreenshot"},
                   {"crash.Qmxdemo.log cannot be read or is larger than 4 MiB; it is not sent."},
                   "Uploading error data (30 bytes)."}),
    [](const ::testing::TestParamInfo<AttachCase>& info) { return std::string(info.param.label); });

// A crash log that can never be sent: above 4 MiB, or unreadable. The report
// has nothing to send, so it asks for no wizard and its right button is
// Finish; leaving it either way deletes the log, and the next start shows no
// report.
struct NothingToSendCase {
  const char* label;
  bool unreadable;   // else above 4 MiB
  bool byFinish;     // else Cancel
};

// Fixture for the four leaving cases. It owns the open-failure hook the unreadable cases set.
class ErrorReportNothingToSend : public ErrorReportTest, public ::testing::WithParamInterface<NothingToSendCase> {
 protected:
  // gtest runs TearDown even after a failed assertion, so the hook never stays set for later
  // tests.
  void TearDown() override {
    PlatformFile::failOpenForReading = nullptr;
    ErrorReportTest::TearDown();
  }
};

TEST_P(ErrorReportNothingToSend, IsShownOnceAndLeavingDeletesTheLog) {
  const NothingToSendCase& c = GetParam();
  // The network is not configured, yet no wizard button appears. With nothing sendable, the wizard
  // is not asked for.
  record().networkConfigured = 0;
  const std::string log = path(ContextErrorReport::CRASH_LOG);
  // Above 4 MiB means one byte over the limit. The unreadable log is only 10 bytes, so only the
  // failing open keeps it from being sent.
  writeFile(ContextErrorReport::CRASH_LOG, c.unreadable ? 10 : ContextErrorReport::MAX_ATTACHED_FILE + 1, 'L');
  // Returning EACCES for the log's path makes opening it fail; returning 0 lets every other path
  // open normally.
  if (c.unreadable) PlatformFile::failOpenForReading = [log](const std::string& p) { return p == log ? EACCES : 0; };
  // The report is still offered, although the log cannot be sent.
  ASSERT_TRUE(crashReportExists());

  auto* page = openPage(new ContextErrorReport());
  EXPECT_EQ(page->statusViewer->lines,
            plus(REPORT_INTRO, {"crash.Qmxdemo.log cannot be read or is larger than 4 MiB; it is not sent."}));
  EXPECT_EQ(page->wizardButton, nullptr);
  EXPECT_EQ(page->nextButton->caption, "Finish");
  EXPECT_FALSE(page->nextButton->disabled);
  if (c.byFinish && !c.unreadable) shotNext("error-report-nothing-to-send.bmp");
  game.runFrames(1);

  // Finish sits where Next was, at (300, -250); Cancel is at (-300, -250).
  clickAt(c.byFinish ? 300 : -300, -250);
  EXPECT_NE(top(), page);
  EXPECT_FALSE(exists(ContextErrorReport::CRASH_LOG));
  EXPECT_FALSE(crashReportExists());
  EXPECT_TRUE(web.requests().empty());
  // The wording follows the button that was used, not the reason the log was refused.
  const std::string said = c.byFinish ? log + " could not be sent; it is deleted."
                                      : "The error report was cancelled; " + log + " is deleted.";
  EXPECT_EQ(logLinesWith(" is deleted."), Lines{"ContextErrorReport::onExit(): " + said});
}

INSTANTIATE_TEST_SUITE_P(Leaving, ErrorReportNothingToSend,
                         ::testing::Values(NothingToSendCase{"AboveFourMiBCancel", false, false},
                                           NothingToSendCase{"AboveFourMiBFinish", false, true},
                                           NothingToSendCase{"UnreadableCancel", true, false},
                                           NothingToSendCase{"UnreadableFinish", true, true}),
                         [](const ::testing::TestParamInfo<NothingToSendCase>& info) {
                           return std::string(info.param.label);
                         });

TEST_F(ErrorReportTest, NextWaitsForACompletedWizard) {
  record().networkConfigured = 0;
  // A 10-byte log, so the only thing between the page and sending is the network setup.
  writeFile(ContextErrorReport::CRASH_LOG, 10, 'L');
  auto* page = openPage(new ContextErrorReport());
  EXPECT_EQ(page->statusViewer->lines, plus(REPORT_INTRO, RUN_WIZARD));
  ASSERT_NE(page->wizardButton, nullptr);
  EXPECT_TRUE(page->nextButton->disabled);
  EXPECT_FALSE(page->wizardButton->disabled);
  shotNext("error-report-wizard.bmp");
  game.runFrames(1);
  // Next is disabled, so this click must start nothing, and upload stays null.
  clickAt(300, -250);
  EXPECT_EQ(page->upload, nullptr);

  // A wizard left before its end changes nothing.
  clickAt(0, -250);
  // The wizard button at (0, -250) pushes a ContextNetWizard on top of the page.
  ASSERT_NE(dynamic_cast<ContextNetWizard*>(top()), nullptr);
  // Finishing it while networkConfigured is still 0 stands for a wizard left before its end.
  top()->bFinished = 1;
  game.runFrames(2);
  ASSERT_EQ(top(), page);
  EXPECT_TRUE(page->nextButton->disabled);
  EXPECT_FALSE(page->wizardButton->disabled);

  // A completed one swaps the buttons.
  clickAt(0, -250);
  ASSERT_NE(dynamic_cast<ContextNetWizard*>(top()), nullptr);
  // Set before the wizard finishes, so the record already says configured when the page sees the
  // wizard end.
  record().networkConfigured = 1;
  top()->bFinished = 1;
  game.runFrames(2);
  ASSERT_EQ(top(), page);
  EXPECT_FALSE(page->nextButton->disabled);
  EXPECT_TRUE(page->wizardButton->disabled);
  // Next became enabled but was never clicked, so nothing may have been sent.
  EXPECT_TRUE(web.requests().empty());
}

TEST_F(ErrorReportTest, ACrashLogThatIsNotAFileIsNotOfferedAndNamedOnce) {
  // A folder under the crash log's name could be neither sent nor removed:
  // the report would come back at every start.
  const std::string folder = path(ContextErrorReport::CRASH_LOG);
  const std::string line = "The crash log " + folder + " is not a file; no error report is offered.";
  // Counts every occurrence of the line in the whole log so far. Searching again from at + 1 keeps
  // one occurrence from being counted twice.
  auto named = [&] {
    const std::string log = game.logText();
    int n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  std::filesystem::create_directory(folder);
  // The folder's write time anchors the record's time set below.
  const auto made = std::filesystem::last_write_time(folder);
  EXPECT_FALSE(crashReportExists());
  EXPECT_EQ(named(), 1);
  // The run ends and writes the record; the next starts find the same folder.
  ASSERT_TRUE(record().save());
  std::filesystem::last_write_time(Configuration::getFilePath(), made + std::chrono::seconds(1));
  // Two more starts with the folder older than the record log nothing new, so the count stays at
  // 1.
  EXPECT_FALSE(crashReportExists());
  EXPECT_FALSE(crashReportExists());
  EXPECT_EQ(named(), 1);
  // A folder put there after the record was written is named again.
  std::filesystem::last_write_time(folder, made + std::chrono::seconds(2));
  EXPECT_FALSE(crashReportExists());
  EXPECT_EQ(named(), 2);
  // Once a real file replaces the folder, the report is offered again.
  std::filesystem::remove(folder);
  writeFile(ContextErrorReport::CRASH_LOG, 10, 'L');
  EXPECT_TRUE(crashReportExists());
}

TEST_F(ErrorReportTest, EscapeStaysAndCancelDeletesTheFilesUnsent) {
  record().networkConfigured = 1;
  writeFile(ContextErrorReport::CRASH_LOG, 10, 'L');
  writeFile(ContextErrorReport::CRASH_SCREENSHOT, 10, 'J');
  auto* page = openPage(new ContextErrorReport());
  // Escape leaves the page on top; only Cancel closes it.
  press(InputCodes::DIK_ESCAPE);
  EXPECT_EQ(top(), page);
  clickAt(-300, -250);
  EXPECT_NE(top(), page);
  EXPECT_FALSE(exists(ContextErrorReport::CRASH_LOG));
  EXPECT_FALSE(exists(ContextErrorReport::CRASH_SCREENSHOT));
  EXPECT_FALSE(crashReportExists());
  EXPECT_TRUE(web.requests().empty());
  // The log names what Cancel deleted (not the recording that was not there).
  EXPECT_EQ(logLinesWith(" is deleted."),
            (Lines{"ContextErrorReport::onExit(): The error report was cancelled; " + path(ContextErrorReport::CRASH_LOG) +
                       " is deleted.",
                   "ContextErrorReport::onExit(): The error report was cancelled; " +
                       path(ContextErrorReport::CRASH_SCREENSHOT) + " is deleted."}));
}

TEST_F(ErrorReportTest, AFailedReportKeepsTheCrashFilesForTheNextStart) {
  // Status 500 makes the upload fail.
  web.setReply({500, "no"});
  record().networkConfigured = 1;
  writeFile(ContextErrorReport::CRASH_LOG, 10, 'L');
  writeFile(ContextErrorReport::CRASH_SCREENSHOT, 20, 'J');
  // One that cannot be sent stays with the others.
  writeFile(ContextErrorReport::CRASH_NET_TRAFFIC, ContextErrorReport::MAX_ATTACHED_FILE + 1, 'N');
  const std::string notSent = "crash.Qmxdemo.net cannot be read or is larger than 4 MiB; it is not sent.";
  auto* page = openPage(new ContextErrorReport());
  clickAt(300, -250);
  // Six lines after the introduction: the notice, the 30-byte upload (10 log plus 20 screenshot,
  // the oversized recording not counted), the wait, the status, the advice and Failed.
  ASSERT_TRUE(waitForLines(page->statusViewer, REPORT_INTRO.size() + 6));
  EXPECT_EQ(page->statusViewer->lines,
            plus(REPORT_INTRO, {notSent, "Uploading error data (30 bytes).", "Please wait...",
                                "Failed with status code: 500", "Please check your internet connection and try again.",
                                "Failed."}));
  // Next stays disabled after a failure, so Cancel is the only way out.
  EXPECT_TRUE(page->nextButton->disabled);
  shotNext("error-report-failed.bmp");
  game.runFrames(1);
  // Cancel after a failed upload keeps the files. Cancel before any upload, as in
  // EscapeStaysAndCancelDeletesTheFilesUnsent, deletes them.
  clickAt(-300, -250);
  EXPECT_NE(top(), page);
  EXPECT_TRUE(exists(ContextErrorReport::CRASH_LOG));
  EXPECT_TRUE(exists(ContextErrorReport::CRASH_SCREENSHOT));
  EXPECT_TRUE(exists(ContextErrorReport::CRASH_NET_TRAFFIC));
  EXPECT_EQ(logLinesWith("the crash files stay"),
            Lines{"ContextErrorReport::onExit(): The error report could not be sent; the crash files stay for the next "
                  "start."});
  // Nothing is deleted, not even the recording that could never be sent.
  EXPECT_TRUE(logLinesWith(" is deleted.").empty());

  // The next start offers the same report, and a sent one is gone after Finish.
  ASSERT_TRUE(crashReportExists());
  web.setReply({200, "Thanks.\r\n"});
  page = openPage(new ContextErrorReport());
  clickAt(300, -250);
  // Again six lines after the introduction, and the first two match the failed run: the same
  // refusal and the same 30 bytes.
  ASSERT_TRUE(waitForLines(page->statusViewer, REPORT_INTRO.size() + 6));
  EXPECT_EQ(page->statusViewer->lines[REPORT_INTRO.size()], notSent);
  EXPECT_EQ(page->statusViewer->lines[REPORT_INTRO.size() + 1], "Uploading error data (30 bytes).");
  clickAt(300, -250);
  EXPECT_NE(top(), page);
  // After a sent report, Finish removes all three files, including the recording that was never
  // attached.
  EXPECT_FALSE(exists(ContextErrorReport::CRASH_LOG));
  EXPECT_FALSE(exists(ContextErrorReport::CRASH_SCREENSHOT));
  EXPECT_FALSE(exists(ContextErrorReport::CRASH_NET_TRAFFIC));
  // Two requests in all: the failed one and the one that succeeded.
  EXPECT_EQ(web.requests().size(), 2u);
}

TEST_F(ErrorReportTest, CancelWhileTheReportIsBeingSentKeepsTheCrashFiles) {
  WebStandIn::Reply reply{200, "Thanks."};
  // gated holds the reply back, so the upload is still in flight when Cancel is clicked.
  reply.gated = true;
  web.setReply(reply);
  record().networkConfigured = 1;
  writeFile(ContextErrorReport::CRASH_LOG, 10, 'L');
  auto* page = openPage(new ContextErrorReport());
  clickAt(300, -250);
  // Waits until the request has arrived, with 10.0 as the limit, so the Cancel below surely comes
  // while sending.
  ASSERT_TRUE(web.waitForRequests(1, 10.0));
  clickAt(-300, -250);
  EXPECT_NE(top(), page);
  EXPECT_TRUE(exists(ContextErrorReport::CRASH_LOG));
  EXPECT_EQ(logLinesWith("the crash files stay"),
            Lines{"ContextErrorReport::onExit(): The error report was left while it was being sent; the crash files "
                  "stay for the next start."});
  // Lets the held reply go after the page has left, so the pending request can end.
  web.release();
}

// Closing the program is neither Cancel nor Finish.
TEST_F(ErrorReportTest, TheProgramClosedOnThePageKeepsTheCrashFiles) {
  record().networkConfigured = 1;
  writeFile(ContextErrorReport::CRASH_LOG, 10, 'L');
  writeFile(ContextErrorReport::CRASH_SCREENSHOT, 10, 'J');
  openPage(new ContextErrorReport());
  // The program closes with the report page on top and neither button clicked. The files and the
  // report survive, as after a failed upload.
  game.close();
  EXPECT_TRUE(exists(ContextErrorReport::CRASH_LOG));
  EXPECT_TRUE(exists(ContextErrorReport::CRASH_SCREENSHOT));
  EXPECT_TRUE(crashReportExists());
}

}  // namespace
