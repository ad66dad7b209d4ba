// The career upload: the signed record's bytes, and the page on the harness
// against the web stand-in (Next at (300, -250), Cancel at (-300, -250)).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/UploadTestKit.h"
#include "engine/MD5Digest.h"
#include "game/records/RecordBytes.h"
#include "game/records/UserData.h"
#include "game/frontend/ContextCareerUpload.h"
#include "game/widgets/MenuButton.h"
#include "game/frontend/MenuScreens.h"
#include "platform/PlatformFile.h"

namespace {

using RB = RecordBytes;

// These three status lines are shown before Next is pressed, and later progress lines are appended
// after them.
const std::vector<std::string> INTRO = {"Your data will now be uploaded", "to the Quarnel website.",
                                        "Please connect to the internet before proceeding."};

// A profile with every counter different: counter i is 1000 + i, medal k is
// 50 + k.
void fillFixture(ProfileData& p, double flightTime) {
  // The name is copied as all 16 bytes, including the text after the NUL, so the tests can check
  // that the whole field reaches the record and not just the C string.
  p.reset();
  std::memcpy(p.name, "Pilot\0tail bytes", 16);
  p.id = 0x12345678;
  for (int i = 0; i < CareerStats::COUNTER_COUNT; ++i) p.careerStats.counter(i) = 1000 + i;
  p.careerStats.flightTime = flightTime;
  for (int k = 0; k < ProfileData::MEDAL_COUNT; ++k) p.medals[k] = 50 + k;
}

// True when the record's digest is the keyed MD5 of the record with the
// digest field zeroed again.
bool digestVerifies(const uint8_t* record) {
  // The digest fills the first 16 bytes; zeroing them restores the buffer that was signed, which
  // is then hashed with the same key the builder uses.
  uint8_t copy[ContextCareerUpload::RECORD_SIZE], digest[16];
  std::memcpy(copy, record, sizeof copy);
  std::memset(copy, 0, 16);
  MD5Digest::md5KeyedDigest(digest, 0x6b2d94e1, copy, sizeof copy);
  return std::memcmp(digest, record, 16) == 0;
}

class CareerUploadTest : public UploadPageTest {};

// Record layout: digest 0–15, tag 16–47 and version 48–63 copied from the configuration image,
// install id at 64, country code 68–71, name 72–87, profile id at 88, counters 0 and 1 at 92 and
// 96, flight time at 100, counters from 2 on at 104, medals at 176.
TEST_F(CareerUploadTest, TheRecordCarriesTheProfileAndVerifiesByItsZeroedDigest) {
  Configuration& c = record();
  c.installId = 0xA1B2C3D4;
  std::memcpy(c.countryCode, "DE\0\0", 4);
  ProfileData p;
  fillFixture(p, 99.9);
  uint8_t r[ContextCareerUpload::RECORD_SIZE];
  ContextCareerUpload::buildCareerRecord(c, p, r);

  EXPECT_TRUE(digestVerifies(r));
  uint8_t image[Configuration::IMAGE_SIZE];
  c.writeImage(image);
  EXPECT_EQ(std::memcmp(r + 16, image, 32), 0);        // the tag field, whole
  EXPECT_EQ(std::memcmp(r + 48, image + 32, 16), 0);   // the version field, whole
  EXPECT_STREQ(reinterpret_cast<const char*>(r + 16), "Qmxdemo");
  EXPECT_STREQ(reinterpret_cast<const char*>(r + 48), "3.51");
  EXPECT_EQ(RB::getU32(r, 64), 0xA1B2C3D4u);
  EXPECT_EQ(std::memcmp(r + 68, "DE\0\0", 4), 0);
  EXPECT_EQ(std::memcmp(r + 72, "Pilot\0tail bytes", 16), 0);
  EXPECT_EQ(RB::getU32(r, 88), 0x12345678u);
  EXPECT_EQ(RB::getI32(r, 92), 1000);
  EXPECT_EQ(RB::getI32(r, 96), 1001);
  // Flight time 99.9 s is stored as the whole number 99, between counters 1 and 2.
  EXPECT_EQ(RB::getI32(r, 100), 99);
  for (int i = 2; i < CareerStats::COUNTER_COUNT; ++i) EXPECT_EQ(RB::getI32(r, 104 + 4 * (i - 2)), 1000 + i) << i;
  for (int k = 0; k < ProfileData::MEDAL_COUNT; ++k) EXPECT_EQ(RB::getI32(r, 176 + 4 * k), 50 + k) << k;

  // One changed byte anywhere breaks the digest.
  for (size_t at : {size_t(16), size_t(100), size_t(227)}) {
    uint8_t changed[sizeof r];
    std::memcpy(changed, r, sizeof r);
    changed[at] ^= 1;
    EXPECT_FALSE(digestVerifies(changed)) << at;
  }
}

// Conversion cuts toward zero (-99.9 gives -99), maps NaN to 0 and saturates at the int32 limits.
// 2147483646.9 shows that values just below the limit are not rounded up.
TEST_F(CareerUploadTest, TheFlightTimeIsCutTowardZeroAndHeldToThirtyTwoBits) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double seconds;
    int32_t sent;
  } cases[] = {{99.9, 99},           {0.0, 0},     {-99.9, -99},           {nan, 0},
               {3e9, 2147483647},    {inf, 2147483647}, {-3e9, -2147483647 - 1}, {-inf, -2147483647 - 1},
               {2147483646.9, 2147483646}};
  for (const Case& t : cases) {
    EXPECT_EQ(ContextCareerUpload::careerTimeValue(t.seconds), t.sent) << t.seconds;
    ProfileData p;
    fillFixture(p, t.seconds);
    uint8_t r[ContextCareerUpload::RECORD_SIZE];
    ContextCareerUpload::buildCareerRecord(record(), p, r);
    // The built record uses the same conversion at offset 100, and its digest still verifies for
    // every case.
    EXPECT_EQ(RB::getI32(r, 100), t.sent) << t.seconds;
    EXPECT_TRUE(digestVerifies(r));
  }
}

TEST_F(CareerUploadTest, NextSavesTheProfilesAndPostsTheRecordAndTheFileAsJustSaved) {
  web.setReply({200, "Career received.\n"});
  global->profiles.createProfile("Pilot");
  fillFixture(global->profiles.getCurrentProfile(), 1234.5);
  std::memcpy(global->profiles.getCurrentProfile().name, "Pilot", 6);
  // Nothing of this profile is on disk yet.
  std::vector<uint8_t> before;
  // The result is ignored, because the file may not exist yet and `before` may stay empty.
  PlatformFile::readWholeFile(getProfilePath(), 1 << 20, before);

  auto* page = openPage(newContextCareerUpload());
  auto* career = dynamic_cast<ContextCareerUpload*>(page);
  ASSERT_NE(career, nullptr);
  EXPECT_EQ(career->statusViewer->lines, INTRO);
  clickAt(300, -250);
  // Seven lines are the three intro lines plus four progress lines. The third of these echoes the
  // server's reply body without its newline.
  ASSERT_TRUE(waitForLines(career->statusViewer, 7));
  EXPECT_EQ(career->statusViewer->lines,
            plus(INTRO, {"Starting...", "Connected.", "Career received.", "Done."}));
  EXPECT_EQ(career->nextButton->caption, "Finish");
  EXPECT_FALSE(career->nextButton->disabled);
  shotNext("career-upload-done.bmp");
  game.runFrames(1);

  ASSERT_EQ(web.requests().size(), 1u);
  const WebStandIn::Request request = web.requests()[0];
  EXPECT_EQ(request.target, "/qmx/careerupload.php");
  const std::vector<Part> form = parts(request.body);
  ASSERT_EQ(names(form), (std::vector<std::string>{"PROfile", "PROdiskfile"}));
  for (const Part& part : form) EXPECT_EQ(part.fileName, "Qmxdemo.pro");
  const std::string& sent = form[0].content;
  // The first part is the raw signed record, whose size is 228 bytes.
  ASSERT_EQ(sent.size(), 228u);
  const auto* r = reinterpret_cast<const uint8_t*>(sent.data());
  EXPECT_TRUE(digestVerifies(r));
  EXPECT_STREQ(reinterpret_cast<const char*>(r + 72), "Pilot");
  EXPECT_EQ(RB::getU32(r, 88), 0x12345678u);
  EXPECT_EQ(RB::getI32(r, 100), 1234);
  // The profiles file as it lies on disk now, saved by the page.
  std::vector<uint8_t> after;
  ASSERT_TRUE(PlatformFile::readWholeFile(getProfilePath(), 1 << 20, after));
  EXPECT_NE(after, before);
  // The second part matches the file exactly as written to disk, so the page saves the profiles
  // before posting.
  EXPECT_EQ(form[1].content, std::string(after.begin(), after.end()));

  // After success, Next reads "Finish" and leaves the page.
  clickAt(300, -250);
  EXPECT_NE(top(), page);
}

TEST_F(CareerUploadTest, AProfilesFileThatCannotBeSavedSendsNothing) {
  global->profiles.createProfile("Pilot");
  // Every whole-file write to the profiles path fails until the hook is cleared right after the
  // click.
  PlatformFile::failWholeFileWrite = [](const std::string& path) { return path.find("Qmxdemo.pro") != std::string::npos; };
  auto* page = openPage(new ContextCareerUpload());
  clickAt(300, -250);
  PlatformFile::failWholeFileWrite = nullptr;
  EXPECT_EQ(page->statusViewer->lines,
            plus(INTRO, {"Starting...", "The profiles file could not be saved.", "Failed."}));
  // After a failed save no upload is created, Next stays disabled, and even later frames send no
  // request.
  EXPECT_EQ(page->upload, nullptr);
  EXPECT_TRUE(page->nextButton->disabled);
  game.runFrames(3);
  EXPECT_TRUE(web.requests().empty());
  // Cancel still leaves.
  clickAt(-300, -250);
  EXPECT_NE(top(), page);
}

}  // namespace
