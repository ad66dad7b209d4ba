#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
sockaddr_in toSockaddr(const Ipv4Endpoint& e) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons(e.port);
  a.sin_addr.s_addr = e.ip;
  return a;
}

Ipv4Endpoint fromSockaddr(const sockaddr_in& a) {
  Ipv4Endpoint e;
  e.ip = a.sin_addr.s_addr;
  e.port = ntohs(a.sin_port);
  return e;
}
}  // namespace

std::string Ipv4Endpoint::toString() const {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&ip);
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d:%d", b[0], b[1], b[2], b[3], int(port));
  return text;
}

bool UdpSocket::open() {
  close();
  fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) error = errnoToWsa(errno);
  return fd >= 0;
}

bool UdpSocket::setNonBlocking() {
  int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    error = errnoToWsa(errno);
    return false;
  }
  return true;
}

bool UdpSocket::setReceiveBufferSize(int bytes) {
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) < 0) {
    error = errnoToWsa(errno);
    return false;
  }
  return true;
}

bool UdpSocket::setBroadcast(bool on) {
  int value = on ? 1 : 0;
  if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) < 0) {
    error = errnoToWsa(errno);
    return false;
  }
  return true;
}

bool UdpSocket::bind(const Ipv4Endpoint& local) {
  sockaddr_in a = toSockaddr(local);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) < 0) {
    error = errnoToWsa(errno);
    return false;
  }
  return true;
}

bool UdpSocket::getLocalEndpoint(Ipv4Endpoint* out) {
  sockaddr_in a;
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) < 0) {
    error = errnoToWsa(errno);
    return false;
  }
  *out = fromSockaddr(a);
  return true;
}

bool UdpSocket::sendTo(const void* data, size_t length, const Ipv4Endpoint& to) {
  sockaddr_in a = toSockaddr(to);
  ssize_t n;
  do {
    n = ::sendto(fd, data, length, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    error = errnoToWsa(errno);
    return false;
  }
  return true;
}

int UdpSocket::receiveFrom(void* buffer, size_t capacity, Ipv4Endpoint* from) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  socklen_t len = sizeof a;
  ssize_t n;
  do {
    n = ::recvfrom(fd, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    error = errnoToWsa(errno);
    return -1;
  }
  *from = fromSockaddr(a);
  if (size_t(n) > capacity) {
    error = WSAEMSGSIZE;
    return -1;
  }
  return int(n);
}

void UdpSocket::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int UdpSocket::errnoToWsa(int e) {
  switch (e) {
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES:
    case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE:
    case ENFILE: return 10024;
#if EAGAIN != EWOULDBLOCK
    case EAGAIN:
#endif
    case EWOULDBLOCK: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETOOMANYREFS: return 10059;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case ELOOP: return 10062;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    case ENOTEMPTY: return 10066;
    case EUSERS: return 10068;
    case EDQUOT: return 10069;
    case ESTALE: return 10070;
    case EREMOTE: return 10071;
    default: return 10107;
  }
}

bool UdpSocket::resolve(const std::string& host, uint32_t* ip) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return false;
  bool found = false;
  for (addrinfo* r = result; r; r = r->ai_next) {
    if (r->ai_family == AF_INET && r->ai_addrlen >= sizeof(sockaddr_in)) {
      *ip = reinterpret_cast<const sockaddr_in*>(r->ai_addr)->sin_addr.s_addr;
      found = true;
      break;
    }
  }
  ::freeaddrinfo(result);
  return found;
}
