/*
 * Runs one role of the scripted replication world in this process on real loopback sockets.
 * prepare sets up the shared state and sends network log lines and step hashes to `out`;
 * runReplServer or runReplClient then builds its role on a port the system chooses and ticks it on
 * the real clock until its stop condition holds, flushing `out` at the end.
 */
#include "ReplDriver.h"

#include <unistd.h>

#include "ReplTestWorld.h"
#include "engine/RuntimeClassManager.h"
#include "game/net/NetLog.h"

namespace {
// The registry is finalised before any role exists, and the network clock goes back to real time.
// The flush after each step line lets a reader of `out` see the hashes as they come.
void prepare(std::FILE* out) {
  RuntimeClassManager::getInstance()->finalize();
  if (!global) global = new Global();
  NetClock::setSource(nullptr);
  TestWorld::scriptEnabled = true;
  NetLog::setSink([out](const std::string& line) { std::fprintf(out, "log %s\n", line.c_str()); });
  TestWorld::onStep = [out](NetRole*, int32_t n, uint64_t hash) {
    std::fprintf(out, "step %d hash %016llx\n", n, static_cast<unsigned long long>(hash));
    std::fflush(out);
  };
}

// Ticks the role every 5 ms on the real clock while `more` says so.
template <class Role, class More>
void runFrames(Role& role, double seconds, More more) {
  double start = NetClock::now(), last = start;
  while (NetClock::now() - start < seconds && more()) {
    usleep(5000);
    double now = NetClock::now();
    role.tick(now, now - last);
    last = now;
  }
}
}  // namespace

void runReplServer(std::FILE* out, const std::function<void(int)>& onPort, int minSteps, int stepsWithBoth,
                   double seconds) {
  prepare(out);
  {
    TestServer server(NetRole::GAME_LAN, 4);
    server.setConnection(new NetConnection(NetAddress(htonl(0x7F000001), 0), nullptr, false), true);
    server.startWorld();
    onPort(server.connection->address.getPort());
    // bothSince holds the step at which two peers were first connected. E.g. with minSteps 20,
    // stepsWithBoth 10 and the second peer joining at step 8, the loop still runs at step 18
    // (below 20) and stops at step 20.
    int bothSince = -1;
    runFrames(server, seconds, [&] {
      int steps = server.world->steps;
      if (server.getNodeCount() >= 2 && bothSince < 0) bothSince = steps;
      return steps < minSteps || bothSince < 0 || steps - bothSince < stepsWithBoth;
    });
    // With the script off, the world stops changing but the server keeps ticking for one more
    // second.
    TestWorld::scriptEnabled = false;
    runFrames(server, 1.0, [] { return true; });
  }
  std::fflush(out);
}

void runReplClient(std::FILE* out, int port, double seconds) {
  prepare(out);
  {
    Client client(NetRole::GAME_LAN);
    client.setConnection(new NetConnection(NetAddress(htonl(0x7F000001), 0), nullptr, false), true);
    client.start(NetAddress(htonl(0x7F000001), port));
    // Stops once the client has a quit reason, or when `seconds` run out.
    runFrames(client, seconds, [&] { return client.quitReason == 0; });
  }
  std::fflush(out);
}
