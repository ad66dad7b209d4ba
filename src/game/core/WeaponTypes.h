#pragma once
#include <cstdint>

// The numbers of the players' weapon types, as saved games, the wire and
// the stage scripts name them, and which numbers name a weapon.
// The weapons themselves sit higher up; the play of a game picks types by
// these numbers without knowing the weapons.
struct WeaponTypes {
  enum Type { DEFAULT = 0, NEUTRON, LASER, GATLING, LIGHTNING, PLASMA, FORK, NONE };

  // Whether a weapon of this type can be made; what arrives from a peer is
  // tested with it before anything is made.
  static constexpr bool canCreate(int32_t type) { return type >= DEFAULT && type < NONE; }
};
