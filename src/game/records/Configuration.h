#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/GameServices.h"
#include "engine/KezMath.h"
#include "game/records/RepairLog.h"
#include "game/net/NetAddress.h"

// One entry of the hall of fame (64 bytes in the record).
struct HighScoreEntry {
  static constexpr size_t NAME_SIZE = 16;
  static constexpr size_t SIGNATURE_SIZE = 32;
  static constexpr size_t IMAGE_SIZE = 64;

  char name[NAME_SIZE];  // NUL-terminated
  int32_t score;
  int32_t stage;
  int32_t difficulty;  // 0 Rookie, 1 Veteran, 2 Superstar Hero
  int32_t date;        // seconds since 1970 (UTC)
  // 32 lower-case hexadecimal digits, no terminator; an unsigned entry holds
  // the 32-bit value 1 in its first four bytes.
  char signature[SIGNATURE_SIZE];
};

// The player's persistent settings: tag and version, the options of the option
// pages, the network settings, both players' keys and the hall of fame. Read
// whole from "Qmxdemo.hst" in the user data folder when built and written back
// when destroyed.
//
// The file is a 932-byte little-endian image with every field at a fixed
// offset. The fields live here as typed members (widgets bind to them by
// address); the image keeps the bytes that no field owns (padding, the unused
// tail, reserved words, text bytes after a terminator), so a record read and
// written again reproduces every byte. A new record starts as noise, so that
// nothing comes to rely on undefined bytes.
//
// Offsets: tag 0 (32), version 32 (16), a text kept as read 48 (32),
// installId 80, countryCode 84 (4), hallOfFame 88 (10 x 64), detail 728,
// screenResolution 732, maxFps 736, fullScreen 740, bilinearFilter 741,
// vSync 742, showFps 743, audioQuality 744, soundVolume 748, musicVolume 752,
// inGameMusic 756, padding 757-759, sensitivity 760, allowCheats 764,
// inGameHelp 765, swapMouseButtons 766, gameKeyword 767 (32),
// networkConfigured 799, masterServer 800 (16: family u16, port big-endian,
// address, 8 zero bytes), connectionType 816, maxPlayers 820, searchRange 824,
// reserved 828, countryIndex 832, mapPosition 836 (3 x f32), keys 848
// (13 x i32), three reserved words 900-911, newPlayerFlag 912, tail 913-931.
class Configuration {
 public:
  static constexpr size_t IMAGE_SIZE = 932;
  static constexpr int HALL_OF_FAME_SIZE = 10;

  // Key bindings: one word per control and player, player 1 first, so player
  // p's code of a control is keys[control + p]. The chat key is shared.
  enum Control { KEY_LEFT = 0, KEY_RIGHT = 2, KEY_UP = 4, KEY_DOWN = 6, KEY_FIRE = 8, KEY_MISSILE = 10, KEY_CHAT = 12 };
  static constexpr int KEY_COUNT = 13;
  // Key codes run 0 to KEY_CODE_COUNT - 1 (0 = none).
  static constexpr int32_t KEY_CODE_COUNT = 312;
  static const int32_t DEFAULT_KEYS[KEY_COUNT];

  // Defaults the engine falls back on when there is no record.
  static constexpr int32_t DEFAULT_DETAIL = 1;
  static constexpr int32_t DEFAULT_MAX_FPS = 100;

  // Noise, defaults, then the file; an installId of 0 is drawn afresh.
  Configuration();
  // Saves the record.
  ~Configuration();
  Configuration(const Configuration&) = delete;
  Configuration& operator=(const Configuration&) = delete;

  // Reads the file over the record and checks it. A missing file (or
  // something that is no file) changes nothing and is not reported. A file
  // that cannot be read changes nothing either; it is noted with the
  // system's reason and not written over while the program runs. A damaged
  // one (empty, of another size than IMAGE_SIZE, or holding values that had
  // to be repaired) has a copy kept as "Qmxdemo.hst.damaged" (or, beside
  // earlier copies, ".damaged.1", ...; see RepairLog::keepDamaged): a file of
  // another size gives none of its bytes to the record, a repaired one keeps
  // what passed its checks. The constructor then writes the new record at
  // once, over it (through a link, which stays).
  void load();
  // Writes the image through a temporary file renamed over the old one, so a
  // failed write keeps the previous file. False while writeBlocked (a file
  // load could not read or keep a copy of), and on failure, which SaveReport
  // logs with its reason and tells the player of.
  bool save() const;
  // Saves the record when it differs from the one last saved (or tried),
  // read or built: the option pages ask every frame and each change is
  // written once. A save that failed is not tried again until the record
  // changes once more. True when nothing had to be written.
  bool saveIfChanged();
  // Entries 0-9: empty name, scores 100000 down to 10000, stages 10 down to 1,
  // difficulty, date and the first four signature bytes 0.
  void resetHighScores();
  // The user data folder (created when missing) plus "Qmxdemo.hst".
  static std::string getFilePath();

  // The record as it is held now, 932 bytes.
  void writeImage(uint8_t out[IMAGE_SIZE]) const;
  // Takes the first `length` bytes (at most IMAGE_SIZE) of `data` over the
  // record, keeps the rest, and repairs what no option can hold (one note in
  // `repairs` per repaired field).
  void readImage(const uint8_t* data, size_t length);
  // What load repaired: logged at once in the log open then (see
  // RepairLog); the message about a damaged file waits there for the
  // start-up screens.
  RepairLog repairs{"Configuration::load", std::string(getAppName()) + ".hst"};
  // load found the file damaged and moved it aside.
  bool keptDamaged = false;
  // load found a file it could not read, or a damaged one it could not move:
  // it is not written over.
  bool writeBlocked = false;

  // ---- the record's fields ----
  char tag[32];
  char version[16];
  uint32_t installId;
  char countryCode[4];
  HighScoreEntry hallOfFame[HALL_OF_FAME_SIZE];
  int32_t detail;
  int32_t screenResolution;
  int32_t maxFps;
  uint8_t fullScreen;
  uint8_t bilinearFilter;
  uint8_t vSync;
  uint8_t showFps;
  int32_t audioQuality;
  int32_t soundVolume;
  int32_t musicVolume;
  uint8_t inGameMusic;
  int32_t sensitivity;
  uint8_t allowCheats;
  uint8_t inGameHelp;
  uint8_t swapMouseButtons;
  char gameKeyword[32];
  uint8_t networkConfigured;
  // 0.0.0.0 port 0 is the cleared address (family 0 in the file).
  NetAddress masterServer;
  int32_t connectionType;
  int32_t maxPlayers;
  int32_t searchRange;
  int32_t countryIndex;
  Vector3 mapPosition;
  int32_t keys[KEY_COUNT];
  uint8_t newPlayerFlag;

 private:
  void decode(const uint8_t* full);
  void setDefaults();
  void repair();

  // The bytes no field owns, as last made or read.
  uint8_t image[IMAGE_SIZE];
  // The whole record as the constructor left it or save last wrote (or tried to).
  mutable uint8_t lastSaved[IMAGE_SIZE];
};
