/*
 * One cursor walks a growable byte buffer. In WRITE mode it stores values, and in READ mode it
 * loads them. need() enforces the bounds and the sticky error on reading, and grows the buffer on
 * writing. Bit groups share a reserved byte tracked by bitOffset, bitMask and bitIndex. The copy
 * helpers move content plus the header fields between packets.
 */
#include "game/net/Packet.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "engine/Kez.h"
#include "engine/KezBase.h"

// Stays null until a role installs it; with no resolver, every nonzero id read fails the packet.
KezBase* (*Packet::findObject)(int) = nullptr;

namespace {
// The most bytes a packet may grow to; beyond it writing is an internal error.
constexpr int kMaxCapacity = INT_MAX / 4;
}  // namespace

// A capacity of 0 or less leaves buffer null; the first write then grows it.
Packet::Packet(int cap) {
  if (cap > 0) {
    buffer = static_cast<uint8_t*>(std::calloc(size_t(cap), 1));
    if (!buffer) KEZ_ERROR(Kez::format("Out of memory for a packet of %d bytes.", cap));
    capacity = cap;
  }
  rewind();
}

Packet::~Packet() { std::free(buffer); }

// Mode is kept. Setting length to capacity means a read-mode caller must set length afterwards, as
// fromBytes does.
void Packet::rewind() {
  cursor = buffer;
  bitOffset = -1;
  bitMask = 0;
  bitIndex = 0;
  length = capacity;
  error = false;
}

void Packet::copyHeaderTo(Packet* other) const {
  other->mode = mode;
  other->node = node;
  other->address = address;
  other->time = time;
  other->sequence = sequence;
  other->moreFollows = moreFollows;
}

int Packet::size() const { return mode == WRITE ? int(cursor - buffer) : length; }

uint32_t Packet::crc32(const uint8_t* data, size_t n) { return uint32_t(crc32_z(0, data, n)); }

uint32_t Packet::checksum(int offset, int count) const {
  if (count < 0) count = size() - offset;
  if (count < 1) return 0;
  KEZ_ASSERT(offset >= 0 && offset + count <= capacity);
  return crc32(buffer + offset, size_t(count));
}

// Grows by doubling from at least 64 bytes. With 1000 bytes used, 100 needed and capacity 1024,
// the 1100 bytes wanted give 2048. New bytes are zeroed. length follows the capacity only when it
// was equal to it.
void Packet::grow(int needed) {
  int used = int(cursor - buffer);
  long long want = (long long)used + needed;
  if (want > kMaxCapacity) KEZ_ERROR(Kez::format("A packet cannot grow to %lld bytes.", want));
  int newCapacity = capacity < 64 ? 64 : capacity;
  while (newCapacity < want) newCapacity = newCapacity > kMaxCapacity / 2 ? kMaxCapacity : newCapacity * 2;
  uint8_t* grown = static_cast<uint8_t*>(std::realloc(buffer, size_t(newCapacity)));
  if (!grown) KEZ_ERROR(Kez::format("Out of memory for a packet of %d bytes.", newCapacity));
  std::memset(grown + capacity, 0, size_t(newCapacity - capacity));
  buffer = grown;
  cursor = buffer + used;
  if (length == capacity) length = newCapacity;
  capacity = newCapacity;
}

// Writing never fails here, because overflow is a fatal error inside grow. Reading stays failed
// once error is set.
bool Packet::need(int n) {
  if (mode == WRITE) {
    if (int(cursor - buffer) + (long long)n > capacity) grow(n);
    return true;
  }
  if (error) return false;
  if (n < 0 || remaining() < n) {
    error = true;
    return false;
  }
  return true;
}

Packet* Packet::fromBytes(const void* data, int n) {
  Packet* p = new Packet(n);
  if (n > 0) std::memcpy(p->buffer, data, size_t(n));
  p->mode = READ;
  p->length = n;
  return p;
}

void Packet::reset(int n) {
  mode = WRITE;
  node = nullptr;
  address = NetAddress();
  time = 0;
  sequence = -1;
  moreFollows = 0;
  rewind();
  if (n > capacity) grow(n);
  length = capacity;
}

Packet* Packet::extract(int n) {
  if (n < 0 || !need(n)) return nullptr;
  Packet* p = new Packet(n);
  extractTo(n, p);
  return p;
}

// reset leaves the target in write mode, but copyHeaderTo then copies this packet's mode. A part
// extracted from a read packet is therefore readable from its start, with length n.
bool Packet::extractTo(int n, Packet* target) {
  if (n < 0 || !need(n)) return false;
  target->reset(n);
  if (n > 0) std::memcpy(target->buffer, cursor, size_t(n));
  cursor += n;
  copyHeaderTo(target);
  target->length = n;
  return true;
}

Packet* Packet::concat(const Packet* other, int offset, int n) const {
  Packet* p = new Packet(size() + n);
  concatTo(other, offset, n, p);
  return p;
}

void Packet::concatTo(const Packet* other, int offset, int n, Packet* target) const {
  KEZ_ASSERT(n >= 0 && offset >= 0 && offset + n <= other->capacity);
  int own = size();
  target->reset(own + n);
  if (own > 0) std::memcpy(target->buffer, buffer, size_t(own));
  if (n > 0) std::memcpy(target->buffer + own, other->buffer + offset, size_t(n));
  target->cursor = target->buffer + own + n;
  target->length = own + n;
  copyHeaderTo(target);
}

// Only an empty target takes this header; later parts add bytes only, so a joined message keeps
// its first part's sequence and address.
int Packet::appendTo(Packet* target) const {
  if (target->size() == 0) {
    copyHeaderTo(target);
    target->mode = WRITE;
  }
  int n = size();
  if (n > 0) {
    target->need(n);
    std::memcpy(target->cursor, buffer, size_t(n));
    target->cursor += n;
  }
  return n;
}

int Packet::readInt() {
  int32_t v = 0;
  doInt(&v);
  return v;
}

void Packet::doBytes(void* data, int n) {
  if (n <= 0) return;
  if (!need(n)) {
    std::memset(data, 0, size_t(n));
    return;
  }
  if (mode == WRITE) std::memcpy(cursor, data, size_t(n));
  else std::memcpy(data, cursor, size_t(n));
  cursor += n;
}

// Encoding example: -100 has magnitude 100. The first byte is 0x40 | 36 | 0x80 = 0xE4, followed by
// 0x01. Reading allows a magnitude of 0x80000000 only when negative, so INT_MIN round-trips. A
// sixth byte is refused.
void Packet::doInt(int32_t* v) {
  if (mode == WRITE) {
    uint32_t magnitude = *v < 0 ? uint32_t(0) - uint32_t(*v) : uint32_t(*v);
    uint8_t first = uint8_t((*v < 0 ? 0x40 : 0) | (magnitude & 0x3F));
    magnitude >>= 6;
    if (magnitude) first |= 0x80;
    need(1);
    *cursor++ = first;
    while (magnitude) {
      uint8_t b = uint8_t(magnitude & 0x7F);
      magnitude >>= 7;
      if (magnitude) b |= 0x80;
      need(1);
      *cursor++ = b;
    }
    return;
  }
  *v = 0;
  if (!need(1)) return;
  uint8_t b = *cursor++;
  bool negative = (b & 0x40) != 0;
  uint64_t magnitude = b & 0x3F;
  int shift = 6;
  for (int count = 1; b & 0x80; ++count) {
    if (count == 5 || !need(1)) {
      error = true;
      return;
    }
    b = *cursor++;
    magnitude |= uint64_t(b & 0x7F) << shift;
    shift += 7;
  }
  if (magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) {
    error = true;
    return;
  }
  *v = negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
}

// 300 is written as 0xAC 0x02, with the low seven bits first. Reading refuses more than five bytes
// or any value above 0x7FFFFFFF.
void Packet::doUInt(uint32_t* v) {
  if (mode == WRITE) {
    KEZ_ASSERT(*v <= 0x7FFFFFFFu);
    uint32_t value = *v;
    do {
      uint8_t b = uint8_t(value & 0x7F);
      value >>= 7;
      if (value) b |= 0x80;
      need(1);
      *cursor++ = b;
    } while (value);
    return;
  }
  *v = 0;
  uint64_t value = 0;
  int shift = 0;
  for (int count = 0;; ++count) {
    if (count == 5 || !need(1)) {
      error = true;
      return;
    }
    uint8_t b = *cursor++;
    value |= uint64_t(b & 0x7F) << shift;
    shift += 7;
    if (!(b & 0x80)) break;
  }
  if (value > 0x7FFFFFFFull) {
    error = true;
    return;
  }
  *v = uint32_t(value);
}

// Negative values are rejected on writing; reading yields 0 to 0x7FFFFFFF.
void Packet::doUInt(int32_t* v) {
  uint32_t u = uint32_t(*v);
  if (mode == WRITE) KEZ_ASSERT(*v >= 0);
  doUInt(&u);
  if (mode == READ) *v = int32_t(u);
}

// The clamps keep the float exponent within 112 to 143, so exponent minus 112 fits five bits. For
// example, 1.0f has exponent 127 and zero fraction, which gives 0x3C00. Dropping the low 13
// fraction bits truncates towards zero.
uint16_t Packet::floatToHalf(float x) {
  if (x > 0) {
    if (x < 3.1e-5f) x = 3.1e-5f;
    else if (x > 130000.0f) x = 130000.0f;
  } else if (x < 0) {
    if (x > -3.1e-5f) x = -3.1e-5f;
    else if (x < -130000.0f) x = -130000.0f;
  } else {
    return 0;
  }
  uint32_t bits;
  std::memcpy(&bits, &x, 4);
  uint32_t sign = bits >> 31;
  uint32_t exponent = (bits >> 23) & 0xFF;
  uint32_t fraction = bits & 0x7FFFFF;
  return uint16_t((sign << 15) | (((exponent - 112) & 31) << 10) | (fraction >> 13));
}

float Packet::halfToFloat(uint16_t w) {
  if (w == 0) return 0.0f;
  uint32_t bits = (uint32_t(w >> 15) << 31) | ((uint32_t((w >> 10) & 31) + 112) << 23) | (uint32_t(w & 1023) << 13);
  float x;
  std::memcpy(&x, &bits, 4);
  return x;
}

void Packet::doFloat16(float* v) {
  uint8_t b[2];
  if (mode == WRITE) {
    uint16_t w = floatToHalf(*v);
    b[0] = uint8_t(w);
    b[1] = uint8_t(w >> 8);
    doBytes(b, 2);
    return;
  }
  doBytes(b, 2);
  *v = halfToFloat(uint16_t(b[0] | (b[1] << 8)));
}

// The written value is stored back into *v after rounding to float, so the writer holds what
// readers will get.
void Packet::doFloat32(double* v) {
  uint8_t b[4];
  if (mode == WRITE) {
    float f = float(*v);
    *v = f;
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(bits >> (8 * i));
    doBytes(b, 4);
    return;
  }
  doBytes(b, 4);
  uint32_t bits = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  float f;
  std::memcpy(&f, &bits, 4);
  *v = f;
}

void Packet::doDouble16(double* v) {
  float f = float(*v);
  doFloat16(&f);
  *v = f;
}

// When bitMask shifts to 0, which happens at the start and after eight bits, a new byte is
// reserved at the cursor. Bytes written later go after it, while the next bits of the group still
// fill it.
void Packet::doBit(uint8_t* byte, int bit) {
  bitMask = uint8_t(bitMask << 1);
  ++bitIndex;
  if (bitMask == 0) {
    if (!need(1)) {
      *byte = uint8_t(*byte & ~(1u << bit));
      return;
    }
    if (mode == WRITE) *cursor = 0;
    bitOffset = int(cursor - buffer);
    ++cursor;
    bitMask = 1;
    bitIndex = 0;
  }
  if (mode == WRITE) {
    buffer[bitOffset] = uint8_t(buffer[bitOffset] | (((*byte >> bit) & 1) << bitIndex));
  } else {
    *byte = uint8_t(*byte & ~(1u << bit));
    if (!error) *byte = uint8_t(*byte | (((buffer[bitOffset] >> bitIndex) & 1) << bit));
  }
}

void Packet::doBits(uint8_t* byte, int count) {
  for (int i = 0; i < count; ++i) doBit(byte, i);
}

void Packet::doBool(bool* v) {
  uint8_t b = (mode == WRITE && *v) ? 1 : 0;
  doBit(&b, 0);
  if (mode == READ) *v = (b & 1) != 0;
}

// The four address bytes are copied as getIP stores them, in host order, with no byte swap.
void Packet::doAddress(NetAddress* a) {
  uint8_t b[6];
  if (mode == WRITE) {
    uint32_t ip = a->getIP();
    std::memcpy(b, &ip, 4);
    int port = a->getPort();
    b[4] = uint8_t(port);
    b[5] = uint8_t(port >> 8);
    doBytes(b, 6);
    return;
  }
  doBytes(b, 6);
  uint32_t ip;
  std::memcpy(&ip, b, 4);
  a->clear();
  a->setIP(ip);
  a->setPort(b[4] | (b[5] << 8));
}

// An id is written only for a nonnegative objectUID. On reading, an id that findObject does not
// resolve fails the packet and yields null.
bool Packet::doPointer2(KezBase** object) {
  if (mode == WRITE) {
    int objectUID = 0;
    if (*object) objectUID = (*object)->objectUID;
    KEZ_ASSERT(objectUID>=0);
    doUInt(&objectUID);
    return objectUID != 0;
  }
  int32_t id = 0;
  doUInt(&id);
  *object = nullptr;
  if (error || id == 0) return false;
  KezBase* found = findObject ? findObject(id) : nullptr;
  if (!found) {
    error = true;
    return false;
  }
  *object = found;
  return true;
}

// On reading, strlen stops at the first decoded zero: a wire byte 0xAA truncates the text there.
void Packet::doCString(std::string* text, int maxLength) {
  char scratch[BUFFERSIZE + 1];
  if (mode == WRITE) {
    int32_t length = int32_t(text->size());
    KEZ_ASSERT(length<BUFFERSIZE);
    doUInt(&length);
    for (int i = 0; i < length; ++i) scratch[i] = char((*text)[size_t(i)] ^ 0xAA);
    doBytes(scratch, length);
    return;
  }
  int32_t length = 0;
  doUInt(&length);
  text->clear();
  if (error) return;
  if (length >= BUFFERSIZE || (maxLength >= 0 && length > maxLength) || !need(length)) {
    error = true;
    return;
  }
  doBytes(scratch, length);
  scratch[length] = 0;
  for (int i = 0; i < length; ++i) scratch[i] = char(scratch[i] ^ 0xAA);
  text->assign(scratch, std::strlen(scratch));
}

// The sequence is sent unsigned, so the -1 of a fresh packet must be set before writing.
void Packet::doHeader() {
  doUInt(&sequence);
  bool more = moreFollows != 0;
  doBool(&more);
  moreFollows = more ? 1 : 0;
}
