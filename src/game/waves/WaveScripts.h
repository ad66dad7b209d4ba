#pragma once
#include <cstdint>

class EnemyGroup;
class GameController;
class KezBase;
class WaveEnemyA;
class WaveEnemyB;

// The wave scripts of a game: which wave each stage is, its texts, and the
// enemies it is made of, built into the controller's world. A script object
// is made for each build and reads and sets the controller it is given (its
// stage, planet and wave, its layers, its messages).
class WaveScripts {
 public:
  explicit WaveScripts(GameController& controller) : gc(controller) {}

  // One power-up for a player whose gun is behind the planet's level: two
  // shared draws place it above the field, it flies to `player`.
  void dropPowerup(KezBase* player);
  // The wave of the stage: a timed container made, registered, constructed
  // and activated; the texts, backdrop and music of the wave; the boss wave
  // when `last`, otherwise the planet's kind of wave; the container put in
  // the wave layer.
  void buildWave(bool last);
  // The boss wave of the current planet into the container.
  void createBoss(WaveEnemyA* container);
  // The ordinary wave of the current planet and wave into the container.
  void createWave(WaveEnemyA* container);

  // ---- Wave builders. They run on every machine in step (inside the wave
  // start), so each makes its objects and draws its shared random numbers in
  // one fixed order; each returns the top object it built.
  // Waves 0, 3 and 6: the wave's texts and its formation, attached.
  void createFormationWave(WaveEnemyA* container);
  // 32 zorblets that enter from the left (from the right when `flip`) into
  // an 8 x 4 grid that sways for ever.
  EnemyGroup* createClassicFormation(bool flip);
  // Four rows (eight columns), each filled `n` times one filling after the other.
  EnemyGroup* createRowFormation(int32_t n);
  EnemyGroup* createColumnFormation(int32_t n);
  // `count` zorblets that hunt the players, at most `maxActive` at a time,
  // each starting on the border just outside the field.
  WaveEnemyB* buildFormation(int32_t count, int32_t maxActive);
  // The wave starters: each builds its group and attaches it to the container.
  void startAsteroidWave(WaveEnemyA* container);
  void startBonusWave(WaveEnemyA* container);
  void startCometWave(WaveEnemyA* container);
  void startMeteorWave(WaveEnemyA* container);
  // Fields of `count` rocks (kind 0) or lava rocks (1), comet showers and
  // present showers: one item enters every seconds / count, from outside the
  // field, travelling along `angle`.
  WaveEnemyA* createAsteroidField(int32_t kind, int32_t count, float angle, float speedMin, float speedMax,
                                  float seconds);
  WaveEnemyA* createCometShower(int32_t count, float angle, float speed, float sizeMin, float sizeMax,
                                float seconds);
  WaveEnemyA* createPresentShower(int32_t count, float angle, float speedMin, float speedMax, float seconds);

  // ---- Stage scripts (the stage table's waves). Texts, then the enemies.
  EnemyGroup* createGreatBall(int32_t circles, int32_t refills);
  WaveEnemyB* createSurround(int32_t count, float speed);
  WaveEnemyA* createSineWave(int32_t count, float interval, float speed, float span);
  WaveEnemyB* createHarmonics(int32_t rounds);
  WaveEnemyB* createAcrobatics(int32_t count, float speed, bool flipA, bool flipB);
  WaveEnemyA* createReinforcements(int32_t count, float speed);
  WaveEnemyB* createTerminators(int32_t count, int32_t maxActive);
  WaveEnemyB* createGeometry(int32_t count, int32_t maxActive, float size);
  WaveEnemyB* createSquareDance(int32_t count, int32_t maxActive, float size, int32_t rows, int32_t columns);
  WaveEnemyB* createHuddle(int32_t count, int32_t second, int32_t members, float radius);
  // Mines that cross the field upwards and fire across it: one bugle each,
  // or (wide) a pair back to back.
  WaveEnemyA* createMinefield(int32_t count, float minInterval, float maxInterval, float speed, float delayLow,
                              float delayHigh, float fireValue);
  WaveEnemyA* createMinefieldWide(int32_t count, float minInterval, float maxInterval, float speed, float delayLow,
                                  float delayHigh, float fireValue);
  WaveEnemyA* createCloseEncounters(int32_t count, float minInterval, float maxInterval, float speedLow,
                                    float speedHigh);
  WaveEnemyA* createEggshipsBehind(int32_t count, float minInterval, float maxInterval, float speedLow,
                                   float speedHigh);
  WaveEnemyA* createEggshipFlyBy(int32_t count, float interval, float speed, bool banner);
  // Homing rockets released one every `interval`: from above the field, left
  // to right (strike), or from both sides in turn (storm).
  WaveEnemyA* createMissileStrike(int32_t count, float interval, float rocketValue);
  WaveEnemyA* createMissileStorm(int32_t count, float interval, float rocketValue);
  // Balloon zorblets drifting across the field from either side.
  WaveEnemyA* createBalloonPop(int32_t count, float interval, float speedLow, float speedHigh, int32_t stageLow,
                               int32_t stageHigh);


 private:
  GameController& gc;
};
