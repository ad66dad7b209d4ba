/*
 * Holds an IPv4 address and port as the fields of a socket address image, with the port and
 * address kept in network byte order. Host text is resolved through UdpSocket, with "localhost"
 * mapped directly. setPort reduces any int to 16 bits, so text ports are first clamped to the int
 * range. writeImage and readImage copy those fields byte for byte into and out of the 16-byte
 * image.
 */
#include "game/net/NetAddress.h"

#include <arpa/inet.h>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/net/NetLog.h"

NetAddress::NetAddress(uint32_t ipNetworkOrder, int port) {
  clear();
  setIP(ipNetworkOrder);
  setPort(port);
}

NetAddress::NetAddress(const std::string& host, int port) { setBoth(host, port); }

void NetAddress::clear() {
  family = FAMILY_INET;
  portNet = 0;
  ip = 0;
}

// Keeps the low 16 bits. For example, 70000 is stored as 4464, and -1 as 65535.
int NetAddress::setPort(int port) {
  uint16_t p = uint16_t(unsigned(port) & 0xFFFF);
  portNet = htons(p);
  return p;
}

int NetAddress::getPort() const { return ntohs(portNet); }

// The port is set before resolving, so a failed lookup still leaves the port in place.
bool NetAddress::setBoth(const std::string& host, int port) {
  clear();
  setPort(port);
  if (host == "localhost") {
    setIP(htonl(0x7F000001));
    return true;
  }
  uint32_t resolved = 0;
  if (!UdpSocket::resolve(host, &resolved)) {
    NET_LOG("Could not resolve host name '%s'.", host.c_str());
    return false;
  }
  setIP(resolved);
  return true;
}

bool NetAddress::setFromText(const std::string& text) {
  size_t colon = text.find(':');
  std::string host = text.substr(0, colon);
  int port = 0;
  if (colon != std::string::npos) {
    double value = 0;
    // Parses the port as a double and clamps it into the int range before setPort reduces it. For
    // example, "h:1e12" gives 2147483647, which is stored as 65535, while "h:abc" or "h:inf" leave
    // the port at 0.
    if (std::sscanf(text.c_str() + colon + 1, "%lf", &value) == 1 && std::isfinite(value)) {
      if (value > 2147483647.0) value = 2147483647.0;
      if (value < -2147483647.0) value = -2147483647.0;
      port = int(value);
    }
  }
  return setBoth(host, port);
}

std::string NetAddress::toString() const { return endpoint().toString(); }

// Checks only that the text scans: it does not check that each number is within 0 to 255 or that
// the port fits in 16 bits.
bool NetAddress::isValidText(const std::string& text) {
  int a, b, c, d, p;
  return std::sscanf(text.c_str(), "%d.%d.%d.%d:%d", &a, &b, &c, &d, &p) == 5;
}

// Bytes 8 to 15 stay zero. The family is written low byte first, while the port and address are
// copied as they are held.
void NetAddress::writeImage(uint8_t out[IMAGE_SIZE]) const {
  std::memset(out, 0, IMAGE_SIZE);
  out[0] = uint8_t(family);
  out[1] = uint8_t(family >> 8);
  std::memcpy(out + 2, &portNet, 2);  // already in wire order
  std::memcpy(out + 4, &ip, 4);       // already in wire order
}

// Takes the family from the image as it stands, so an image whose family is not FAMILY_INET keeps
// that value.
void NetAddress::readImage(const uint8_t in[IMAGE_SIZE]) {
  clear();
  family = uint16_t(in[0] | (in[1] << 8));
  std::memcpy(&portNet, in + 2, 2);
  std::memcpy(&ip, in + 4, 4);
}
