// Checksummed compressed files (the player's profiles). The first byte picks a
// mode: odd inputs are re-signed with the right key first, so the fuzzer also
// reaches the inflation behind the digest check, which it could never forge.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/FileManager.h"
#include "engine/MD5Digest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  bool resign = data[0] & 1;
  std::vector<uint8_t> file(data + 1, data + size);
  const uint32_t key = FileManager::hashString("profiles.datfuzz");
  if (resign && file.size() > 64) MD5Digest::md5KeyedDigest(file.data() + 48, key, file.data() + 64, file.size() - 64);
  uint8_t record[256];
  std::memset(record, 0xA5, sizeof record);
  FileManager::decodeChecksummedData(file.data(), file.size(), key, record, sizeof record);
  return 0;
}
