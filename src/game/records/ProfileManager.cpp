/*
 * Keeps the ten profile slots and the current-slot index as one fixed image, loaded from the
 * checksummed profiles file when the manager is built and written back when it is destroyed. init
 * sets the empty state first, and load leaves the image untouched when the file is missing,
 * unreadable or damaged, so those cases start from that empty state. readImage always ends in
 * repair, which clamps values the rest of the game indexes with. RepairLog records each repair
 * and, through writeBlocked, decides whether save may write. Hall-of-fame entries are ranked,
 * shifted in and signed inside the configuration record given to the constructor.
 */
#include "game/records/ProfileManager.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/FileManager.h"
#include "engine/Kez.h"
#include "engine/MD5Digest.h"
#include "game/records/Configuration.h"
#include "game/records/RecordBytes.h"
#include "game/records/SaveReport.h"
#include "game/records/UserData.h"
#include "game/net/NetGameInfo.h"

namespace {

using RB = RecordBytes;

// Byte offsets in the manager image. The 32-byte tag at 4 ends at 36, where the 32-byte version
// starts, and that ends at 68. The records start at 72, so ten 224-byte records end at 72 + 2240 =
// 2312, the image size.
constexpr size_t RANK = 0, PROFILES_TAG = 4, PROFILES_VERSION = 36, CURRENT = 68, RECORDS = 72;

// The user data folder without its closing "/", as the checksummed files take it.
std::string profileFolder() {
  std::string folder = getUserDataPath(true);
  // Only a trailing slash is dropped, and a lone "/" is kept: "/data/user/" gives "/data/user".
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The text up to its NUL or the end of the field.
std::string textOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Copies at most size - 1 bytes of `text` (up to a NUL in it) and zeroes the rest.
void copyName(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  // strnlen stops at a NUL inside the text or after size - 1 bytes, so the field always keeps a
  // zero from the memset. A 20-character name in a 16-byte field keeps its first 15 characters.
  std::memcpy(field, text.data(), strnlen(text.c_str(), std::min(text.size(), size - 1)));
}

}  // namespace

ProfileManager::ProfileManager(Configuration& configuration)
    : repairs("ProfileManager::load", getProfileFileName()), configuration(configuration) {
  // init must run first, because load leaves the image as it is when the file is missing,
  // unreadable or damaged.
  init();
  load();
  // The damaged file is kept aside: a sound one takes its place at once, so
  // the next start finds nothing to tell.
  if (keptDamaged) save();
}

// Writes on every destruction; save itself declines while writeBlocked is set.
ProfileManager::~ProfileManager() { save(); }

void ProfileManager::init() {
  for (ProfileData& p : profiles) {
    // A zero image gives every profile id 0 and empty fields, replacing the random ids drawn by
    // the ProfileData constructors.
    uint8_t zero[ProfileData::IMAGE_SIZE] = {};
    p.readImage(zero);
  }
  lastHallOfFameRank = -1;
  // Zeroing first leaves the bytes after each copied text at 0, and all 32 bytes of each field go
  // into the image.
  std::memset(tag, 0, sizeof tag);
  std::memset(version, 0, sizeof version);
  std::strcpy(tag, getAppName());
  std::strcpy(version, KEY_TEXT);
  currentIndex = 0;
}

void ProfileManager::load() {
  const std::string path = profileFolder() + "/" + getProfileFileName();
  std::vector<uint8_t> bytes;
  int64_t size = 0;
  // A file longer than this is no profiles file; its bytes are not wanted.
  constexpr uint64_t LONGEST_FILE = 1 << 20;
  const RepairLog::Found found = repairs.read(path, LONGEST_FILE, bytes, size, "the players");
  // No file is a new player (something that is no file cannot be written
  // over either; it is left to the save to fail on it). The players in a
  // file that cannot be read may be sound: they wait there for a run that
  // can read them.
  writeBlocked = found == RepairLog::UNREADABLE;
  if (found != RepairLog::READ) return;
  uint8_t image[IMAGE_SIZE];
  // An empty byte vector (an empty file, or one over LONGEST_FILE) skips decoding and is treated
  // as damaged. The decoding key is the hash of the file name followed by KEY_TEXT.
  if (!bytes.empty() &&
      FileManager::decodeChecksummedData(bytes.data(), bytes.size(),
                                         FileManager::hashString(getProfileFileName() + KEY_TEXT), image, IMAGE_SIZE)) {
    readImage(image);
    return;
  }
  const std::string what =
      size == 0 ? std::string("The file is empty.")
                : Kez::format("The file's %lld bytes do not pass its checks (its signature and packed image).",
                              static_cast<long long>(size));
  // A copy kept aside lets the constructor write a fresh file at once. When no copy could be kept,
  // the damaged file must stay, so writes are blocked for the run.
  keptDamaged = repairs.keepDamaged(path, what, "the players");
  writeBlocked = !keptDamaged;
}

bool ProfileManager::save() const {
  if (writeBlocked) return false;
  uint8_t image[IMAGE_SIZE];
  writeImage(image);
  std::string reason;
  if (FileManager::saveChecksummedFile(profileFolder(), getProfileFileName(), KEY_TEXT, image, IMAGE_SIZE, &reason))
    return true;
  SaveReport::failed("ProfileManager::save", profileFolder() + "/" + getProfileFileName(), reason);
  return false;
}

void ProfileManager::writeImage(uint8_t out[IMAGE_SIZE]) const {
  RB::putI32(out, RANK, lastHallOfFameRank);
  std::memcpy(out + PROFILES_TAG, tag, sizeof tag);
  std::memcpy(out + PROFILES_VERSION, version, sizeof version);
  RB::putI32(out, CURRENT, currentIndex);
  // Each record goes at 72 + i x 224, so slot 3 starts at byte 744.
  for (int i = 0; i < PROFILE_COUNT; ++i) profiles[i].writeImage(out + RECORDS + i * ProfileData::IMAGE_SIZE);
}

void ProfileManager::readImage(const uint8_t in[IMAGE_SIZE]) {
  lastHallOfFameRank = RB::getI32(in, RANK);
  std::memcpy(tag, in + PROFILES_TAG, sizeof tag);
  std::memcpy(version, in + PROFILES_VERSION, sizeof version);
  currentIndex = RB::getI32(in, CURRENT);
  for (int i = 0; i < PROFILE_COUNT; ++i) profiles[i].readImage(in + RECORDS + i * ProfileData::IMAGE_SIZE);
  // Repair runs after every field is read, so any image taken in passes the same checks.
  repair();
}

// Indexes, names and flags the screens and the game use unchecked.
void ProfileManager::repair() {
  // An out-of-range index would trip getProfile's assertion on the first getCurrentProfile call.
  if (currentIndex < 0 || currentIndex >= PROFILE_COUNT) {
    repairs.note(Kez::format("Current profile %d is not a slot; now 0.", currentIndex));
    currentIndex = 0;
  }
  // -1 is the no-rank value; anything below it, or from HALL_OF_FAME_SIZE up, is no place in the
  // table.
  if (lastHallOfFameRank < -1 || lastHallOfFameRank >= Configuration::HALL_OF_FAME_SIZE) {
    repairs.note(Kez::format("Last hall-of-fame rank %d is not a place; now -1.", lastHallOfFameRank));
    lastHallOfFameRank = -1;
  }
  for (int i = 0; i < PROFILE_COUNT; ++i) {
    ProfileData& p = profiles[i];
    auto note = [&](const std::string& text) { repairs.note(Kez::format("Profile %d: %s", i, text.c_str())); };
    // terminateText returns true only when the 16 bytes held no NUL; it then zeroes the last byte,
    // which keeps 15 characters.
    if (RB::terminateText(p.name, sizeof p.name)) note("name unterminated; now cut to 15 characters.");
    if (p.skillLevel < 0 || p.skillLevel > 2) {
      note(Kez::format("skill level %d; now 0.", p.skillLevel));
      p.skillLevel = 0;
    }
    auto flag = [&](uint8_t& f, const char* what, int k) {
      // The flags are 0/1 bytes. Any larger value becomes 1, so it keeps its meaning of set.
      if (f <= 1) return;
      note(Kez::format("%s flag %d was %d; now 1.", what, k, f));
      f = 1;
    };
    for (int k = 0; k < ProfileData::OPTION_COUNT; ++k) flag(p.unlocked[k], "unlocked", k);
    for (int k = 0; k < 2; ++k) flag(p.hasSavegame[k], "saved-game", k);
    auto notNegative = [&](int32_t& v, const char* what) {
      if (v >= 0) return;
      note(Kez::format("%s %d; now 0.", what, v));
      v = 0;
    };
    notNegative(p.savedLives, "saved lives");
    notNegative(p.savedWeaponLevel, "saved weapon level");
    // isfinite also catches NaN, which the < 0 test alone would let through.
    if (!std::isfinite(p.careerStats.flightTime) || p.careerStats.flightTime < 0) {
      note("flight time not a duration; now 0.");
      p.careerStats.flightTime = 0.0;
    }
  }
}

// A slot is used exactly when the first byte of its name is nonzero; reset and the zero image both
// clear that byte.
bool ProfileManager::isSlotUsed(int i) const { return getProfile(i).name[0] != 0; }

int ProfileManager::countProfiles() const {
  int n = 0;
  for (int i = 0; i < PROFILE_COUNT; ++i) n += isSlotUsed(i) ? 1 : 0;
  return n;
}

ProfileData& ProfileManager::getProfile(int i) {
  KEZ_ASSERT(i >= 0 && i < PROFILE_COUNT);
  return profiles[i];
}

// The const overload goes through the non-const one, so both share its range assertion.
const ProfileData& ProfileManager::getProfile(int i) const { return const_cast<ProfileManager*>(this)->getProfile(i); }

void ProfileManager::resetSlot(int i) { getProfile(i).reset(); }

void ProfileManager::setCurrentIndex(int i) {
  KEZ_ASSERT(i >= 0 && i < PROFILE_COUNT);
  currentIndex = i;
  onCurrentProfileChanged();
}

void ProfileManager::onCurrentProfileChanged() {
  const ProfileData& p = getCurrentProfile();
  KEZ_LOG("Changing profile to '%s'...", textOf(p.name, sizeof p.name).c_str());
  // The remembered rank belonged to the previous player's last game, so it is cleared.
  lastHallOfFameRank = -1;
  netGameInfo().playerName = textOf(p.name, sizeof p.name);
}

void ProfileManager::createProfile(const std::string& name) {
  for (int i = 0; i < PROFILE_COUNT; ++i) {
    if (isSlotUsed(i)) continue;
    // resetSlot gives the slot a new random id and zeroes before the name goes in. When all ten
    // slots are used, the loop ends with nothing changed.
    resetSlot(i);
    copyName(profiles[i].name, sizeof profiles[i].name, name);
    setCurrentIndex(i);
    return;
  }
}

void ProfileManager::deleteProfile(int i) {
  KEZ_ASSERT(i >= 0 && i < PROFILE_COUNT);
  // Copying whole records moves names, ids and flags up one slot: deleting slot 2 copies slots 3
  // to 9 into 2 to 8. The last slot is then reset with a new id, so it is free.
  for (int j = i; j + 1 < PROFILE_COUNT; ++j) profiles[j] = profiles[j + 1];
  resetSlot(PROFILE_COUNT - 1);
  // The current profile stays the same player: later slots moved up by one.
  if (currentIndex == i && !isSlotUsed(i)) currentIndex = 0;
  else if (currentIndex > i) --currentIndex;
}

int ProfileManager::getHallOfFameRank(int score) const {
  // Strictly lower, so an equal score ranks below the entries already there. With scores 500, 300,
  // 300, 100, a score of 300 gets rank 3.
  for (int i = 0; i < Configuration::HALL_OF_FAME_SIZE; ++i)
    if (configuration.hallOfFame[i].score < score) return i;
  return -1;
}

void ProfileManager::addHallOfFameEntry(int score, int stage, int difficulty, bool sign) {
  int rank = getHallOfFameRank(score);
  // Stored even when -1, so a game that missed the table clears an earlier rank.
  lastHallOfFameRank = rank;
  if (rank < 0) return;
  HighScoreEntry* table = configuration.hallOfFame;
  // Shifting from the bottom up overwrites the last entry first, which drops out; each entry from
  // rank down moves one place lower.
  for (int j = Configuration::HALL_OF_FAME_SIZE - 1; j > rank; --j) table[j] = table[j - 1];
  HighScoreEntry& e = table[rank];
  const ProfileData& p = getCurrentProfile();
  copyName(e.name, sizeof e.name, textOf(p.name, sizeof p.name));
  e.score = score;
  e.stage = stage;
  e.difficulty = difficulty;
  // std::time's value is converted to 32 bits, and that same value is signed below.
  e.date = int32_t(std::time(nullptr));
  if (!sign) {
    RB::putU32(reinterpret_cast<uint8_t*>(e.signature), 0, 1);
    return;
  }
  // The signature takes in the configuration record's tag and version, so an entry signed under
  // one tag does not match under another.
  std::string digest = signHallOfFameEntry(textOf(configuration.tag, sizeof configuration.tag),
                                           textOf(configuration.version, sizeof configuration.version),
                                           textOf(e.name, sizeof e.name), e.score, e.stage, e.difficulty, e.date);
  // Only the first sizeof signature characters of the hex text are stored.
  std::memcpy(e.signature, digest.data(), sizeof e.signature);
}

std::string ProfileManager::signHallOfFameEntry(const std::string& tag, const std::string& version,
                                                const std::string& name, int32_t score, int32_t stage,
                                                int32_t difficulty, int32_t time) {
  MD5Digest md5;
  // The salt is hashed first as its decimal text, then each text follows with nothing between the
  // pieces.
  md5.updateString(Kez::format("%d", SIGNATURE_SALT));
  md5.updateString(tag);
  md5.updateString(version);
  md5.updateString(name);
  // Each number is hashed as its decimal text, so a score of 1200 adds the four characters "1200".
  for (int32_t v : {score, stage, difficulty, time}) md5.updateString(Kez::format("%d", v));
  return md5.finalHex();
}
