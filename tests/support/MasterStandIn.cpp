/*
 * Stands in for a UDP matchmaking server on a loopback port. pump reads datagrams and hands each
 * to handle, which parses heartbeats with Reader, records one text line per message in lines_,
 * replies according to mode and, with pairing on, matches registrants with the same keyword and
 * friends flag. A goodbye takes its sender off the waiting list. Tests can also send matches or
 * raw bytes to an "ip:port" address.
 */
#include "support/MasterStandIn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

std::string addressText(uint32_t ip, uint16_t port) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&ip);
  char t[32];
  std::snprintf(t, sizeof t, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], unsigned(port));
  return t;
}

// A reader of the game's field encodings, written apart from the game's own
// serializer so that it checks the bytes rather than repeating them.
struct Reader {
  // at is the next byte to read; bad latches once a read runs past n, after which reads return 0.
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  bool bad = false;
  size_t bitByte = 0;
  // 8 means no bit byte is open, so the first bit() takes a fresh byte.
  int bitIndex = 8;

  uint8_t byte() {
    if (at >= n) {
      bad = true;
      return 0;
    }
    return p[at++];
  }
  // Bits come least significant first from the byte taken at the first bit; plain byte reads in
  // between leave that byte in use until all eight bits are spent.
  bool bit() {
    if (bitIndex >= 8) {
      bitByte = at;
      byte();
      bitIndex = 0;
    }
    bool v = !bad && ((p[bitByte] >> bitIndex) & 1);
    ++bitIndex;
    return v;
  }
  // First byte: bit 7 continues, bit 6 is the sign, the low 6 bits start the magnitude; each
  // further byte adds 7 bits, at most five more. Example: 0x81 0x01 gives 1 + 64 = 65, and 0x41
  // gives -1.
  int64_t varint() {
    uint8_t first = byte();
    int64_t magnitude = first & 0x3F;
    int shift = 6;
    uint8_t b = first;
    while ((b & 0x80) && !bad && shift < 40) {
      b = byte();
      magnitude |= int64_t(b & 0x7F) << shift;
      shift += 7;
    }
    return (first & 0x40) ? -magnitude : magnitude;
  }
  // The length is an unsigned count of 7 bits per byte, low bits first, and each character byte is
  // undone with the same XOR that putText applies.
  std::string text() {
    uint32_t length = 0;
    int shift = 0;
    uint8_t b;
    do {
      b = byte();
      length |= uint32_t(b & 0x7F) << shift;
      shift += 7;
    } while ((b & 0x80) && !bad && shift < 35);
    std::string s;
    for (uint32_t i = 0; i < length && !bad; ++i) s += char(byte() ^ 0xAA);
    return s;
  }
  // Reassembled from little-endian bytes, independent of the host's byte order.
  float f32() {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= uint32_t(byte()) << (8 * i);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  // Sign in bit 15, a 5-bit exponent biased by 15, a 10-bit fraction; for example 0x4000 has
  // exponent 16, giving 2.0.
  float f16() {
    uint16_t w = uint16_t(byte() | (byte() << 8));
    if (w == 0) return 0.0f;
    float v = std::ldexp(1.0f + float(w & 0x3FF) / 1024.0f, int((w >> 10) & 0x1F) - 15);
    return (w & 0x8000) ? -v : v;
  }
};

std::string number(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%g", v);
  return t;
}

// Writes the length the way Reader::text reads it: 300 becomes 0xAC 0x02, and an empty string a
// single 0x00.
void putText(std::vector<uint8_t>& out, const std::string& s) {
  size_t length = s.size();
  do {
    uint8_t b = uint8_t(length & 0x7F);
    length >>= 7;
    out.push_back(uint8_t(b | (length ? 0x80 : 0)));
  } while (length);
  for (char c : s) out.push_back(uint8_t(c) ^ 0xAA);
}

}  // namespace

// Port 0 lets the system choose a free port, which getsockname reads back; a failing socket or
// bind throws.
MasterStandIn::MasterStandIn() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd_ < 0) throw std::runtime_error("socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
  socklen_t len = sizeof a;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

MasterStandIn::~MasterStandIn() {
  if (fd_ >= 0) ::close(fd_);
}

std::string MasterStandIn::host() const { return "127.0.0.1:" + std::to_string(port_); }

// Lower-case bytes separated by single spaces, so {0x01, 0xab} gives "01 ab".
std::string MasterStandIn::hex(const uint8_t* data, size_t n) {
  std::string s;
  char t[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(t, sizeof t, i ? " %02x" : "%02x", data[i]);
    s += t;
  }
  return s;
}

// Each line starts with its kind ("heartbeat from", "match", "error", ...), so a prefix selects
// one kind.
std::vector<std::string> MasterStandIn::linesWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& l : lines_)
    if (l.compare(0, prefix.size(), prefix) == 0) found.push_back(l);
  return found;
}

// Waits up to waitSeconds only for the first datagram, then drains what is already queued without
// waiting; returns the number handled, 0 on timeout or error.
int MasterStandIn::pump(double waitSeconds) {
  int handled = 0;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    int timeout = handled == 0 ? int(waitSeconds * 1000.0) : 0;
    if (::poll(&p, 1, timeout) <= 0) return handled;
    uint8_t buffer[2048];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return handled;
    handle(buffer, size_t(n), from.sin_addr.s_addr, ntohs(from.sin_port));
    ++handled;
  }
}

void MasterStandIn::reply(uint32_t ip, uint16_t port, const std::vector<uint8_t>& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = ip;
  to.sin_port = htons(port);
  ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void MasterStandIn::sendTo(const std::string& address, const std::vector<uint8_t>& bytes) {
  const Registrant to = registrantAt(address);
  reply(to.ip, to.port, bytes);
}

// Splits at the first colon; the ip stays in the network order inet_pton gives, with no keyword
// and friends false.
MasterStandIn::Registrant MasterStandIn::registrantAt(const std::string& address) {
  size_t colon = address.find(':');
  in_addr ip{};
  ::inet_pton(AF_INET, address.substr(0, colon).c_str(), &ip);
  return Registrant{ip.s_addr, uint16_t(std::stoi(address.substr(colon + 1))), "", false};
}

void MasterStandIn::sendMatch(const std::string& to, const std::string& peer, bool toHosts) {
  sendMatch(registrantAt(to), registrantAt(peer), toHosts);
}

// Type byte, host flag, the peer's address bytes in memory order, its port low byte first, then
// the six location bytes.
void MasterStandIn::sendMatch(const Registrant& to, const Registrant& peer, bool isHost) {
  std::vector<uint8_t> m = {0x03, uint8_t(isHost ? 1 : 0)};
  const uint8_t* ip = reinterpret_cast<const uint8_t*>(&peer.ip);
  m.insert(m.end(), ip, ip + 4);
  m.push_back(uint8_t(peer.port & 0xFF));
  m.push_back(uint8_t(peer.port >> 8));
  // The peer's location: longitude 90 degrees east, on the equator.
  const uint8_t location[] = {0x00, 0x3C, 0x00, 0x00, 0x00, 0x00};
  m.insert(m.end(), location, location + 6);
  reply(to.ip, to.port, m);
  lines_.push_back("match " + addressText(to.ip, to.port) + " host=" + (isHost ? "1" : "0") +
                   " peer=" + addressText(peer.ip, peer.port));
}

// Each side learns of the other; only the host's message carries host=1.
void MasterStandIn::match(const Registrant& host, const Registrant& guest) {
  sendMatch(host, guest, true);
  sendMatch(guest, host, false);
}

void MasterStandIn::handle(const uint8_t* data, size_t n, uint32_t ip, uint16_t port) {
  const std::string from = addressText(ip, port);
  Reader r{data, n};
  // Without the four-byte marker the whole datagram is logged as unknown.
  const bool headed = n >= 4 && data[0] == 0xFB && data[1] == 0xFC && data[2] == 0xFD && data[3] == 0xFE;
  if (headed) r.at = 4;
  const int64_t type = headed ? r.varint() : -1;
  // A goodbye is type 4 with nothing after the type.
  if (headed && type == 4 && r.at == n) {
    lines_.push_back("goodbye from " + from);
    for (size_t i = 0; i < waiting_.size(); ++i)
      if (waiting_[i].ip == ip && waiting_[i].port == port) waiting_.erase(waiting_.begin() + long(i));
    return;
  }
  if (!headed || type != 1) {
    lines_.push_back("unknown from " + from + ": " + hex(data, n));
    return;
  }
  // These three bits share one byte; friends, read after language, name and version, takes the
  // fourth bit of that same byte.
  bool hosting = r.bit(), replyRequested = r.bit(), doNotMatch = r.bit();
  int language = r.byte();
  std::string name = r.text();
  float version = r.f32();
  bool friends = r.bit();
  float x = r.f16(), y = r.f16(), z = r.f16();
  int64_t range = r.varint(), players = r.varint(), most = r.varint();
  std::string keyword = r.text();
  // A short read or any trailing byte rejects the heartbeat.
  if (r.bad || r.at != n) {
    lines_.push_back("unknown from " + from + ": " + hex(data, n));
    return;
  }
  char v[16];
  std::snprintf(v, sizeof v, "%.2f", double(version));
  lines_.push_back("heartbeat from " + from + " hosting=" + std::to_string(hosting) +
                   " reply=" + std::to_string(replyRequested) + " doNotMatch=" + std::to_string(doNotMatch) +
                   " friends=" + std::to_string(friends) + " language=" + std::to_string(language) +
                   " name=" + name + " version=" + v + " location=" + number(x) + "," + number(y) + "," +
                   number(z) + " range=" + std::to_string(range) + " players=" + std::to_string(players) +
                   " max=" + std::to_string(most) + " keyword=" + keyword);
  // Without a reply request nothing is sent and no pairing happens.
  if (!replyRequested) return;
  std::vector<uint8_t> out;
  // Silence, Error and Malformed return here, so only Registered goes on to pairing.
  switch (mode) {
    case Mode::Silence:
      return;
    case Mode::Error:
      out.push_back(0x00);
      putText(out, errorText);
      lines_.push_back("error " + from + ": " + errorText);
      reply(ip, port, out);
      return;
    case Mode::Malformed:
      lines_.push_back("malformed " + from + ": " + hex(malformed.data(), malformed.size()));
      reply(ip, port, malformed);
      return;
    // Type 0x02, then the interval as a float in host byte order.
    case Mode::Registered: {
      out.push_back(0x02);
      float f = float(interval);
      uint8_t b[4];
      std::memcpy(b, &f, 4);
      out.insert(out.end(), b, b + 4);
      lines_.push_back("registered " + from + " interval=" + number(interval));
      reply(ip, port, out);
      break;
    }
  }
  // The first waiter with the same keyword and friends flag and a different address is matched,
  // the waiter as host and the sender as guest; otherwise the sender joins the waiting list.
  if (!pairing || doNotMatch) return;
  Registrant me{ip, port, keyword, friends};
  for (size_t i = 0; i < waiting_.size(); ++i) {
    const Registrant& w = waiting_[i];
    if (w.keyword != keyword || w.friends != friends || (w.ip == ip && w.port == port)) continue;
    Registrant first = w;
    waiting_.erase(waiting_.begin() + long(i));
    match(first, me);
    return;
  }
  waiting_.push_back(me);
}
