// Feeds arbitrary datagrams to a server and a client that are connected over
// the in-process emulation queue. Input: records of [route byte][length
// byte][bytes]; the route picks the receiver (server or client), the sender
// (the peer or a stranger) and whether the peer's real id is put in front so
// the bytes reach the data handler. Between records the clock moves and both
// sides send a message, so acks, resends and reassembly run too.
#include <arpa/inet.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/KezNetwork.h"
#include "game/net/NetClock.h"
#include "game/net/NetConnection.h"
#include "game/net/NetHost.h"
#include "game/net/Node.h"
#include "game/net/Packet.h"

namespace {
double g_now = 0;

class FuzzHost : public NetHost {
 public:
  FuzzHost(bool server, KezNetwork* emu) : NetHost(2, server) {
    setConnection(new NetConnection(NetAddress(htonl(0x7F000001), 0), emu, true), true);
    maxNodes = server ? 3 : 1;
    if (server) hostUID = 0x12345678;
  }
  void processPacket(Packet* p) override {
    // Read it the way a role would, to exercise the sticky reads.
    int32_t v;
    p->doInt(&v);
    std::string s;
    p->doCString(&s, 64);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_now = 10.0;
  NetClock::setSource([] { return g_now; });
  {
    KezNetwork emu;
    FuzzHost server(true, &emu);
    FuzzHost client(false, &emu);
    client.sendConnectRequest(server.connection->address);
    server.poll();
    client.poll();
    Ipv4Endpoint stranger{htonl(0x7F000001), 999};
    size_t i = 0;
    while (i + 2 <= size) {
      uint8_t route = data[i];
      size_t n = data[i + 1];
      i += 2;
      if (n > size - i) n = size - i;
      std::string bytes(reinterpret_cast<const char*>(data + i), n);
      i += n;
      bool toServer = route & 1;
      FuzzHost& receiver = toServer ? server : client;
      FuzzHost& sender = toServer ? client : server;
      if ((route & 4) && !receiver.nodes.empty()) {
        uint32_t id = receiver.nodeAt(0)->nodeUID;
        bytes.insert(0, reinterpret_cast<const char*>(&id), 4);
      }
      Ipv4Endpoint from = (route & 2) ? stranger : sender.connection->address.endpoint();
      emu.enqueue(from, receiver.connection->address.endpoint(), bytes.data(), uint32_t(bytes.size()));
      g_now += (route >> 4) * 0.05;
      server.poll();
      client.poll();
      Packet message(0);
      int32_t k = int32_t(i);
      message.doInt(&k);
      if (route & 8) {
        std::string filler(700, 'f');
        message.doBytes(filler.data(), int(filler.size()));
      }
      server.sendToAll(&message);
      client.sendToAll(&message);
    }
    server.poll();
    client.poll();
  }
  NetClock::setSource(nullptr);
  return 0;
}
