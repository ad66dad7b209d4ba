/*
 * Checks the exact bytes of the datagrams sent to the master server and the reading of its
 * replies. The heartbeat is written field by field after a four-byte magic head: a flag byte, the
 * language, the game name, the version as a 4-byte float, the location as three 16-bit halves,
 * three counts and a keyword. Replies are read as a whole or not at all, so a malformed reply
 * leaves the caller's Reply untouched. Two helpers are checked alongside: the interval clamp and
 * the test for a usable peer address.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/net/MasterServerDatagram.h"
#include "game/net/Packet.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes written so far, from the buffer start up to size().
Bytes contentOf(const Packet& p) { return Bytes(p.buffer, p.buffer + p.size()); }

// Lower-case two-digit bytes joined by single spaces. The 4-byte scratch holds two digits, a space
// and the terminator, and the last trailing space is dropped.
std::string hex(const Bytes& b) {
  std::string s;
  char t[4];
  for (uint8_t c : b) {
    std::snprintf(t, sizeof t, "%02x ", c);
    s += t;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

// Reads a pair of hex digits every three characters, so the text must use exactly one space
// between bytes. The condition reduces to i < size, so empty text gives no bytes.
Bytes fromHex(const std::string& text) {
  Bytes b;
  for (size_t i = 0; i + 1 < text.size() + 1; i += 3) b.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
  return b;
}

// What a record fresh from the defaults registers with.
MasterServerDatagram::Heartbeat newRecordHeartbeat() {
  MasterServerDatagram::Heartbeat h;
  h.bReplyRequested = true;
  h.language = -1;
  h.gameName = "Qmxdemo";
  h.version = 3.51;
  h.location = Vector3(0.0f, 0.0f, -1.0f);
  h.searchRange = 2;
  h.players = 0;
  h.maxPlayers = 2;
  // Static, because h.keyword keeps only the pointer, and the array must outlive the returned
  // Heartbeat.
  static const char empty[32] = {};
  h.keyword = empty;
  h.keywordCapacity = sizeof empty;
  return h;
}

std::string heartbeatHex(const MasterServerDatagram::Heartbeat& h) {
  Packet p(64);
  MasterServerDatagram::writeHeartbeat(&p, h);
  return hex(contentOf(p));
}

TEST(MasterServerDatagramTest, NewRecordRegistrationIsExact) {
  // The magic head, then 01, then flag byte 02 (reply requested only), then the language. After
  // that come the name length 7 and seven name bytes, then 3.51 as a little-endian float, then the
  // location halves 0000 0000 bc00 (-1.0 in z). The tail is search range 2, players 0, max players
  // 2 and a keyword length of 0.
  EXPECT_EQ(heartbeatHex(newRecordHeartbeat()),
            "fb fc fd fe 01 02 00 07 fb c7 d2 ce cf c7 c5 d7 a3 60 40 00 00 00 00 00 bc 02 00 02 00");
}

TEST(MasterServerDatagramTest, FlagByteHoldsAllFourFlagsWithTheFourthAfterTheVersion) {
  struct Case {
    bool hosting, reply, doNotMatch, friends;
    uint8_t flags;
  };
  // The bits are hosting 0x01, reply 0x02, do-not-match 0x04 and friends 0x08, so the first case
  // is 0x01|0x04|0x08 = 0x0D.
  const Case cases[] = {
      {true, false, true, true, 0x0D}, {false, true, false, false, 0x02}, {false, false, false, true, 0x08},
      {true, false, false, false, 0x01}, {false, false, true, false, 0x04}, {false, false, false, false, 0x00},
  };
  for (const Case& c : cases) {
    MasterServerDatagram::Heartbeat h = newRecordHeartbeat();
    h.bHosting = c.hosting;
    h.bReplyRequested = c.reply;
    h.bDoNotMatch = c.doNotMatch;
    h.bFriendsGame = c.friends;
    h.language = 3;
    Packet p(64);
    MasterServerDatagram::writeHeartbeat(&p, h);
    Bytes b = contentOf(p);
    ASSERT_GE(b.size(), 20u);
    EXPECT_EQ(b[5], c.flags) << int(c.flags);
    EXPECT_EQ(b[6], 3);  // the language follows the flag byte
    EXPECT_EQ(b[7], 7);  // then the name, the version, and no second flag byte
    // The offsets are fixed because every case keeps the seven-byte name: name bytes at 8..14,
    // version at 15..18, location at 19..24.
    EXPECT_EQ(hex(Bytes(b.begin() + 15, b.begin() + 19)), "d7 a3 60 40");
    EXPECT_EQ(hex(Bytes(b.begin() + 19, b.begin() + 25)), "00 00 00 00 00 bc");
  }
}

TEST(MasterServerDatagramTest, CountsAndKeywordStopAtTheTerminatorAndAtFifteenBytes) {
  MasterServerDatagram::Heartbeat h = newRecordHeartbeat();
  h.bHosting = true;
  h.players = 1;
  h.maxPlayers = 3;
  h.searchRange = 0;
  char keyword[32];
  // With no terminator, the length still stops at 15 even though the capacity is 32.
  std::memset(keyword, 'k', sizeof keyword);  // no terminator at all
  h.keyword = keyword;
  h.keywordCapacity = sizeof keyword;
  Packet p(64);
  MasterServerDatagram::writeHeartbeat(&p, h);
  Bytes b = contentOf(p);
  // 25 fixed bytes, the three counts, one keyword length byte, then 15 keyword bytes.
  ASSERT_EQ(b.size(), 25u + 3u + 1u + 15u);
  // Search range 0, players 1, max players 3, keyword length 0x0f = 15.
  EXPECT_EQ(hex(Bytes(b.begin() + 25, b.begin() + 29)), "00 01 03 0f");
  // Each keyword byte goes out XORed with 0xAA.
  for (size_t i = 29; i < b.size(); ++i) EXPECT_EQ(b[i], uint8_t('k' ^ 0xAA));

  // strcpy writes "abc" and its terminator over the 'k's, so the keyword now stops after three
  // bytes.
  std::strcpy(keyword, "abc");
  Packet q(64);
  MasterServerDatagram::writeHeartbeat(&q, h);
  Bytes c = contentOf(q);
  // Offset 28 is the keyword length byte: 03, then the three XORed bytes.
  EXPECT_EQ(hex(Bytes(c.begin() + 28, c.end())), "03 cb c8 c9");
}

TEST(MasterServerDatagramTest, GoodbyeAndProbe) {
  Packet g(16);
  MasterServerDatagram::writeGoodbye(&g);
  // A goodbye is the magic head plus 04; a probe is the bare head.
  EXPECT_EQ(hex(contentOf(g)), "fb fc fd fe 04");
  Packet p(16);
  MasterServerDatagram::writeProbe(&p);
  EXPECT_EQ(hex(contentOf(p)), "fb fc fd fe");
}

// fromBytes hands over a new read-mode Packet, which this helper deletes once readReply is done.
bool read(const Bytes& bytes, MasterServerDatagram::Reply* r) {
  Packet* p = Packet::fromBytes(bytes.data(), int(bytes.size()));
  bool ok = MasterServerDatagram::readReply(p, r);
  delete p;
  return ok;
}

TEST(MasterServerDatagramTest, RepliesReadBack) {
  MasterServerDatagram::Reply r;
  // Type 2, then 30.0 as a little-endian 4-byte float (0x41F00000).
  ASSERT_TRUE(read(fromHex("02 00 00 f0 41"), &r));
  EXPECT_EQ(r.type, MasterServerDatagram::REGISTERED);
  EXPECT_EQ(r.interval, 30.0);

  // Type 3, then flag byte 01 (host), then address 7f 00 00 01. The port is little-endian 0x9c41 =
  // 40001, followed by three halves.
  ASSERT_TRUE(read(fromHex("03 01 7f 00 00 01 41 9c 00 00 00 00 00 bc"), &r));
  EXPECT_EQ(r.type, MasterServerDatagram::MATCH);
  EXPECT_TRUE(r.bHost);
  EXPECT_EQ(r.peer.toString(), "127.0.0.1:40001");
  EXPECT_EQ(r.location.x, 0.0f);
  EXPECT_EQ(r.location.y, 0.0f);
  EXPECT_EQ(r.location.z, -1.0f);

  // The port is 0x3039 = 12345, and the x half 0x3c00 reads as 1.0.
  ASSERT_TRUE(read(fromHex("03 00 0a 00 00 02 39 30 00 3c 00 00 00 00"), &r));
  EXPECT_FALSE(r.bHost);
  EXPECT_EQ(r.peer.toString(), "10.0.0.2:12345");
  EXPECT_EQ(r.location.x, 1.0f);

  // "Full" XOR 0xAA.
  ASSERT_TRUE(read(fromHex("00 04 ec df c6 c6"), &r));
  EXPECT_EQ(r.type, MasterServerDatagram::ERROR_REPLY);
  EXPECT_EQ(r.message, "Full");
}

TEST(MasterServerDatagramTest, MalformedRepliesAreDroppedWhole) {
  // String lengths are unsigned base-128: 80 08 gives 0 + 8×128 = 1024. FF 07 gives 127 + 7×128 =
  // 1023, the longest still taken.
  Bytes longString = {0x00, 0x80, 0x08};  // length 1024
  longString.resize(3 + 1024, 0x41);
  Bytes limitString = {0x00, 0xFF, 0x07};  // length 1023: still taken
  limitString.resize(3 + 1023, 0x41);
  const std::vector<Bytes> dropped = {
      {},                                                          // nothing
      fromHex("01"),                                               // a type that is not a reply
      fromHex("04"),                                               //
      fromHex("7f"),                                               // type -63
      fromHex("80 80 80 80 80 80"),                                // an endless integer
      fromHex("02 00 00 f0"),                                      // interval cut short
      fromHex("02 00 00 f0 41 00"),                                // a byte too many
      fromHex("03 01 7f 00 00 01 41 9c 00 00 00 00 00"),           // location cut short
      fromHex("03 01 7f 00 00 01 41 9c 00 00 00 00 00 bc 99"),     // a byte too many
      fromHex("03"),                                               // no flag byte
      fromHex("00 05 ec df c6 c6"),                                // message cut short
      fromHex("00 04 ec df c6 c6 00"),                             // a byte too many
      longString,                                                  // over the string limit
  };
  for (const Bytes& b : dropped) {
    MasterServerDatagram::Reply r;
    // The sentinel 99 shows that a rejected reply writes nothing into the Reply.
    r.type = 99;
    EXPECT_FALSE(read(b, &r)) << hex(b);
    EXPECT_EQ(r.type, 99) << "nothing taken of " << hex(b);
  }
  MasterServerDatagram::Reply r;
  EXPECT_TRUE(read(limitString, &r));
  EXPECT_EQ(r.message.size(), 1023u);
}

TEST(MasterServerDatagramTest, IntervalIsClampedAndBadPeersRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  // Results are kept within [5, 600] seconds. Infinity, minus infinity and NaN all give 600.
  const std::pair<double, double> cases[] = {
      {30.0, 30.0}, {0.0, 5.0},  {-7.0, 5.0},   {4.99, 5.0}, {600.0, 600.0}, {1e9, 600.0},
      {inf, 600.0}, {-inf, 600.0}, {std::nan(""), 600.0},
  };
  for (auto [in, out] : cases) EXPECT_EQ(MasterServerDatagram::clampInterval(in), out) << in;
  // A peer is usable only with a nonzero address and a nonzero port.
  EXPECT_TRUE(MasterServerDatagram::isUsablePeer(NetAddress("127.0.0.1", 40001)));
  EXPECT_FALSE(MasterServerDatagram::isUsablePeer(NetAddress(0u, 40001)));
  EXPECT_FALSE(MasterServerDatagram::isUsablePeer(NetAddress("127.0.0.1", 0)));
}

}  // namespace
