#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessClock.h"
#include "engine/KezNetwork.h"
#include "game/net/NetAddress.h"

class Client;
class NetRole;
class PlatformWindow;
class Server;

// A game without a player: a server and its clients in one process, joined
// over the emulated connection (or one end of a game across processes, on
// real sockets), on a clock that moves only when the run moves it. What the
// command-line runners (gamedrive and the labs) share:
//
//   HeadlessGame game;                    // options: clients, frame period, engine, video
//   if (!game.start()) ...                // the server's world, every client joined
//   game.withRole(&game.server(), [&] { ... });   // build things as the server
//   game.runSeconds(2.0);                 // frames of game time, server then clients
//   game.trace("S %s", ...);              // one line of the run's output
//   game.screenshot(&game.client(), "shot.bmp");  // needs video
//
// With `engine` the engine object is started in the current folder, as the
// program starts: the data archive and edition file are read from there (the
// sprite sheets, samples, music and fonts are loaded, as the loading screen would,
// up front or when first asked for: see Options::onDemand), the
// settings and the log go to the user data folder; the engine's frame clock
// moves with the run's. With `video` an offscreen
// window gives it a GL device to draw and read back pictures.
class HeadlessGame {
 public:
  struct Options {
    int clients = 1;
    int gameType = 0;  // NetRole::GAME_LOCAL
    // Game time of one frame, seconds.
    double framePeriod = 0.015;
    // Game time between two network ticks of a role. 0 makes every frame a
    // network tick, so what the server sends in a frame is run by the
    // clients in the same frame and the roles can be compared frame by frame.
    double netTickInterval = 0.0;
    bool engine = false;
    bool video = false;
    // Where trace lines go.
    std::FILE* trace = stdout;
    // The network layer's log lines as trace lines beginning with "log ".
    bool traceNetLog = false;
    // Whether the game runs its states (arrival, planets, waves); without,
    // the world stands still for whatever the run builds in it.
    bool sequencer = false;
    // When set, the first client records what it executes into this file
    // from its start (a recording that playback() plays again).
    std::string recordFile;
    // The kinds of resources (OnDemand flags) the engine's start leaves to be
    // loaded the first time something asks for them by name; the others are
    // loaded up front. Decoding every sheet and sample is most of a short
    // run's time, and a test asks for a few. The mouse pointer and the fonts
    // are always loaded up front.
    unsigned onDemand = 0;
  };

  // Kinds of resources that can be loaded when first asked for.
  enum OnDemand : unsigned { SPRITES = 1, SAMPLES = 2, MUSIC = 4, ALL_ON_DEMAND = SPRITES | SAMPLES | MUSIC };
  // Has the running engine's resource index load a resource of the data of
  // one of these kinds (OnDemand flags) when it is asked for a name not yet
  // registered: the resource's own name, or one of a texture's frames'
  // keys, "name:N". It is loaded as the loading screen loads it.
  static void loadWhenAskedFor(unsigned kinds);

  HeadlessGame() : HeadlessGame(Options()) {}
  explicit HeadlessGame(const Options& options);
  // Takes the roles, the engine (when this run started it) and the clock down.
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Starts the server's world and runs frames until every client holds it;
  // false (reason in lastError) when that takes more than `maxFrames`, or when
  // the engine or the display could not be started.
  bool start(int maxFrames = 400);

  // A game across processes, on real UDP sockets (never the emulation).
  // host: the server's world on a socket bound to `bind` (port 0 picks one)
  // for up to `maxPlayers`. join: a client on a socket bound to `bind` that
  // asks `server` to join; it is ticked with the others from the next frame.
  void host(const NetAddress& bind, int maxPlayers);
  Client& join(const NetAddress& server, const NetAddress& bind);
  // One more client on the emulated connection that asks the server to join
  // (a late joiner once the game runs); it is ticked with the others from
  // the next frame.
  Client& addClient();
  // A client that plays a recording back (game type 4) in place of a game:
  // no server; the engine is started when asked for. Ticked from the next
  // frame; its quit reason becomes 4 when the recording has ended.
  Client& playback(const std::string& path);
  // With `engine`: starts it once (and loads the data); false (reason in
  // lastError) when it cannot. Without, nothing to do.
  bool startEngine();

  Server& server() { return *server_; }
  // Hands the server over to the caller: it is no longer ticked. Deleting it
  // is a host that ends its game (its peers get a DISCONNECT); holding it is
  // a host that died (its peers hear nothing more).
  std::unique_ptr<Server> takeServer();
  Client& client(int i = 0) { return *clients_[size_t(i)]; }
  int clientCount() const { return int(clients_.size()); }
  // The server, then the clients.
  std::vector<NetRole*> roles();
  // "S" for the server; "C" for a single client, "C1", "C2", ... for several.
  std::string label(const NetRole* role) const;

  // Runs fn with `role` as the current role, as inside its tick.
  void withRole(NetRole* role, const std::function<void()>& fn);

  // One frame: the engine's counts of what a frame drew start from zero (as
  // in the program's frame), the clock moves by the frame period, the server
  // ticks, then every client.
  void frame();
  // Clears the engine's counts of what a frame drew (when it runs): left alone
  // they add up over frames until they overflow.
  static void clearFrameCounters();
  void runFrames(int n);
  // The frames that cover `seconds` of game time (rounded to whole frames);
  // returns their count.
  int runSeconds(double seconds);
  double time() const { return time_; }
  int frameCount() const { return frames_; }

  // Draws `role`'s world under the view's default camera (800 x 600 world
  // units, y up, origin at the centre) and saves the picture (".bmp", ".tga"
  // or ".jpg"). False without video.
  bool screenshot(NetRole* role, const std::string& path);

  // Holds exactly these key codes from the next frame on, as the input part
  // would read them (the previous frame's keys become the previous state).
  // Needs the engine.
  void holdKeys(const std::vector<int>& codes);

  // The 16 hex digits of FNV-1a 64 over the lines "ID CLASSNAME\n" of every
  // object registered with `role`, by ascending id.
  static std::string idsHash(NetRole* role);

  // Called after each role's tick in which it ticked the network.
  std::function<void(NetRole*)> onNetworkTick;

  // One line of output (a newline is added).
  void trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const std::string& lastError() const { return error_; }

 private:
  // Opens the current folder's data archive and loads what the start-up
  // leaves loaded (what options_.onDemand names only when asked for); false
  // (reason in error_) without an archive.
  bool loadResources();
  void stampRecording();

  Options options_;
  HeadlessClock clock_;
  KezNetwork emulation_;
  std::unique_ptr<PlatformWindow> window_;
  std::unique_ptr<Server> server_;
  std::vector<std::unique_ptr<Client>> clients_;
  bool ownsGlobal_ = false;
  bool ownsEngine_ = false;
  bool ownsRoot_ = false;
  bool recordingStamped_ = false;
  double time_ = 0.0;
  int frames_ = 0;
  std::string error_;
};
