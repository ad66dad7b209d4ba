/*
 * Keeps an in-memory queue of emulated datagrams between IPv4 endpoints, a 16-bit sequence
 * counter, and a lookup from Windows Sockets error codes to their names. enqueue appends a copy of
 * the bytes. dequeueFor takes the oldest packet addressed to an endpoint, so delivery to each
 * destination is first in, first out. flushEmulatedPackets drops everything from one sender.
 * Construction and destruction only log.
 */
#include "engine/KezNetwork.h"

#include <cstring>

#include "engine/Kez.h"

KezNetwork::KezNetwork() {
  KEZ_LOG("Starting...");
  // POSIX sockets need no library start-up.
  KEZ_LOG("Done.");
}

KezNetwork::~KezNetwork() {
  KEZ_LOG("Starting...");
  KEZ_LOG("Done.");
}

// Returns the current value, then advances it. Returned values wrap from 65535 to 0.
uint16_t KezNetwork::nextSequence() { return sequence++; }

void KezNetwork::enqueue(const Ipv4Endpoint& from, const Ipv4Endpoint& to, const void* data, uint32_t length) {
  EmulatedPacket p;
  p.from = from;
  p.to = to;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // The bytes are copied into the packet's own buffer, so the caller may reuse `data` at once. A
  // length of 0 queues an empty datagram.
  p.buffer.assign(bytes, bytes + length);
  emulatedPackets.push_back(std::move(p));
}

bool KezNetwork::dequeueFor(Ipv4Endpoint* from, const Ipv4Endpoint& to, void* buffer, uint32_t capacity,
                            uint32_t* length) {
  // Packets for other endpoints are skipped and stay queued in their order.
  for (auto it = emulatedPackets.begin(); it != emulatedPackets.end(); ++it) {
    if (it->to != to) continue;
    // A datagram larger than `capacity` is logged and discarded, and this call returns false.
    // Later packets for `to` wait for the next call. `from` and `length` are written only on
    // success.
    if (it->buffer.size() > capacity) {
      KEZ_LOG("Dropped a datagram of %u bytes from %s: the receive buffer holds %u.", unsigned(it->buffer.size()),
              it->from.toString().c_str(), capacity);
      emulatedPackets.erase(it);
      return false;
    }
    *from = it->from;
    *length = uint32_t(it->buffer.size());
    // An empty datagram copies nothing, but it still returns true with length 0.
    if (!it->buffer.empty()) std::memcpy(buffer, it->buffer.data(), it->buffer.size());
    emulatedPackets.erase(it);
    return true;
  }
  return false;
}

void KezNetwork::flushEmulatedPackets(const Ipv4Endpoint& from) {
  for (auto it = emulatedPackets.begin(); it != emulatedPackets.end();) {
    // erase returns the next iterator, so the loop advances only when nothing was removed.
    if (it->from == from) it = emulatedPackets.erase(it);
    else ++it;
  }
  KEZ_LOG("Flushed packets for %s, queue length is now %d.", from.toString().c_str(), int(emulatedPackets.size()));
}

namespace {
struct WsaName {
  int code;
  const char* name;
};
// Searched linearly by getWSAErrorString. Codes absent from it have no name.
const WsaName kWsaNames[] = {
    {10004, "WSAEINTR"},
    {10009, "WSAEBADF"},
    {10013, "WSAEACCES"},
    {10014, "WSAEFAULT"},
    {10022, "WSAEINVAL"},
    {10024, "WSAEMFILE"},
    {10035, "WSAEWOULDBLOCK"},
    {10036, "WSAEINPROGRESS"},
    {10037, "WSAEALREADY"},
    {10038, "WSAENOTSOCK"},
    {10039, "WSAEDESTADDRREQ"},
    {10040, "WSAEMSGSIZE"},
    {10041, "WSAEPROTOTYPE"},
    {10042, "WSAENOPROTOOPT"},
    {10043, "WSAEPROTONOSUPPORT"},
    {10044, "WSAESOCKTNOSUPPORT"},
    {10045, "WSAEOPNOTSUPP"},
    {10046, "WSAEPFNOSUPPORT"},
    {10047, "WSAEAFNOSUPPORT"},
    {10048, "WSAEADDRINUSE"},
    {10049, "WSAEADDRNOTAVAIL"},
    {10050, "WSAENETDOWN"},
    {10051, "WSAENETUNREACH"},
    {10052, "WSAENETRESET"},
    {10053, "WSAECONNABORTED"},
    {10054, "WSAECONNRESET"},
    {10055, "WSAENOBUFS"},
    {10056, "WSAEISCONN"},
    {10057, "WSAENOTCONN"},
    {10058, "WSAESHUTDOWN"},
    {10059, "WSAETOOMANYREFS"},
    {10060, "WSAETIMEDOUT"},
    {10061, "WSAECONNREFUSED"},
    {10062, "WSAELOOP"},
    {10063, "WSAENAMETOOLONG"},
    {10064, "WSAEHOSTDOWN"},
    {10065, "WSAEHOSTUNREACH"},
    {10066, "WSAENOTEMPTY"},
    {10067, "WSAEPROCLIM"},
    {10068, "WSAEUSERS"},
    {10069, "WSAEDQUOT"},
    {10070, "WSAESTALE"},
    {10071, "WSAEREMOTE"},
    {10091, "WSASYSNOTREADY"},
    {10092, "WSAVERNOTSUPPORTED"},
    {10093, "WSANOTINITIALISED"},
    {10101, "WSAEDISCON"},
    {10102, "WSAENOMORE"},
    {10103, "WSAECANCELLED"},
    {10104, "WSAEINVALIDPROCTABLE"},
    {10105, "WSAEINVALIDPROVIDER"},
    {10106, "WSAEPROVIDERFAILEDINIT"},
    {10107, "WSASYSCALLFAILURE"},
    {10108, "WSASERVICE_NOT_FOUND"},
    {10109, "WSATYPE_NOT_FOUND"},
    {10110, "WSA_E_NO_MORE"},
    {10111, "WSA_E_CANCELLED"},
    {10112, "WSAEREFUSED"},
    {11001, "WSAHOST_NOT_FOUND"},
    {11002, "WSATRY_AGAIN"},
    {11003, "WSANO_RECOVERY"},
    {11004, "WSANO_DATA"},
    {11005, "WSA_QOS_RECEIVERS"},
    {11006, "WSA_QOS_SENDERS"},
    {11007, "WSA_QOS_NO_SENDERS"},
    {11008, "WSA_QOS_NO_RECEIVERS"},
    {11009, "WSA_QOS_REQUEST_CONFIRMED"},
    {11010, "WSA_QOS_ADMISSION_FAILURE"},
    {11011, "WSA_QOS_POLICY_FAILURE"},
    {11012, "WSA_QOS_BAD_STYLE"},
    {11013, "WSA_QOS_BAD_OBJECT"},
    {11014, "WSA_QOS_TRAFFIC_CTRL_ERROR"},
    {11015, "WSA_QOS_GENERIC_ERROR"},
    {11016, "WSA_QOS_ESERVICETYPE"},
    {11017, "WSA_QOS_EFLOWSPEC"},
    {11018, "WSA_QOS_EPROVSPECBUF"},
    {11019, "WSA_QOS_EFILTERSTYLE"},
    {11020, "WSA_QOS_EFILTERTYPE"},
    {11021, "WSA_QOS_EFILTERCOUNT"},
    {11022, "WSA_QOS_EOBJLENGTH"},
    {11023, "WSA_QOS_EFLOWCOUNT"},
    {11024, "WSA_QOS_EUNKOWNPSOBJ"},
    {11025, "WSA_QOS_EPOLICYOBJ"},
    {11026, "WSA_QOS_EFLOWDESC"},
    {11027, "WSA_QOS_EPSFLOWSPEC"},
    {11028, "WSA_QOS_EPSFILTERSPEC"},
    {11029, "WSA_QOS_ESDMODEOBJ"},
    {11030, "WSA_QOS_ESHAPERATEOBJ"},
    {11031, "WSA_QOS_RESERVED_PETYPE"},
};
}  // namespace

std::string KezNetwork::getWSAErrorString(int code) {
  for (const WsaName& n : kWsaNames)
    if (n.code == code) return n.name;
  // An unknown code goes to KEZ_ERROR with the code in eight hex digits.
  KEZ_ERROR(Kez::format("Unknown WSA error: %08x", unsigned(code)));
}
