#pragma once
#include <cstdint>
#include <string>

#include "platform/UdpSocket.h"

// An IPv4 address and UDP port, copied by value. Held as the fields of the
// 16-byte socket address image (family, port in network order, address in
// network order, 8 zero bytes); writeImage/readImage give that image for
// records that store it.
class NetAddress {
 public:
  static constexpr uint16_t FAMILY_INET = 2;
  static constexpr int IMAGE_SIZE = 16;

  NetAddress() { clear(); }
  NetAddress(uint32_t ipNetworkOrder, int port);
  // Resolves the host; see setBoth.
  NetAddress(const std::string& host, int port);

  void clear();
  void setIP(uint32_t ipNetworkOrder) { ip = ipNetworkOrder; }
  uint32_t getIP() const { return ip; }
  // Stores the port modulo 65536 and returns what was stored.
  int setPort(int port);
  int getPort() const;
  // "localhost" is 127.0.0.1; any other name or dotted number is resolved.
  // A name that does not resolve is logged and leaves the address 0.0.0.0 with
  // the port; the result is false.
  bool setBoth(const std::string& host, int port);
  // "host:port" (a text without ':' is all host, port 0), then setBoth.
  bool setFromText(const std::string& text);
  // "a.b.c.d:port".
  std::string toString() const;
  // The text scans as "%d.%d.%d.%d:%d" with all five fields.
  static bool isValidText(const std::string& text);

  bool sameIP(const NetAddress& o) const { return ip == o.ip; }
  bool operator==(const NetAddress& o) const { return ip == o.ip && portNet == o.portNet; }
  bool operator!=(const NetAddress& o) const { return !(*this == o); }

  Ipv4Endpoint endpoint() const { return Ipv4Endpoint{ip, uint16_t(getPort())}; }
  static NetAddress fromEndpoint(const Ipv4Endpoint& e) { return NetAddress(e.ip, e.port); }

  // The 16-byte socket address image, field by field.
  void writeImage(uint8_t out[IMAGE_SIZE]) const;
  void readImage(const uint8_t in[IMAGE_SIZE]);

 private:
  uint16_t family = FAMILY_INET;
  uint16_t portNet = 0;  // network byte order
  uint32_t ip = 0;       // network byte order
};
