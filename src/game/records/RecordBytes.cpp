/*
 * Writes and reads little-endian integers and IEEE floats one byte at a time, so the images come
 * out the same whatever the host's byte order. Floats and doubles travel as their bit patterns
 * through the 32-bit helpers.
 */
#include "game/records/RecordBytes.h"

#include <bit>
#include <cstring>

void RecordBytes::putU16(uint8_t* image, size_t offset, uint16_t value) {
  image[offset] = uint8_t(value);
  image[offset + 1] = uint8_t(value >> 8);
}

void RecordBytes::putU32(uint8_t* image, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[offset + i] = uint8_t(value >> (8 * i));
}

void RecordBytes::putF32(uint8_t* image, size_t offset, float value) {
  putU32(image, offset, std::bit_cast<uint32_t>(value));
}

void RecordBytes::putF64(uint8_t* image, size_t offset, double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  putU32(image, offset, uint32_t(bits));
  // The low 32 bits go first, at offset, and the high ones at offset + 4, the order getF64 reads
  // back.
  putU32(image, offset + 4, uint32_t(bits >> 32));
}

uint16_t RecordBytes::getU16(const uint8_t* image, size_t offset) {
  return uint16_t(image[offset] | (image[offset + 1] << 8));
}

uint32_t RecordBytes::getU32(const uint8_t* image, size_t offset) {
  uint32_t v = 0;
  // Bytes are taken from the highest down: 78 56 34 12 at the offset give 0x12345678.
  for (int i = 3; i >= 0; --i) v = (v << 8) | image[offset + i];
  return v;
}

float RecordBytes::getF32(const uint8_t* image, size_t offset) {
  return std::bit_cast<float>(getU32(image, offset));
}

double RecordBytes::getF64(const uint8_t* image, size_t offset) {
  return std::bit_cast<double>(uint64_t(getU32(image, offset)) | (uint64_t(getU32(image, offset + 4)) << 32));
}

bool RecordBytes::terminateText(char* text, size_t size) {
  // A field that holds a NUL anywhere is left untouched.
  if (std::memchr(text, 0, size)) return false;
  text[size - 1] = 0;
  return true;
}
