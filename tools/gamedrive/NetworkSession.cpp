/*
 * Sets up and runs one end of a networked headless game from command-line options. `parse` fills
 * the members and `run` starts the engine with no built-in clients and hooks trace lines onto
 * every network tick. It then hands off to `runHost`, which listens, can write the port to a file
 * and can join its own player through a local client, or to `runJoin`, which repeats frames until
 * the server accepts. Both then call `runFor`, which paces 0.015 s frames against the steady
 * clock. That loop ends when time is up, on a stop signal, or on a session-specific end test, and
 * applies the host's cheats or the join's key schedule each frame.
 */
#include "NetworkSession.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "ArrivalKiller.h"
#include "HeadlessGame.h"
#include "SoloSession.h"
#include "game/records/Configuration.h"
#include "game/core/Global.h"
#include "game/play/GameController.h"
#include "game/play/PlayerInfo.h"
#include "game/play/PlayerObject.h"
#include "game/play/RootObject.h"
#include "game/frontend/OverlayStack.h"
#include "game/net/Client.h"
#include "game/net/NetConnection.h"
#include "game/net/NetGameInfo.h"
#include "game/net/NetRole.h"
#include "game/net/RoleFlagScope.h"
#include "game/net/Server.h"
#include "platform/InputCodes.h"

namespace {
// Game time per frame, also used as the wall-clock pacing step; `NET_TICK` is passed as the
// network tick interval.
constexpr double FRAME = 0.015;
constexpr double NET_TICK = 0.05;
constexpr int LAN_GAME = 2;

// Set by SIGINT or SIGTERM: the run ends after the frame in progress, as it
// ends when its time is up.
volatile std::sig_atomic_t g_stopRequested = 0;
// Only sets the flag; the frame loops poll it between frames.
void onStopSignal(int) { g_stopRequested = 1; }

// Taken before the engine starts, so the media library's own handlers (which
// only queue a quit event that nobody here reads) stay out.
void installStopSignals() {
  struct sigaction sa = {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool parseSeconds(const std::string& text, double* out) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // Empty text, trailing characters ("1.5s"), non-finite values and negative values are refused.
  if (text.empty() || *end || !std::isfinite(v) || v < 0) return false;
  *out = v;
  return true;
}

// "HOST:PORT" (PORT 0-65535), or "HOST" alone when the port may be left out.
bool parseAddress(const std::string& text, bool portRequired, NetAddress* out) {
  // Splits at the last colon, so "localhost:0" gives host "localhost" and port 0; without a colon
  // the port is 0, which is allowed only when a port is not required.
  size_t colon = text.rfind(':');
  std::string host = colon == std::string::npos ? text : text.substr(0, colon);
  std::string port = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  if (host.empty() || (portRequired && colon == std::string::npos)) return false;
  long number = 0;
  if (colon != std::string::npos) {
    char* end = nullptr;
    number = std::strtol(port.c_str(), &end, 10);
    if (port.empty() || *end || number < 0 || number > 65535) return false;
  }
  return out->setBoth(host, int(number));
}

// The key code a name holds for the first player, or -1.
int keyCode(const std::string& name) {
  static const struct {
    const char* name;
    int control;
  } controls[] = {{"left", Configuration::KEY_LEFT},   {"right", Configuration::KEY_RIGHT},
                  {"up", Configuration::KEY_UP},       {"down", Configuration::KEY_DOWN},
                  {"fire", Configuration::KEY_FIRE},   {"missile", Configuration::KEY_MISSILE}};
  for (const auto& c : controls)
    if (name == c.name) return global ? global->configuration.keys[c.control] : Configuration::DEFAULT_KEYS[c.control];
  return name == "escape" ? InputCodes::DIK_ESCAPE : -1;
}

// Once the game goes on (no story break showing) with more than `ownPlayers`
// players, the server takes every player's last life and the game is lost,
// as when the last ships are shot down: its game-over states follow. True
// once done.
bool loseGame(Server& server, int ownPlayers) {
  RootObject* root = RootObject::of(&server);
  GameController* gc = root ? root->getGameController() : nullptr;
  // Each of these cases returns false without acting, so the caller tries again on the next frame
  // until it succeeds.
  if (!gc || root->getSharedOverlay() || root->countPlayers() <= ownPlayers ||
      gc->state < GameController::STATE_ARRIVAL_IN_SYSTEM || gc->hasGameEnded())
    return false;
  // The current role is switched to the server for the changes and restored afterwards, and the
  // block runs with the server's `bExecutesOnClient` flag set to 0.
  NetRole* previous = global->netRole;
  global->netRole = &server;
  {
    RoleFlagScope serverSide(server.bExecutesOnClient, 0);
    for (PlayerInfo* p = root->firstPlayer(); p; p = RootObject::nextPlayer(p)) p->setLives(0);
    gc->netSetState(GameController::STATE_GAME_LOST, 0.0);
  }
  global->netRole = previous;
  return true;
}
}  // namespace

bool NetworkSession::fail(const std::string& why) {
  error_ = why;
  return false;
}

bool NetworkSession::parse(bool host, const std::vector<std::string>& args) {
  host_ = host;
  bool haveBind = false, haveServer = false, haveName = false;
  std::string inputs;
  // The valueless flags are checked first; every other option consumes the next argument, and an
  // option that does not belong to this mode ends up as unknown.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (host && option == "--instant-kill") {
      instantKill_ = true;
      continue;
    }
    if (host && option == "--game-over") {
      gameOver_ = true;
      continue;
    }
    if (!host && option == "--skip-story") {
      skipStory_ = true;
      continue;
    }
    if (i + 1 >= args.size()) return fail("option " + option + " needs a value");
    const std::string& value = args[++i];
    if (option == "--bind") {
      if (!parseAddress(value, host, &bind_)) return fail("--bind: not an address: " + value);
      haveBind = true;
    } else if (option == "--name") {
      if (value.empty()) return fail("--name: a name is needed");
      name_ = value;
      haveName = true;
    } else if (option == "--seconds") {
      if (!parseSeconds(value, &seconds_)) return fail("--seconds: not a number of seconds: " + value);
    } else if (!host && option == "--accept-within") {
      if (!parseSeconds(value, &acceptWithin_)) return fail("--accept-within: not a number of seconds: " + value);
    } else if (host && option == "--end-after-leaves") {
      char* end = nullptr;
      long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || n < 1 || n > 1000) return fail("--end-after-leaves: 1 to 1000: " + value);
      endAfterLeaves_ = int(n);
    } else if (host && option == "--port-file") {
      portFile_ = value;
    } else if (host && option == "--max-players") {
      char* end = nullptr;
      long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || n < 1 || n > RootObject::MAX_PLAYERS) return fail("--max-players: 1 to 4: " + value);
      maxPlayers_ = int(n);
    } else if (!host && option == "--server") {
      if (!parseAddress(value, true, &server_)) return fail("--server: not an address: " + value);
      haveServer = true;
    } else if (!host && option == "--input") {
      inputs = value;
    } else {
      return fail("unknown option " + option);
    }
  }
  if (host && !haveBind) return fail("host needs --bind ADDR:PORT");
  if (!host && (!haveServer || !haveName)) return fail("join needs --server ADDR:PORT and --name NAME");
  if (!host && !haveBind) bind_ = NetAddress(server_.getIP() == htonl(0x7F000001) ? server_.getIP() : 0, 0);
  return inputs.empty() || parseInput(inputs);
}

bool NetworkSession::parseInput(const std::string& list) {
  size_t start = 0;
  // Comma-separated items. For example "fire@1-2.5" finds '@' at 4 and the '-' after it at 6,
  // giving fire from 1 to 2.5 s. An empty item, such as one left by a trailing comma, is rejected.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // The dash is searched only after '@', so a dash in the key part is not taken as the
    // separator.
    size_t at = item.find('@'), dash = item.find('-', at == std::string::npos ? 0 : at);
    HeldKey key{-1, 0, 0};
    if (at == std::string::npos || dash == std::string::npos || (key.code = keyCode(item.substr(0, at))) < 0 ||
        !parseSeconds(item.substr(at + 1, dash - at - 1), &key.from) || !parseSeconds(item.substr(dash + 1), &key.to) ||
        key.to < key.from)
      return fail("--input: not KEY@FROM-TO (KEY left, right, up, down, fire, missile or escape): " + item);
    keys_.push_back(key);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// ---------------------------------------------------------------- output

void NetworkSession::printTick(HeadlessGame& game, NetRole* role) {
  const char* label = role->isServer ? "S" : "C";
  game.trace("%s tick %d objects %zu ids %s", label, role->tickCount, role->objectCount(),
             HeadlessGame::idsHash(role).c_str());
  RootObject* root = RootObject::of(role);
  // With no root object, no ship or weapon lines are printed.
  for (PlayerInfo* p = root ? root->firstPlayer() : nullptr; p; p = RootObject::nextPlayer(p))
    if (PlayerObject* ship = p->getShip()) {
      game.trace("%s ship %s %.2f %.2f %d", label, p->name.c_str(), double(ship->serverPos.x),
                 double(ship->serverPos.y), ship->state);
      game.trace("%s weapon %s %d %d", label, p->name.c_str(), ship->getWeaponType(), ship->getWeaponLevel());
    }
}

void NetworkSession::printFinal(HeadlessGame& game, NetRole* role) {
  game.trace("%s final objects %zu ids %s", role->isServer ? "S" : "C", role->objectCount(),
             HeadlessGame::idsHash(role).c_str());
}

// ---------------------------------------------------------------- running

bool NetworkSession::storyShowing(HeadlessGame& game) {
  for (NetRole* role : game.roles()) {
    // The server role is skipped; only the clients' shared overlays can show a story scene.
    RootObject* root = role->isServer ? nullptr : RootObject::of(role);
    auto* story = root ? dynamic_cast<OverlayStack*>(root->getSharedOverlay()) : nullptr;
    if (story && story->currentScene()) return true;
  }
  return false;
}

void NetworkSession::runFor(HeadlessGame& game, double seconds, double keysFrom,
                            const std::function<bool()>& done) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const double until = game.time() + seconds;
  std::set<int32_t> killed;
  bool gameLost = false;
  // The half-frame margin stops rounding in the accumulated time from adding an extra frame at the
  // end.
  for (int frames = 1; game.time() + FRAME / 2 < until && !g_stopRequested && !(done && done()); ++frames) {
    // `killed` lives for the whole run and is passed to every `killArrivals` call.
    if (instantKill_ && host_) killArrivals(game.server(), killed);
    // The host's own player, when it has one, does not count as a remote player.
    if (gameOver_ && host_ && !gameLost) gameLost = loseGame(game.server(), name_.empty() ? 0 : 1);
    // The host passes -1, so it never holds keys; a join counts key times from its acceptance, and
    // a key is held for times t with from <= t < to.
    if (keysFrom >= 0) {
      std::vector<int> held;
      const double t = game.time() - keysFrom;
      for (const HeldKey& k : keys_)
        if (t >= k.from && t < k.to) held.push_back(k.code);
      // A player skips each scene of a story break by a press of fire: down
      // one frame, up the next, for as long as a scene is on the screen. A
      // held fire is let go for it, or it would never press anew.
      const bool skipping = skipStory_ && storyShowing(game);
      const int fire = keyCode("fire");
      if (skipping) held.erase(std::remove(held.begin(), held.end(), fire), held.end());
      // While scenes keep showing, this alternates between true and false frame by frame, giving
      // press, release, press; it becomes false as soon as no scene shows.
      tappedFire_ = skipping && !tappedFire_;
      if (tappedFire_) held.push_back(fire);
      game.holdKeys(held);
    }
    game.frame();
    // Sleeps until an absolute deadline of start + frames × FRAME, so one slow frame is followed
    // by shorter sleeps instead of the run drifting later.
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(frames * FRAME)));
  }
}

int NetworkSession::run() {
  HeadlessGame::Options o;
  // No clients are built in; a join, or a host with --name, adds its client through `game.join`.
  o.clients = 0;
  o.gameType = LAN_GAME;
  o.framePeriod = FRAME;
  o.netTickInterval = NET_TICK;
  o.engine = true;
  o.sequencer = true;
  installStopSignals();
  HeadlessGame game(o);
  if (!game.startEngine()) {
    std::fprintf(stderr, "gamedrive: %s\n", game.lastError().c_str());
    return 1;
  }
  game.onNetworkTick = [&game](NetRole* role) { printTick(game, role); };
  SoloSession::printWaveLines(game);
  int status = host_ ? runHost(game) : runJoin(game);
  SoloSession::stopWaveLines();
  // The final lines are printed only after a normal run.
  if (status == 0)
    for (NetRole* role : game.roles()) printFinal(game, role);
  return status;
}

int NetworkSession::runHost(HeadlessGame& game) {
  game.host(bind_, maxPlayers_);
  // Read after `host`, so a requested port 0 already shows the port that was chosen.
  const NetAddress listening = game.server().connection->address;
  std::fprintf(stderr, "gamedrive: hosting on %s\n", listening.toString().c_str());
  if (!portFile_.empty()) {
    // Written whole under another name, then renamed: a reader never sees half.
    const std::string partial = portFile_ + ".part";
    std::ofstream(partial) << listening.getPort() << "\n";
    std::rename(partial.c_str(), portFile_.c_str());
  }
  if (!name_.empty()) {
    NetAddress to = listening;
    // When listening on any address, the host's own client connects through loopback.
    if (to.getIP() == 0) to.setIP(htonl(0x7F000001));
    netGameInfo().playerName = name_;
    game.join(to, NetAddress(to.getIP(), 0));
  }
  // Joins from other machines: every rise of their number is a join.
  const int own = name_.empty() ? 0 : 1;
  int present = 0, joins = 0;
  auto allCameAndWent = [&] {
    // Every increase in the remote count adds to `joins`. With L = 2 the counts 0, 1, 2, 1, 0 end
    // the run at the last 0, while 0, 1, 0 does not.
    const int now = std::max(0, game.server().getNodeCount() - own);
    if (now > present) joins += now - present;
    present = now;
    return endAfterLeaves_ > 0 && joins >= endAfterLeaves_ && present == 0;
  };
  runFor(game, seconds_, -1.0, allCameAndWent);
  return 0;
}

int NetworkSession::runJoin(HeadlessGame& game) {
  netGameInfo().playerName = name_;
  Client& client = game.join(server_, bind_);
  // Asking until the server accepts, for as long as the run would last unless
  // told otherwise.
  const double within = acceptWithin_ >= 0 ? acceptWithin_ : seconds_;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // Tries until the deadline plus half a frame; with W = 10 that is at most 667 frames.
  for (int frames = 1; client.getNodeCount() == 0 && !g_stopRequested && frames * FRAME <= within + FRAME / 2;
       ++frames) {
    game.frame();
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(frames * FRAME)));
  }
  if (client.getNodeCount() == 0) {
    std::fprintf(stderr, "gamedrive: the server at %s never accepted the join\n", server_.toString().c_str());
    return 1;
  }
  const double acceptedAt = game.time();
  // Quit reason 2: the connection to the server was lost.
  const auto cutOff = [&client] { return client.getNodeCount() == 0 || client.quitReason == 2; };
  // Key times are measured from `game.time()` at acceptance.
  runFor(game, seconds_, game.time(), cutOff);
  // Checked again to tell a dropped connection from a run that used up its time or was stopped by
  // a signal; only a drop gives status 1.
  if (cutOff()) {
    std::fprintf(stderr, "gamedrive: lost the server at %s after %.1f s of play (quit reason %d)\n",
                 server_.toString().c_str(), game.time() - acceptedAt, int(client.quitReason));
    return 1;
  }
  return 0;
}
