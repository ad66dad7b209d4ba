#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/records/CareerStats.h"

class Packet;

// One local player's profile: name, random id, career statistics, medal
// counts, unlockable options, skill level and the two solo saved games.
//
// Record image (224 bytes, little-endian, inside the profiles file): name 0
// (16), id 16, careerStats 24 (96), medals 120 (13 x i32), unlocked 172
// (7 bytes), enabled 180 (7 x i32), skillLevel 208, hasSavegame 212 (2 bytes),
// savedLives 216, savedWeaponLevel 220; padding bytes are 0.
//
// A saved game is a file beside the profiles file, named after the profile's
// id: 16 bytes of the keyed MD5 of the packet bytes, then those bytes.
class ProfileData {
 public:
  static constexpr size_t IMAGE_SIZE = 224;
  static constexpr size_t NAME_SIZE = 16;
  static constexpr int MEDAL_COUNT = 13;
  static constexpr int OPTION_COUNT = 7;
  // Saved-game types: the last finished wave, the last finished planet.
  enum SavegameType { SAVEGAME_WAVE = 0, SAVEGAME_PLANET = 1 };
  // The key of the saved games' digest (also the career upload's).
  static constexpr uint32_t SIGNING_KEY = 0x6b2d94e1;
  static constexpr size_t DIGEST_SIZE = 16;
  // The largest packet a saved game holds (a whole network packet).
  static constexpr int MAX_SAVEGAME_PACKET = 65536;

  ProfileData() { reset(); }

  // A free slot: no name, a new random id (32 C-generator bits, the first
  // drawn highest), everything else 0.
  void reset();
  bool hasAnySavegame() const { return hasSavegame[0] || hasSavegame[1]; }
  void clearWaveSavegame() { hasSavegame[SAVEGAME_WAVE] = 0; }
  // Whether unlockable option `index` (0-6) is switched on and may act: the
  // options act in solo games only, so inside another game type's role this
  // is false; outside any role (the menus) it is the switch itself.
  bool isOptionEnabled(int index) const;

  // The profiles file's path plus ".W%08x" (type 0) or ".P%08x" (type 1) of
  // the id; any other type is an internal error.
  std::string getSavegameFile(int type) const;
  // Writes the packet's bytes (those written so far in write mode, else all)
  // signed, through a temporary file (over a refused saved game too, keeping
  // its rights; one made read-only fails), and sets hasSavegame[type]. A
  // packet too large to be read back, a saved game there that cannot be read
  // or of which loadSavegamePacket could not keep a copy, or a failed write
  // (reported through SaveReport), is logged and changes neither the file
  // there nor the flag; the result is then false.
  bool saveSavegamePacket(int type, const Packet& packet);
  // The saved game of that type as a rewound read-mode packet, or null: when
  // the flag is clear or no such file exists (silently), when the file cannot
  // be read (logged with the system's reason; it is then not written over
  // while the program runs), or when the file is shorter than a digest or
  // longer than a digest and a whole packet ("Invalid saved game.
  // Discarding.") or its digest does not match ("Corrupted saved game.
  // Discarding."): such a file is kept aside (keepSavegameAside). A saved
  // game refused earlier this run is null at once, silently, until a save of
  // that type replaces it. The flag stays as it is. Read from disk only: the
  // data archive never holds saved games. A file that could not be read or
  // was refused leaves the player's message about it in `told` ("|" between
  // its lines), when one is given.
  std::unique_ptr<Packet> loadSavegamePacket(int type, std::string* told = nullptr);
  // Keeps a copy of a refused saved game of that type as "<file>.damaged"
  // (or, beside earlier copies, ".damaged.1", ...; one that holds the same
  // bytes already is the copy: RepairLog::keepAside) and logs where. The
  // refused file stays where it is, with its rights, for the next save of
  // that type to write over (one made read-only is never written), and is
  // not read again this run. One of which no copy can be kept is logged with
  // the reason and not written over while the program runs. Returns the
  // player's message, which names the kept copy.
  std::string keepSavegameAside(int type);
  // The packet inside a saved game's bytes, rewound in read mode; null when
  // the bytes are refused, with `problem` set to the line to log.
  static std::unique_ptr<Packet> decodeSavegame(const uint8_t* file, size_t length, const char** problem);

  void writeImage(uint8_t out[IMAGE_SIZE]) const;
  void readImage(const uint8_t in[IMAGE_SIZE]);

  char name[NAME_SIZE];  // empty = free slot; at most 15 characters
  uint32_t id;
  CareerStats careerStats;
  int32_t medals[MEDAL_COUNT];   // times each career medal was awarded
  uint8_t unlocked[OPTION_COUNT];  // options earned
  int32_t enabled[OPTION_COUNT];   // options switched on
  int32_t skillLevel;              // 0-2
  uint8_t hasSavegame[2];          // by SavegameType
  // Lives and weapon level at the last save; they cap what a saved game gives back.
  int32_t savedLives;
  int32_t savedWeaponLevel;
  // Not in the image: a saved game of that type that loadSavegamePacket could
  // not read or keep a copy of, which no save replaces while the program runs.
  bool savegameWriteBlocked[2];
  // Not in the image: a saved game of that type refused this run
  // (keepSavegameAside), which a later load that run passes by silently, so
  // that the player is told once; a save of that type that succeeds clears it.
  bool savegameRefused[2];
};
