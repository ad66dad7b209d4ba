/*
 * clear zeroes every counter but keeps start and end. add sums every counter, the four command
 * codes included, from another record.
 */
#include "game/net/NetStats.h"

void NetStats::clear() {
  packetsOut = packetsIn = bytesOut = bytesIn = 0;
  payloadBytesOut = payloadBytesIn = 0;
  resendRequests = resends = outOfOrder = dropped = 0;
  for (int32_t& c : commandsSent) c = 0;
}

void NetStats::add(const NetStats& o) {
  packetsOut += o.packetsOut;
  packetsIn += o.packetsIn;
  bytesOut += o.bytesOut;
  bytesIn += o.bytesIn;
  payloadBytesOut += o.payloadBytesOut;
  payloadBytesIn += o.payloadBytesIn;
  resendRequests += o.resendRequests;
  resends += o.resends;
  outOfOrder += o.outOfOrder;
  dropped += o.dropped;
  // The bound 4 matches the size of commandsSent.
  for (int i = 0; i < 4; ++i) commandsSent[i] += o.commandsSent[i];
}
