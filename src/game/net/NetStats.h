#pragma once
#include <cstdint>

// The traffic of one second of one connection. Bytes count the datagram plus
// 28 bytes of IP and UDP header; payload bytes count the datagram alone.
class NetStats {
 public:
  explicit NetStats(double start = 0.0) : start(start), end(start + 1.0) {}
  void clear();
  // Adds every counter of the other record.
  void add(const NetStats& other);

  int32_t packetsOut = 0;
  int32_t packetsIn = 0;
  int32_t bytesOut = 0;
  int32_t bytesIn = 0;
  int32_t payloadBytesOut = 0;
  int32_t payloadBytesIn = 0;
  int32_t resendRequests = 0;
  int32_t resends = 0;
  int32_t outOfOrder = 0;
  // Datagrams and messages dropped as malformed or hostile.
  int32_t dropped = 0;
  double start = 0.0;
  double end = 1.0;
  // Commands sent, by network command code 0 to 3.
  int32_t commandsSent[4] = {0, 0, 0, 0};
};
