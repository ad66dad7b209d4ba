/*
 * The default display source, where each getter asks GameController::current() for the controller
 * of the running role and reads one of its fields. With no controller the getters give 0, 0.0 or
 * false, so a display drawn before a game starts or after it ends shows zeros rather than failing.
 * Only the weapon level reads the ship it is handed instead of the controller.
 */
#include "game/play/GameDisplaySource.h"

#include <algorithm>

#include "game/play/GameController.h"
#include "game/play/PlayerObject.h"

// One static instance, built on the first call and shared by every display that is given no other
// source.
GameDisplaySource* GameDisplaySource::standard() {
  static GameDisplaySource source;
  return &source;
}

int32_t GameDisplaySource::bossHitPointsTotal() const {
  const GameController* gc = GameController::current();
  return gc ? gc->waveStats.damageTotal : 0;
}

int32_t GameDisplaySource::bossDamageDealt() const {
  const GameController* gc = GameController::current();
  return gc ? gc->waveStats.damageDone : 0;
}

int32_t GameDisplaySource::planet() const {
  const GameController* gc = GameController::current();
  return gc ? gc->planet : 0;
}

int32_t GameDisplaySource::stage() const {
  const GameController* gc = GameController::current();
  return gc ? gc->stage : 0;
}

int32_t GameDisplaySource::waveInPlanet() const {
  const GameController* gc = GameController::current();
  return gc ? gc->wave : 0;
}

// The float is widened to double unchanged; nothing clamps it here, so the 0..1 range rests on
// what the controller holds.
double GameDisplaySource::stageFraction() const {
  const GameController* gc = GameController::current();
  return gc ? gc->stageProgress : 0.0;
}

double GameDisplaySource::planetFraction() const {
  const GameController* gc = GameController::current();
  return gc ? gc->planetProgress : 0.0;
}

bool GameDisplaySource::isLastWave() const {
  const GameController* gc = GameController::current();
  return gc && gc->isLastWave();
}

int32_t GameDisplaySource::weaponLevel(const PlayerObject* ship) const {
  // The level of the ship's Weapon (none yet, or a level below 0: 0).
  return ship ? std::max(ship->getWeaponLevel(), 0) : 0;
}
