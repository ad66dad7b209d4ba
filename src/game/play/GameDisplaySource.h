#pragma once
#include <cstdint>

class PlayerObject;

// What the in-game display reads of the game that runs beyond the players'
// own counters: the boss totals of the current wave, the planet, stage and
// wave numbers with their fractions, whether the last wave of the planet is
// being flown, and the level of a ship's current weapon. The sequencer and
// the weapons own these values; this one small class is where they are read,
// so the display never reaches into either. The default reads the game
// controller and the ship of the role that runs; tests hand the display a
// stand-in.
class GameDisplaySource {
 public:
  virtual ~GameDisplaySource() = default;

  // The source every display uses unless it is given another.
  static GameDisplaySource* standard();

  // Boss hit points of the current wave in total, and the damage dealt to them.
  virtual int32_t bossHitPointsTotal() const;
  virtual int32_t bossDamageDealt() const;
  virtual int32_t planet() const;
  virtual int32_t stage() const;
  virtual int32_t waveInPlanet() const;
  // 0..1 each.
  virtual double stageFraction() const;
  virtual double planetFraction() const;
  // The last wave of the planet is being flown (the boss bar shows).
  virtual bool isLastWave() const;
  // The level of the ship's current weapon; 0 without a ship.
  virtual int32_t weaponLevel(const PlayerObject* ship) const;
};
