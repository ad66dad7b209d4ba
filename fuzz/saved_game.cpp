// Saved games: any file is refused or yields a read-mode packet of its bytes.
// Odd first bytes re-sign the rest first, so the fuzzer also gets past the
// digest and reads what the packet holds, the way a game start would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/MD5Digest.h"
#include "game/records/ProfileData.h"
#include "game/net/Packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  if ((data[0] & 1) && file.size() >= ProfileData::DIGEST_SIZE)
    MD5Digest::md5KeyedDigest(file.data(), ProfileData::SIGNING_KEY, file.data() + ProfileData::DIGEST_SIZE,
                              file.size() - ProfileData::DIGEST_SIZE);
  const char* problem = nullptr;
  std::unique_ptr<Packet> p = ProfileData::decodeSavegame(file.data(), file.size(), &problem);
  if (!p) {
    fuzzsupport::check(problem != nullptr);
    return 0;
  }
  fuzzsupport::check(p->length == int(file.size() - ProfileData::DIGEST_SIZE) && p->mode == Packet::READ);
  while (!p->failed() && p->remaining() > 0) {
    int32_t v = 0;
    std::string text;
    float f = 0;
    p->doInt(&v);
    p->doCString(&text, 64);
    p->doFloat16(&f);
  }
  return 0;
}
