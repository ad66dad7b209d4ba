#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The MD5 message digest of RFC 1321. The keyed form is the plain digest of a
// 4-byte key (least significant byte first) followed by the data; it is not HMAC.
// An object computes one digest: after final or finalHex it is used no further.
class MD5Digest {
 public:
  MD5Digest();
  virtual ~MD5Digest() = default;

  void update(const void* bytes, size_t length);
  // The text's bytes, without a terminator.
  void updateString(const std::string& text);
  void final(uint8_t digest[16]);
  // 32 lower-case hexadecimal digits.
  std::string finalHex();

  static void md5KeyedDigest(uint8_t digest[16], uint32_t key, const void* bytes, size_t length);

 private:
  void transform(const uint8_t block[64]);

  uint8_t buffer[64];
  uint32_t count[2];  // bits so far, low word first
  uint32_t state[4];
};
