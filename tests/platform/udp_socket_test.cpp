// What the UDP layer asks the system about addresses.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include "platform/UdpSocket.h"

namespace {
uint32_t ipOf(const sockaddr* a) { return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr; }
}  // namespace

// The addresses that reach every host of a network on this machine: the
// limited broadcast, the all-ones host part of the loopback network (whose
// interface has no broadcast address of its own) and every interface's
// broadcast address; single hosts, the interfaces' own addresses and a
// network's own address do not.
TEST(UdpSocketBroadcast, KnowsWhichAddressesReachAWholeNetwork) {
  const struct {
    const char* address;
    bool broadcast;
  } cases[] = {
      {"255.255.255.255", true}, {"127.255.255.255", true}, {"127.0.0.1", false}, {"127.0.0.2", false},
      {"127.0.0.0", false},      {"127.255.255.254", false}, {"0.0.0.0", false},
  };
  for (const auto& c : cases) {
    in_addr ip{};
    ASSERT_EQ(::inet_pton(AF_INET, c.address, &ip), 1) << c.address;
    EXPECT_EQ(UdpSocket::isBroadcastAddress(ip.s_addr), c.broadcast) << c.address;
  }
  ifaddrs* list = nullptr;
  ASSERT_EQ(::getifaddrs(&list), 0);
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    EXPECT_FALSE(UdpSocket::isBroadcastAddress(ipOf(i->ifa_addr))) << i->ifa_name;
    if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr) {
      EXPECT_TRUE(UdpSocket::isBroadcastAddress(ipOf(i->ifa_broadaddr))) << i->ifa_name;
    }
  }
  ::freeifaddrs(list);
}
