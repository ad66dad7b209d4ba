#include "game/records/ProfileData.h"

#include <cstring>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "engine/MD5Digest.h"
#include "game/records/RecordBytes.h"
#include "game/records/RepairLog.h"
#include "game/records/SaveReport.h"
#include "game/records/UserData.h"
#include "game/net/NetRole.h"
#include "game/net/Packet.h"
#include "platform/PlatformFile.h"

namespace {

using RB = RecordBytes;

constexpr size_t NAME = 0, ID = 16, CAREER = 24, MEDALS = 120, UNLOCKED = 172, ENABLED = 180, SKILL = 208,
                 HAS_SAVEGAME = 212, SAVED_LIVES = 216, SAVED_WEAPON_LEVEL = 220;

// A digest and a whole packet: the longest saved game there can be.
constexpr int64_t MAX_SAVEGAME_FILE = int64_t(ProfileData::DIGEST_SIZE) + ProfileData::MAX_SAVEGAME_PACKET;

// What the player is told first about a saved game that cannot be used.
constexpr const char* REFUSED_HEADLINE = "A saved game could not be read|and the mission does not go on from it.";

// A file's name in the user data folder.
std::string nameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

void ProfileData::reset() {
  std::memset(name, 0, sizeof name);
  id = kezRandBits32();
  careerStats.reset();
  std::memset(unlocked, 0, sizeof unlocked);
  std::memset(enabled, 0, sizeof enabled);
  std::memset(medals, 0, sizeof medals);
  skillLevel = 0;
  std::memset(hasSavegame, 0, sizeof hasSavegame);
  savedLives = 0;
  savedWeaponLevel = 0;
  std::memset(savegameWriteBlocked, 0, sizeof savegameWriteBlocked);
  std::memset(savegameRefused, 0, sizeof savegameRefused);
}

bool ProfileData::isOptionEnabled(int index) const {
  if (index < 0 || index >= OPTION_COUNT || enabled[index] == 0) return false;
  const NetRole* role = NetRole::current();
  return !role || role->gameType == NetRole::GAME_LOCAL;
}

std::string ProfileData::getSavegameFile(int type) const {
  const char* format = nullptr;
  if (type == SAVEGAME_WAVE) format = "%s.W%08x";
  else if (type == SAVEGAME_PLANET) format = "%s.P%08x";
  else KEZ_ERROR("Should not be here.");
  return Kez::format(format, getProfilePath().c_str(), unsigned(id));
}

bool ProfileData::saveSavegamePacket(int type, const Packet& packet) {
  std::string path = getSavegameFile(type);
  int length = packet.size();
  if (length > MAX_SAVEGAME_PACKET) {
    KEZ_LOG("Saved game of %d bytes is too large; keeping '%s' as it was.", length, path.c_str());
    return false;
  }
  // A saved game this program could not read (even one it never tried to,
  // as a game goes on from the other type) may still be sound, and one it
  // could not keep a copy of is the only copy of what it held.
  std::string kept;
  std::vector<uint8_t> none;
  int64_t size = 0;
  if (savegameWriteBlocked[type])
    kept = "could not be read or kept aside";
  else if (RepairLog::readFile(path, 0, none, size, kept) == RepairLog::UNREADABLE)
    kept = "unreadable: " + kept;
  if (!kept.empty()) {
    SaveReport::failed("ProfileData::saveSavegamePacket", path, kept);
    return false;
  }
  std::vector<uint8_t> file(DIGEST_SIZE + size_t(length));
  if (length > 0) std::memcpy(file.data() + DIGEST_SIZE, packet.buffer, size_t(length));
  MD5Digest::md5KeyedDigest(file.data(), SIGNING_KEY, file.data() + DIGEST_SIZE, size_t(length));
  std::string reason;
  if (!PlatformFile::writeWholeFileAtomically(path, file.data(), file.size(), &reason)) {
    SaveReport::failed("ProfileData::saveSavegamePacket", path, reason);
    return false;
  }
  hasSavegame[type] = 1;
  savegameRefused[type] = false;
  return true;
}

std::unique_ptr<Packet> ProfileData::loadSavegamePacket(int type, std::string* told) {
  const std::string path = getSavegameFile(type);
  // Refused earlier this run (the solo menu reads it before the game does):
  // it was told once, and is neither refused nor told again.
  if (savegameRefused[type]) return nullptr;
  savegameWriteBlocked[type] = false;
  if (!hasSavegame[type]) return nullptr;
  std::vector<uint8_t> file;
  int64_t size = 0;
  std::string reason;
  const RepairLog::Found found = RepairLog::readFile(path, uint64_t(MAX_SAVEGAME_FILE), file, size, reason);
  if (found == RepairLog::NO_FILE) return nullptr;
  KEZ_LOG("Found saved game. Loading...");
  if (found == RepairLog::UNREADABLE) {
    KEZ_LOG("The saved game '%s' could not be read (%s). It is left as it is and not written over while the program "
            "runs.",
            path.c_str(), reason.c_str());
    savegameWriteBlocked[type] = true;
    if (told) *told = RepairLog::unreadableMessage(REFUSED_HEADLINE, nameOf(path), reason);
    return nullptr;
  }
  // Too long: refused like a file too short.
  const char* problem = "Invalid saved game. Discarding.";
  std::unique_ptr<Packet> packet;
  if (size <= MAX_SAVEGAME_FILE) packet = decodeSavegame(file.data(), file.size(), &problem);
  KEZ_LOG("%s", packet ? "Done." : problem);
  if (!packet) {
    const std::string message = keepSavegameAside(type);
    if (told) *told = message;
  }
  return packet;
}

std::string ProfileData::keepSavegameAside(int type) {
  const std::string path = getSavegameFile(type);
  std::string reason;
  const std::string kept = RepairLog::keepAside(path, reason);
  savegameRefused[type] = true;
  savegameWriteBlocked[type] = kept.empty();
  if (kept.empty()) {
    KEZ_LOG("The refused saved game '%s' could not be kept aside (%s), so it is not written over while the program "
            "runs.",
            path.c_str(), reason.c_str());
    return RepairLog::notKeptMessage(REFUSED_HEADLINE, nameOf(path));
  }
  // The file itself stays as it is, with the rights the player gave it (a
  // link stays a link, the file it names untouched): the next save of this
  // type writes over it, unless the player made it read-only.
  KEZ_LOG("The refused saved game is kept as '%s'.", kept.c_str());
  return RepairLog::keptMessage(REFUSED_HEADLINE, nameOf(kept));
}

std::unique_ptr<Packet> ProfileData::decodeSavegame(const uint8_t* file, size_t length, const char** problem) {
  if (length < DIGEST_SIZE || length > size_t(MAX_SAVEGAME_FILE)) {
    *problem = "Invalid saved game. Discarding.";
    return nullptr;
  }
  std::unique_ptr<Packet> packet(Packet::fromBytes(file + DIGEST_SIZE, int(length - DIGEST_SIZE)));
  uint8_t digest[DIGEST_SIZE];
  MD5Digest::md5KeyedDigest(digest, SIGNING_KEY, packet->buffer, size_t(packet->length));
  if (std::memcmp(digest, file, DIGEST_SIZE) != 0) {
    *problem = "Corrupted saved game. Discarding.";
    return nullptr;
  }
  return packet;
}

void ProfileData::writeImage(uint8_t out[IMAGE_SIZE]) const {
  std::memset(out, 0, IMAGE_SIZE);
  std::memcpy(out + NAME, name, sizeof name);
  RB::putU32(out, ID, id);
  careerStats.writeImage(out + CAREER);
  for (int i = 0; i < MEDAL_COUNT; ++i) RB::putI32(out, MEDALS + 4 * i, medals[i]);
  std::memcpy(out + UNLOCKED, unlocked, sizeof unlocked);
  for (int i = 0; i < OPTION_COUNT; ++i) RB::putI32(out, ENABLED + 4 * i, enabled[i]);
  RB::putI32(out, SKILL, skillLevel);
  std::memcpy(out + HAS_SAVEGAME, hasSavegame, sizeof hasSavegame);
  RB::putI32(out, SAVED_LIVES, savedLives);
  RB::putI32(out, SAVED_WEAPON_LEVEL, savedWeaponLevel);
}

void ProfileData::readImage(const uint8_t in[IMAGE_SIZE]) {
  std::memcpy(name, in + NAME, sizeof name);
  id = RB::getU32(in, ID);
  careerStats.readImage(in + CAREER);
  for (int i = 0; i < MEDAL_COUNT; ++i) medals[i] = RB::getI32(in, MEDALS + 4 * i);
  std::memcpy(unlocked, in + UNLOCKED, sizeof unlocked);
  for (int i = 0; i < OPTION_COUNT; ++i) enabled[i] = RB::getI32(in, ENABLED + 4 * i);
  skillLevel = RB::getI32(in, SKILL);
  std::memcpy(hasSavegame, in + HAS_SAVEGAME, sizeof hasSavegame);
  savedLives = RB::getI32(in, SAVED_LIVES);
  savedWeaponLevel = RB::getI32(in, SAVED_WEAPON_LEVEL);
}
