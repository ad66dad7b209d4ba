#pragma once
#include <cstdint>

#include "engine/Context.h"
#include "engine/ObjectRef.h"
#include "game/core/CareerStats.h"
#include "game/net/RPC.h"

class ContextBlender;
class Packet;

// The sequencer of one game and the parent of its world: the world view
// (`world`, a blending camera) with its eight object layers, the two shape
// layers of the collision tests, the stage, planet and wave counters, the
// difficulty and three statistics blocks. The root creates it on the server
// when a game starts and sends its construct call, which builds the same
// objects on every machine; a machine that joins later receives it whole.
//
// For now it carries the data, the construction, the replication and the
// saved progress that the world's objects rely on; the states of a game (the
// planets and waves) and its messages, music and banners are not built yet.
// The backdrop and the in-game display stay null until the front end has
// them.
//
// Replication, after the object base's child list: the timed state; the
// eleven pointers (background, world, hud, then the layers in the order of
// Layer) as object references; stage, planet, wave, difficulty (signed
// varints); stageProgress, planetProgress (4 raw bytes each); music,
// reservedCounter, the wave's damageTotal and damageDone (signed varints).
// From a peer: a world that is not a blending screen, a layer that is the
// controller or the world, a planet outside 0..12 or a progress that is no
// number fails the packet; the difficulty is held to 0..2.
class GameController : public Context {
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
  // The state in which a wave is flown.
  static constexpr int32_t STATE_WAVE_RUNNING = 7;

  // An empty controller: no objects, counters 0, statistics empty.
  GameController();
  ~GameController() override;

  void serialize(Packet& packet) override;
  // On the server (and inside a call every machine runs): the new state set
  // on every machine without the hook (netForceState).
  void onStateChange() override;
  // The server tick: with no player in the game nothing runs (not even the
  // children); otherwise the wave's flight time grows, the children tick and
  // proxies whose shape is gone leave the shape layers.
  void tickContents(double time, double dt) override;

  // The saved progress: stage, planet, wave, difficulty (signed varints),
  // stageProgress, planetProgress (4 raw bytes each), reservedCounter (signed
  // varint) and, unless planetOnly, the planet's and the game's statistics as
  // their record images. Reads when the packet reads; what a saved game holds
  // out of range is brought into range.
  virtual void serializeProgress(bool planetOnly, Packet* packet);

  // Remote call (server and every client): builds the world on every machine.
  void construct();
  // The difficulty from the current profile; the world view with its eight
  // layers; on the server, the saved progress the root holds, or the first state.
  void local_construct();

  // The controller of the role that runs, or null.
  static GameController* current();

  // 0..2, whatever was stored.
  int32_t getDifficulty() const;
  ContextBlender* getWorld() const;
  KezBase* getLayer(Layer layer) const { return layers[layer].get(); }
  bool isWaveRunning() const { return state == STATE_WAVE_RUNNING; }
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

  // Counters of the running wave that the statistics record does not keep:
  // emptied with waveStats, never saved or sent.
  int32_t countedKills = 0;
  int32_t mineKills = 0;
  int32_t bestStreak = 0;
  int32_t deaths = 0;

 private:
  void dropStaleProxies(KezBase& layer);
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
