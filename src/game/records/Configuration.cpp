#include "game/records/Configuration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/Kez.h"
#include "engine/KezRand.h"
#include "game/records/RecordBytes.h"
#include "game/records/SaveReport.h"
#include "game/records/UserData.h"
#include "platform/PlatformFile.h"
#include "platform/SystemRandom.h"

namespace {

using RB = RecordBytes;

// The whole-number options: offset, default and the range their widgets offer.
struct IntOption {
  const char* name;
  int32_t Configuration::*field;
  size_t offset;
  int32_t byDefault, min, max;
};
const IntOption INT_OPTIONS[] = {
    {"detail", &Configuration::detail, 728, Configuration::DEFAULT_DETAIL, 0, MAX_DETAIL_LEVEL},
    {"screenResolution", &Configuration::screenResolution, 732, 2, 0, 3},
    {"maxFps", &Configuration::maxFps, 736, Configuration::DEFAULT_MAX_FPS, 25, 400},
    {"audioQuality", &Configuration::audioQuality, 744, 1, 0, 2},
    {"soundVolume", &Configuration::soundVolume, 748, 24, 0, 24},
    {"musicVolume", &Configuration::musicVolume, 752, 15, 0, 24},
    {"sensitivity", &Configuration::sensitivity, 760, 2, 0, 4},
    {"connectionType", &Configuration::connectionType, 816, 0, 0, 3},
    {"maxPlayers", &Configuration::maxPlayers, 820, 2, 2, 4},
    {"searchRange", &Configuration::searchRange, 824, 2, 0, 2},
    {"countryIndex", &Configuration::countryIndex, 832, 0, 0, 239},
};

// The one-byte switches, 0 or 1.
struct FlagOption {
  const char* name;
  uint8_t Configuration::*field;
  size_t offset;
  uint8_t byDefault;
};
const FlagOption FLAG_OPTIONS[] = {
    {"fullScreen", &Configuration::fullScreen, 740, 1},
    {"bilinearFilter", &Configuration::bilinearFilter, 741, 1},
    {"vSync", &Configuration::vSync, 742, 0},
    {"showFps", &Configuration::showFps, 743, 0},
    {"inGameMusic", &Configuration::inGameMusic, 756, 1},
    {"allowCheats", &Configuration::allowCheats, 764, 0},
    {"inGameHelp", &Configuration::inGameHelp, 765, 1},
    {"swapMouseButtons", &Configuration::swapMouseButtons, 766, 0},
    {"networkConfigured", &Configuration::networkConfigured, 799, 0},
    {"newPlayerFlag", &Configuration::newPlayerFlag, 912, 1},
};

constexpr size_t CONFIG_TAG = 0, CONFIG_VERSION = 32, KEPT_TEXT = 48, INSTALL_ID = 80, COUNTRY_CODE = 84, HALL_OF_FAME = 88,
                 GAME_KEYWORD = 767, MASTER_SERVER = 800, MAP_POSITION = 836, KEYS = 848;
// Words written and read back unchanged; 0 in a new record.
constexpr size_t RESERVED_WORDS[] = {828, 900, 904, 908};
constexpr uint16_t FAMILY_CLEARED = 0;

const char* const KEY_NAMES[Configuration::KEY_COUNT] = {
    "left (player 1)",  "left (player 2)",  "right (player 1)",   "right (player 2)",   "up (player 1)",
    "up (player 2)",    "down (player 1)",  "down (player 2)",    "fire (player 1)",    "fire (player 2)",
    "missile (player 1)", "missile (player 2)", "chat"};

void putMasterServer(uint8_t* out, const NetAddress& a) {
  if (a.getIP() == 0 && a.getPort() == 0) {
    std::memset(out, 0, NetAddress::IMAGE_SIZE);
    return;
  }
  a.writeImage(out);
  RB::putU16(out, 0, NetAddress::FAMILY_INET);
}

// A new record's id tells this installation apart from every other one in
// the uploads. The record is read long before the game's generator is
// seeded, which would give every installation the same id, so it comes from
// the system's source; 0 stands for "not drawn yet" and is never drawn.
uint32_t drawInstallId() {
  for (;;)
    if (const uint32_t id = SystemRandom::word()) return id;
}

}  // namespace

const int32_t Configuration::DEFAULT_KEYS[KEY_COUNT] = {203, 30, 205, 32, 200, 17, 208, 45, 57, 42, 28, 29, 20};

Configuration::Configuration() {
  // Noise first: every byte the defaults below do not set keeps it.
  for (size_t i = 0; i < IMAGE_SIZE; i += 4) RB::putU32(image, i, kezRandBits32());
  decode(image);
  setDefaults();
  load();
  if (installId == 0) installId = drawInstallId();
  // The damaged file is kept aside: a sound record takes its place at once,
  // so the next start finds nothing to tell.
  if (keptDamaged) save();
  else writeImage(lastSaved);
}

Configuration::~Configuration() { save(); }

std::string Configuration::getFilePath() { return getUserDataPath(true) + getAppName() + ".hst"; }

void Configuration::setDefaults() {
  std::memcpy(tag, getAppName(), std::strlen(getAppName()) + 1);
  std::memcpy(version, Kez::VERSION, std::strlen(Kez::VERSION) + 1);
  image[KEPT_TEXT] = 0;
  installId = 0;
  std::memcpy(countryCode, "--\0\0", sizeof countryCode);
  resetHighScores();
  for (const IntOption& o : INT_OPTIONS) this->*o.field = o.byDefault;
  for (const FlagOption& o : FLAG_OPTIONS) this->*o.field = o.byDefault;
  gameKeyword[0] = 0;
  masterServer = NetAddress();
  for (size_t offset : RESERVED_WORDS) RB::putU32(image, offset, 0);
  mapPosition = Vector3(0.0f, 0.0f, -1.0f);
  std::copy(DEFAULT_KEYS, DEFAULT_KEYS + KEY_COUNT, keys);
}

void Configuration::resetHighScores() {
  for (int i = 0; i < HALL_OF_FAME_SIZE; ++i) {
    HighScoreEntry& e = hallOfFame[i];
    e.name[0] = 0;
    e.score = 100000 - 10000 * i;
    e.stage = 10 - i;
    e.difficulty = 0;
    e.date = 0;
    std::memset(e.signature, 0, 4);
  }
}

void Configuration::writeImage(uint8_t out[IMAGE_SIZE]) const {
  std::memcpy(out, image, IMAGE_SIZE);
  std::memcpy(out + CONFIG_TAG, tag, sizeof tag);
  std::memcpy(out + CONFIG_VERSION, version, sizeof version);
  RB::putU32(out, INSTALL_ID, installId);
  std::memcpy(out + COUNTRY_CODE, countryCode, sizeof countryCode);
  for (int i = 0; i < HALL_OF_FAME_SIZE; ++i) {
    const HighScoreEntry& e = hallOfFame[i];
    uint8_t* p = out + HALL_OF_FAME + i * HighScoreEntry::IMAGE_SIZE;
    std::memcpy(p, e.name, sizeof e.name);
    RB::putI32(p, 16, e.score);
    RB::putI32(p, 20, e.stage);
    RB::putI32(p, 24, e.difficulty);
    RB::putI32(p, 28, e.date);
    std::memcpy(p + 32, e.signature, sizeof e.signature);
  }
  for (const IntOption& o : INT_OPTIONS) RB::putI32(out, o.offset, this->*o.field);
  for (const FlagOption& o : FLAG_OPTIONS) out[o.offset] = this->*o.field;
  std::memcpy(out + GAME_KEYWORD, gameKeyword, sizeof gameKeyword);
  putMasterServer(out + MASTER_SERVER, masterServer);
  RB::putF32(out, MAP_POSITION, mapPosition.x);
  RB::putF32(out, MAP_POSITION + 4, mapPosition.y);
  RB::putF32(out, MAP_POSITION + 8, mapPosition.z);
  for (int i = 0; i < KEY_COUNT; ++i) RB::putI32(out, KEYS + 4 * i, keys[i]);
}

void Configuration::decode(const uint8_t* full) {
  if (full != image) std::memcpy(image, full, IMAGE_SIZE);
  std::memcpy(tag, full + CONFIG_TAG, sizeof tag);
  std::memcpy(version, full + CONFIG_VERSION, sizeof version);
  installId = RB::getU32(full, INSTALL_ID);
  std::memcpy(countryCode, full + COUNTRY_CODE, sizeof countryCode);
  for (int i = 0; i < HALL_OF_FAME_SIZE; ++i) {
    HighScoreEntry& e = hallOfFame[i];
    const uint8_t* p = full + HALL_OF_FAME + i * HighScoreEntry::IMAGE_SIZE;
    std::memcpy(e.name, p, sizeof e.name);
    e.score = RB::getI32(p, 16);
    e.stage = RB::getI32(p, 20);
    e.difficulty = RB::getI32(p, 24);
    e.date = RB::getI32(p, 28);
    std::memcpy(e.signature, p + 32, sizeof e.signature);
  }
  for (const IntOption& o : INT_OPTIONS) this->*o.field = RB::getI32(full, o.offset);
  for (const FlagOption& o : FLAG_OPTIONS) this->*o.field = full[o.offset];
  std::memcpy(gameKeyword, full + GAME_KEYWORD, sizeof gameKeyword);
  masterServer = NetAddress();
  if (RB::getU16(full, MASTER_SERVER) == NetAddress::FAMILY_INET) masterServer.readImage(full + MASTER_SERVER);
  mapPosition = Vector3(RB::getF32(full, MAP_POSITION), RB::getF32(full, MAP_POSITION + 4),
                        RB::getF32(full, MAP_POSITION + 8));
  for (int i = 0; i < KEY_COUNT; ++i) keys[i] = RB::getI32(full, KEYS + 4 * i);
}

void Configuration::load() {
  const std::string path = getFilePath();
  std::vector<uint8_t> bytes;
  int64_t size = 0;
  const RepairLog::Found found = repairs.read(path, IMAGE_SIZE, bytes, size, "the options and hall of fame");
  // The hall of fame in a file that cannot be read may be sound: it waits
  // there for a run that can read it.
  writeBlocked = found == RepairLog::UNREADABLE;
  if (found != RepairLog::READ) return;
  std::string what;
  bool repaired = false;
  if (size == 0) {
    what = "The file is empty.";
  } else if (size != int64_t(IMAGE_SIZE)) {
    what = Kez::format("The file is %lld bytes long, not %d.", static_cast<long long>(size), int(IMAGE_SIZE));
  } else {
    const size_t before = repairs.noteCount();
    readImage(bytes.data(), IMAGE_SIZE);
    if (repairs.noteCount() == before) return;
    repaired = true;
    what = "The file held values the program could not use (noted above).";
  }
  // A file of another size is no record: none of its bytes are taken (a cut
  // one would mix its names with the defaults' scores). A record that needed
  // repairs keeps its repaired values. Either way the file as it was is kept
  // beside the new one and the player is told.
  keptDamaged = repairs.keepDamaged(path, what, repaired ? "some options or the hall of fame" : "the options and hall of fame");
  writeBlocked = !keptDamaged;
}

bool Configuration::save() const {
  uint8_t out[IMAGE_SIZE];
  writeImage(out);
  std::memcpy(lastSaved, out, IMAGE_SIZE);
  if (writeBlocked) return false;
  const std::string path = getFilePath();
  std::string reason;
  if (PlatformFile::writeWholeFileAtomically(path, out, IMAGE_SIZE, &reason)) return true;
  SaveReport::failed("Configuration::save", path, reason);
  return false;
}

bool Configuration::saveIfChanged() {
  uint8_t now[IMAGE_SIZE];
  writeImage(now);
  return std::memcmp(now, lastSaved, IMAGE_SIZE) == 0 || save();
}

void Configuration::readImage(const uint8_t* data, size_t length) {
  uint8_t full[IMAGE_SIZE];
  writeImage(full);
  std::memcpy(full, data, std::min(length, IMAGE_SIZE));
  decode(full);
  repair();
}

// Every value a widget, an index or the engine would trip over is put back in
// range, so an edited or damaged file can never take the program down.
void Configuration::repair() {
  for (const IntOption& o : INT_OPTIONS) {
    int32_t& v = this->*o.field;
    if (v >= o.min && v <= o.max) continue;
    int32_t fixed = std::clamp(v, o.min, o.max);
    repairs.note(Kez::format("Option %s was %d, outside %d to %d; now %d.", o.name, v, o.min, o.max, fixed));
    v = fixed;
  }
  for (const FlagOption& o : FLAG_OPTIONS) {
    uint8_t& v = this->*o.field;
    if (v <= 1) continue;
    repairs.note(Kez::format("Option %s was %d; now 1.", o.name, v));
    v = 1;
  }
  for (int i = 0; i < KEY_COUNT; ++i) {
    if (keys[i] >= 0 && keys[i] < KEY_CODE_COUNT) continue;
    repairs.note(Kez::format("Key %s was %d, not a key code; now %d.", KEY_NAMES[i], keys[i], DEFAULT_KEYS[i]));
    keys[i] = DEFAULT_KEYS[i];
  }
  if (!std::isfinite(mapPosition.x) || !std::isfinite(mapPosition.y) || !std::isfinite(mapPosition.z)) {
    repairs.note("Option mapPosition was not a finite point; now (0, 0, -1).");
    mapPosition = Vector3(0.0f, 0.0f, -1.0f);
  }
  uint8_t stored[NetAddress::IMAGE_SIZE], kept[NetAddress::IMAGE_SIZE];
  std::memcpy(stored, image + MASTER_SERVER, sizeof stored);
  putMasterServer(kept, masterServer);
  if (std::memcmp(stored, kept, sizeof kept) != 0) {
    uint16_t family = RB::getU16(stored, 0);
    if (family != NetAddress::FAMILY_INET && family != FAMILY_CLEARED)
      repairs.note(Kez::format("Option masterServer had address family %u; now cleared.", unsigned(family)));
    else
      repairs.note(Kez::format("Option masterServer had stray bytes; now %s.", masterServer.toString().c_str()));
  }
  // An entry is shown as it stands, so one that fails its checks cannot be
  // mended by changing a field: the whole table, whose order it is part of,
  // starts afresh.
  for (int i = 0; i < HALL_OF_FAME_SIZE; ++i) {
    const HighScoreEntry& e = hallOfFame[i];
    std::string fault;
    if (e.difficulty < 0 || e.difficulty > 2) fault = Kez::format("had difficulty %d", e.difficulty);
    else if (e.stage < 0) fault = Kez::format("had stage %d", e.stage);
    else if (strnlen(e.name, sizeof e.name) == sizeof e.name) fault = "had an unterminated name";
    else if (i > 0 && e.score > hallOfFame[i - 1].score)
      fault = Kez::format("scored %d, more than the entry above it", e.score);
    if (fault.empty()) continue;
    repairs.note(Kez::format("Hall of fame entry %d %s; the hall of fame starts afresh.", i + 1, fault.c_str()));
    resetHighScores();
    break;
  }
  auto terminate = [this](char* text, size_t size, const char* name) {
    if (RB::terminateText(text, size))
      repairs.note(Kez::format("Text %s was unterminated; now cut to %d characters.", name, int(size - 1)));
  };
  terminate(tag, sizeof tag, "tag");
  terminate(version, sizeof version, "version");
  // Two capital letters or "--", then the terminator: anything else is no
  // code and would be sent to the matchmaking server as it stands.
  auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  const bool none = countryCode[0] == '-' && countryCode[1] == '-';
  if (!((none || (letter(countryCode[0]) && letter(countryCode[1]))) && countryCode[2] == 0)) {
    repairs.note("Option countryCode was not a country code; now \"--\".");
    std::memcpy(countryCode, "--\0\0", sizeof countryCode);
  }
  terminate(gameKeyword, sizeof gameKeyword, "gameKeyword");
}
