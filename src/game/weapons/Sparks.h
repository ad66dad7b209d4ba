#pragma once
#include <cstdint>

#include "engine/Renderable.h"

// A bright flash ("flareBig:0") that shrinks away in a quarter of a second,
// over a fan of `count` SparkParticles (its children, drawn beneath it). With
// colour 0 the sparks are white "spark:1" streaks under an orange flash
// (0xFFFF4000); any other colour tints "spark:0" streaks and the flash. It
// asks to be deleted once the flash is gone and its last spark with it.
//
// Per spark, in this order: the fan's two draws (EffectKit::fanDraw), then
// the spark is made (it draws nothing).
class Sparks : public Renderable {
 public:
  static constexpr uint32_t DEFAULT_FLASH_COLOUR = 0xFFFF4000;

  Sparks(int32_t count, float x, float y, float z, float distanceMin, float distanceMax, float direction, float spread,
         uint32_t colour, double rate, float size);

  void tick(double time, double dt) override;
  // The sparks first, then the flash on top.
  void render() override;

  float size;
};
