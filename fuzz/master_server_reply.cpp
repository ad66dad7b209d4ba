// A datagram from the master server, read as the matchmaking screen reads
// one: either a whole reply of a known type that reads exactly, or nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "game/net/MasterServerDatagram.h"
#include "game/net/Packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  Packet* p = Packet::fromBytes(data, int(size));
  MasterServerDatagram::Reply r;
  if (MasterServerDatagram::readReply(p, &r)) {
    fuzzsupport::check(r.type == 0 || r.type == 2 || r.type == 3);
    fuzzsupport::check(r.message.size() < size_t(Packet::BUFFERSIZE));
    const double interval = MasterServerDatagram::clampInterval(r.interval);
    fuzzsupport::check(interval >= 5.0 && interval <= 600.0);
    fuzzsupport::check(std::isfinite(r.location.x) && std::isfinite(r.location.y) && std::isfinite(r.location.z));
  }
  delete p;
  return 0;
}
