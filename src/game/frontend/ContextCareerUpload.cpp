/*
 * Builds the current profile's signed career record and posts it, with the profiles file as read
 * back from disk, to the web server. The constructor lays out a wizard page with a title, status
 * lines, Cancel and Next, and fills the status with the intro text. tickContents then runs in two
 * phases, chosen by whether `upload` exists: with no request, Next calls startUpload; once a
 * request exists, each frame shows its outcome and Next ends the screen. buildCareerRecord copies
 * fixed fields from the configuration and profile images into the record, then signs it in place.
 */
#include "game/frontend/ContextCareerUpload.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/MD5Digest.h"
#include "game/records/Configuration.h"
#include "game/core/Global.h"
#include "game/records/ProfileData.h"
#include "game/records/RecordBytes.h"
#include "game/records/UserData.h"
#include "game/widgets/FrontendServices.h"
#include "game/widgets/HTTPfile.h"
#include "game/widgets/MenuButton.h"
#include "game/widgets/MenuHotkeys.h"
#include "game/widgets/MessageViewer.h"
#include "game/widgets/UploadField.h"
#include "game/frontend/WizardPages.h"
#include "platform/PlatformFile.h"

namespace {

using RB = RecordBytes;

constexpr int32_t CAREER_UPLOAD_TEXT_TITLE = 107;
// The constructor adds this id and the next two to the status lines, one message each.
constexpr int32_t CAREER_UPLOAD_TEXT_INTRO = 109;  // three lines

// Offsets in the configuration record's image and in a profile's.
constexpr size_t CONFIG_TAG = 0, CONFIG_VERSION = 32, CONFIG_INSTALL_ID = 80, CONFIG_COUNTRY = 84;
constexpr size_t PROFILE_NAME = 0, PROFILE_ID = 16;

}  // namespace

ContextCareerUpload::ContextCareerUpload() {
  setUpWizardPage(this);
  addPageTitle(this, menuText(CAREER_UPLOAD_TEXT_TITLE));
  statusViewer = addStatusLines(this);
  addCancelButton(this);
  nextButton = addNextButton(this, TEXT_NEXT);
  assignMenuHotkeys(this);
  for (int32_t id = CAREER_UPLOAD_TEXT_INTRO; id < CAREER_UPLOAD_TEXT_INTRO + 3; ++id) statusViewer->addMessage(menuText(id));
}

// The page owns the request. `upload` stays null until startUpload runs, and deleting a null
// pointer does nothing.
ContextCareerUpload::~ContextCareerUpload() { delete upload; }

// NaN is tested first because every comparison with NaN is false. The range is checked before the
// cast because converting an out-of-range double to int32 is undefined. For example, 3600.9 gives
// 3600, -5.7 gives -5 and 3e9 gives INT32_MAX.
int32_t ContextCareerUpload::careerTimeValue(double seconds) {
  if (std::isnan(seconds)) return 0;
  if (seconds >= 2147483647.0) return INT32_MAX;
  if (seconds <= -2147483648.0) return INT32_MIN;
  return int32_t(seconds);
}

void ContextCareerUpload::buildCareerRecord(const Configuration& configuration, const ProfileData& profile,
                                            uint8_t out[RECORD_SIZE]) {
  uint8_t config[Configuration::IMAGE_SIZE];
  configuration.writeImage(config);
  uint8_t player[ProfileData::IMAGE_SIZE];
  profile.writeImage(player);
  const CareerStats& stats = profile.careerStats;

  // Zeroing first leaves the digest field and any unused bytes at zero while the digest is
  // computed over the whole record.
  std::memset(out, 0, RECORD_SIZE);
  std::memcpy(out + 16, config + CONFIG_TAG, 32);
  std::memcpy(out + 48, config + CONFIG_VERSION, 16);
  std::memcpy(out + 64, config + CONFIG_INSTALL_ID, 4);
  std::memcpy(out + 68, config + CONFIG_COUNTRY, 4);
  std::memcpy(out + 72, player + PROFILE_NAME, ProfileData::NAME_SIZE);
  std::memcpy(out + 88, player + PROFILE_ID, 4);
  RB::putI32(out, 92, stats.counter(0));
  RB::putI32(out, 96, stats.counter(1));
  RB::putI32(out, 100, careerTimeValue(stats.flightTime));
  // Counter i lands at 104 + 4(i - 2), so counter 2 is at 104 and counter 10 is at 136.
  for (int i = 2; i < CareerStats::COUNTER_COUNT; ++i) RB::putI32(out, 104 + 4 * size_t(i - 2), stats.counter(i));
  // Medal i lands at 176 + 4i. With 13 medals, the last is at 224 and its four bytes end at 228,
  // the record size.
  for (int i = 0; i < ProfileData::MEDAL_COUNT; ++i) RB::putI32(out, 176 + 4 * size_t(i), profile.medals[i]);
  uint8_t digest[16];
  // The digest is taken while bytes 0 to 15 are still zero, so it can be reproduced by zeroing
  // those bytes and hashing again with the key.
  MD5Digest::md5KeyedDigest(digest, SIGNING_KEY, out, RECORD_SIZE);
  std::memcpy(out, digest, sizeof digest);
}

// With no request, a Next click starts one. Once a request exists, the next click sets bFinished.
// If the save or read-back fails, `upload` stays null and Next stays disabled, so only Cancel can
// leave.
void ContextCareerUpload::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  // This runs every frame while a request exists, before the click test, so the status lines and
  // the Next button reflect the request before any click is read.
  if (upload) showUploadOutcome(statusViewer, nextButton, *upload, TEXT_DONE);
  if (!nextButton->wasClicked()) return;
  if (upload) {
    bFinished = 1;
    return;
  }
  startUpload();
}

void ContextCareerUpload::startUpload() {
  // Next is disabled before anything else so a second click cannot start another request. On the
  // failure path below it is never enabled again.
  nextButton->disabled = 1;
  statusViewer->addMessage(menuText(TEXT_STARTING));
  uint8_t record[RECORD_SIZE];
  // The record is built from the profile in memory, before the file is saved.
  buildCareerRecord(global->configuration, global->profiles.getCurrentProfile(), record);

  // The server gets the file as it is now on disk, so it is saved first. A
  // file that cannot be saved or read back sends nothing.
  std::vector<uint8_t> file;
  const char* problem = nullptr;
  // The else-if keeps only the first failure: the read-back is tried only after a successful save.
  if (!global->profiles.save()) problem = "The profiles file could not be saved.";
  else if (!PlatformFile::readWholeFile(getProfilePath(), MAX_PROFILES_FILE, file)) problem = "The profiles file could not be read back.";
  if (problem) {
    statusViewer->addMessage(problem);
    statusViewer->addMessage(menuText(TEXT_FAILED));
    return;
  }
  // Only the file's own name: the folder would tell the server the user's
  // folder names.
  const std::string fileName = getProfileFileName();
  KezBase fields;
  // Both fields carry the same bare file name. The first holds the signed record, the second the
  // file's bytes as read back.
  fields.append(new UploadField("PROfile", fileName, record, uint32_t(RECORD_SIZE)));
  fields.append(new UploadField("PROdiskfile", fileName, file.data(), uint32_t(file.size())));
  // Setting `upload` is what moves tickContents into its second phase.
  upload = new HTTPfile(HTTPfile::webServerHost(), UPLOAD_PATH, &fields);
}
