#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Context.h"

class Configuration;
class HTTPfile;
class MenuButton;
class MessageViewer;
class ProfileData;

// "Upload career": the first Next builds the current profile's signed career
// record, saves the profiles file, reads it back from disk and posts both to
// the web server's "/qmx/careerupload.php" as "PROfile" and "PROdiskfile";
// the page shows the server's answer line by line and Next turns into
// Finish. A profiles file that cannot be saved or read back is reported and
// nothing is sent. After a failure only Cancel leaves.
class ContextCareerUpload : public Context {
 public:
  static constexpr const char* UPLOAD_PATH = "/qmx/careerupload.php";
  static constexpr size_t RECORD_SIZE = 228;
  // The key fed to the digest before the record.
  static constexpr uint32_t SIGNING_KEY = 0x6b2d94e1;
  // A profiles file longer than this is not read back (it is never near it).
  static constexpr uint64_t MAX_PROFILES_FILE = 1 << 20;

  ContextCareerUpload();
  // Deletes the request; a running one finishes on its worker.
  ~ContextCareerUpload() override;

  void tickContents(double time, double dt) override;

  // The career record (little-endian): 0 the keyed MD5 (16), 16 the record's
  // tag field (32), 48 its version field (16), 64 its installation id, 68 its
  // country code (4), 72 the profile's name field (16), 88 its id, 92 and 96
  // career counters 0 and 1, 100 the flight time in whole seconds, 104
  // counters 2 to 19, 176 the 13 medal counters. The digest is that of the
  // key's four bytes followed by the record with its digest field zero.
  static void buildCareerRecord(const Configuration& configuration, const ProfileData& profile,
                                uint8_t out[RECORD_SIZE]);
  // Seconds as the record carries them: truncated toward zero, held to the
  // 32-bit range, 0 for a value that is no number.
  static int32_t careerTimeValue(double seconds);

  MessageViewer* statusViewer = nullptr;
  HTTPfile* upload = nullptr;
  MenuButton* nextButton = nullptr;

 private:
  void startUpload();
};
