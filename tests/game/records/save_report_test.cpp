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

#include "engine/Logger.h"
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
  void SetUp() override {
    SaveReport::reset();
    Logger::forgetClosedLog();  // an earlier test's engine closed one
  }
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
  // Each failure was logged, the settings file's every time (the engine
  // started while every write failed, and it writes each key it reads); the
  // saves of the records' end succeeded.
  int failures = 0, settings = 0;
  for (const std::string& line : engine.logLines()) {
    failures += line.find("Could not save") != std::string::npos;
    settings += line == failure("SettingsSection::writeText", userFile("Qmxdemo.cfg"));
  }
  EXPECT_EQ(failures - settings, 4);
  EXPECT_GT(settings, 1);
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

// Every failed write is logged, however often the same file fails: the
// settings file, written key by key as each key is read, fails at every key;
// a record saved again fails again. The player is told once a run. A
// settings file that cannot be read is never written over.
TEST_F(FailedSaves, EveryFailedWriteIsLoggedAndThePlayerIsToldOnce) {
  engine.start();
  const std::string settings = userFile("Qmxdemo.cfg"), record = userFile("Qmxdemo.hst");
  const std::string before = readWholeFile(settings);
  ASSERT_NE(before.find("[KezGraphics]"), std::string::npos);
  auto reports = [&](const std::string& path) {
    int n = 0;
    for (const std::string& line : engine.logLines()) n += line.find("Could not save '" + path + "'") != std::string::npos;
    return n;
  };
  const auto fullDisk = [] { PlatformFile::failWholeFileWrite = [](const std::string&) { return true; }; };
  // Three writes of the settings file: two keys read (each written back)
  // and one written.
  const auto threeSettings = [] {
    SettingsSection section("SettingsTest");
    EXPECT_EQ(section.readInt("first", 1), 1);
    EXPECT_EQ(section.readInt("second", 2), 2);
    section.writeBool("third", true);
  };
  struct Case {
    const char* what;
    std::function<void()> refuse;
    std::function<void()> write;  // three failed writes
    std::string path;
    const char* method;
    const char* reason;
  };
  const Case cases[] = {
      {"settings, full disk", fullDisk, threeSettings, settings, "SettingsSection::writeText", "No space left on device"},
      {"settings, unreadable",
       [&] { PlatformFile::failOpenForReading = [&](const std::string& p) { return p == settings ? EACCES : 0; }; },
       threeSettings, settings, "SettingsSection::writeText", "Permission denied"},
      {"record, full disk", fullDisk,
       [] {
         Configuration config;
         for (int fps : {50, 60, 70}) {
           config.maxFps = fps;
           EXPECT_FALSE(config.save());
         }
         PlatformFile::failWholeFileWrite = nullptr;  // its last save, as it ends, succeeds
       },
       record, "Configuration::save", "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveReport::reset();
    const int earlier = reports(c.path);
    c.refuse();
    c.write();
    PlatformFile::failWholeFileWrite = nullptr;
    PlatformFile::failOpenForReading = nullptr;
    EXPECT_EQ(reports(c.path), earlier + 3);
    EXPECT_TRUE(engine.logHas(std::string(c.method) + "(): Could not save '" + c.path + "' (" + c.reason +
                              "); what it held before is kept."));
    const std::string name = c.path.substr(c.path.rfind('/') + 1);
    EXPECT_EQ(SaveReport::takePlayerMessage(), "The player's files could not be saved:|" + name + " (" + c.reason +
                                                   ").|What they held before is kept;|"
                                                   "the log names every save that failed.");
    EXPECT_EQ(SaveReport::takePlayerMessage(), "") << "told once";
    EXPECT_EQ(readWholeFile(settings), before);
    EXPECT_FALSE(std::filesystem::exists(settings + ".damaged"));
  }
}

}  // namespace
