/*
 * Writes the three kinds of datagram sent to the master server into a Packet and reads its replies
 * back. Every sent datagram starts with the four-byte head. readReply rereads the packet from its
 * start and accepts only a complete reply of a known type that uses up every byte. The remaining
 * helpers bound what came from either side: the keyword length, the heartbeat interval and whether
 * a matched peer address can be used.
 */
#include "game/net/MasterServerDatagram.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/net/Packet.h"

namespace {
void writeHead(Packet* p) {
  uint8_t head[4];
  std::memcpy(head, MasterServerDatagram::HEAD, sizeof head);
  p->doBytes(head, 4);
}
}  // namespace

// Stops at whichever comes first of the terminator, `capacity` or MAX_KEYWORD. For example, a
// 20-byte buffer with no terminator gives its first 15 bytes, and a capacity of 0 gives an empty
// string.
std::string MasterServerDatagram::keywordText(const char* buffer, size_t capacity) {
  if (!buffer) return std::string();
  const size_t most = std::min(capacity, size_t(MAX_KEYWORD));
  size_t n = 0;
  while (n < most && buffer[n] != '\0') ++n;
  return std::string(buffer, n);
}

void MasterServerDatagram::writeHeartbeat(Packet* p, const Heartbeat& h) {
  writeHead(p);
  int32_t type = HEARTBEAT;
  p->doInt(&type);
  // All four flags share one byte. Bits 0 to 2 are written together here, while bit 3 follows the
  // version, matching the layout in the header.
  uint8_t flags = uint8_t((h.bHosting ? 1 : 0) | (h.bReplyRequested ? 2 : 0) | (h.bDoNotMatch ? 4 : 0) |
                          (h.bFriendsGame ? 8 : 0));
  p->doBit(&flags, 0);
  p->doBit(&flags, 1);
  p->doBit(&flags, 2);
  uint8_t language = uint8_t(h.language < 0 ? 0 : h.language);
  p->doBytes(&language, 1);
  std::string name = h.gameName;
  p->doCString(&name, MAX_GAME_NAME);
  double version = h.version;
  p->doFloat32(&version);
  p->doBit(&flags, 3);
  Vector3 location = h.location;
  p->doVector3(&location);
  int32_t searchRange = h.searchRange;
  int32_t players = h.players;
  int32_t maxPlayers = h.maxPlayers;
  p->doInt(&searchRange);
  p->doInt(&players);
  p->doInt(&maxPlayers);
  std::string keyword = keywordText(h.keyword, h.keywordCapacity);
  p->doCString(&keyword, MAX_KEYWORD + 1);
}

void MasterServerDatagram::writeGoodbye(Packet* p) {
  writeHead(p);
  int32_t type = GOODBYE;
  p->doInt(&type);
}

void MasterServerDatagram::writeProbe(Packet* p) { writeHead(p); }

// A packet still in write mode is taken at its written size; one already in read mode keeps its
// received length, even if part of it was read before.
bool MasterServerDatagram::readReply(Packet* p, Reply* reply) {
  // Read from the start of what arrived, whatever was read of it before.
  const int32_t length = p->mode == Packet::READ ? p->length : p->size();
  p->rewind();
  p->length = length;
  p->mode = Packet::READ;
  Reply r;
  p->doInt(&r.type);
  if (p->failed()) return false;
  switch (r.type) {
    case ERROR_REPLY:
      p->doCString(&r.message, -1);
      break;
    case REGISTERED:
      p->doFloat32(&r.interval);
      break;
    case MATCH: {
      uint8_t host = 0;
      p->doBit(&host, 0);
      r.bHost = host != 0;
      p->doAddress(&r.peer);
      p->doVector3(&r.location);
      break;
    }
    default:
      return false;
  }
  // Trailing bytes fail the read just as a short packet does, and `*reply` is written only on
  // success.
  if (p->failed() || p->remaining() != 0) return false;
  *reply = r;
  return true;
}

// For example, 2 becomes 5, 1000 becomes 600, and NaN or infinity becomes 600.
double MasterServerDatagram::clampInterval(double seconds) {
  if (!std::isfinite(seconds)) return MAX_INTERVAL;
  return std::clamp(seconds, MIN_INTERVAL, MAX_INTERVAL);
}

bool MasterServerDatagram::isUsablePeer(const NetAddress& peer) { return peer.getIP() != 0 && peer.getPort() != 0; }
