/*
 * Runs a server and its clients in one process on a driven clock. start() brings up the engine and
 * resources when asked, then a loopback server and clients, and steps frames until every client
 * has joined. host(), join() and playback() instead build roles on real sockets or from a
 * recording. Each frame() advances the HeadlessClock and the game time by one period, then ticks
 * the server and then each client. Building a role switches global->netRole, so every builder puts
 * the previous role back, and the destructor removes the roles before the root, the Global and the
 * engine.
 */
#include "HeadlessGame.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>

#include "engine/Camera.h"
#include "engine/Context.h"
#include "engine/FileManager.h"
#include "engine/FontQuad.h"
#include "engine/Kez.h"
#include "engine/KezGraphics.h"
#include "engine/KezInput.h"
#include "engine/ResourceManager.h"
#include "engine/RuntimeClassManager.h"
#include "game/play/GameController.h"
#include "game/core/Global.h"
#include "game/startup/Loader.h"
#include "game/startup/ResourceTable.h"
#include "game/net/Client.h"
#include "game/net/NetConnection.h"
#include "game/net/NetLog.h"
#include "game/net/NetPlayback.h"
#include "game/net/Server.h"
#include "platform/PlatformWindow.h"

namespace {
NetAddress loopback() { return NetAddress(htonl(0x7F000001), 0); }
}  // namespace

HeadlessGame::HeadlessGame(const Options& options) : options_(options) {
  if (options_.video) options_.engine = true;
  // Class ids are fixed before anything is created or sent by id.
  RuntimeClassManager::getInstance()->finalize();
  // A Global made here is owned and deleted by the destructor; one that already exists is left
  // alone.
  if (!global) {
    global = new Global();
    ownsGlobal_ = true;
  }
  if (options_.traceNetLog) {
    // Every network log line goes to trace() as "log LINE" until the destructor removes the sink.
    NetLog::setSink([this](const std::string& line) { trace("log %s", line.c_str()); });
  }
}

HeadlessGame::~HeadlessGame() {
  // The roles are destroyed before the root and the Global.
  clients_.clear();
  server_.reset();
  if (ownsRoot_ && global) {
    delete global->root;  // the resources with it, fonts included
    global->root = nullptr;
    // The fonts were deleted with the root, so their pointers are cleared.
    for (FontQuad*& font : global->fonts) font = nullptr;
  }
  if (options_.traceNetLog) NetLog::setSink(nullptr);
  if (ownsGlobal_) {
    delete global;  // the engine with it
    global = nullptr;
  } else if (ownsEngine_) {
    delete kez;
  }
  window_.reset();
}

bool HeadlessGame::startEngine() {
  // Nothing to do when no engine is wanted or one already exists.
  if (!options_.engine || kez) return true;
  if (options_.video) {
    // No display is needed: the offscreen driver gives a real GL context.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string why;
    window_.reset(PlatformWindow::create("Qmxdemo", why));
    if (!window_) {
      error_ = "no offscreen display: " + why;
      return false;
    }
  }
  // The driven clock is the time source only while this engine is built, and is reset right after.
  Kez::timeSource = &clock_;
  new Kez();
  Kez::timeSource = nullptr;
  ownsEngine_ = true;
  return loadResources();
}

bool HeadlessGame::loadResources() {
  // The world's objects find their sprites and sounds by name, as the
  // loading screen leaves them.
  const std::string archive = Global::getWadName();
  // Fails before the file manager is touched when the archive is not in the working folder.
  if (!FileManager::fileExistsOnDisk(archive)) {
    error_ = "no data archive " + archive + " in the current folder";
    return false;
  }
  kez->fileManager->useWad(archive);
  if (!global->root) {
    global->root = new KezBase();
    ownsRoot_ = true;
  }
  // The textures the start-up loads before the loader (the pause draws the
  // mouse pointer); fonts too: a client's world may hold screens that write
  // text (the pause), and text is measured with them; the sprites and samples
  // the world's objects use; and the music, which the game's states start.
  // Those left to on demand come in the order they are first asked for.
  using resources::Kind;
  // onDemand is a bit set of SPRITES, SAMPLES and MUSIC. A kind whose bit is set is skipped below
  // and loaded on first request instead; start-up textures and font rows always load now.
  if (options_.onDemand) loadWhenAskedFor(options_.onDemand);
  for (const resources::ResourceRow& row : resources::manifest())
    if (row.kind == Kind::StartupTexture || row.kind == Kind::FontTexture || row.kind == Kind::Font ||
        row.kind == Kind::FontRegistration ||
        (row.kind == Kind::Sprite && !(options_.onDemand & SPRITES)) ||
        (row.kind == Kind::Sample && !(options_.onDemand & SAMPLES)) ||
        (row.kind == Kind::Music && !(options_.onDemand & MUSIC)))
      Loader::loadWithoutScreen(row);
  return true;
}

void HeadlessGame::loadWhenAskedFor(unsigned kinds) {
  // A key "NAME:DIGITS" is looked up as NAME: "ship:3" asks for "ship", while "ship:" and "a:b3"
  // stay whole. If NAME is already loaded, false leaves the frame missing instead of loading
  // again. Otherwise the first manifest row with that name and a wanted kind is loaded.
  kez->resourceManager->loadOnDemand = [kinds](const std::string& key) {
    std::string name = key;
    const size_t colon = key.rfind(':');
    if (colon != std::string::npos && colon + 1 < key.size() &&
        key.find_first_not_of("0123456789", colon + 1) == std::string::npos)
      name = key.substr(0, colon);
    // A frame the loaded texture does not have stays missing.
    if (name != key && kez->resourceManager->resources.count(name)) return false;
    using resources::Kind;
    for (const resources::ResourceRow& row : resources::manifest()) {
      if (name != row.name) continue;
      const bool wanted = (row.kind == Kind::Sprite && (kinds & SPRITES)) ||
                          (row.kind == Kind::Sample && (kinds & SAMPLES)) ||
                          (row.kind == Kind::Music && (kinds & MUSIC));
      if (!wanted) continue;
      Loader::loadFile(row);
      return true;
    }
    return false;
  };
}

bool HeadlessGame::start(int maxFrames) {
  // A second call after success does nothing.
  if (server_) return true;
  if (!startEngine()) return false;
  NetRole* previous = global->netRole;
  // The server gets at least one player slot even with no clients.
  server_ = std::make_unique<Server>(options_.gameType, options_.clients > 0 ? options_.clients : 1);
  server_->setConnection(new NetConnection(loopback(), &emulation_, true), true);
  server_->tickInterval = options_.netTickInterval;
  // holdGames is set only around this start, so it reaches only what the server does there.
  GameController::holdGames = !options_.sequencer;
  server_->start();
  GameController::holdGames = false;
  // A role's constructor makes it current until its first tick.
  global->netRole = previous;
  for (int i = 0; i < options_.clients; ++i) addClient();
  // Joined: every client has a root, and the server counts exactly as many nodes as there are
  // clients.
  auto joined = [this] {
    for (auto& c : clients_)
      if (!c->root) return false;
    return server_->getNodeCount() == int(clients_.size());
  };
  // Frames are really stepped here, so the clock and the game time have already moved when start
  // returns.
  for (int i = 0; i < maxFrames && !joined(); ++i) frame();
  if (!joined()) {
    error_ = Kez::format("the clients did not join within %d frames", maxFrames);
    return false;
  }
  return true;
}

// After the move, server_ is empty, so frame() and roles() skip the server.
std::unique_ptr<Server> HeadlessGame::takeServer() { return std::move(server_); }

std::vector<NetRole*> HeadlessGame::roles() {
  std::vector<NetRole*> all;
  if (server_) all.push_back(server_.get());
  for (auto& c : clients_) all.push_back(c.get());
  return all;
}

std::string HeadlessGame::label(const NetRole* role) const {
  if (role == server_.get()) return "S";
  for (size_t i = 0; i < clients_.size(); ++i)
    if (clients_[i].get() == role) return clients_.size() == 1 ? "C" : "C" + std::to_string(i + 1);
  return "?";
}

void HeadlessGame::withRole(NetRole* role, const std::function<void()>& fn) {
  NetRole* previous = global->netRole;
  global->netRole = role;
  fn();
  global->netRole = previous;
}

void HeadlessGame::host(const NetAddress& bind, int maxPlayers) {
  NetRole* previous = global->netRole;
  server_ = std::make_unique<Server>(options_.gameType, maxPlayers);
  // Binds a real socket with no emulation, unlike the loopback roles of start().
  server_->setConnection(new NetConnection(bind, nullptr, false), true);
  server_->tickInterval = options_.netTickInterval;
  GameController::holdGames = !options_.sequencer;
  server_->start();
  GameController::holdGames = false;
  // A role's constructor makes it current until its first tick.
  global->netRole = previous;
}

Client& HeadlessGame::join(const NetAddress& server, const NetAddress& bind) {
  NetRole* previous = global->netRole;
  auto c = std::make_unique<Client>(options_.gameType);
  c->setConnection(new NetConnection(bind, nullptr, false), true);
  c->tickInterval = options_.netTickInterval;
  c->start(server);
  global->netRole = previous;
  clients_.push_back(std::move(c));
  return *clients_.back();
}

Client& HeadlessGame::addClient() {
  NetRole* previous = global->netRole;
  auto c = std::make_unique<Client>(options_.gameType);
  c->setConnection(new NetConnection(loopback(), &emulation_, true), true);
  c->tickInterval = options_.netTickInterval;
  c->start(server_->connection->address);
  // Only the first loopback client records, and only with a record file set; stampRecording adds
  // its host id later.
  if (clients_.empty() && !options_.recordFile.empty()) c->recorder = new NetRecorder(options_.recordFile, c->hostUID);
  global->netRole = previous;
  clients_.push_back(std::move(c));
  return *clients_.back();
}

Client& HeadlessGame::playback(const std::string& path) {
  NetRole* previous = global->netRole;
  auto c = std::make_unique<Client>(NetRole::GAME_PLAYBACK);
  c->tickInterval = options_.netTickInterval;
  c->startPlayback(path);
  global->netRole = previous;
  clients_.push_back(std::move(c));
  return *clients_.back();
}

void HeadlessGame::holdKeys(const std::vector<int>& codes) {
  KezInput* input = kez ? kez->input : nullptr;
  if (!input) return;
  // The old keys move to previousKeys first, so press and release edges show. Codes outside 1 to
  // KEY_CODES-1 are ignored, and 0x80 marks a key down.
  std::copy(std::begin(input->keys), std::end(input->keys), std::begin(input->previousKeys));
  std::fill(std::begin(input->keys), std::end(input->keys), uint8_t(0));
  for (int code : codes)
    if (code > 0 && code < KezInput::KEY_CODES) input->keys[code] = 0x80;
}

std::string HeadlessGame::idsHash(NetRole* role) {
  uint64_t h = 14695981039346656037ull;
  // The same hash as the solo wave lines, but over every id the role has registered.
  for (int32_t id : role->sortedIds()) {
    std::string line = std::to_string(id) + " " + role->lookupObject(id)->getClassInfo()->name + "\n";
    for (unsigned char c : line) h = (h ^ c) * 1099511628211ull;
  }
  return Kez::format("%016llx", static_cast<unsigned long long>(h));
}

void HeadlessGame::clearFrameCounters() {
  if (kez)
    for (int32_t& c : kez->frameCounters) c = 0;
}

void HeadlessGame::frame() {
  const double dt = options_.framePeriod;
  // Counters are cleared, the clock and the game time move by one period, and the engine's frame
  // clock follows. The server then ticks before every client, and onNetworkTick fires only for
  // roles that ran a network tick.
  clearFrameCounters();
  clock_.advance(dt);
  time_ += dt;
  ++frames_;
  if (kez) {
    // Screens in the world (the sequencer, its view) run on the engine's
    // frame clock, as in the program's frame.
    kez->frameCount += 1;
    kez->timer.previousFrameTime = kez->timer.frameTime;
    kez->timer.frameTime += dt;
  }
  if (server_) server_->tick(time_, dt);
  if (server_ && server_->tickedThisFrame && onNetworkTick) onNetworkTick(server_.get());
  for (auto& c : clients_) {
    c->tick(time_, dt);
    if (c->tickedThisFrame && onNetworkTick) onNetworkTick(c.get());
  }
  stampRecording();
}

void HeadlessGame::stampRecording() {
  // The recording began before the server gave the client its host id; the
  // header gets it once it is known, so a playback knows its local player.
  Client* c = clients_.empty() ? nullptr : clients_.front().get();
  // Runs once: in the first frame where the first client has an open recording and a nonzero host
  // id.
  if (recordingStamped_ || !c || !c->recorder || !c->recorder->file || c->hostUID == 0) return;
  std::FILE* f = c->recorder->file;
  const long end = std::ftell(f);
  // Little-endian: host id 0x01020304 gives bytes 04 03 02 01, written after the name and version
  // fields. The position then goes back to the end, so later records append.
  const uint8_t id[4] = {uint8_t(c->hostUID), uint8_t(c->hostUID >> 8), uint8_t(c->hostUID >> 16),
                         uint8_t(c->hostUID >> 24)};
  std::fseek(f, long(NetPlayback::NAME_SIZE + NetPlayback::VERSION_SIZE), SEEK_SET);
  std::fwrite(id, 1, 4, f);
  std::fseek(f, end, SEEK_SET);
  recordingStamped_ = true;
}

void HeadlessGame::runFrames(int n) {
  for (int i = 0; i < n; ++i) frame();
}

int HeadlessGame::runSeconds(double seconds) {
  // Rounds to the nearest frame: with a 0.015 s period, 1.0 s gives int(66.67 + 0.5) = 67 frames.
  // Zero or negative seconds give none.
  int n = seconds > 0 ? int(seconds / options_.framePeriod + 0.5) : 0;
  runFrames(n);
  return n;
}

bool HeadlessGame::screenshot(NetRole* role, const std::string& path) {
  KezGraphics* g = kez ? kez->pKezGraphics : nullptr;
  // Fails, with error_ set, without the offscreen window, a graphics device or a role.
  if (!window_ || !g || !g->dxDevice || !role) {
    error_ = "screenshots need the video option";
    return false;
  }
  GraphicsDevice& d = *g->dxDevice;
  // The view of a screen: its camera sets the view, and drawables cull against it.
  Context view;
  // A temporary Context is current while drawing, so its camera sets the view; the previous one is
  // restored at the end.
  Context* previous = kez->currentContext;
  kez->currentContext = &view;
  view.camera->tick(0.0, 0.0);
  auto draw = [&] {
    view.camera->render();
    withRole(role, [&] {
      if (role->root) role->root->render();
    });
  };
  d.clear(nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  d.beginScene();
  draw();
  d.endScene();
  // The same draw that rendered the scene above is handed to saveScreenshot.
  g->saveScreenshot(path, draw);
  kez->currentContext = previous;
  return true;
}

void HeadlessGame::trace(const char* format, ...) {
  // Without a trace file, lines go nowhere. Each line is flushed as soon as it is written.
  if (!options_.trace) return;
  va_list ap;
  va_start(ap, format);
  std::string line = Kez::vformat(format, ap);
  va_end(ap);
  std::fprintf(options_.trace, "%s\n", line.c_str());
  std::fflush(options_.trace);
}
