#pragma once
#include <cstdint>
#include <string>

#include "engine/Context.h"
#include "engine/ObjectRef.h"
#include "game/core/Arena.h"
#include "game/records/CareerStats.h"
#include "engine/KezMath.h"
#include "game/net/RPC.h"

class ContextBackground;
class ContextBlender;
class ContextGame;
class Packet;
class SoundStream;

// The sequencer of one game and the parent of its world: the backdrop
// (`background`), the world view (`world`, a blending camera) with its eight
// object layers, the in-game display (`hud`), the two shape layers of the
// collision tests, the stage, planet and wave counters, the difficulty and
// three statistics blocks. The root creates it on the server when a game
// starts and sends its construct call, which builds the same objects on every
// machine; a machine that joins later receives it whole.
//
// A game is a run of timed states (arrival, planet intro, wave start, wave
// running, wave won, wave results, planet won, hyperspace jump, game lost,
// game over, mission won, ending, end). The server times them; each entry
// runs local_onStateChange on every machine through the trigger call, so
// what an entry creates gets the same network ids everywhere. Progress is
// saved after every won wave and planet of a solo game and restored at the
// next start.
//
// Replication, after the object base's child list: the timed state; the
// eleven pointers (background, world, hud, then the layers in the order of
// Layer) as object references; stage, planet, wave, difficulty (signed
// varints); stageProgress, planetProgress (4 raw bytes each); music,
// reservedCounter, the wave's damageTotal and damageDone (signed varints);
// then the whole wave record as its 96-byte image, so a machine that joins
// during a wave counts on from the others' spawned and killed enemies.
// From a peer: a world that is not a blending screen, a layer that is the
// controller or the world, a planet outside 0..12, a progress or a flight
// time that is no number fails the packet; the difficulty is held to 0..2.
class GameController : public Context, public Arena {
  KEZ_DECLARE_CLASS(GameController)
 public:
  // The object layers, children of `world` in this order (their drawing order).
  enum Layer {
    PICKUP_LAYER,
    ENEMY_SHOT_LAYER,
    BANNER_LAYER,
    WAVE_LAYER,
    PLAYER_SHOT_LAYER,
    BEAM_LAYER,
    SHIP_LAYER,
    EFFECT_LAYER,
    LAYER_COUNT
  };
  static constexpr int32_t PLANET_COUNT = 13;
  // The states of a game.
  enum State {
    STATE_ARRIVAL = 1,
    STATE_PLANET_INTRO = 2,
    STATE_ARRIVAL_IN_SYSTEM = 3,
    STATE_PLANET_TITLE = 4,
    STATE_WAVE_START = 5,
    STATE_WAVE_ANNOUNCED = 6,
    STATE_WAVE_RUNNING = 7,
    STATE_WAVE_WON = 8,
    STATE_WAVE_RESULTS = 9,
    STATE_PLANET_WON = 10,
    STATE_HYPERSPACE_JUMP = 11,
    STATE_JUMP_TRANSITION = 12,
    STATE_GAME_LOST = 13,
    STATE_GAME_OVER = 14,
    STATE_MISSION_WON = 15,
    STATE_ENDING = 16,
    STATE_GAME_OVER_TRANSITION = 17,
    STATE_END = 18
  };
  // The waves of a mission: stage / STAGE_COUNT is its progress.
  static constexpr int32_t STAGE_COUNT = 120;
  // Music numbers 0 (none) to MUSIC_COUNT - 1.
  static constexpr int32_t MUSIC_COUNT = 8;
  enum Music { MUSIC_NONE = 0, MUSIC_BOSS = 4, MUSIC_VESK = 5 };

  // An empty controller: no objects, counters 0, statistics empty.
  GameController();
  ~GameController() override;

  void serialize(Packet& packet) override;
  // On the server (and inside a call every machine runs): the new state set
  // on every machine without the hook (netForceState), then the trigger call
  // that runs local_onStateChange everywhere.
  void onStateChange() override;
  // Every machine, in debug mode: F1 held zooms the cameras out to one view
  // width. Then the server's part: with no player in the game nothing more
  // runs (not even the children); a running wave whose layer is empty is won,
  // a game whose players are all out is lost, the wave's flight time grows.
  // Then the children tick and proxies whose shape is gone leave the shape
  // layers.
  void tickContents(double time, double dt) override;
  // A client that receives the controller plays its current music.
  void netPostReplicate() override;
  // The backdrop, the world and the display; on the second local player's
  // client only the display. With debug level bit 256 also the circles of
  // every shape in the shape layers and, on the machine that hosts the
  // server, the statistics of the wave, the planet and the game.
  void renderContents() override;

  // The saved progress: stage, planet, wave, difficulty (signed varints),
  // stageProgress, planetProgress (4 raw bytes each), reservedCounter (signed
  // varint) and, unless planetOnly, the planet's and the game's statistics as
  // their record images. Reads when the packet reads; what a saved game holds
  // out of range is brought into range.
  virtual void serializeProgress(bool planetOnly, Packet* packet);

  // Remote call (server and every client): builds the world on every machine.
  void construct();
  // Remote call (server and every client): the area hit of a blast. Every
  // enemy shape's owner takes one hit of `damage` of `kindMask` from
  // `attacker` at `position` (its z arrives as 0): owners that are gone,
  // dormant or players are skipped, and an owner with several shapes is hit
  // once.
  void rpcSendMessage(KezBase* attacker, int32_t damage, int32_t kindMask, const Vector3& position);
  void local_hitAllEnemies(KezBase* attacker, int32_t damage, int32_t kindMask, const Vector3& position);
  // The difficulty from the current profile; the backdrop, the world view
  // with its eight layers and the display; on the server, the saved progress
  // the root holds, or the first state.
  void local_construct();
  // Every machine, on entering a state: what the state shows and plays, and
  // the next state with its delay.
  virtual void local_onStateChange();

  // Remote calls (target: the controller). The trigger of local_onStateChange
  // and the music run everywhere; messages, banners and the camera shake on
  // the clients.
  void rpcOnStateChange();
  void fadeOutMusic(float seconds);
  void playMusic(int32_t number);
  // Line 1, 2, 3, 8 or 9; a text id above 0 shows that text of the table,
  // otherwise `text` is shown as it stands.
  void setMessage(int32_t line, int32_t textId, const std::string& text, float seconds);
  // The same, shown only on the machine whose host id is hostId.
  void rpcBroadcastText(uint32_t hostId, int32_t line, int32_t textId, const std::string& text, float seconds);
  void showZoneBanner(const Vector3& position, float width, bool safe);
  // A roll shake of both cameras: amplitude, seconds.
  void blendCameras(float a, float b);
  // The backdrop's flight (a remote call of the backdrop).
  void setBackdrop(float vx, float vy, float vz, bool hyperspace);

  void local_fadeOutMusic(float seconds);
  void local_playMusic(int32_t number);
  void local_setMessage(int32_t line, int32_t textId, const std::string& text, float seconds);
  void local_broadcastText(uint32_t hostId, int32_t line, int32_t textId, const std::string& text, float seconds);
  void local_showZoneBanner(const Vector3& position, float width, bool safe);
  void local_blendCameras(float a, float b);

  // Solo games only: the solo player's ship says the text.
  void showHint(int32_t kind, const std::string& text, double seconds);
  // With in-game help only: line 8, and line 9 when a second text is given.
  void showTip(int32_t textId1, const std::string& text1, int32_t textId2, const std::string& text2, double seconds);
  // Solo games with the "In-game help" option on.
  bool inGameHelpEnabled() const;
  // A boss wave (or, with the progress option, any wave) with damage to deal
  // is being flown: the display shows the wave's progress.
  bool isLastWave() const;
  // The waves of `planet`, 0 for a planet outside 0..12 (13 after the
  // mission is won).
  int32_t wavesOfPlanet(int32_t p) const;

  // The stream of a music number: none for 0; any number outside 0..7 is fatal.
  static SoundStream* musicEnum2SoundStream(int32_t number);
  // Server, solo games: the medals a won wave (and planet) earned.
  void awardMedals(bool planetDone);
  // Server, solo games: the mission's record in the statistics, the
  // profile's career and the hall of fame; the saved games that no longer
  // apply are cleared.
  void endGame(bool won);
  // The score of a statistics block as one number, billions included, held
  // to the largest int.
  static int32_t cappedScore(const CareerStats& stats);

  // The controller of the role that runs, or null.
  static GameController* current();
  // When set, a new controller builds its world but enters no state: the
  // game stands still for tools and tests that drive a world of their own.
  static bool holdGames;
  // Told of each message a machine shows (line, text, seconds); the run-time
  // tools trace messages through it.
  static void (*messageShown)(int32_t line, const std::string& text, double seconds);
  // Told of each state a machine's controller enters, before its entry runs.
  static void (*stateEntered)(GameController* controller);
  // Told of each story break a machine's controller opens, with its type.
  static void (*storyOpened)(GameController* controller, int32_t type);
  // Told at the end of each wave start, with the first network id the wave
  // start could give (the role's next id when it began).
  static void (*waveStarted)(GameController* controller, int32_t firstId);

  // Whether a saved game of a type (0 wave, 1 planet) holds a game that can
  // be played on: the planet 0..12, a wave of that planet, the stage that
  // goes with them, difficulty 0..2, progress that is a number, counters
  // that are not negative, a weapon type 0..6 and the player's part whole.
  static bool isValidSavedGame(const Packet& saved, int32_t type);

  // 0..2, whatever was stored.
  int32_t getDifficulty() const override;
  KezBase& enemyShapes() override { return enemyTargets; }
  ContextBlender* getWorld() const;
  ContextBackground* getBackground() const;
  ContextGame* getHud() const;
  KezBase* getLayer(Layer layer) const { return layers[layer].get(); }
  bool isWaveRunning() const { return state == STATE_WAVE_RUNNING; }
  // In the states from a lost or won game to its end (13 to 18).
  bool hasGameEnded() const { return state >= STATE_GAME_LOST && state <= STATE_END; }
  // wave is the planet's last, or the one before it.
  bool isLastWaveOfPlanet() const;
  bool isWaveBeforeLast() const;
  // waveStats and the wave counters beside it back to 0.
  void emptyWaveStats();

  ObjectRef background;
  ObjectRef world;
  ObjectRef hud;
  ObjectRef layers[LAYER_COUNT];
  // The shape proxies of the enemies' side (what players hit) and of the
  // players' side.
  KezBase enemyTargets;
  KezBase playerTargets;
  CareerStats waveStats;
  CareerStats planetStats;
  CareerStats gameStats;
  int32_t stage = 0;
  int32_t planet = 0;
  int32_t wave = 0;
  int32_t difficulty = 0;
  float stageProgress = 0.0f;
  float planetProgress = 0.0f;
  int32_t music = 0;
  int32_t reservedCounter = 0;
  int32_t wavesPerPlanet[PLANET_COUNT] = {1, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};

  // Counters of the running wave that the statistics record does not keep
  // (its lives lost and largest multi-kill are in waveStats): emptied with
  // waveStats, never saved or sent; only the server reads them.
  int32_t countedKills = 0;
  int32_t mineKills = 0;

 private:
  void dropStaleProxies(KezBase& layer);
  // Every machine: a story overlay of that stack type over the frozen world.
  void openStory(int32_t type);
  void startWave();
  void waveWon();
  void waveResults();
  void gameOverTip();
  // Server, solo games: the progress as the profile's saved game of a type.
  void saveProgress(int32_t type);
  void debugZoom();

  bool zoomKeyWasDown = false;
};

class GameControllerConstructRPC : public TargetedRPC<GameController> {
  KEZ_DECLARE_CLASS(GameControllerConstructRPC)
 public:
  explicit GameControllerConstructRPC(GameController* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  // Once only: a second world on the first would be refused.
  bool isValid() const override { return target && !target->getWorld(); }
  void execute() override { target->local_construct(); }
};

class GameControllerStateChangeRPC : public TargetedRPC<GameController> {
  KEZ_DECLARE_CLASS(GameControllerStateChangeRPC)
 public:
  explicit GameControllerStateChangeRPC(GameController* t = nullptr) : TargetedRPC(3, t) {}
  void serialize(Packet* p) override { serializeTarget(p); }
  void execute() override { target->local_onStateChange(); }
};

// seconds as a 16-bit float; from a peer it must be a number.
class GameControllerFadeOutMusicRPC : public TargetedRPC<GameController> {
  KEZ_DECLARE_CLASS(GameControllerFadeOutMusicRPC)
 public:
  GameControllerFadeOutMusicRPC(GameController* t = nullptr, float s = 0.0f) : TargetedRPC(3, t), seconds(s) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_fadeOutMusic(seconds); }
  float seconds;
};

// number as a signed varint; from a peer it must be 0..7.
class GameControllerPlayMusicRPC : public TargetedRPC<GameController> {
  KEZ_DECLARE_CLASS(GameControllerPlayMusicRPC)
 public:
  GameControllerPlayMusicRPC(GameController* t = nullptr, int32_t n = 0) : TargetedRPC(3, t), number(n) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_playMusic(number); }
  int32_t number;
};

// line and textId as signed varints, text (at most MAX_TEXT bytes), seconds
// as a 16-bit float. From a peer: a line other than 1, 2, 3, 8 and 9, a text
// id outside the table or seconds that are no number are refused.
class GameControllerSetMessageRPC : public TargetedRPC<GameController> {
  KEZ_DECLARE_CLASS(GameControllerSetMessageRPC)
 public:
  static constexpr int MAX_TEXT = 256;
  GameControllerSetMessageRPC(GameController* t = nullptr, int32_t l = 0, int32_t id = 0, std::string s = {},
                              float sec = 0.0f)
      : TargetedRPC(2, t), line(l), textId(id), text(std::move(s)), seconds(sec) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_setMessage(line, textId, text, seconds); }
  int32_t line, textId;
  std::string text;
  float seconds;
};

// hostId as 4 raw bytes, then as the message above, with the same checks.
class GameControllerBroadcastTextRPC : public TargetedRPC<GameController> {
  KEZ_DECLARE_CLASS(GameControllerBroadcastTextRPC)
 public:
  GameControllerBroadcastTextRPC(GameController* t = nullptr, uint32_t h = 0, int32_t l = 0, int32_t id = 0,
                                 std::string s = {}, float sec = 0.0f)
      : TargetedRPC(2, t), hostId(h), line(l), textId(id), text(std::move(s)), seconds(sec) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_broadcastText(hostId, line, textId, text, seconds); }
  uint32_t hostId;
  int32_t line, textId;
  std::string text;
  float seconds;
};

// position as two 16-bit floats (z arrives as 0), width as a 16-bit float,
// safe as one bit; from a peer the numbers must be numbers.
class GameControllerShowZoneBannerRPC : public TargetedRPC<GameController> {
  KEZ_DECLARE_CLASS(GameControllerShowZoneBannerRPC)
 public:
  GameControllerShowZoneBannerRPC(GameController* t = nullptr, const Vector3& at = Vector3(), float w = 0.0f,
                                  bool s = false)
      : TargetedRPC(2, t), position(at), width(w), safe(s) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_showZoneBanner(position, width, safe); }
  Vector3 position;
  float width;
  bool safe;
};

// a and b as 16-bit floats; from a peer both must be numbers.
class GameControllerBlendCamerasRPC : public TargetedRPC<GameController> {
  KEZ_DECLARE_CLASS(GameControllerBlendCamerasRPC)
 public:
  GameControllerBlendCamerasRPC(GameController* t = nullptr, float x = 0.0f, float y = 0.0f)
      : TargetedRPC(2, t), a(x), b(y) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_blendCameras(a, b); }
  float a, b;
};

// The area hit: the attacker (object reference), damage and kindMask (signed
// varints), the position as two 16-bit floats. From a peer a position that
// is no finite number is refused.
class GameControllerSendMessageRPC : public TargetedRPC<GameController> {
  KEZ_DECLARE_CLASS(GameControllerSendMessageRPC)
 public:
  GameControllerSendMessageRPC(GameController* t = nullptr, KezBase* a = nullptr, int32_t d = 0, int32_t k = 0,
                               const Vector3& at = Vector3())
      : TargetedRPC(3, t), attacker(a), damage(d), kindMask(k), position(at) {}
  void serialize(Packet* p) override;
  bool isValid() const override;
  void execute() override { target->local_hitAllEnemies(attacker, damage, kindMask, position); }
  KezBase* attacker;
  int32_t damage;
  int32_t kindMask;
  Vector3 position;
};
