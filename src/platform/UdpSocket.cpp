/*
 * Wraps a Linux IPv4 datagram socket, and each failure leaves a code of the WSAE numbering
 * (WSAEMSGSIZE and the like) in `error` rather than errno. Addresses travel as Ipv4Endpoint, with
 * the IP in network byte order and the port in host order; toSockaddr and fromSockaddr convert
 * them at each system call. Sending many datagrams to one peer goes through sendManyTo to either
 * sendSegmented, one UDP_SEGMENT send for a run of equal sizes, or sendBatch, which uses sendmmsg.
 * Once the kernel refuses segmentation, the `segmenting` flag is cleared, which steers later calls
 * to batches. Receiving reports truncated datagrams instead of returning them cut.
 */
#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Only the port is byte-swapped, because `ip` is already kept in network order.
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
  // Closing first lets open be called again without leaking the old descriptor.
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
  // Retries when a signal interrupts the call. Any other failure leaves its code in `error`.
  do {
    n = ::sendto(fd, data, length, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    error = errnoToWsa(errno);
    return false;
  }
  return true;
}

namespace {
// Linux's limits for one segmented send: segments, and bytes in all.
constexpr int kMaxSegments = 64;
constexpr int kMaxSegmentedBytes = 60000;

// How many datagrams from the first can leave as one segmented send: all of
// the first one's size, then at most one shorter but not empty one (an empty
// datagram cannot be a segment).
int segmentRun(const int* lengths, int count) {
  // A first length that is not positive cannot lead a run, so it goes alone. For example, lengths
  // 1200, 1200, 1200, 500, 1200 give 4: three equal datagrams plus the shorter tail. With
  // 1200-byte datagrams, the byte cap allows at most 50 in one run.
  int size = lengths[0];
  if (size <= 0) return 1;
  int total = size;
  int n = 1;
  while (n < count && n < kMaxSegments && lengths[n] == size && total + size <= kMaxSegmentedBytes) {
    total += size;
    ++n;
  }
  if (n < count && n < kMaxSegments && lengths[n] > 0 && lengths[n] < size && total + lengths[n] <= kMaxSegmentedBytes)
    ++n;
  return n;
}
}  // namespace

int UdpSocket::sendManyTo(const uint8_t* const* data, const int* lengths, int count, const Ipv4Endpoint& to) {
  sockaddr_in a = toSockaddr(to);
  int sent = 0;
  while (sent < count) {
    // A run of one takes the plain path even while segmenting.
    int run = segmenting ? segmentRun(lengths + sent, count - sent) : 1;
    int n;
    if (run >= 2) {
      n = sendSegmented(a, data + sent, lengths + sent, run);
      // A refused segmented send has cleared `segmenting`, so the loop retries the same datagrams
      // in batches. Any other failure leaves `segmenting` set, and the call ends below with the
      // count sent so far.
      if (n < 0 && !segmenting) continue;  // the system cannot segment: send them one by one
    } else {
      // Without segmentation everything left goes in batches; with it, only
      // this datagram.
      n = sendBatch(a, data + sent, lengths + sent, segmenting ? 1 : count - sent);
    }
    // Stops at the first datagram that did not leave, so the return is how many went out from the
    // front.
    if (n <= 0) return sent;
    sent += n;
  }
  return sent;
}

int UdpSocket::sendSegmented(const sockaddr_in& to, const uint8_t* const* data, const int* lengths, int count) {
  // One send that the system cuts into datagrams of the first one's size:
  // each datagram leaves exactly as if sent alone, at a fraction of the cost.
  iovec parts[kMaxSegments];
  for (int i = 0; i < count; ++i) {
    parts[i].iov_base = const_cast<uint8_t*>(data[i]);
    parts[i].iov_len = size_t(lengths[i]);
  }
  // The control message carries the segment size, which is the first datagram's length. The system
  // cuts the joined payload at that size, so only the last part may be shorter; this is why
  // segmentRun admits a shorter datagram only at the end.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint16_t))];
  std::memset(control, 0, sizeof control);
  msghdr m;
  std::memset(&m, 0, sizeof m);
  m.msg_name = const_cast<sockaddr_in*>(&to);
  m.msg_namelen = sizeof to;
  m.msg_iov = parts;
  m.msg_iovlen = size_t(count);
  m.msg_control = control;
  m.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&m);
  c->cmsg_level = SOL_UDP;
  c->cmsg_type = UDP_SEGMENT;
  c->cmsg_len = CMSG_LEN(sizeof(uint16_t));
  uint16_t size = uint16_t(lengths[0]);
  std::memcpy(CMSG_DATA(c), &size, sizeof size);
  ssize_t n;
  do {
    n = ::sendmsg(fd, &m, 0);
  } while (n < 0 && errno == EINTR);
  // One successful call sends all `count` datagrams.
  if (n >= 0) return count;
  int e = errno;
  if (e == EIO || e == EINVAL || e == EMSGSIZE || e == EOPNOTSUPP || e == ENOPROTOOPT) {
    // No segmentation on this system or route (an old kernel, a device
    // without checksum offload): plain sends from now on.
    segmenting = false;
  } else {
    error = errnoToWsa(e);
  }
  return -1;
}

int UdpSocket::sendBatch(const sockaddr_in& to, const uint8_t* const* data, const int* lengths, int count) {
  constexpr int kBatch = 64;
  if (count > kBatch) count = kBatch;
  // A single datagram goes through sendTo, whose bool becomes a count of 1 or 0.
  if (count == 1) return sendTo(data[0], size_t(lengths[0]), fromSockaddr(to)) ? 1 : 0;
  mmsghdr messages[kBatch];
  iovec parts[kBatch];
  // Only the entries in use are cleared, and all of them share the one destination address.
  std::memset(messages, 0, sizeof(mmsghdr) * size_t(count));
  for (int i = 0; i < count; ++i) {
    parts[i].iov_base = const_cast<uint8_t*>(data[i]);
    parts[i].iov_len = size_t(lengths[i]);
    messages[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&to);
    messages[i].msg_hdr.msg_namelen = sizeof to;
    messages[i].msg_hdr.msg_iov = &parts[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  int done;
  do {
    done = ::sendmmsg(fd, messages, unsigned(count), 0);
  } while (done < 0 && errno == EINTR);
  if (done < 0) {
    error = errnoToWsa(errno);
    return 0;
  }
  // When the system stopped early, the next one alone tells why.
  if (done < count && sendTo(data[done], size_t(lengths[done]), fromSockaddr(to))) ++done;
  // If that extra sendTo fails, it sets `error`, and the return counts only the datagrams that
  // left.
  return done;
}

int UdpSocket::receiveFrom(void* buffer, size_t capacity, Ipv4Endpoint* from) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  socklen_t len = sizeof a;
  ssize_t n;
  do {
    // MSG_TRUNC makes recvfrom return the datagram's real length even when it did not fit, so a
    // length above `capacity` marks a cut datagram. `from` is filled even then.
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

int UdpSocket::receiveMany(uint8_t* const* buffers, size_t capacity, int count, int* sizes, Ipv4Endpoint* froms) {
  constexpr int MAX = 64;
  // At most 64 datagrams are taken per call, which is the size of the stack arrays.
  if (count > MAX) count = MAX;
  if (count <= 0) return 0;
  mmsghdr messages[MAX];
  iovec parts[MAX];
  sockaddr_in addresses[MAX];
  std::memset(messages, 0, sizeof(mmsghdr) * size_t(count));
  for (int i = 0; i < count; ++i) {
    parts[i].iov_base = buffers[i];
    parts[i].iov_len = capacity;
    messages[i].msg_hdr.msg_iov = &parts[i];
    messages[i].msg_hdr.msg_iovlen = 1;
    messages[i].msg_hdr.msg_name = &addresses[i];
    messages[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
  }
  int n;
  do {
    n = ::recvmmsg(fd, messages, unsigned(count), 0, nullptr);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    error = errnoToWsa(errno);
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    froms[i] = fromSockaddr(addresses[i]);
    // A datagram cut to fit its buffer reports -1 instead of its cut length.
    sizes[i] = (messages[i].msg_hdr.msg_flags & MSG_TRUNC) ? -1 : int(messages[i].msg_len);
  }
  return n;
}

void UdpSocket::close() {
  // Leaves fd at -1, so a second call does nothing.
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Translates errno into the WSAE numbering kept in `error`. EAGAIN and EWOULDBLOCK share one code,
// and any errno not listed gets 10107.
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
  // Only IPv4 results are asked for, and the first one is taken. `*ip` is stored in network byte
  // order and is left untouched when nothing is found.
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

bool UdpSocket::isBroadcastAddress(uint32_t ip) {
  if (ip == INADDR_BROADCAST) return true;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  auto ipOf = [](const sockaddr* a) { return ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr); };
  const uint32_t asked = ntohl(ip);
  bool found = false;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr && i->ifa_broadaddr->sa_family == AF_INET &&
        ipOf(i->ifa_broadaddr) == asked) {
      found = true;
    } else if (i->ifa_netmask) {
      // A network of one or two addresses (/32, /31) has no broadcast
      // address: each of its addresses is a host.
      const uint32_t host = ~ipOf(i->ifa_netmask);
      found = host >= 3 && (asked & ~host) == (ipOf(i->ifa_addr) & ~host) && (asked & host) == host;
    }
  }
  ::freeifaddrs(list);
  return found;
}
