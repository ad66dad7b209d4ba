// The serializer's read mode over arbitrary bytes: the first byte of the
// input seeds a sequence of reads of every primitive; none may read outside
// the content, and once a read fails every later one must fail too.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/net/Packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint32_t choice = data[0] * 2654435761u;
  Packet* p = Packet::fromBytes(data + 1, int(size - 1));
  bool failedBefore = false;
  for (int step = 0; step < 64; ++step) {
    choice = choice * 1103515245u + 12345u;
    switch ((choice >> 16) % 11) {
      case 0: { int32_t v; p->doInt(&v); break; }
      case 1: { int32_t v; p->doUInt(&v); break; }
      case 2: { float f; p->doFloat16(&f); break; }
      case 3: { double d; p->doFloat32(&d); break; }
      case 4: { double d; p->doDouble16(&d); break; }
      case 5: { bool b; p->doBool(&b); break; }
      case 6: { uint8_t b = 0; p->doBits(&b, 5); break; }
      case 7: { std::string s; p->doCString(&s, int((choice >> 8) % 40) - 1); break; }
      case 8: { NetAddress a; p->doAddress(&a); break; }
      case 9: { p->doHeader(); break; }
      case 10: {
        Packet* part = p->extract(int((choice >> 4) % 32));
        delete part;
        break;
      }
    }
    if (failedBefore && !p->failed()) std::abort();
    if (p->tell() > p->length) std::abort();
    failedBefore = p->failed();
  }
  delete p;
  return 0;
}
