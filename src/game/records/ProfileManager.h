#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/records/ProfileData.h"
#include "game/records/RepairLog.h"

class Configuration;

// The ten local profiles and the current one, kept in one image that is the
// body of the profiles file "Qmxdemo.pro" (compressed and signed by the
// engine's checksummed-file functions, key text "3.51"). Loaded when built,
// saved when destroyed. Also enters finished games into the configuration
// record's hall of fame.
//
// Image (2312 bytes, little-endian): lastHallOfFameRank 0, tag 4 (32),
// version 36 (32), currentIndex 68, the ten profile records from 72.
class ProfileManager {
 public:
  static constexpr int PROFILE_COUNT = 10;
  static constexpr size_t IMAGE_SIZE = 2312;
  static constexpr const char* KEY_TEXT = "3.51";
  // Salt of the hall-of-fame signature.
  static constexpr int32_t SIGNATURE_SALT = 5307146;

  // Entries go into `configuration`'s hall of fame, whose tag and version
  // also sign them.
  explicit ProfileManager(Configuration& configuration);
  ~ProfileManager();
  ProfileManager(const ProfileManager&) = delete;
  ProfileManager& operator=(const ProfileManager&) = delete;

  // No profiles: the image zero, lastHallOfFameRank -1, tag "Qmxdemo",
  // version "3.51", currentIndex 0.
  void init();
  // Reads the profiles file over the image and repairs what the program could
  // not use (one note in `repairs` per repair); a missing file leaves the
  // image as it was. So does a file that cannot be read, which is noted with
  // the system's reason and not written over while the program runs. A file
  // that fails its checks (empty, cut, lengthened, changed) leaves the image
  // as it was too, and a copy of it is kept as "Qmxdemo.pro.damaged" (or,
  // beside earlier copies, ".damaged.1", ...; see RepairLog::keepDamaged);
  // the constructor then writes the fresh file at once, over it (through a
  // link, which stays).
  void load();
  // Writes the profiles file (through a temporary file); false while
  // writeBlocked (a file load could not read or keep a copy of), and on
  // failure, which SaveReport logs with its reason and tells the player of.
  bool save() const;

  bool isSlotUsed(int i) const;
  int countProfiles() const;
  ProfileData& getProfile(int i);
  const ProfileData& getProfile(int i) const;
  ProfileData& getCurrentProfile() { return getProfile(currentIndex); }
  void resetSlot(int i);
  void setCurrentIndex(int i);
  // Logs the change, forgets the last hall-of-fame rank and gives the
  // network handshake the new name.
  void onCurrentProfileChanged();
  // Takes the first free slot (none free: nothing happens), names it (cut to
  // 15 bytes) and makes it current. The file is written later.
  void createProfile(const std::string& name);
  // Moves the later profiles up one slot and frees slot 9; the current
  // profile stays current (slot 0 when it was the one deleted).
  void deleteProfile(int i);

  // The first hall-of-fame place whose score is strictly lower, or -1.
  int getHallOfFameRank(int score) const;
  // Enters the current profile's name with the game's result at its rank
  // (lower entries move down, the last drops out) and remembers the rank in
  // lastHallOfFameRank; signed entries carry the signature below, others the
  // 32-bit value 1 in the signature's first four bytes.
  void addHallOfFameEntry(int score, int stage, int difficulty, bool sign);
  // The 32 lower-case hex digits of the MD5 of "5307146", tag, version, name
  // and then score, stage, difficulty and time, each written with "%d".
  static std::string signHallOfFameEntry(const std::string& tag, const std::string& version,
                                         const std::string& name, int32_t score, int32_t stage, int32_t difficulty,
                                         int32_t time);

  void writeImage(uint8_t out[IMAGE_SIZE]) const;
  // Takes a whole image and repairs it (see load).
  void readImage(const uint8_t in[IMAGE_SIZE]);

  // What load repaired: logged at once in the log open then (see
  // RepairLog); the message about a damaged file waits there for the
  // start-up screens.
  RepairLog repairs;
  // load found the file damaged and moved it aside.
  bool keptDamaged = false;
  // load found a file it could not read, or a damaged one it could not move:
  // it is not written over.
  bool writeBlocked = false;

  int32_t lastHallOfFameRank = -1;  // -1 = none
  char tag[32];
  char version[32];
  int32_t currentIndex = 0;  // 0-9
  ProfileData profiles[PROFILE_COUNT];

 private:
  void repair();

  Configuration& configuration;
};
