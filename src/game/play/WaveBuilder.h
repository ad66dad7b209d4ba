#pragma once
#include <cstdint>

class GameController;
class KezBase;
class WaveEnemyB;

// What the game's controller asks of the wave scripts, which sit above the
// enemies and weapons they make. The waves' layer implements it and sets
// `installed` when the program loads. Everything here that makes objects
// runs on every machine in step, so the calls come in one fixed order.
class WaveBuilder {
 public:
  // The builder the program holds. A game cannot start a wave without one:
  // asking while none is set is fatal.
  static WaveBuilder& get();
  static inline WaveBuilder* installed = nullptr;

  // One power-up of the stage for a player whose gun is behind the planet's
  // level: made, placed by two shared draws, sent to `player`, put in the
  // pickup layer.
  virtual void dropPowerup(GameController& gc, KezBase* player) = 0;
  // The wave of the current stage: its container, texts, backdrop, music and
  // enemies (the boss wave when `last`), the container put in the wave layer.
  virtual void buildWave(GameController& gc, bool last) = 0;
  // `count` zorblets that hunt the players, at most `maxActive` at a time.
  virtual WaveEnemyB* buildFormation(GameController& gc, int32_t count, int32_t maxActive) = 0;
  // This machine's banner of a danger zone (a safe zone when `safe`) at
  // (x, y, z), `width` wide; not registered, not announced.
  virtual KezBase* makeZoneBanner(float x, float y, float z, float width, bool safe) = 0;

 protected:
  ~WaveBuilder() = default;
};
