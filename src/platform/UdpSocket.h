#pragma once
#include <cstdint>
#include <string>

struct sockaddr_in;

// An IPv4 endpoint: the address in network byte order (a.b.c.d in memory
// order) and the port as a plain number.
struct Ipv4Endpoint {
  uint32_t ip = 0;
  uint16_t port = 0;
  bool operator==(const Ipv4Endpoint& o) const { return ip == o.ip && port == o.port; }
  bool operator!=(const Ipv4Endpoint& o) const { return !(*this == o); }
  // "a.b.c.d:port".
  std::string toString() const;
};

// A non-blocking UDP socket on POSIX. Failures report the Winsock-style error
// code of the last call (lastError), so log lines name errors the way the rest
// of the program expects (10035 "WSAEWOULDBLOCK" means: no datagram waiting).
class UdpSocket {
 public:
  static constexpr int WSAEWOULDBLOCK = 10035;
  static constexpr int WSAEMSGSIZE = 10040;
  static constexpr int WSAECONNRESET = 10054;
  static constexpr int WSAECONNREFUSED = 10061;
  static constexpr int WSAHOST_NOT_FOUND = 11001;

  UdpSocket() = default;
  ~UdpSocket() { close(); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Each returns false on failure; lastError() then holds the code.
  bool open();
  bool setNonBlocking();
  bool setReceiveBufferSize(int bytes);
  bool setBroadcast(bool on);
  bool bind(const Ipv4Endpoint& local);
  bool getLocalEndpoint(Ipv4Endpoint* out);
  // Sends one datagram; false when the system refused it.
  bool sendTo(const void* data, size_t length, const Ipv4Endpoint& to);
  // Sends count datagrams (data[i], lengths[i]) in order to one endpoint,
  // each exactly as sendTo would, with as little work as the system allows
  // (runs of equal size leave as one segmented send). Returns how many were
  // sent from the first; when fewer than count, the next one was refused
  // and lastError() says why (the ones after it were not tried).
  int sendManyTo(const uint8_t* const* data, const int* lengths, int count, const Ipv4Endpoint& to);
  // Receives one datagram into the buffer: its size, or -1 (lastError() says
  // why; WSAEWOULDBLOCK when nothing is waiting). A datagram longer than the
  // buffer is cut to it and reported as WSAEMSGSIZE.
  int receiveFrom(void* buffer, size_t capacity, Ipv4Endpoint* from);
  // Receives up to count waiting datagrams in one call, datagram i into
  // buffers[i] (each of capacity bytes): how many arrived (sizes[i] and
  // froms[i] filled), or -1 as receiveFrom. A datagram longer than the
  // capacity is reported with size -1 (the others are fine).
  int receiveMany(uint8_t* const* buffers, size_t capacity, int count, int* sizes, Ipv4Endpoint* froms);
  void close();
  bool isOpen() const { return fd >= 0; }

  int lastError() const { return error; }
  // A POSIX errno value as the matching Winsock error code; codes without a
  // match become WSASYSCALLFAILURE (10107).
  static int errnoToWsa(int errnoValue);
  // Resolves a host name or dotted address to an IPv4 address (blocking).
  // False when the name does not resolve.
  static bool resolve(const std::string& host, uint32_t* ip);
  // Whether a datagram to this IPv4 address (network order) goes to every
  // host of a network: 255.255.255.255, an interface's broadcast address, or
  // the all-ones host part of a network an interface is on (the loopback
  // network's 127.255.255.255 among them). Asks the system for its
  // interfaces each call; false when it cannot list them (then only
  // 255.255.255.255 is known).
  static bool isBroadcastAddress(uint32_t ip);

 private:
  // Parts of sendManyTo: one segmented send of count datagrams (count, or
  // -1 when refused), and up to count datagrams one by one (how many went).
  int sendSegmented(const sockaddr_in& to, const uint8_t* const* data, const int* lengths, int count);
  int sendBatch(const sockaddr_in& to, const uint8_t* const* data, const int* lengths, int count);

  int fd = -1;
  int error = 0;
  // Whether the system cuts segmented sends into datagrams for this socket;
  // cleared the first time it refuses.
  bool segmenting = true;
};
