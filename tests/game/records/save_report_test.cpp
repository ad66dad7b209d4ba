// Saves of the player's files that fail: each one is logged with its reason
// (before the log exists, while it is open and after the engine has closed
// it), the files keep what they held, nothing partly written is left, and the
// player is told once per run.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "engine/SettingsSection.h"
#include "game/net/Packet.h"
#include "game/records/Configuration.h"
#include "game/records/ProfileManager.h"
#include "game/records/SaveReport.h"
#include "platform/PlatformFile.h"
#include "support/LiveEngine.h"

namespace {

class FailedSaves : public ::testing::Test {
 protected:
  void SetUp() override { SaveReport::reset(); }
  void TearDown() override {
    PlatformFile::failWholeFileWrite = nullptr;
    SaveReport::reset();
  }
  std::string userFile(const std::string& name) const { return engine.dir.path() + "/3.51/" + name; }
  // Every file of the user data folder with its bytes.
  std::map<std::string, std::string> userFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(engine.dir.path() + "/3.51"))
      files[e.path().filename()] = readWholeFile(e.path());
    return files;
  }
  static std::string failure(const char* method, const std::string& path) {
    return std::string(method) + "(): Could not save '" + path +
           "' (No space left on device); what it held before is kept.";
  }
  static std::unique_ptr<Packet> packetOf(std::string text) {
    auto p = std::make_unique<Packet>(64);
    p->doBytes(text.data(), int(text.size()));
    return p;
  }
  LiveEngine engine;
};

TEST_F(FailedSaves, EachIsLoggedWithItsReasonTheFilesStayAndThePlayerIsToldOnce) {
  {
    Configuration config;
    ProfileManager profiles(config);
    profiles.createProfile("Ann");
    ASSERT_TRUE(config.save());
    ASSERT_TRUE(profiles.save());
    ASSERT_TRUE(profiles.getProfile(0).saveSavegamePacket(0, *packetOf("wave 3")));
    const std::map<std::string, std::string> before = userFiles();
    ASSERT_EQ(before.size(), 3u);

    PlatformFile::failWholeFileWrite = [](const std::string&) { return true; };
    // Before the engine's log exists: logged once it does.
    config.maxFps = 50;
    EXPECT_FALSE(config.save());
    engine.start();
    SaveReport::logPending();
    EXPECT_TRUE(engine.logHas(failure("Configuration::save", userFile("Qmxdemo.hst"))));

    profiles.createProfile("Ben");
    EXPECT_FALSE(profiles.save());
    EXPECT_FALSE(profiles.getProfile(0).saveSavegamePacket(0, *packetOf("wave 4")));
    EXPECT_TRUE(engine.logHas(failure("ProfileManager::save", userFile("Qmxdemo.pro"))));
    EXPECT_TRUE(engine.logHas(failure("ProfileData::saveSavegamePacket", profiles.getProfile(0).getSavegameFile(0))));
    EXPECT_EQ(userFiles(), before);  // the old bytes, nothing partly written beside them

    // One message, of the first failure, however many follow.
    EXPECT_EQ(SaveReport::takePlayerMessage(),
              "The player's files could not be saved:|Qmxdemo.hst (No space left on device).|"
              "What they held before is kept;|the log names every save that failed.");
    EXPECT_EQ(SaveReport::takePlayerMessage(), "");

    // The files are saved last of all, after the engine closed its log: the
    // failure is added to the end of that log.
    engine.stop();
    EXPECT_FALSE(profiles.save());
    std::vector<std::string> lines = engine.logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Kez::~Kez(): Done. Clean exit.");
    EXPECT_EQ(lines.back(), failure("ProfileManager::save", userFile("Qmxdemo.pro")));
    EXPECT_EQ(SaveReport::takePlayerMessage(), "");
    PlatformFile::failWholeFileWrite = nullptr;
  }
  // Each failure was logged once, the settings file's too (the engine
  // started while every write failed, and it writes each key it reads); the
  // saves of the records' end succeeded.
  int failures = 0, settings = 0;
  for (const std::string& line : engine.logLines()) {
    failures += line.find("Could not save") != std::string::npos;
    settings += line == failure("SettingsSection::writeText", userFile("Qmxdemo.cfg"));
  }
  EXPECT_EQ(failures, 5);
  EXPECT_EQ(settings, 1);
}

// A record the player made read-only (no owner-write bit) is a save that
// fails, as on a full disk: logged with the reason, told, the file and its
// rights as they were. Root may write anything, so the bit decides.
TEST_F(FailedSaves, AReadOnlyRecordIsNotWrittenAndTheFailureIsLoggedAndTold) {
  engine.start();
  Configuration config;
  ASSERT_TRUE(config.save());
  const std::string path = userFile("Qmxdemo.hst");
  const std::string before = readWholeFile(path);
  ASSERT_EQ(before.size(), Configuration::IMAGE_SIZE);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  config.maxFps = 50;
  EXPECT_FALSE(config.save());
  EXPECT_TRUE(engine.logHas("Configuration::save(): Could not save '" + path +
                            "' (Permission denied); what it held before is kept."));
  EXPECT_EQ(SaveReport::takePlayerMessage(), "The player's files could not be saved:|Qmxdemo.hst (Permission denied).|"
                                             "What they held before is kept;|the log names every save that failed.");
  EXPECT_EQ(readWholeFile(path), before);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(userFiles().size(), 2u);  // the record and the settings file: nothing left beside them
}

// The settings file is written key by key, each key as it is read: one that
// cannot be written fails at every key, and is reported once a run. One that
// cannot be read is never written over.
TEST_F(FailedSaves, TheSettingsFileIsReportedOnceARunAndAnUnreadableOneIsNotWrittenOver) {
  engine.start();
  const std::string path = userFile("Qmxdemo.cfg");
  const std::string before = readWholeFile(path);
  ASSERT_NE(before.find("[KezGraphics]"), std::string::npos);
  auto reports = [&] {
    int n = 0;
    for (const std::string& line : engine.logLines()) n += line.find("Could not save '" + path + "'") != std::string::npos;
    return n;
  };
  struct Case {
    const char* what;
    std::function<void()> refuse;
    const char* reason;
  };
  const Case cases[] = {
      {"full disk", [] { PlatformFile::failWholeFileWrite = [](const std::string&) { return true; }; },
       "No space left on device"},
      {"unreadable",
       [&] { PlatformFile::failOpenForReading = [&](const std::string& p) { return p == path ? EACCES : 0; }; },
       "Permission denied"},
  };
  int expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveReport::reset();
    c.refuse();
    SettingsSection section("SettingsTest");
    EXPECT_EQ(section.readInt("first", 1), 1);
    EXPECT_EQ(section.readInt("second", 2), 2);
    section.writeBool("third", true);
    PlatformFile::failWholeFileWrite = nullptr;
    PlatformFile::failOpenForReading = nullptr;
    EXPECT_EQ(reports(), ++expected);
    EXPECT_TRUE(engine.logHas("SettingsSection::writeText(): Could not save '" + path + "' (" + c.reason +
                              "); what it held before is kept."));
    EXPECT_EQ(SaveReport::takePlayerMessage(), std::string("The player's files could not be saved:|Qmxdemo.cfg (") +
                                                   c.reason + ").|What they held before is kept;|"
                                                   "the log names every save that failed.");
    EXPECT_EQ(readWholeFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
  }
}

}  // namespace
