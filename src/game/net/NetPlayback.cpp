/*
 * Reads and writes game recordings in the format described in the header. NetRecorder writes a
 * zero-padded header, then for each packet its time, length and bytes. NetPlayback checks the
 * header and reads the first time stamp, which sets offset so recorded times map onto the local
 * clock. After that, each nextPacket call returns at most one record once its shifted time has
 * come. Every stamp is read ahead of the record it belongs to. endFlag starts at 1, so nothing is
 * played until playbackHeader accepts a header and a first time.
 */
#include "game/net/NetPlayback.h"

#include <cmath>
#include <cstring>

#include "game/net/NetClock.h"
#include "game/net/NetRole.h"
#include "game/net/Node.h"
#include "game/net/Packet.h"

namespace {
// True only when all n bytes arrived; a short read at the end of the file or on error gives false,
// which every caller treats as the end of the recording.
bool readExact(std::FILE* f, void* data, size_t n) { return std::fread(data, 1, n, f) == n; }

uint32_t u32At(const uint8_t* b) {
  // Lowest byte first, so the bytes 01 00 00 00 give 1 whatever the host's byte order.
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void putU32(uint8_t* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}

void putF64(uint8_t* b, double v) {
  uint64_t bits;
  // The double's bit pattern is copied out with memcpy and written lowest byte first, the layout
  // f64At reads back.
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
}

double f64At(const uint8_t* b) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t(b[i]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// A text field of fixed size equals `expected` up to its first NUL.
bool fieldEquals(const char* field, size_t size, const char* expected) {
  // strnlen stops at size when there is no NUL, and n < size then refuses an unterminated field;
  // the equal lengths and memcmp refuse a field that only starts with the expected text.
  size_t n = strnlen(field, size);
  return n < size && n == std::strlen(expected) && std::memcmp(field, expected, n) == 0;
}
}  // namespace

// A failed open leaves file null; every reader checks it and returns nothing, and endFlag stays 1.
NetPlayback::NetPlayback(const std::string& fileName) { file = std::fopen(fileName.c_str(), "rb"); }

NetPlayback::~NetPlayback() {
  if (file) std::fclose(file);
}

bool NetPlayback::readTime(double* t) {
  uint8_t b[8];
  if (!file || !readExact(file, b, 8)) return false;
  *t = f64At(b);
  // A NaN or infinite stamp counts as unreadable, so nextTime always stays comparable with the
  // clock.
  return std::isfinite(*t);
}

void NetPlayback::playbackHeader(uint32_t* hostId) {
  if (!file) return;
  char name[NAME_SIZE], version[VERSION_SIZE];
  uint8_t id[4];
  // Any short read or mismatch returns early with endFlag still 1, so nextPacket yields nothing.
  if (!readExact(file, name, sizeof name) || !readExact(file, version, sizeof version) || !readExact(file, id, 4))
    return;
  // A recording of another game or version is not played at all.
  if (!fieldEquals(name, sizeof name, GAME_NAME) || !fieldEquals(version, sizeof version, GAME_VERSION)) return;
  *hostId = u32At(id);
  double t = 0;
  if (!readTime(&t)) return;
  double now = NetClock::now();
  // A first stamp of 10.0 read at clock 250.0 gives offset 240.0 and nextTime 250.0, so the first
  // record is due at once and one stamped 12.5 is due at 252.5.
  offset = now - t;
  endFlag = 0;
  nextTime = t + offset;
}

Packet* NetPlayback::nextPacket() {
  // Nothing is read before the clock reaches nextTime, which keeps records at their recorded
  // spacing.
  if (!file || endFlag || NetClock::now() < nextTime) return nullptr;
  uint8_t b[4];
  bool haveLength = readExact(file, b, 4);
  uint32_t n = haveLength ? u32At(b) : 0;
  // A cut record or one longer than any message ends the playback.
  if (!haveLength || n > uint32_t(Node::MAX_MESSAGE_SIZE)) {
    endFlag = 1;
    return nullptr;
  }
  Packet* p = new Packet(int(n));
  // A zero-length record reads no content and still comes out as an empty packet.
  if (n > 0 && !readExact(file, p->buffer, n)) {
    delete p;
    endFlag = 1;
    return nullptr;
  }
  // The packet is set to read from its start over exactly the n recorded bytes.
  p->mode = Packet::READ;
  p->rewind();
  p->length = int(n);
  double t = 0;
  // The following record's stamp is read now, because in the file it comes before that record's
  // length.
  if (readTime(&t)) {
    nextTime = t + offset;
    // Holding F11 removes the wait: with nextTime 260 at clock 252, offset drops by 8, so this
    // record and every later one move 8 seconds earlier.
    if (NetRole::keyHeld(KEY_F11)) {
      double now = NetClock::now();
      offset -= nextTime - now;
      nextTime = now;
    }
  } else {
    // With no further stamp this packet is still returned, and ended() is true from now on.
    endFlag = 1;
  }
  return p;
}

NetRecorder::NetRecorder(const std::string& fileName, uint32_t hostId) {
  file = std::fopen(fileName.c_str(), "wb");
  if (!file) return;
  // Zero-filled so the name and version end in NUL padding up to their field sizes, as fieldEquals
  // requires.
  char header[NetPlayback::NAME_SIZE + NetPlayback::VERSION_SIZE + 4] = {};
  std::memcpy(header, NetPlayback::GAME_NAME, std::strlen(NetPlayback::GAME_NAME));
  std::memcpy(header + NetPlayback::NAME_SIZE, NetPlayback::GAME_VERSION, std::strlen(NetPlayback::GAME_VERSION));
  putU32(reinterpret_cast<uint8_t*>(header) + NetPlayback::NAME_SIZE + NetPlayback::VERSION_SIZE, hostId);
  std::fwrite(header, 1, sizeof header, file);
}

NetRecorder::~NetRecorder() {
  if (file) std::fclose(file);
}

void NetRecorder::record(const Packet* p) {
  if (!file) return;
  uint8_t head[12];
  // The stamp goes before the length, matching the reader, which takes each stamp ahead of the
  // record it belongs to.
  putF64(head, p->time);
  int n = p->size();
  putU32(head + 8, uint32_t(n));
  std::fwrite(head, 1, sizeof head, file);
  if (n > 0) std::fwrite(p->buffer, 1, size_t(n), file);
  // Flushing after each record keeps the file readable up to the last message written.
  std::fflush(file);
}
