#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/KezBase.h"

class Packet;

// Plays a game recording back as if its messages arrived from the network: one
// due record per network tick, at the recorded pace (F11 skips the waits).
//
// Recording file, little-endian: game name (32 bytes, NUL-terminated,
// "Qmxdemo"), version (16 bytes, "3.51"), host id of the recording machine
// (u32), then records until the end of the file: time stamp (f64 seconds),
// content length n (u32), n bytes of commands.
//
// A file that cannot be opened, belongs to another game or version, or holds
// a record that is cut short, longer than a message may be, or stamped with a
// time that is not finite ends the playback there; nothing in it ends the process.
class NetPlayback : public KezBase {
 public:
  static constexpr const char* GAME_NAME = "Qmxdemo";
  static constexpr const char* GAME_VERSION = "3.51";
  static constexpr int NAME_SIZE = 32;
  static constexpr int VERSION_SIZE = 16;
  // F11 in the input code table.
  static constexpr int KEY_F11 = 0x57;

  explicit NetPlayback(const std::string& fileName);
  ~NetPlayback() override;

  // Reads the header into *hostId and the first record's time; the first
  // record is then due at once.
  void playbackHeader(uint32_t* hostId);
  // The next due record as a read-mode packet (owned by the caller), or null.
  Packet* nextPacket();
  bool ended() const { return endFlag != 0; }

  uint8_t endFlag = 1;
  std::FILE* file = nullptr;
  double nextTime = 0;
  double offset = 0;

 private:
  // The next record's time; false (and the playback ends) when none can be read.
  bool readTime(double* t);
};

// Writes the messages a role executes into a recording (see NetPlayback).
class NetRecorder {
 public:
  // Creates the file and writes the header with the role's host id.
  NetRecorder(const std::string& fileName, uint32_t hostId);
  ~NetRecorder();
  NetRecorder(const NetRecorder&) = delete;
  NetRecorder& operator=(const NetRecorder&) = delete;

  // Time stamp, content length and content of one message.
  void record(const Packet* p);

  std::FILE* file = nullptr;
};
