#pragma once
#include <cstdint>
#include <functional>
#include <string>

class FontQuad;
class KezBase;
class Skin;
class Sound;
class Texture;

// What the local visual effects share: their random numbers, the fan in which
// the spawners scatter particles, and their sprites by name.
//
// Effects live on one machine only. They draw from the engine's C generator
// (never the shared one), so the same effect looks different on every
// machine; each draw is taken into a named local in the order the effect
// states, never two in one expression.
class EffectKit {
 public:
  static constexpr float PI = 3.1415927f;
  // 2 pi as a single-precision constant.
  static constexpr float TWO_PI = 6.2831855f;

  // One draw r = rand() / 32768 in [0, 1).
  static float random();

  // One place of a fan: an angle within `spread` around `direction` and a
  // distance between the two bounds. Draws u (angle), then the distance. A
  // fan narrower than a full circle has a rounded front: the distance shrinks
  // by cos(u pi / 2) towards its edges.
  struct FanPlace {
    float angle;
    float distance;
  };
  static FanPlace fanDraw(float direction, float spread, float distanceMin, float distanceMax);

  // A sprite frame ("flareBig:0"), a whole sprite sheet ("explosion"), a
  // font or a sound by name. Without an engine (tools and tests that run none) there are
  // none and the answer is null; with one, a missing name is fatal.
  static Skin* frame(const std::string& name);
  static Texture* sheet(const std::string& name);
  static FontQuad* font(const std::string& name);
  static Sound* sound(const std::string& name);

  // The tick that every spawner shares: the particles tick (finished ones are
  // deleted), then a spawner with no particle left asks to be deleted.
  static void tickSpawner(KezBase* spawner, double time, double dt);

  // The way world objects add an effect: only on a client role, `make` runs
  // with the role's executes-on-server flag cleared (put back however it
  // returns) and what it makes is appended to the current game's effect
  // layer. On a server, without a role or without a game nothing is made
  // (and nothing drawn from the generator).
  static void addToEffectLayer(const std::function<KezBase*()>& make);
  // The same into layer `layer` of the game controller: put first (drawn
  // beneath the rest of the layer) when `first`, else appended. The ground
  // effects drawn beneath the enemies are the banner layer's plain children.
  static void addToLayer(int layer, bool first, const std::function<KezBase*()>& make);
};
