#pragma once
#include <cstdint>
#include <string>

#include "engine/KezMath.h"
#include "game/net/NetAddress.h"

class Packet;

// The datagrams of matchmaking through the master server, byte for byte, and
// the reader of its replies.
//
// Sent (all start with the control head FB FC FD FE):
//   heartbeat: int 1 | bit hosting | bit replyRequested | bit doNotMatch |
//              byte language | string game name | float32 version |
//              bit friendsGame (bit 3 of the same flag byte) |
//              3 x float16 location | int search range | int players |
//              int maximum players | string keyword
//   goodbye:   int 4
//   probe:     the head alone (sent to the matched peer, to open the path
//              through address translation)
// Received (no head; the first field is the type):
//   0 error:      string message
//   2 registered: float32 heartbeat interval, seconds
//   3 match:      bit host flag | address of the peer | 3 x float16 location
//
// A reply is taken only when it reads completely and exactly: every field
// present, strings below the packet's limit, no byte left over. Anything else
// is dropped as if nothing had come.
class MasterServerDatagram {
 public:
  enum Type { HEARTBEAT = 1, GOODBYE = 4 };
  enum ReplyType { ERROR_REPLY = 0, REGISTERED = 2, MATCH = 3 };
  static constexpr uint8_t HEAD[4] = {0xFB, 0xFC, 0xFD, 0xFE};
  // The keyword travels without its terminator and with at most this many bytes.
  static constexpr int MAX_KEYWORD = 15;
  static constexpr int MAX_GAME_NAME = 32;
  // What is done with the interval the master server hands out.
  static constexpr double MIN_INTERVAL = 5.0;
  static constexpr double MAX_INTERVAL = 600.0;

  struct Heartbeat {
    bool bHosting = false;
    bool bReplyRequested = false;
    bool bDoNotMatch = false;
    bool bFriendsGame = false;
    int32_t language = 0;  // negative is sent as 0
    std::string gameName;
    double version = 0.0;
    Vector3 location;
    int32_t searchRange = 0;
    int32_t players = 0;
    int32_t maxPlayers = 0;
    // Read up to its terminator, and at most MAX_KEYWORD bytes of it.
    const char* keyword = "";
    size_t keywordCapacity = 0;
  };

  struct Reply {
    int32_t type = -1;
    std::string message;       // error
    double interval = 0.0;     // registered, as read
    bool bHost = false;        // match
    NetAddress peer;           // match
    Vector3 location;          // match
  };

  static void writeHeartbeat(Packet* p, const Heartbeat& h);
  static void writeGoodbye(Packet* p);
  static void writeProbe(Packet* p);
  // Reads one reply from the packet's start; false (nothing taken) unless it
  // is one of the three replies, complete and exact.
  static bool readReply(Packet* p, Reply* reply);
  // The interval held to MIN_INTERVAL..MAX_INTERVAL; not finite: MAX_INTERVAL.
  static double clampInterval(double seconds);
  // A match is usable only when it names a real address and port.
  static bool isUsablePeer(const NetAddress& peer);
  // The keyword as it travels: up to the terminator, at most MAX_KEYWORD bytes.
  static std::string keywordText(const char* buffer, size_t capacity);
};
