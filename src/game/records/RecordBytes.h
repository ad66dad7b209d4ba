#pragma once
#include <cstddef>
#include <cstdint>

// Little-endian fields of the player's record images (configuration record,
// profiles, career statistics), read and written one at a time at a byte
// offset, so no in-memory struct layout ever reaches a file.
class RecordBytes {
 public:
  static void putU16(uint8_t* image, size_t offset, uint16_t value);
  static void putU32(uint8_t* image, size_t offset, uint32_t value);
  static void putI32(uint8_t* image, size_t offset, int32_t value) { putU32(image, offset, uint32_t(value)); }
  static void putF32(uint8_t* image, size_t offset, float value);
  static void putF64(uint8_t* image, size_t offset, double value);

  static uint16_t getU16(const uint8_t* image, size_t offset);
  static uint32_t getU32(const uint8_t* image, size_t offset);
  static int32_t getI32(const uint8_t* image, size_t offset) { return int32_t(getU32(image, offset)); }
  static float getF32(const uint8_t* image, size_t offset);
  static double getF64(const uint8_t* image, size_t offset);

  // Gives a text field without a NUL one in its last byte; true when it had
  // none. A terminated text keeps every byte, those after the NUL included.
  static bool terminateText(char* text, size_t size);
};
