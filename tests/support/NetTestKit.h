#pragma once
// Shared pieces of the network transport tests: a driven clock, hosts that
// record what reaches them, and a server and client joined over the
// in-process emulation queue.
#include <arpa/inet.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/KezNetwork.h"
#include "game/net/NetClock.h"
#include "game/net/NetConnection.h"
#include "game/net/NetGameInfo.h"
#include "game/net/NetHost.h"
#include "game/net/NetLog.h"
#include "game/net/Node.h"
#include "game/net/Packet.h"

// Installs a clock the test moves by hand; restores the real one afterwards.
class DrivenClock {
 public:
  DrivenClock() {
    value() = 100.0;
    NetClock::setSource([] { return value(); });
  }
  ~DrivenClock() { NetClock::setSource(nullptr); }
  void advance(double seconds) { value() += seconds; }
  double now() const { return value(); }

 private:
  static double& value() {
    static double v = 0;
    return v;
  }
};

// Captures every network log and console line while it lives.
class NetLogCapture {
 public:
  NetLogCapture() {
    NetLog::setSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~NetLogCapture() { NetLog::setSink(nullptr); }
  bool contains(const std::string& part) const {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

class RecordingHost : public NetHost {
 public:
  RecordingHost(bool server, KezNetwork* emu) : NetHost(2, server) {
    setConnection(new NetConnection(NetAddress(htonl(0x7F000001), 0), emu, true), true);
    if (server) {
      hostUID = 0x5EE0001;
      maxNodes = 4;
    } else {
      maxNodes = 1;
    }
  }
  void onConnected(Node*) override { ++connected; }
  void onDisconnected(Node*) override { ++disconnected; }
  void processPacket(Packet* p) override {
    messages.emplace_back(reinterpret_cast<const char*>(p->buffer), size_t(p->size()));
  }
  void reportFailure(const std::string& text) override { failures.push_back(text); }
  const NetAddress& address() const { return connection->address; }

  std::vector<std::string> messages;
  std::vector<std::string> failures;
  int connected = 0;
  int disconnected = 0;
};

// A write-mode packet holding the bytes of a text.
inline std::unique_ptr<Packet> payloadOf(const std::string& bytes) {
  auto p = std::make_unique<Packet>(int(bytes.size()));
  if (!bytes.empty()) p->doBytes(const_cast<char*>(bytes.data()), int(bytes.size()));
  return p;
}
