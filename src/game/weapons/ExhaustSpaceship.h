#pragma once
#include <cstdint>

#include "game/play/ShipKit.h"
#include "game/weapons/ExhaustSpaceshipParticle.h"

// A ship's engine flame: a flickering sprite in the player's colour (frame
// colorIndex of "exhaustSpaceship") with ten soft particles streaming out of
// it, backwards along the flame's rotation. A local visual: the ship owns,
// places, ticks and draws it. `length` is the flame's breadth in units (the
// particles start spread across it); the thrust stretches it and speeds the
// particles up (60 units a second per unit of thrust). At Detail 0 the
// particles are not moved.
class ExhaustSpaceship : public ShipExhaust {
 public:
  static constexpr int32_t PARTICLES = 10;

  ExhaustSpaceship();

  // The image becomes frame colorIndex of "exhaustSpaceship"; an index
  // outside 0..3 is fatal (player ids from a peer are refused before).
  void colorizeExhaust(int32_t colorIndex) override;
  // length x thrust when thrust > 1, else length; the particles' travel is
  // thrust x 60.
  void setFlame(float newLength, float newThrust) override;
  // Every particle stops being drawn until it respawns.
  void stopParticles() override;

  // The flame flickers; at Detail 1 or more the particles move, respawning
  // when they reach their end.
  void tick(double time, double dt) override;
  // The flame, then every active particle.
  void render() override;

  ExhaustSpaceshipParticle particles[PARTICLES];
  int32_t count = PARTICLES;
  float thrust = 0.0f;
  float lengthScale = 0.0f;
  float reserved = 0.0f;
  float length = 0.0f;
  float flameSpeed = 0.0f;
  float thrustFactor = 0.0f;

 private:
  void respawn(ExhaustSpaceshipParticle& p);
};
