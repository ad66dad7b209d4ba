#pragma once
#include <cstdint>
#include <string>

#include "game/net/NetAddress.h"

class KezBase;
class Node;

// The one byte-stream serializer of the game: datagrams, network messages,
// recordings and saved games. Each `do` primitive writes the caller's variable
// in write mode and reads it back into the same variable in read mode, so
// every class has a single serialise operation for both directions.
//
// Wire rules (little-endian wherever bytes are copied raw):
//   doInt    signed varint: first byte = 0x40 sign | low 6 bits | 0x80 more;
//            then 7-bit groups, least significant first (at most 5 bytes)
//   doUInt   unsigned varint, 7-bit groups, least significant first, 0..2^31-1
//   float16  sign, 5-bit exponent (8-bit exponent - 112), top 10 fraction bits,
//            truncated; magnitudes clamped to 3.1e-5..130000; 0 is word 0
//   bits     packed eight to a byte, least significant first, into a byte
//            reserved where the first bit of the group goes
//   strings  doUInt length (< 1024), then the bytes XOR 0xAA, no terminator
//   address  4 address bytes as stored, then the port as u16
//
// Reading is bounds-checked with a sticky error: a read past the content, a
// malformed varint, a string over its limit or an unknown object id sets
// `error`, yields 0 / empty / null, and makes every later read fail too. The
// caller checks failed() once after reading a whole message and drops it.
// Writing grows the buffer as needed (capacity follows).
class Packet {
 public:
  static constexpr int BUFFERSIZE = 1024;
  static constexpr uint8_t WRITE = 1;
  static constexpr uint8_t READ = 0;

  explicit Packet(int capacity);
  ~Packet();
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;

  // Cursor to the start, bit accumulator cleared, length = capacity, error cleared.
  void rewind();
  // mode, node, address, time, sequence and moreFollows into the other packet.
  void copyHeaderTo(Packet* other) const;
  // CRC-32 (IEEE, reflected) of count bytes from offset; count < 0 means the
  // whole content; 0 for count < 1.
  uint32_t checksum(int offset, int count) const;
  // A new packet (owned by the caller) with the next n bytes at the cursor and
  // this packet's header; the cursor advances. In read mode, n beyond what is
  // left sets the error and returns nullptr.
  Packet* extract(int n);
  // The same into `target` (its content replaced, grown as needed); false
  // when n is beyond what is left.
  bool extractTo(int n, Packet* target);
  // A new packet (owned by the caller): this content, then n bytes of other's
  // buffer from offset; cursor after them, this header.
  Packet* concat(const Packet* other, int offset, int n) const;
  // The same into `target` (its content replaced, grown as needed).
  void concatTo(const Packet* other, int offset, int n, Packet* target) const;
  // Rewinds to an empty write-mode packet that holds at least n bytes, with
  // its header fields cleared; the bytes are not cleared.
  void reset(int n);
  // Appends the whole content to target (an empty target first takes this
  // header and write mode); returns the bytes appended.
  int appendTo(Packet* target) const;
  int readInt();

  // Content size: cursor offset in write mode, length in read mode.
  int size() const;
  // Bytes left to read (read mode).
  int remaining() const { return length - int(cursor - buffer); }
  int tell() const { return int(cursor - buffer); }
  bool failed() const { return error; }
  // Marks the content malformed (for checks made by the caller).
  void fail() { error = true; }
  // Makes a read-mode packet of the given bytes (length = n).
  static Packet* fromBytes(const void* data, int n);

  void doBytes(void* data, int n);
  void doInt(int32_t* v);
  void doUInt(int32_t* v);
  void doUInt(uint32_t* v);
  void doFloat16(float* v);
  void doFloat32(double* v);
  void doDouble16(double* v);
  // Vectors: any type with float members x, y, z.
  template <class V>
  void doVector3(V* v) {
    doFloat16(&v->x);
    doFloat16(&v->y);
    doFloat16(&v->z);
  }
  template <class V>
  void doVector2(V* v) {
    doFloat16(&v->x);
    doFloat16(&v->y);
    v->z = 0;
  }
  void doBit(uint8_t* byte, int bit);
  void doBits(uint8_t* byte, int count);
  void doBool(bool* v);
  void doAddress(NetAddress* a);
  // Object reference as its network id (0 for null); true when non-null.
  bool doPointer2(KezBase** object);
  // maxLength < 0: no limit beyond BUFFERSIZE (checked on reading only).
  void doCString(std::string* text, int maxLength);
  // The packet's own sequence (doUInt) and moreFollows (doBool).
  void doHeader();

  // The 16-bit float word of a float, and back.
  static uint16_t floatToHalf(float x);
  static float halfToFloat(uint16_t w);
  static uint32_t crc32(const uint8_t* data, size_t n);

  // How a read id becomes an object (null when unknown); installed by the
  // network role. Written references are the object's objectUID.
  static KezBase* (*findObject)(int id);

  uint8_t mode = WRITE;
  Node* node = nullptr;
  NetAddress address;
  double time = 0;
  int32_t sequence = -1;
  uint8_t moreFollows = 0;
  int32_t bitOffset = -1;  // byte of the current bit group, -1 when none
  uint8_t bitMask = 0;
  int32_t bitIndex = 0;
  int32_t capacity = 0;
  int32_t length = 0;
  uint8_t* buffer = nullptr;
  uint8_t* cursor = nullptr;
  bool error = false;

 private:
  // Read: true when n bytes remain, else sets the error. Write: grows.
  bool need(int n);
  void grow(int needed);
};
